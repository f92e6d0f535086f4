#include "panel/frequency_logic.h"

#include <array>

#include "app/util.h"

namespace frequency {

namespace {

struct StepBounds
{
    long long weight;
    long long upBelow;   // a step up is allowed while the frequency is below this
    long long downAbove; // a step down is allowed while the frequency is above this
};

// The 1 Hz row is the only one that may land on the range's very ends.
constexpr std::array<StepBounds, DigitCount> Bounds{{
    {100000000, 369999999, 100030000},
    {10000000, 459999999, 10030000},
    {1000000, 468999999, 1030000},
    {100000, 469899999, 130000},
    {10000, 469989999, 40000},
    {1000, 469998999, 31000},
    {100, 469999899, 30100},
    {10, 469999989, 30010},
    {1, 469999999, 30000},
}};

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

long long digitWeight(int position)
{
    if (position < 0 || position >= DigitCount)
        return 0;
    return Bounds[size_t(position)].weight;
}

std::optional<long long> stepFrequency(long long hz, int position, bool up)
{
    if (position < 0 || position >= DigitCount)
        return std::nullopt;
    const StepBounds& b = Bounds[size_t(position)];
    if (up) {
        if (hz >= LowestHz && hz < b.upBelow)
            return hz + b.weight;
    } else {
        if (hz > b.downAbove && hz <= HighestHz)
            return hz - b.weight;
    }
    return std::nullopt;
}

std::optional<QString> nineDigits(long long hz)
{
    if (hz < 0 || hz > NineDigitMax)
        return std::nullopt;
    return QStringLiteral("%1").arg(hz, DigitCount, 10, QLatin1Char('0'));
}

std::optional<long long> parseNineDigits(const QString& text)
{
    if (!util::isDigits(text, DigitCount))
        return std::nullopt;
    return util::parseInt(text);
}

QString filterQuickText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char(','))
            c = QLatin1Char('.');
        if (c == QLatin1Char('.') || isAsciiDigit(c))
            out.append(c);
    }
    return out;
}

std::optional<long long> parseQuickFrequency(const QString& text)
{
    // Exact decimal arithmetic: a binary double would decide the halfway
    // cases (7.0000005 MHz) by its representation error instead of by the
    // halves-to-even rule.
    const QString t = QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    for (const QString* part : {&whole, &fraction})
        for (QChar c : *part)
            if (!isAsciiDigit(c))
                return std::nullopt; // a second dot, a sign, a blank, a letter

    long long mhz = 0;
    for (QChar c : whole) {
        mhz = mhz * 10 + (c.unicode() - '0');
        if (mhz >= 1000)
            return std::nullopt;
    }
    long long micro = 0; // the first six decimals: whole hertz
    for (int i = 0; i < 6; ++i)
        micro = micro * 10 + (i < fraction.size() ? fraction.at(i).unicode() - '0' : 0);
    long long hz = mhz * 1000000 + micro;

    // Rounding by the digits below one hertz.
    if (fraction.size() > 6) {
        const QChar first = fraction.at(6);
        bool moreAfterFirst = false;
        for (qsizetype i = 7; i < fraction.size(); ++i)
            if (fraction.at(i) != QLatin1Char('0'))
                moreAfterFirst = true;
        const int d = first.unicode() - '0';
        if (d > 5 || (d == 5 && moreAfterFirst) || (d == 5 && !moreAfterFirst && (hz % 2) == 1))
            ++hz;
    }
    if (hz > NineDigitMax)
        return std::nullopt;
    return hz;
}

std::optional<QString> pasteMhzText(const QString& d)
{
    if (!util::isDigits(d, DigitCount))
        return std::nullopt;
    if (d.startsWith(QLatin1String("000"))) {
        QString rest = d.mid(3);
        while (rest.size() > 1 && rest.endsWith(QLatin1Char('0')))
            rest.chop(1);
        return QStringLiteral("0.") + rest;
    }
    const long long mhz = d.left(3).toLongLong();
    // Above 1 MHz the text shows kHz, or all six decimals when the hertz
    // digits carry anything (14.074120 keeps its last zero).
    const QString decimals = d.endsWith(QLatin1String("000")) ? d.mid(3, 3) : d.mid(3);
    return QString::number(mhz) + QLatin1Char('.') + decimals;
}

std::optional<QString> stepSplitText(const QString& text, long long deltaHz)
{
    const auto hz = parseNineDigits(text);
    if (!hz || *hz == 0)
        return std::nullopt;
    return nineDigits(*hz + deltaHz);
}

} // namespace frequency
