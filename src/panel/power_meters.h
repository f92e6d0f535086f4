#pragma once
// The S-meter's peak-hold marker: where it goes for a reading. The two bars
// share one reading; bar 1 spans 35..130 (S0..S9), bar 2 131..240 (above S9),
// and the marker is a narrow panel laid over them.

class TForm1;

namespace meters {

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

// The geometry of the main window's bars and marker as they stand now
// (enlarged or not).
MeterGeometry meterGeometry(const TForm1& form);

} // namespace meters
