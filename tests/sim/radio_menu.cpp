/*
 * Describes the menu items the simulated radio answers through EX commands and runs those commands
 * against a RadioState. A constant table gives each item its shape, width, range and factory text,
 * and menuFormat picks one entry, with four items swapped for the model "0570". parseValue checks
 * a set value against that entry, and menuCommand either answers a query through menuValue or
 * stores an accepted value. Item 31 is not kept in the menu map: it reads and writes state.catBaud
 * through the rate list, so the two stay in step.
 */
#include "sim/radio_menu.h"

#include <array>
#include <cstdio>

namespace radiosim {

namespace {

using Shape = MenuFormat::Shape;

// Options are one digit counting from 0 (CW WAVE SHAPE from 1); the scope's
// span counts its five steps from 03. Value tables use two digits, the beacon
// interval three. Signed values carry a sign and the digits of the larger
// bound, plain ones the digits of their largest value.
constexpr std::array<MenuFormat, 153> kFt991aMenu{{
    {1, Shape::Digits, 4, 20, 4000, "0300"},
    {2, Shape::Digits, 4, 20, 4000, "1000"},
    {3, Shape::Digits, 4, 20, 4000, "3000"},
    {4, Shape::Digits, 1, 0, 1, "0"},
    {5, Shape::Digits, 1, 0, 5, "1"},
    {6, Shape::Digits, 1, 0, 6, "0"},
    {7, Shape::Digits, 1, 0, 1, "1"},
    {8, Shape::Digits, 2, 0, 15, "08"},
    {9, Shape::Digits, 1, 0, 3, "0"},
    {10, Shape::Digits, 3, 0, 100, "050"},
    {11, Shape::Digits, 3, 0, 100, "050"},
    {12, Shape::Digits, 1, 0, 5, "3"},
    {13, Shape::Digits, 1, 0, 1, "0"},
    {14, Shape::Digits, 2, 25, 45, "30"},
    {15, Shape::Digits, 3, 0, 690, "000"},
    {16, Shape::Digits, 1, 0, 6, "0"},
    {17, Shape::Digits, 4, 0, 9999, "0001"},
    {18, Shape::Digits, 1, 0, 1, "0"},
    {19, Shape::Digits, 1, 0, 1, "0"},
    {20, Shape::Digits, 1, 0, 1, "0"},
    {21, Shape::Digits, 1, 0, 1, "0"},
    {22, Shape::Digits, 1, 0, 1, "0"},
    {23, Shape::Digits, 1, 0, 2, "1"},
    {24, Shape::Digits, 1, 0, 2, "1"},
    {25, Shape::Digits, 2, 0, 10, "05"},
    {26, Shape::Digits, 3, 0, 100, "050"},
    {27, Shape::TimeZone, 4, -1200, 1400, "+0000"},
    {28, Shape::Digits, 1, 0, 2, "0"},
    {29, Shape::Digits, 1, 0, 3, "0"},
    {30, Shape::Digits, 1, 0, 3, "0"},
    {31, Shape::Digits, 1, 0, 3, "0"},
    {32, Shape::Digits, 1, 0, 3, "0"},
    {33, Shape::Digits, 1, 0, 1, "1"},
    {34, Shape::Digits, 1, 0, 1, "0"},
    {35, Shape::Signed, 2, -20, 20, "+05"},
    {36, Shape::Digits, 2, 0, 30, "00"},
    {37, Shape::Digits, 1, 0, 1, "1"},
    {38, Shape::Digits, 1, 0, 1, "1"},
    {39, Shape::Signed, 2, -25, 25, "+00"},
    {40, Shape::Digits, 1, 0, 2, "0"},
    {41, Shape::Digits, 2, 0, 19, "00"},
    {42, Shape::Digits, 1, 0, 1, "0"},
    {43, Shape::Digits, 2, 0, 67, "00"},
    {44, Shape::Digits, 1, 0, 1, "0"},
    {45, Shape::Digits, 1, 0, 1, "0"},
    {46, Shape::Digits, 3, 0, 100, "050"},
    {47, Shape::Digits, 1, 0, 2, "0"},
    {48, Shape::Digits, 1, 0, 1, "0"},
    {49, Shape::Digits, 3, 0, 100, "050"},
    {50, Shape::Digits, 2, 0, 19, "04"},
    {51, Shape::Digits, 1, 0, 1, "1"},
    {52, Shape::Digits, 2, 0, 67, "11"},
    {53, Shape::Digits, 1, 0, 1, "1"},
    {54, Shape::Digits, 3, 0, 100, "050"},
    {55, Shape::Digits, 1, 0, 2, "0"},
    {56, Shape::Digits, 1, 0, 1, "0"},
    {57, Shape::Digits, 4, 30, 3000, "0200"},
    {58, Shape::Digits, 1, 1, 2, "2"},
    {59, Shape::Digits, 1, 0, 1, "1"},
    {60, Shape::Digits, 1, 0, 3, "0"},
    {61, Shape::Digits, 1, 0, 3, "0"},
    {62, Shape::Digits, 1, 0, 1, "0"},
    {63, Shape::Digits, 1, 0, 2, "0"},
    {64, Shape::Signed, 4, -3000, 3000, "+0000"},
    {65, Shape::Signed, 4, -3000, 3000, "+0000"},
    {66, Shape::Digits, 2, 0, 19, "05"},
    {67, Shape::Digits, 1, 0, 1, "1"},
    {68, Shape::Digits, 2, 0, 67, "47"},
    {69, Shape::Digits, 1, 0, 1, "1"},
    {70, Shape::Digits, 1, 0, 1, "1"},
    {71, Shape::Digits, 1, 0, 2, "1"},
    {72, Shape::Digits, 1, 0, 1, "0"},
    {73, Shape::Digits, 3, 0, 100, "050"},
    {74, Shape::Digits, 1, 0, 1, "0"},
    {75, Shape::Digits, 3, 0, 100, "050"},
    {76, Shape::Digits, 1, 0, 2, "0"},
    {77, Shape::Digits, 1, 0, 1, "0"},
    {78, Shape::Digits, 3, 0, 100, "050"},
    {79, Shape::Digits, 1, 0, 1, "0"},
    {80, Shape::Digits, 4, 0, 1000, "0100"},
    {81, Shape::Digits, 4, 0, 4000, "1000"},
    {82, Shape::Digits, 4, 0, 4000, "0600"},
    {83, Shape::Digits, 5, 0, 10000, "05000"},
    {84, Shape::Digits, 1, 0, 1, "1"},
    {85, Shape::Digits, 1, 0, 1, "1"},
    {86, Shape::Digits, 1, 0, 3, "0"},
    {87, Shape::Text, 5, 0, 0, "F0K3X"},
    {88, Shape::Digits, 1, 0, 1, "0"},
    {89, Shape::Digits, 1, 0, 1, "0"},
    {90, Shape::Digits, 1, 0, 4, "0"},
    {91, Shape::Digits, 1, 0, 1, "1"},
    {92, Shape::Digits, 2, 0, 19, "05"},
    {93, Shape::Digits, 1, 0, 1, "1"},
    {94, Shape::Digits, 2, 0, 67, "47"},
    {95, Shape::Digits, 1, 0, 1, "1"},
    {96, Shape::Digits, 1, 0, 2, "0"},
    {97, Shape::Digits, 1, 0, 1, "0"},
    {98, Shape::Digits, 1, 0, 1, "0"},
    {99, Shape::Digits, 3, 0, 100, "050"},
    {100, Shape::Digits, 1, 0, 3, "0"},
    {101, Shape::Digits, 1, 0, 1, "1"},
    {102, Shape::Digits, 2, 0, 19, "01"},
    {103, Shape::Digits, 1, 0, 1, "0"},
    {104, Shape::Digits, 2, 0, 67, "47"},
    {105, Shape::Digits, 1, 0, 1, "0"},
    {106, Shape::Digits, 1, 0, 1, "0"},
    {107, Shape::Digits, 3, 0, 100, "050"},
    {108, Shape::Digits, 1, 0, 2, "0"},
    {109, Shape::Digits, 1, 0, 1, "0"},
    {110, Shape::Digits, 1, 0, 4, "3"},
    {111, Shape::Digits, 1, 0, 2, "1"},
    {112, Shape::Signed, 2, -40, 20, "-15"},
    {113, Shape::Digits, 2, 1, 11, "10"},
    {114, Shape::Digits, 1, 0, 1, "1"},
    {115, Shape::Digits, 1, 0, 1, "0"},
    {116, Shape::Digits, 2, 3, 7, "04"},
    {117, Shape::Digits, 1, 0, 6, "0"},
    {118, Shape::Digits, 1, 0, 7, "7"},
    {119, Shape::Digits, 2, 0, 7, "00"},
    {120, Shape::Signed, 2, -20, 10, "+05"},
    {121, Shape::Digits, 2, 1, 10, "10"},
    {122, Shape::Digits, 2, 0, 9, "00"},
    {123, Shape::Signed, 2, -20, 10, "+05"},
    {124, Shape::Digits, 2, 1, 10, "10"},
    {125, Shape::Digits, 2, 0, 18, "00"},
    {126, Shape::Signed, 2, -20, 10, "+05"},
    {127, Shape::Digits, 2, 1, 10, "10"},
    {128, Shape::Digits, 2, 0, 7, "02"},
    {129, Shape::Signed, 2, -20, 10, "+00"},
    {130, Shape::Digits, 2, 1, 10, "02"},
    {131, Shape::Digits, 2, 0, 9, "02"},
    {132, Shape::Signed, 2, -20, 10, "+00"},
    {133, Shape::Digits, 2, 1, 10, "01"},
    {134, Shape::Digits, 2, 0, 18, "07"},
    {135, Shape::Signed, 2, -20, 10, "+00"},
    {136, Shape::Digits, 2, 1, 10, "01"},
    {137, Shape::Digits, 3, 5, 100, "100"},
    {138, Shape::Digits, 3, 5, 100, "100"},
    {139, Shape::Digits, 2, 5, 50, "50"},
    {140, Shape::Digits, 2, 5, 50, "50"},
    {141, Shape::Digits, 1, 0, 4, "1"},
    {142, Shape::Digits, 1, 0, 1, "0"},
    {143, Shape::Digits, 3, 0, 100, "050"},
    {144, Shape::Digits, 4, 30, 3000, "0500"},
    {145, Shape::Digits, 3, 0, 100, "050"},
    {146, Shape::Digits, 3, 0, 100, "050"},
    {147, Shape::Digits, 4, 30, 3000, "0100"},
    {148, Shape::Digits, 3, 0, 100, "000"},
    {149, Shape::Digits, 1, 0, 1, "0"},
    {150, Shape::Digits, 1, 0, 1, "0"},
    {151, Shape::Digits, 8, 30000, 47000000, "14655000"},
    {152, Shape::Digits, 1, 0, 1, "0"},
    {153, Shape::Digits, 2, 0, 99, "00"},
}};

// The FT-991's scope and dial items.
constexpr std::array<MenuFormat, 4> kFt991Differences{{
    {115, Shape::Digits, 1, 0, 2, "0"},   // SCP DISPLAY MODE: spectrum, waterfall, waterfall 2
    {116, Shape::Digits, 1, 0, 3, "0"},   // SCP START CYCLE: off, 3 s, 5 s, 10 s
    {117, Shape::Digits, 1, 0, 5, "2"},   // ASC DIAL SPEED: 0.25 .. 4 kHz/s, disable
    {118, Shape::Digits, 2, 3, 7, "04"},  // SCP SPAN FREQ: 50 .. 1000 kHz
}};

// The menu value of item 31 indexes this list: "0" is 4800 and "3" is 38400. Item 31's table range
// 0..3 matches the four entries, so an index that parseValue accepts is always in bounds.
constexpr std::array<int, 4> kCatRates{4800, 9600, 19200, 38400};
constexpr int kCatRateItem = 31;

// The one reply for every rejected EX command: bad item number, unknown item, wrong form or out of
// range.
const QByteArray kError = "?;";

// Empty text returns false, so an empty slice never passes as a number.
bool allDigits(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The value of a set command when it has the item's exact form and range.
std::optional<int> parseValue(const MenuFormat& f, const QByteArray& value)
{
    // The shape sets the exact text a set command must have; the width counts digits only, not the
    // sign.
    switch (f.shape) {
    // Text items have no set form here, so setting one (such as item 87) always gives "?;".
    // Queries still return its stored or factory text.
    case Shape::Text:
        return std::nullopt;
    // Example: item 14 has width 2 and range 25..45. "30" is accepted, "3" fails the width check
    // and "50" fails the range check below.
    case Shape::Digits:
        if (value.size() != f.width || !allDigits(value))
            return std::nullopt;
        break;
    // A sign plus width digits: item 35 takes "+05" (three characters). "05" and "*05" fail here.
    case Shape::Signed:
    case Shape::TimeZone:
        if (value.size() != f.width + 1 || (value[0] != '+' && value[0] != '-') || !allDigits(value.mid(1)))
            return std::nullopt;
        // Time zones come in half hours.
        if (f.shape == Shape::TimeZone && value.right(2) != "00" && value.right(2) != "30")
            return std::nullopt;
        break;
    }
    // The text is already known to be a sign and digits of fixed width, so toInt parses it fully.
    // For example, "-15" gives -15.
    const int v = value.toInt();
    // Example: "-15" fits item 112 (-40..20), while "+25" on item 35 (-20..20) is rejected. A time
    // zone of "+1430" passes the form check but fails here against 1400.
    if (v < f.min || v > f.max)
        return std::nullopt;
    return v;
}

}  // namespace

// Returns a pointer into a static constexpr table, so it stays valid and needs no freeing. Returns
// null for items outside 1..153.
const MenuFormat* menuFormat(const QByteArray& model, int item)
{
    // The main table lists items 1..153 in order, so its size is the upper bound and item - 1 is
    // the entry's index.
    if (item < 1 || item > int(kFt991aMenu.size()))
        return nullptr;
    // For model "0570", items 115..118 come from the differences table. Every other item falls
    // through to the main table.
    if (model == "0570")
        for (const MenuFormat& f : kFt991Differences)
            if (f.item == item)
                return &f;
    return &kFt991aMenu[size_t(item - 1)];
}

// Returns the value text a query reports. It checks, in order, the CAT rate (item 31 only), the
// state's stored text, then the factory text.
QByteArray menuValue(const RadioState& state, int item)
{
    // The rate is derived from catBaud. Example: catBaud 19200 is index 2, so the value is "2". If
    // catBaud is not in the list, the lookup falls through to the map and then the factory "0".
    if (item == kCatRateItem) {
        for (size_t i = 0; i < kCatRates.size(); ++i)
            if (kCatRates[i] == state.catBaud)
                return QByteArray::number(int(i));
    }
    // Stored values are the exact text of an accepted set, so a query echoes it in the item's own
    // width and sign form.
    const auto it = state.menu.find(item);
    if (it != state.menu.end())
        return it->second;
    const MenuFormat* f = menuFormat(state.model, item);
    // An empty value only comes back for an item with no format; menuCommand rejects such items
    // before asking.
    return f ? QByteArray(f->factory) : QByteArray();
}

// param is the text between "EX" and the closing ";". Three digits make a query, and more
// characters make a set. A query returns its answer; a set returns nothing when accepted and "?;"
// when not.
std::optional<QByteArray> menuCommand(RadioState& state, const QByteArray& param)
{
    // The item number must be exactly the first three digits; "12" and "A01" are rejected before
    // any lookup.
    if (param.size() < 3 || !allDigits(param.left(3)))
        return kError;
    const int item = param.left(3).toInt();
    const MenuFormat* f = menuFormat(state.model, item);
    // "000" and anything above "153" have no format and give "?;".
    if (!f)
        return kError;
    // Query example: param "031" with catBaud 9600 answers "EX0311;".
    if (param.size() == 3)
        return "EX" + param + menuValue(state, item) + ';';
    // Everything after the item number is the value, with no separator. "0352" sets item 35 to
    // "2", which fails the Signed form check.
    const QByteArray value = param.mid(3);
    const auto v = parseValue(*f, value);
    if (!v)
        return kError;
    // Example: "0313" sets catBaud to 38400. The menu map never holds item 31, so menuValue always
    // reads it back from catBaud.
    if (item == kCatRateItem)
        state.catBaud = kCatRates[size_t(*v)];
    else
        state.menu[item] = value;
    // An accepted set stays silent, like the other set commands.
    return std::nullopt;
}

}  // namespace radiosim
