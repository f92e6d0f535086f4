#pragma once
// The radio's three-band transmit equalizer as numbers: the response curve,
// the menu items and wire texts of both equalizer sets, the SSB transmit
// widths, the built-in presets and the 17-line preset files. No widgets:
// the equalizer window reads its controls into these types and back.

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace eq {

constexpr int BandCount = 3;

// One band as the window's controls hold it: level in dB, frequency as the
// slider value (times 100 is the centre in Hz), width (sharpness) 1..10.
struct Band
{
    int level = 0;
    int freq = 1;
    int width = 1;
    bool on = false;
};
using Bands = std::array<Band, BandCount>;

struct SliderRange
{
    int min;
    int max;
};
constexpr SliderRange LevelRange{-20, 10};
constexpr SliderRange WidthRange{1, 10};
constexpr std::array<SliderRange, BandCount> FreqRanges{{{1, 7}, {7, 15}, {15, 32}}};

// Gain in dB of one band at f Hz: a Gaussian bell in linear frequency around
// fc whose gain falls to level / e at fc / (2 q) from the centre.
double EqBandGain(double f, double q, double fc, double level);
// The summed gain of the bands that are on.
double EqResponse(const Bands& bands, double f);

// The two sets of menu items: 0 = "Equalizer" (processor off), 1 = "Proc
// Equalizer" (processor on). Each band has a frequency, level and width item.
enum class Setting { Frequency = 0, Level = 1, Width = 2 };
int menuItem(int set, int band, Setting setting);
// The nine items of a set in read order (frequency, level, width of EQ1..EQ3).
std::array<int, 9> setItems(int set);
constexpr int SsbWidthItem = 110;

// The band's frequency table ("OFF", then the centre frequencies in Hz).
int frequencyTableSize(int band);
const char* frequencyTableText(int band, int position);
// The table position of a frequency slider value: the first entry whose text
// is value * 100, or 1 when none is.
int frequencyIndex(int band, int sliderValue);
// The slider value a table position stands for: 0 for "OFF", nothing for a
// position outside the band's table.
std::optional<int> sliderValueAt(int band, long long position);

struct SsbWidth
{
    const char* caption;   // the button's caption
    int low;               // pass band edges in Hz
    int high;
    const char* bandwidth; // caption of the chart's pass-band label
};
extern const std::array<SsbWidth, 5> SsbWidths;

// What a preset or a preset file sets, in the file's line order: levels of
// EQ1..EQ3, frequency slider values, widths (each may be missing in a file),
// the three band states and the five SSB width states.
struct PresetValues
{
    std::array<std::optional<int>, 9> numbers;
    std::array<bool, BandCount> bandsOn{};
    std::array<bool, 5> widthsOn{};
};

struct Preset
{
    const char* name;
    std::array<int, 9> numbers;
    std::array<bool, BandCount> bandsOn;
};
// The 19 built-in presets; every one selects the 300-2700 Hz width.
extern const std::array<Preset, 19> Presets;
PresetValues presetValues(const Preset& preset);

// ---- the radio's answers

// An answer reduced to its value: longer than 6 characters, the text from
// the 6th character without the last ("EX11903;" -> "03"); otherwise from the
// 3rd ("PR01;" -> "01", "MG050;" -> "050").
QByteArray answerValue(const QByteArray& answer);
// The value of the answer to `command` ("EX119;", "MG;", "PR0;", ...), or an
// empty value unless the answer is exactly one complete answer to it: it
// starts with the command's name and item, ends with ";" and holds no other
// ";". A late answer to another command thus never lands on this control.
QByteArray replyValue(const QByteArray& command, const QByteArray& answer);
// Whether the nine values of a set (in setItems order) can all be shown:
// whole numbers, each frequency a position in its band's table.
bool wholeSet(const std::array<QByteArray, 9>& values);

// ---- wire texts; nothing for a value the radio's format cannot carry

// (reading an item: menu::readCommand)
std::optional<QByteArray> frequencyCommand(int item, int position); // "EX11903;"
std::optional<QByteArray> levelCommand(int item, int level);        // "EX120-05;", "EX120+00;"
std::optional<QByteArray> widthCommand(int item, int width);        // "EX12105;"
std::optional<QByteArray> ssbWidthCommand(int digit);               // "EX1103;"
std::optional<QByteArray> micGainCommand(int value);                // "MG050;"
std::optional<QByteArray> processorLevelCommand(int value);         // "PL100;"

// ---- preset files (".P9A")

constexpr int PresetFileLines = 17;
// A larger file is no preset file.
constexpr qint64 PresetFileMaxBytes = 4096;
// The file's lines: CR LF, LF or CR end a line; a line end at the very end
// adds no line, an empty line after it does.
QList<QString> splitLines(const QByteArray& data);
// Nothing when the file is not a preset file (too large or not 17 lines).
// Numbers are strict decimal integers; anything else leaves its value out.
// A state is on only for a line that is exactly "ON".
std::optional<PresetValues> readPresetFile(const QByteArray& data);
// 17 lines with CR LF.
QByteArray writePresetFile(const std::array<int, 9>& numbers, const std::array<bool, BandCount>& bandsOn,
                           const std::array<bool, 5>& widthsOn);

} // namespace eq
