#include "radio/meter_tables.h"

#include <cstdlib>

#include "app/util.h"

namespace meters {

std::optional<int> meterReading(const QByteArray& slot)
{
    if (slot.size() != 4)
        return std::nullopt;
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
    return slot == "6000" ? 0 : *a + 5;
}

std::uint32_t swrColour(int barValue)
{
    return barValue > 82 ? WarningBarColour : NormalBarColour;
}

} // namespace meters
