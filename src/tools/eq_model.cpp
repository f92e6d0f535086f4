/*
 * Turns the equalizer's settings into numbers and wire text without touching any widget. Each
 * band's gain is a bell around its centre, and EqResponse sums the bands that are on. The menu
 * item arithmetic and the frequency tables translate between slider values, table positions and
 * "EX" commands. answerValue and replyValue cut values out of the radio's answers, and wholeSet
 * decides whether a read set may be shown. The same nine numbers, in level, frequency, width
 * order, fill the built-in presets and the CR LF preset files, and nothing here keeps state
 * between calls.
 */
#include "tools/eq_model.h"

#include "app/util.h"

#include <QList>

#include <climits>
#include <cmath>
#include <cstdio>

namespace eq {

namespace {

// Position 0 of each table is "OFF" and the rest step by 100 Hz, so the tables cover the slider
// values of FreqRanges: 1..7, 7..15 and 15..32. 700 Hz and 1500 Hz each appear in two tables.
constexpr std::array<const char*, 8> Eq1FreqTable{"OFF", "100", "200", "300", "400", "500", "600", "700"};
constexpr std::array<const char*, 10> Eq2FreqTable{"OFF",  "700",  "800",  "900",  "1000",
                                                   "1100", "1200", "1300", "1400", "1500"};
constexpr std::array<const char*, 19> Eq3FreqTable{"OFF",  "1500", "1600", "1700", "1800", "1900", "2000",
                                                   "2100", "2200", "2300", "2400", "2500", "2600", "2700",
                                                   "2800", "2900", "3000", "3100", "3200"};

bool validBand(int band) { return band >= 0 && band < BandCount; }

// Three digits with leading zeros, as the item sits in "EX119..."; the callers pass an item of
// 1..999.
QByteArray itemText(int item)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", item);
    return QByteArray(buf);
}

bool validItem(int item) { return item >= 1 && item <= 999; }

// "EX" + item + value digits + ";" for a value within [min, max].
std::optional<QByteArray> digitsCommand(const QByteArray& head, int value, int min, int max, int digits)
{
    if (value < min || value > max)
        return std::nullopt;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", digits, value);
    return head + QByteArray(buf) + ';';
}

} // namespace

// Worked example: fc 1000 Hz, q 2 and level 10 dB give s = 500, so at 1250 Hz u = 1 and the gain
// is 10 / e, about 3.7 dB. At fc itself u = 0 and the full level applies.
double EqBandGain(double f, double q, double fc, double level)
{
    const double s = fc / q;
    const double u = std::abs(f - fc) / (0.5 * s);
    return level * std::exp(-u * u);
}

// The slider value times 100 is the centre in Hz and the width slider serves as q. With every band
// off the response is 0 dB everywhere.
double EqResponse(const Bands& bands, double f)
{
    double sum = 0.0;
    for (const Band& b : bands)
        if (b.on)
            sum += EqBandGain(f, b.width, b.freq * 100.0, b.level);
    return sum;
}

int menuItem(int set, int band, Setting setting)
{
    // Nine consecutive items per set: set 0 uses 119..127 and set 1 uses 128..136, and any set
    // other than 1 counts as set 0. Example: set 1, band 2, width is 119 + 9 + 6 + 2 = 136.
    return 119 + 9 * (set == 1 ? 1 : 0) + 3 * band + int(setting);
}

std::array<int, 9> setItems(int set)
{
    std::array<int, 9> items{};
    // Because 3 * band + setting runs 0..8, adding i to the set's first item walks frequency,
    // level and width of EQ1, then EQ2, then EQ3.
    for (int i = 0; i < 9; ++i)
        items[size_t(i)] = menuItem(set, 0, Setting::Frequency) + i;
    return items;
}

int frequencyTableSize(int band)
{
    switch (band) {
    case 0: return int(Eq1FreqTable.size());
    case 1: return int(Eq2FreqTable.size());
    case 2: return int(Eq3FreqTable.size());
    // A band outside 0..2 has an empty table, so frequencyTableText gives nullptr for it.
    default: return 0;
    }
}

const char* frequencyTableText(int band, int position)
{
    if (position < 0 || position >= frequencyTableSize(band))
        return nullptr;
    switch (band) {
    case 0: return Eq1FreqTable[size_t(position)];
    case 1: return Eq2FreqTable[size_t(position)];
    default: return Eq3FreqTable[size_t(position)];
    }
}

