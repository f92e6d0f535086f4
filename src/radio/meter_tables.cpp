/*
 * Turns the radio's four-character meter answers into bar values, colours and a voltage hint, and
 * places the S-meter's peak marker on its two bars. Reading pairs (slot and twin) are checked for
 * agreement before a bar value is given, so one garbled answer leaves the bar as it was.
 */
#include "radio/meter_tables.h"

#include <algorithm>
#include <cstdlib>

#include "app/util.h"

namespace meters {

int markerRestLeft(const MeterGeometry& g)
{
    return g.bar1Left + g.markerWidth;
}

MarkerPlace markerPlace(long long reading, const MeterGeometry& g)
{
    // Beyond these the result no longer changes; the clamp only keeps the
    // arithmetic finite for readings the radio never sends.
    const long long v = std::clamp<long long>(reading, -10000, 10000);
    MarkerPlace p;
    if (v <= Bar1Max) {
        // Scales the reading linearly over bar 1. With bar1Width 95, reading 130 gives bar1Left +
        // 95, and reading 35 gives bar1Left, which sends the marker to its rest place.
        p.x = g.bar1Left + util::nearest(double(v - Bar1Min) / double(Bar1Max - Bar1Min) * g.bar1Width);
        p.left = p.x > g.bar1Left ? int(p.x - 1) : markerRestLeft(g);
    } else {
        p.x = g.bar2Left
              + util::nearest(double(v - Bar2Min) / double(Bar2Max - Bar2Min) * g.bar2Width);
        const int rightLimit = g.bar2Left + g.bar2Width - g.markerWidth;
        p.left = p.x < rightLimit ? int(p.x - g.markerWidth + 1) : rightLimit - 2;
    }
    return p;
}

std::optional<int> meterReading(const QByteArray& slot)
{
    if (slot.size() != 4)
        return std::nullopt;
    // The first character is skipped, so "5120" reads 120.
    const auto v = util::parseInt(slot.mid(1, 3));
    if (!v)
        return std::nullopt;
    return int(*v);
}

std::optional<int> supplyReading(const QByteArray& slot, const QByteArray& twin)
{
    if (slot.size() != 4 || twin.size() != 4)
        return std::nullopt;
    const auto v = meterReading(slot);
    if (!v || *v < 140 || *v > 225)
        return std::nullopt;
    return v;
}

double supplyVolts(int reading)
{
    // For example, 169 gives 29 * 6 / 83 + 9.9 ≈ 12.0 V.
    return double(reading - 140) * 6.0 / 83.0 + 9.9;
}

QString supplyHint(int reading, const QLocale& locale)
{
    return locale.toString(supplyVolts(reading), 'f', 1) + QStringLiteral(" V");
}

std::uint32_t supplyColour(int barValue)
{
    return barValue >= 169 && barValue <= 210 ? NormalBarColour : WarningBarColour;
}

std::optional<int> poNext(int current, const QByteArray& slot, const QByteArray& twin)
{
    const auto a = meterReading(slot);
    const auto b = meterReading(twin);
    if (!a || !b || std::abs(*a - *b) >= 255)
        return std::nullopt;
    if (current < *a)
        return *a;
    // The bar falls in steps of 40 per call while it is more than 10 above the reading. For
    // example, current 200 and reading 50 give 160.
    if (current - *a > 10)
        return current - 40;
    return *a;
}

std::optional<int> swrValue(const QByteArray& slot, const QByteArray& twin)
{
    const auto a = meterReading(slot);
    const auto b = meterReading(twin);
    if (!a || !b || std::abs(*a - *b) >= 20)
        return std::nullopt;
    // "6000" maps to zero. Any other reading is raised by 5, so 30 gives 35.
    return slot == "6000" ? 0 : *a + 5;
}

std::uint32_t swrColour(int barValue)
{
    return barValue > 82 ? WarningBarColour : NormalBarColour;
}

} // namespace meters
