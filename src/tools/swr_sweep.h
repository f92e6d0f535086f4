#pragma once
// The SWR sweep's arithmetic, without widgets or the port: the band table,
// reading and checking a range, the ten measuring points and their
// frequency commands, the meter answer, the smoothing and where a value is
// plotted, and the name proposed for the saved chart.

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace swr {

struct BandRow {
    const char* button;
    int index;          // SwrBandIndex
    const char* low;    // MHz, as shown in Label_low
    const char* high;
};

inline constexpr std::array<BandRow, 12> Bands{{
    {"B_160m", 1, "1.810", "2.000"},
    {"B_80m", 2, "3.500", "3.800"},
    {"B_60m", 3, "5.351", "5.366"},
    {"B_40m", 4, "7.000", "7.200"},
    {"B_30m", 5, "10.100", "10.150"},
    {"B_20m", 6, "14.000", "14.350"},
    {"B_17m", 7, "18.068", "18.168"},
    {"B_15m", 8, "21.000", "21.450"},
    {"B_12m", 9, "24.890", "24.990"},
    {"B_11m", 10, "26.960", "27.400"},
    {"B_10m", 11, "28.000", "29.700"},
    {"B_6m", 12, "50.000", "51.990"},
}};

// The band row of a SwrBandIndex, or nullptr.
const BandRow* bandByIndex(int index);

inline constexpr int PointCount = 10;

// An edge of the range in MHz; "," counts as the decimal point. Empty for
// anything that is not a finite number.
std::optional<double> parseEdge(const QString& text);

// The ten measuring points, 1 kHz inside each edge.
struct Sweep {
    double low = 0;   // the narrowed edges, MHz
    double high = 0;
    std::array<long long, PointCount> hz{};
};

// Whether the radio can tune to this frequency (its three tuning ranges).
bool tunable(long long hz);

// The sweep over a range, or empty when it cannot be measured: an edge is
// no number, the narrowed range is empty, or a point lies where the radio
// cannot tune.
std::optional<Sweep> plan(const QString& lowText, const QString& highText);

// "FA" + nine digits + ";" (the caller keeps hz within the tuning ranges).
QByteArray frequencyCommand(long long hz);

// SWR from the answer to "RM6;": exactly "RM6" + three digits + ";" gives
// 1 + v/255 * 2.5; anything else gives 0 (no reading).
double swrFromMeter(const QByteArray& answer);

// Each inner point averaged with its two neighbours; the ends as measured.
std::array<double, PointCount> smooth(const std::array<double, PointCount>& raw);

// Keeps a value off the chart's edges: 1 or less plots at 1.02, 3.5 or
// more at 3.48.
double clampForPlot(double swrValue);

// Where point i and an SWR value go on a chart of width w and height h.
int plotX(int i, int w);
int plotY(double swrValue, int h);

// "0.000"
QString mhzText(double mhz);

// The name offered for the chart's picture: the two edges as shown, with
// every character but digits, "." and "," dropped, around the fixed text.
QString pictureName(const QString& lowText, const QString& highText);

} // namespace swr