int frequencyIndex(int band, int sliderValue)
{
    // The value is compared as text against the table: band 1 with slider value 9 looks for "900"
    // and finds position 3. The 64-bit product keeps a large value from overflowing, and an
    // unmatched value or a band outside 0..2 gives position 1.
    const QByteArray wanted = QByteArray::number(qint64(sliderValue) * 100);
    for (int j = 0; j < frequencyTableSize(band); ++j)
        if (wanted == frequencyTableText(band, j))
            return j;
    return 1;
}

std::optional<int> sliderValueAt(int band, long long position)
{
    if (!validBand(band) || position < 0 || position >= frequencyTableSize(band))
        return std::nullopt;
    if (position == 0)
        return 0;
    // Position 3 of band 2 is "1700", which gives slider value 17.
    return util::nearestInt(std::atoi(frequencyTableText(band, int(position))) / 100.0);
}

bool wholeSet(const std::array<QByteArray, 9>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const auto v = util::parseInt(values[i], INT_MIN, INT_MAX);
        // Only the frequency entries (i = 0, 3, 6) are checked against their band's table; a level
        // or a width need only be a whole number.
        if (!v || (i % 3 == 0 && !sliderValueAt(int(i / 3), *v)))
            return false;
    }
    return true;
}

// The index in this table is the digit ssbWidthCommand sends and the place of the window's width
// button.
const std::array<SsbWidth, 5> SsbWidths{{
    {"50-3000Hz", 50, 3000, "Bandwidth: 50-3000Hz"},
    {"100-2900Hz", 100, 2900, "Bandwidth: 100-2900Hz"},
    {"200-2800Hz", 200, 2800, "Bandwidth: 200-2800Hz"},
    {"300-2700Hz", 300, 2700, "Bandwidth: 300-2700Hz"},
    {"400-2600Hz", 400, 2600, "Bandwidth: 400-2600Hz"},
}};

namespace {
constexpr std::array<bool, 3> On3{true, true, true};
}

// Numbers come in file order: levels of EQ1..EQ3 in dB, frequency slider values, then widths.
// Low-Cut, for example, cuts EQ1 by 10 dB at slider value 3, which is 300 Hz.
const std::array<Preset, 19> Presets{{
    {"Low-Cut", {-10, 0, 0, 3, 7, 27, 1, 1, 1}, {true, false, false}},
    {"Middle-Cut", {0, -10, 0, 3, 10, 27, 1, 2, 1}, {false, true, false}},
    {"High-Cut", {0, 0, -10, 3, 7, 27, 1, 1, 1}, {true, false, true}},
    {"Middle-Boost-A", {0, 5, 0, 3, 10, 27, 1, 2, 1}, {false, true, false}},
    {"Middle-Boost-B", {-3, 8, 2, 7, 9, 15, 1, 1, 1}, On3},
    {"Middle-Boost-C", {2, 10, 0, 7, 10, 27, 2, 1, 1}, {true, true, false}},
    {"Middle-Boost-D", {3, 10, 5, 7, 10, 15, 2, 1, 2}, On3},
    {"Middle-Boost-E", {7, 10, 10, 7, 11, 15, 1, 1, 1}, On3},
    {"High-Boost-A", {-1, 1, 5, 7, 12, 24, 1, 1, 1}, On3},
    {"High-Boost-B", {-1, -3, 10, 7, 12, 24, 1, 2, 1}, On3},
    {"High-Boost-C", {-2, 7, 10, 7, 15, 24, 1, 1, 1}, On3},
    {"Balanced-A", {-1, 5, 10, 4, 13, 25, 1, 1, 1}, On3},
    {"Balanced-B", {-6, 5, 10, 3, 13, 25, 1, 1, 1}, On3},
    {"Balanced-C", {4, 5, 9, 7, 12, 23, 1, 1, 1}, On3},
    {"Balanced-D", {2, 8, 8, 4, 15, 23, 1, 1, 1}, On3},
    {"Balanced-E", {-6, 8, 8, 4, 15, 22, 1, 1, 1}, On3},
    {"Low-High-Boost-A", {4, -4, 8, 4, 11, 17, 1, 1, 1}, On3},
    {"Low-High-Boost-B", {4, -1, 9, 3, 10, 26, 1, 2, 1}, On3},
    {"Low-High-Boost-C", {10, -3, 10, 3, 14, 26, 1, 1, 1}, On3},
}};

PresetValues presetValues(const Preset& preset)
{
    PresetValues v;
    for (size_t i = 0; i < preset.numbers.size(); ++i)
        v.numbers[i] = preset.numbers[i];
    v.bandsOn = preset.bandsOn;
    // Index 3 is the 300-2700 Hz width.
    v.widthsOn = {false, false, false, true, false};
    return v;
}

