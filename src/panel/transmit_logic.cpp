/*
 * Turns the transmit controls' state into radio commands and key decisions. planPress builds the
 * ordered writes and pauses for one PTT or MOX press, and uses frequencyCommand and
 * splitFrequencyCommand for the split retune. timeoutMs reads the time-out edit, and
 * spaceKeyAction decides what a key event does. SpaceKeyRepeats is the only stateful part: its two
 * fields carry the last release from one space-key event to the next.
 */
#include "panel/transmit_logic.h"

#include "app/util.h"

namespace transmit {

namespace {

bool allDigits(const QString& text)
{
    // Empty text counts as not a number, so timeoutMs falls back to DefaultTimeoutSeconds.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

} // namespace

qint64 timeoutMs(const QString& totText)
{
    long long seconds = DefaultTimeoutSeconds;
    if (allDigits(totText))
        seconds = util::parseInt(totText, 0, MaxTimeoutSeconds).value_or(MaxTimeoutSeconds);
    // "120" gives 120000; even MaxTimeoutSeconds times 1000 fits in qint64.
    return seconds * 1000;
}

std::optional<QByteArray> frequencyCommand(long long hz)
{
    if (hz < 0 || hz > 999999999)
        return std::nullopt;
    // 14074000 Hz gives "FA014074000;".
    return QByteArrayLiteral("FA") + QByteArray::number(hz).rightJustified(9, '0') + ';';
}

std::optional<QByteArray> splitFrequencyCommand(const QString& splitEditText)
{
    if (!allDigits(splitEditText))
        return std::nullopt;
    const auto hz = util::parseInt(splitEditText, 0, 999999999);
    if (!hz)
        return std::nullopt;
    return frequencyCommand(*hz);
}

PressPlan planPress(PttKind kind, bool shownKeyed, bool splitOn, const QString& splitEditText,
                    long long displayedHz, long long remembered)
{
    const QByteArray key = kind == PttKind::Cat ? QByteArrayLiteral("TX1;") : QByteArrayLiteral("MX1;");
    const QByteArray release = kind == PttKind::Cat ? QByteArrayLiteral("TX0;") : QByteArrayLiteral("MX0;");
    PressPlan plan;
    if (shownKeyed) {
        plan.steps << Step{release, 0};
        // A tune-back happens only when the keying stored a frequency, and it follows a
        // SplitWaitMs pause after the release.
        if (const auto back = frequencyCommand(remembered); back && remembered > 0)
            plan.steps << Step{{}, SplitWaitMs} << Step{*back, 0};
        // Cleared so a later release cannot restore the same frequency again.
        plan.remember = 0;
        return plan;
    }
    plan.armTimeout = true;
    if (!splitOn) {
        plan.steps << Step{key, 0};
        plan.remember = 0;
        return plan;
    }
    const auto toSplit = splitFrequencyCommand(splitEditText);
    // Bad split text only drops the retune; the pause and the keying still happen.
    if (toSplit)
        plan.steps << Step{*toSplit, 0};
    plan.steps << Step{{}, SplitWaitMs} << Step{key, 0};
    // A keying that did not take (the radio refused to transmit there) still
    // moved the display to the split frequency; pressing again must not take
    // that for the receive frequency.
    const bool displayIsSplitTarget =
        toSplit && displayedHz > 0 && frequencyCommand(displayedHz) == toSplit;
    // With remembered 7074000 and the display already at the split target, 7074000 is kept instead
    // of the split frequency.
    plan.remember = (remembered > 0 && displayIsSplitTarget) ? remembered : displayedHz;
    if (plan.remember < 0 || plan.remember > 999999999)
        plan.remember = 0;
    return plan;
}

SpaceKeyAction spaceKeyAction(int key, bool isPress, bool autoRepeat, bool nameEditFocused, bool spacebarPtt)
{
    if (key != 32 || nameEditFocused)
        return SpaceKeyAction::Pass;
    if (!isPress || autoRepeat || !spacebarPtt)
        return SpaceKeyAction::Swallow;
    return SpaceKeyAction::Press;
}

bool SpaceKeyRepeats::counts(bool isPress, bool autoRepeat, quint64 timestamp)
{
    // Marked repeats come in pairs and say nothing about the key.
    if (autoRepeat)
        return false;
    if (!isPress) {
        m_released = true;
        m_releaseTime = timestamp;
        return false;
    }
    // A time of 0 never matches, so events made by a program are always taken as real releases.
    const bool sameTime = timestamp != 0 && timestamp == m_releaseTime;
    // A release at 500 followed by a press at 500 is a server repeat, so that press does not
    // count.
    const bool fresh = m_released && !sameTime;
    m_released = false;
    return fresh;
}

void SpaceKeyRepeats::forgetHeld()
{
    m_released = true;
    m_releaseTime = 0;
}

QByteArray tunerOnOffCommand(bool shownOn)
{
    return shownOn ? QByteArrayLiteral("AC000;") : QByteArrayLiteral("AC001;");
}

std::optional<QByteArray> tunerSelectCommand(int index)
{
    if (index < 0 || index > 4)
        return std::nullopt;
    // Index 2 gives "EX1412;".
    return QByteArrayLiteral("EX141") + QByteArray::number(index) + ';';
}

bool knownModel(const QString& radioId)
{
    return radioId == QLatin1String("0670") || radioId == QLatin1String("0570");
}

} // namespace transmit
