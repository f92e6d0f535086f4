/*
 * Turns the panel's level values into the radio's CAT set commands and holds the rules the
 * steppers and the WIDTH slider follow. `command` checks each value against its own range before
 * building a string, and `stepRule` and `stepped` together bound every step. `txPowerMaximum`
 * gives the upper bound that `stepRule` takes for TX POWER.
 */
#include "radio/dsp_logic.h"

#include <algorithm>
#include <cstdlib>

#include "app/util.h"

namespace dsp {

namespace {

QByteArray padded(int value, int digits)
{
    // Pads on the left with zeros to the command's field width, e.g. padded(7, 3) gives "007".
    // Each range checked in `command` keeps the number within that width.
    return QByteArray::number(value).rightJustified(digits, '0');
}

} // namespace

std::optional<QByteArray> command(Control c, int value)
{
    // Both bounds are inclusive.
    const auto in = [value](int lo, int hi) { return value >= lo && value <= hi; };
    switch (c) {
    case RfGain:
        if (in(0, 255))
            return "RG0" + padded(value, 3) + ';';
        break;
    case RxVolume:
        if (in(0, 255))
            return "AG0" + padded(value, 3) + ';';
        break;
    case TxPower:
        if (in(5, 100))
            return "PC" + padded(value, 3) + ';';
        break;
    case Notch:
        if (in(1, 320))
            return "BP01" + padded(value, 3) + ';';
        break;
    case Contour:
        if (in(10, 3200))
            return "CO01" + padded(value, 4) + ';';
        break;
    case Dnr:
        if (in(1, 15))
            return "RL0" + padded(value, 2) + ';';
        break;
    case Shift:
        if (in(-1200, 1200))
            return QByteArray(value < 0 ? "IS0-" : "IS0+") + padded(std::abs(value), 4) + ';';
        break;
    case Width:
        if (in(1, 21))
            return "SH0" + padded(value, 2) + ';';
        break;
    case Squelch:
        if (in(0, 100))
            return "SQ0" + padded(value, 3) + ';';
        break;
    case ControlCount:
        break;
    }
    return std::nullopt;
}

int snapShift(int position)
{
    // The position is halved, rounded by util::nearestInt and doubled again, so the result is
    // always even; 6 stays 6.
    return 2 * util::nearestInt(position / 2.0);
}

std::optional<Range> widthRange(WidthGroup group, bool wide)
{
    switch (group) {
    case WidthGroup::Ssb:
        // The narrow and wide ranges share one edge value: 9 for SSB and 10 for CW/data.
        return wide ? Range{9, 21} : Range{1, 9};
    case WidthGroup::CwData:
        return wide ? Range{10, 17} : Range{1, 10};
    case WidthGroup::Other:
        break;
    }
    return std::nullopt;
}

StepRule stepRule(Control c, int txPowerMax)
{
    switch (c) {
    case RfGain:
    case RxVolume:
        return {0, 255, 1};
    case TxPower:
        return {5, txPowerMax, 1};
    case Notch:
        return {1, 320, 1};
    case Contour:
        return {10, 3200, 10};
    case Dnr:
        return {1, 15, 1};
    case Shift:
        return {-1200, 1200, 20};
    case Squelch:
        return {0, 100, 1};
    case Width:
    case ControlCount:
        break;
    }
    // Width and ControlCount get {0, 0, 1}, on which `stepped` refuses every value: a step up
    // needs 0 <= v < 0 and a step down needs 0 < v <= 0.
    return {0, 0, 1};
}

std::optional<int> stepped(const StepRule& rule, int value, bool up)
{
    if (up) {
        if (!(value >= rule.low && value < rule.high))
            return std::nullopt;
        // A value off the step grid is clamped. Contour at 3195 stepping up gives min(3205, 3200)
        // = 3200.
        return std::min(value + rule.step, rule.high);
    }
    if (!(value > rule.low && value <= rule.high))
        return std::nullopt;
    return std::max(value - rule.step, rule.low);
}

int txPowerMaximum(long long hz, bool am)
{
    // Below 100000000 Hz the maximum is 100, or 40 with AM on; at or above it, 50, or 20 with AM
    // on.
    if (hz < 100000000)
        return am ? 40 : 100;
    return am ? 20 : 50;
}

} // namespace dsp
