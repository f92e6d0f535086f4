#include "panel/transmit_logic.h"

#include <climits>

#include "app/util.h"

namespace transmit {

namespace {

// num / den to the nearest integer, halves to the even neighbour; num >= 0, den > 0.
long long divideNearest(long long num, long long den)
{
    const long long q = num / den;
    const long long r = num % den;
    if (2 * r > den || (2 * r == den && (q & 1)))
        return q + 1;
    return q;
}

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

} // namespace

std::uint32_t transmitDigitColour(bool darkTheme) { return darkTheme ? 0x3C3CFF : 0x0000FF; }
std::uint32_t receiveDigitColour(bool darkTheme) { return darkTheme ? 0xD29F78 : 0x9E5A00; }

qint64 timeoutMs(const QString& totText)
{
    long long seconds = DefaultTimeoutSeconds;
    if (allDigits(totText))
        seconds = util::parseInt(totText, 0, MaxTimeoutSeconds).value_or(MaxTimeoutSeconds);
    return seconds * 1000;
}

int secondsLeft(qint64 msLeft)
{
    if (msLeft <= 0)
        return 0;
    const long long seconds = divideNearest(msLeft, 1000);
    return seconds > INT_MAX ? INT_MAX : int(seconds);
}

std::optional<QByteArray> frequencyCommand(long long hz)
{
    if (hz < 0 || hz > 999999999)
        return std::nullopt;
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
        if (const auto back = frequencyCommand(remembered); back && remembered > 0)
            plan.steps << Step{{}, SplitWaitMs} << Step{*back, 0};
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
    if (toSplit)
        plan.steps << Step{*toSplit, 0};
    plan.steps << Step{{}, SplitWaitMs} << Step{key, 0};
    // A keying that did not take (the radio refused to transmit there) still
    // moved the display to the split frequency; pressing again must not take
    // that for the receive frequency.
    const bool displayIsSplitTarget =
        toSplit && displayedHz > 0 && frequencyCommand(displayedHz) == toSplit;
    plan.remember = (remembered > 0 && displayIsSplitTarget) ? remembered : displayedHz;
    if (plan.remember < 0 || plan.remember > 999999999)
        plan.remember = 0;
    return plan;
}

DigitColour digitColourFor(const QByteArray& tx, const QByteArray& mx)
{
    if (tx == "1" || tx == "2" || mx == "1")
        return DigitColour::Transmit;
    if (tx == "0" && mx == "0")
        return DigitColour::Receive;
    return DigitColour::Unchanged;
}

CatState catStateFor(const QByteArray& tx, const QByteArray& mx)
{
    if (tx == "0")
        return CatState::Receiving;
    // With MOX on the air as well both transmissions are shown, and each
    // runs its own time-out.
    if (tx == "1")
        return CatState::CatKeyed;
    if (tx == "2" && mx != "1")
        return CatState::RadioKeyed;
    if (tx == "2" && mx == "1")
        return CatState::RadioKeyedWithMox;
    return CatState::Unchanged;
}

MoxState moxStateFor(const QByteArray& tx, const QByteArray& mx)
{
    if (tx == "0" && mx == "0")
        return MoxState::Receiving;
    if ((tx == "2" || tx == "1") && mx == "1")
        return MoxState::MoxKeyed;
    return MoxState::Unchanged;
}

SpaceKeyAction spaceKeyAction(int key, bool isPress, bool autoRepeat, bool nameEditFocused, bool spacebarPtt)
{
    if (key != 32 || nameEditFocused)
        return SpaceKeyAction::Pass;
    if (!isPress || autoRepeat || !spacebarPtt)
        return SpaceKeyAction::Swallow;
    return SpaceKeyAction::Press;
}

QByteArray tunerOnOffCommand(bool shownOn)
{
    return shownOn ? QByteArrayLiteral("AC000;") : QByteArrayLiteral("AC001;");
}

std::optional<QByteArray> tunerSelectCommand(int index)
{
    if (index < 0 || index > 4)
        return std::nullopt;
    return QByteArrayLiteral("EX141") + QByteArray::number(index) + ';';
}

bool knownModel(const QString& radioId)
{
    return radioId == QLatin1String("0670") || radioId == QLatin1String("0570");
}

} // namespace transmit
