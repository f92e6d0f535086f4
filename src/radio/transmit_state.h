#pragma once
// What the poll decoding and the link know of transmitting: how the radio's
// TX and MX answers are shown, the seconds a time-out shows, and what a
// release by Disconnect or a reopened port waits and tells. The presses
// themselves are decided in panel/transmit_logic.h.

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>

namespace transmit {

// Frequency digit colours ($BBGGRR) while transmitting and receiving.
std::uint32_t transmitDigitColour(bool darkTheme);
std::uint32_t receiveDigitColour(bool darkTheme);
// Caption colour of a PTT button that shows the radio keyed.
inline constexpr std::uint32_t KeyedButtonColour = 0x0000FF;

// Between a release by Disconnect or a reopened port and the receive frequency.
inline constexpr int ReleaseRestoreWaitMs = 300;

// Told once the port is closed when a release could not be written.
inline constexpr const char* ReleaseNotSentMessage =
    "The radio may still be transmitting: the transmitter could not be switched off "
    "because the COM port is not available.\r\nSwitch the transmitter off at the radio.";

// Seconds shown for the time left: milliseconds / 1000 to the nearest
// second (halves to even); nothing left shows 0.
int secondsLeft(qint64 msLeft);

// How the poll answers TX (slot 25) and MX (slot 20) are shown.
enum class DigitColour { Unchanged, Transmit, Receive };
DigitColour digitColourFor(const QByteArray& tx, const QByteArray& mx);

enum class CatState {
    Receiving,         // TX "0"
    CatKeyed,          // TX "1" (MOX may be on too): keyed over CAT, the time-out runs
    RadioKeyed,        // TX "2", MX not "1": keyed at the radio
    RadioKeyedWithMox, // TX "2", MX "1"
    Unchanged,         // any other TX text
};
CatState catStateFor(const QByteArray& tx, const QByteArray& mx);

enum class MoxState {
    Receiving, // TX "0" and MX "0"
    MoxKeyed,  // MX "1" with TX "2" (or "1": CAT PTT on too): the MOX time-out runs
    Unchanged,
};
MoxState moxStateFor(const QByteArray& tx, const QByteArray& mx);

} // namespace transmit
