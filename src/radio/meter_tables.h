#pragma once
// The arithmetic of the meters the poll answers drive: the S-meter bars and
// their peak-hold marker, the supply voltage, and the PO and SWR bars while
// transmitting. No widgets here; the decoder reads the controls, asks these
// functions and writes the results back.

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace meters {

// The S-meter: the two bars share one reading; bar 1 spans 35..130 (S0..S9),
// bar 2 131..240 (above S9), and the marker is a narrow panel laid over them.
// Ranges of the two S-meter bars.
constexpr int Bar1Min = 35;
constexpr int Bar1Max = 130;
constexpr int Bar2Min = 131;
constexpr int Bar2Max = 240;

// Marker colours ($BBGGRR): following a reception, light and dark theme.
constexpr unsigned MarkerColourLight = 0x800000u;
constexpr unsigned MarkerColourDark = 0x00FFFFu;

struct MeterGeometry
{
    int bar1Left = 0;
    int bar1Width = 0;
    int bar2Left = 0;
    int bar2Width = 0;
    int markerWidth = 0;
};

struct MarkerPlace
{
    long long x = 0;  // the reading's point on the bars
    int left = 0;     // where the marker's left edge goes for it
};

// The marker's resting place, just inside the left end of bar 1.
int markerRestLeft(const MeterGeometry& g);

// The position rule for a reading (the raw SM value). Readings far outside
// 0..255 are treated like the nearest end of the scale.
MarkerPlace markerPlace(long long reading, const MeterGeometry& g);

// Bar colours ($BBGGRR).
inline constexpr std::uint32_t NormalBarColour = 0xE2A366;
inline constexpr std::uint32_t WarningBarColour = 0x4040FF;

// Characters 2-4 of a four-character meter answer ("5120" -> 120). Nothing
// when the slot is not four characters long or those three are no number.
std::optional<int> meterReading(const QByteArray& slot);

// The supply-voltage reading of an RM8 answer and its twin: both must be
// four characters and the first must read 140..225.
std::optional<int> supplyReading(const QByteArray& slot, const QByteArray& twin);
// Volts for a reading: 9.9 V at 140, 12.0 V at 169, 15.0 V at 210.
double supplyVolts(int reading);
// The hint of the supply bars: one decimal in the given locale, then " V".
QString supplyHint(int reading, const QLocale& locale);
// The supply bar is normal between about 12 and 15 V, else a warning.
std::uint32_t supplyColour(int barValue);

// The PO bar's next value from its current value and the two RM5 answers:
// it rises at once and falls 40 a frame while the drop is larger than 10.
// Nothing when the two answers disagree by 255 or more.
// Throws nothing: answers that are not readings give nothing as well.
std::optional<int> poNext(int current, const QByteArray& slot, const QByteArray& twin);

// The SWR bar's value from the two RM6 answers, or nothing to leave it.
std::optional<int> swrValue(const QByteArray& slot, const QByteArray& twin);
std::uint32_t swrColour(int barValue);

} // namespace meters
