/*
 * The sweep's arithmetic. plan turns the two edge texts into ten Hz values, frequencyCommand and
 * swrFromMeter translate to and from the radio's text, and smooth, clampForPlot, plotX and plotY
 * place the readings on the chart.
 */
#include "tools/swr_sweep.h"

#include <QLocale>

#include <cmath>

#include "app/util.h"

namespace swr {

const BandRow* bandByIndex(int index)
{
    // Matches on the row's index field, not on its position in Bands.
    for (const BandRow& row : Bands)
        if (row.index == index)
            return &row;
    return nullptr;
}

std::optional<double> parseEdge(const QString& text)
{
    QString t = text.trimmed();
    // "1,810" reads as 1.81, and QLocale::c() gives the same result under any system locale.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool tunable(long long hz)
{
    return (hz >= 30000 && hz <= 56000000) || (hz >= 118000000 && hz <= 164000000)
           || (hz >= 420000000 && hz <= 470000000);
}

std::optional<Sweep> plan(const QString& lowText, const QString& highText)
{
    const auto low = parseEdge(lowText);
    const auto high = parseEdge(highText);
    if (!low || !high)
        return std::nullopt;
    Sweep s;
    // 1.810 to 2.000 becomes 1.811 to 1.999; edges that end up equal or crossed return nothing.
    s.low = *low + 0.001;
    s.high = *high - 0.001;
    if (!(s.low < s.high))
        return std::nullopt;
    const double step = (s.high - s.low) / (PointCount - 1);
    for (int i = 0; i < PointCount; ++i) {
        const double mhz = s.low + i * step;
        // Far outside any band the product would not fit a whole number.
        if (!(std::fabs(mhz) < 1e6))
            return std::nullopt;
        // With a step of 0.188 / 9, point 1 is 1.831889 MHz, which makes 1831889 Hz.
        s.hz[size_t(i)] = util::nearest(mhz * 1000000.0);
        if (!tunable(s.hz[size_t(i)]))
            return std::nullopt;
    }
    return s;
}

QByteArray frequencyCommand(long long hz)
{
    // 1831889 gives "FA001831889;". rightJustified pads shorter numbers but does not cut longer
    // ones.
    return "FA" + QByteArray::number(hz).rightJustified(9, '0') + ';';
}

double swrFromMeter(const QByteArray& answer)
{
    if (answer.size() != 7 || !answer.startsWith("RM6") || !answer.endsWith(';'))
        return 0;
    const QByteArray digits = answer.mid(3, 3);
    if (!util::isDigits(digits, 3))
        return 0;
    // "RM6255;" gives 3.5 and "RM6000;" gives 1.0, so a real reading is never 0 and 0 can mark a
    // point not read.
    return digits.toInt() / 255.0 * 2.5 + 1;
}

std::array<double, PointCount> smooth(const std::array<double, PointCount>& raw)
{
    std::array<double, PointCount> s = raw;
    // Averages are taken from raw, not from s, so one smoothed value never feeds into the next.
    for (size_t i = 1; i + 1 < raw.size(); ++i)
        s[i] = (raw[i - 1] + raw[i] + raw[i + 1]) / 3;
    return s;
}

double clampForPlot(double swrValue)
{
    if (swrValue <= 1)
        return 1.02;
    if (swrValue >= 3.5)
        return 3.48;
    return swrValue;
}

int plotX(int i, int w)
{
    return util::nearestInt(double(i) / (PointCount - 1) * w);
}

int plotY(double swrValue, int h)
{
    // SWR 1 plots at h and 3.5 at 0. plotX spreads i = 0..9 from 0 to w, giving 54 for i = 1 when
    // w = 482.
    return h - util::nearestInt((swrValue - 1) / 2.5 * h);
}

QString mhzText(double mhz)
{
    return QLocale::c().toString(mhz, 'f', 3);
}

QString pictureName(const QString& lowText, const QString& highText)
{
    const auto keep = [](const QString& text) {
        QString kept;
        for (const QChar c : text)
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(','))
                kept += c;
        return kept;
    };
    // "1.810" and "2.000" give "1.810MHz_2.000MHz.jpg".
    return keep(lowText) + QStringLiteral("MHz_") + keep(highText) + QStringLiteral("MHz.jpg");
}

} // namespace swr