QByteArray answerValue(const QByteArray& answer)
{
    // "EX11903;" (8 characters) gives mid(5, 2) = "03", and "EX120-05;" gives "-05". "MG050;" (6
    // characters) takes the shorter path, mid(2, 3) = "050". Anything under 3 characters has no
    // value.
    if (answer.size() > 6)
        return answer.mid(5, answer.size() - 6);
    if (answer.size() < 3)
        return {};
    return answer.mid(2, answer.size() - 3);
}

QByteArray replyValue(const QByteArray& command, const QByteArray& answer)
{
    if (!command.endsWith(';'))
        return {};
    // The command without its ";" is what the answer must begin with: "EX119;" needs an answer
    // starting "EX119", and "MG;" one starting "MG".
    const QByteArray name = command.left(command.size() - 1);
    if (!answer.startsWith(name) || !answer.endsWith(';') || answer.count(';') != 1)
        return {};
    return answerValue(answer);
}

std::optional<QByteArray> frequencyCommand(int item, int position)
{
    if (!validItem(item))
        return std::nullopt;
    // Two digits, 00..18: 18 is the last position of the largest table, and 00 is "OFF", which
    // switches the band off.
    return digitsCommand("EX" + itemText(item), position, 0, 18, 2);
}

std::optional<QByteArray> levelCommand(int item, int level)
{
    if (!validItem(item) || level < LevelRange.min || level > LevelRange.max)
        return std::nullopt;
    // The sign comes with the number when it is negative; zero and positive
    // values get a "+" of their own.
    char buf[16];
    // Precision 2 pads to two digits after any sign: -5 gives "-05", 7 gives "07", and -20 stays
    // "-20".
    std::snprintf(buf, sizeof buf, "%.*d", 2, level);
    QByteArray head = "EX" + itemText(item);
    if (level >= 0)
        head += '+';
    return head + QByteArray(buf) + ';';
}

std::optional<QByteArray> widthCommand(int item, int width)
{
    if (!validItem(item))
        return std::nullopt;
    return digitsCommand("EX" + itemText(item), width, WidthRange.min, WidthRange.max, 2);
}

std::optional<QByteArray> ssbWidthCommand(int digit)
{
    // One digit 0..4, so digit 2 gives "EX1102;".
    return digitsCommand("EX" + itemText(SsbWidthItem), digit, 0, int(SsbWidths.size()) - 1, 1);
}

std::optional<QByteArray> micGainCommand(int value) { return digitsCommand("MG", value, 0, 100, 3); }

std::optional<QByteArray> processorLevelCommand(int value) { return digitsCommand("PL", value, 0, 100, 3); }

QList<QString> splitLines(const QByteArray& data)
{
    QList<QString> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < data.size()) {
        const char c = data.at(i);
        if (c == '\r' || c == '\n') {
            lines << QString::fromLatin1(data.mid(start, i - start));
            // A CR directly followed by LF is one line end: "a\r\n\r\n" gives "a" and an empty
            // line, while "a\r\n" gives only "a".
            i += (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < data.size())
        lines << QString::fromLatin1(data.mid(start));
    return lines;
}

std::optional<PresetValues> readPresetFile(const QByteArray& data)
{
    if (data.size() > PresetFileMaxBytes)
        return std::nullopt;
    const QList<QString> lines = splitLines(data);
    if (lines.size() != PresetFileLines)
        return std::nullopt;
    PresetValues v;
    for (int i = 0; i < 9; ++i)
        if (const auto n = util::parseInt(lines[i], INT_MIN, INT_MAX))
            v.numbers[size_t(i)] = int(*n);
    for (int i = 0; i < BandCount; ++i)
        v.bandsOn[size_t(i)] = lines[9 + i] == QLatin1String("ON");
    for (int i = 0; i < 5; ++i)
        v.widthsOn[size_t(i)] = lines[12 + i] == QLatin1String("ON");
    return v;
}

QByteArray writePresetFile(const std::array<int, 9>& numbers, const std::array<bool, BandCount>& bandsOn,
                           const std::array<bool, 5>& widthsOn)
{
    QByteArray out;
    // Every line, the last included, ends in CR LF, so splitLines finds exactly 17 lines when the
    // file is read back.
    for (int n : numbers)
        out += QByteArray::number(n) + "\r\n";
    for (bool on : bandsOn)
        out += (on ? "ON" : "OFF") + QByteArray("\r\n");
    for (bool on : widthsOn)
        out += (on ? "ON" : "OFF") + QByteArray("\r\n");
    return out;
}

} // namespace eq
