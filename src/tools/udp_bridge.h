#pragma once
// The UDP command bridge's dialect, without sockets or widgets. Another
// program on this computer sends one command a datagram and gets one answer
// back:
//
//     "FA;"            -> "FA" + the nine digits shown + ";"
//     "FA" 9 digits ";" -> written to the radio, echoed
//     "MD0;"           -> "MD0n;"  (n: the highlighted mode button)
//     "MD1n;"          -> presses that mode button, "MD1n;"
//     "ID;"            -> "ID0570;", "ID0670;" or "ID1;"
//     "PS;"            -> "PS0;" / "PS1;"
//     "TX1;" / "TX0;"  -> presses PTT when it shows the other state, echoed
//
// Commands are matched whole and case-blind. A datagram longer than any
// command, or with a byte that is not printable ASCII, is no command: the
// only text of a datagram that can reach the radio is the nine digits of a
// frequency write.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include "panel/mode_band_buttons.h"

#include <array>
#include <optional>

namespace udpbridge {

// No command is longer than a frequency write.
inline constexpr int MaxDatagramBytes = 12;

// The "MD0;" answer looks at the mode buttons in this order, and the last
// highlighted one wins. The character n of "MD0n;" and "MD1n;" is the one of
// the button's own mode command.
inline constexpr std::array<const char*, 10> ModeAnswerOrder{{
    "SpeedButton2", "SpeedButton6", "SpeedButton61", "SpeedButton24", "SpeedButton25",
    "SpeedButton22", "SpeedButton23", "SpeedButton60", "SpeedButton26", "SpeedButton83",
}};

// The mode button whose command carries this mode character, or nullptr.
const modeband::ModeButtonRow* modeRow(char code);
inline char modeCode(const modeband::ModeButtonRow& row) { return row.command[3]; }

enum class Verb {
    None,           // not a command: no answer
    ReadFrequency,
    WriteFrequency, // digits holds the nine digits
    ReadMode,
    SetMode,        // mode holds the row
    ReadId,
    ReadPower,
    Ptt,            // keyed: TX1 or TX0
};

struct Command {
    Verb verb = Verb::None;
    QByteArray digits;
    const modeband::ModeButtonRow* mode = nullptr;
    bool keyed = false;
};

Command parse(const QByteArray& datagram);

// The mode character for the highlighted buttons; '1' when none is.
template <typename IsHighlighted>
char modeAnswer(IsHighlighted isHighlighted)
{
    char code = '1';
    for (const char* button : ModeAnswerOrder)
        if (isHighlighted(button))
            code = modeband::modeCommand(QLatin1String(button)).at(3);
    return code;
}

// The address and port the bridge may listen on: a loopback address only,
// a port 1..65535. Empty when refused.
std::optional<QHostAddress> listenAddress(const QString& text);
std::optional<quint16> listenPort(const QString& text);

// What "Info" shows, one entry a line.
QStringList infoLines();

inline constexpr const char* AddressRefusedMessage =
    "The UDP bridge listens only on this computer: enter a loopback address (127.0.0.1 or ::1).";
inline constexpr const char* PortRefusedMessage = "Enter a UDP port from 1 to 65535.";
inline constexpr const char* BindFailedMessage = "The UDP port could not be opened: ";

} // namespace udpbridge
