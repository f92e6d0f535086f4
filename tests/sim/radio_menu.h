#pragma once

// The simulated radio's menu: items EX001..EX153 of the FT-991A and the
// FT-991, each with the width, range and factory setting of the real radio.
// One table for the whole simulator; RadioState::menu holds only what was
// set since (or what a test presets there), everything else reads as the
// factory setting.
//
//     "EX001;"      -> "EX0010300;"   (read: "EX" + item + value + ";")
//     "EX0010500;"  -> nothing        (a set of the exact width, in range)
//     "EX001500;"   -> "?;"           (wrong width, out of range, item 087)
//
// Item 031 (CAT RATE) is the radio's CAT speed itself: a set takes effect
// right after the command.

#include "sim/radio_state.h"

#include <QByteArray>

#include <optional>

namespace radiosim {

struct MenuFormat {
    enum class Shape {
        Digits,    // exactly `width` digits, min..max
        Signed,    // "+" or "-" and exactly `width` digits, min..max
        TimeZone,  // sign + HHMM in half hours, min..max as HHMM (-1200..+1400)
        Text,      // a fixed text of letters and digits; never set
    };
    int item;
    Shape shape;
    int width;
    int min;
    int max;
    const char* factory;  // the value a new radio reports
};

// The item's format on the model, nullptr for a number outside 1..153.
const MenuFormat* menuFormat(const QByteArray& model, int item);

// What the radio reports after "EX" + item for an item of its model.
QByteArray menuValue(const RadioState& state, int item);

// The "EX" command: its parameter is everything between "EX" and ";".
std::optional<QByteArray> menuCommand(RadioState& state, const QByteArray& param);

}  // namespace radiosim
