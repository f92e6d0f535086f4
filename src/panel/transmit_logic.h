#pragma once
// The decisions of the transmit block, without widgets: what one PTT or MOX
// press writes, how long the time-out allows, how the TX and MX
// answers are shown, what the space key does and what the tuner buttons
// write. transmit.cpp and the decoder read the controls, ask these and act.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "radio/transmit_state.h"

namespace transmit {

// Waits of a press, in milliseconds.
inline constexpr int SplitWaitMs = 200;

// Told when a window or action that takes the port is asked for while the
// radio is keyed by this program or a release is owed.
inline constexpr const char* TransmittingMessage =
    "Release the transmitter first: CAT PTT or MOX is keyed.";
inline constexpr int SplitToggleWaitMs = 100;
inline constexpr int TunerSelectWaitMs = 100;

// Seconds assumed when the time-out edit holds no whole number of seconds.
inline constexpr int DefaultTimeoutSeconds = 60;

// The time-out for the text of the time-out edit, in milliseconds from the
// moment of keying. Empty text, or text that is not a plain decimal number
// of seconds, counts as 60 s. Very large values stop at MaxTimeoutSeconds.
qint64 timeoutMs(const QString& totText);
inline constexpr qint64 MaxTimeoutSeconds = 1000000000LL;

// "FA" + nine digits + ";" for 0 .. 999,999,999 Hz, else nothing.
std::optional<QByteArray> frequencyCommand(long long hz);
// The split edit's command: nothing when the edit is empty or holds no plain
// number that nine digits can show (nothing outside goes into a command).
std::optional<QByteArray> splitFrequencyCommand(const QString& splitEditText);

enum class PttKind { Cat, Mox };

// What one press writes. Steps run in order; a step with waitMs > 0 is a
// pause (during which window messages are processed) instead of a write.
struct Step {
    QByteArray command;
    int waitMs = 0;
    bool operator==(const Step& o) const { return command == o.command && waitMs == o.waitMs; }
};
struct PressPlan {
    QList<Step> steps;
    bool armTimeout = false;   // a keying press starts the time-out anew
    long long remember = 0;    // receive frequency to restore at release, 0 = none
};

// The press of a PTT button. `shownKeyed`: the button shows the radio keyed
// by this kind of PTT (a press then releases). `remembered`: what the
// keying of the transmission now on the air left for its release (0 = it was
// keyed without Split); only that decides whether a release tunes back, so
// toggling Split while on the air cannot restore a stale or empty frequency.
// `displayedHz`: the receive frequency shown now (0 = unknown).
PressPlan planPress(PttKind kind, bool shownKeyed, bool splitOn, const QString& splitEditText,
                    long long displayedHz, long long remembered);

// What the main window does with a key before its focused control sees it.
enum class SpaceKeyAction {
    Pass,    // not the space key, or typing in the channel-name edit
    Swallow, // the space key never reaches a focused button
    Press,   // swallow and press CAT PTT
};
// `autoRepeat`: the press is a repeat of a held key (SpaceKeyRepeats); only
// a new press counts, so holding the space bar does not key and unkey the
// radio over and over.
SpaceKeyAction spaceKeyAction(int key, bool isPress, bool autoRepeat, bool nameEditFocused,
                              bool spacebarPtt);

// Tells a new press of the space bar from the repeats of a held one. X
// servers report a held key in three ways: presses marked as repeats,
// presses with no release between them, or unmarked release/press pairs
// that carry one time stamp (the server's own repeat, which Qt does not
// always recognise). So a press counts only after a real release since the
// last counted press, and whether a release was real shows only at the next
// press: it was not when that press carries the same time. A time of 0 is
// no time at all (events made by a program rather than the X server).
class SpaceKeyRepeats
{
public:
    // Feeds one event of the space key; true for a press that counts.
    bool counts(bool isPress, bool autoRepeat, quint64 timestamp);
    // The window lost the keyboard: the release of a key held now goes
    // elsewhere, so the next press counts.
    void forgetHeld();

private:
    bool m_released = true;    // a release since the last counted press
    quint64 m_releaseTime = 0; // its time
};

// Tuner commands.
QByteArray tunerOnOffCommand(bool shownOn);
inline const QByteArray TuneCommand = QByteArrayLiteral("AC002;");
// Selection 0 "Off" .. 4 "Lamp"; nothing for other indexes.
std::optional<QByteArray> tunerSelectCommand(int index);
// The radio names one of the two models it may be.
bool knownModel(const QString& radioId);

} // namespace transmit
