#pragma once
// The equalizer's response chart: the summed gain of the bands that are on
// over a logarithmic axis from 10 Hz to 10 kHz (-30..+30 dB), with the SSB
// transmit pass band behind it, and the annotated copy the window exports.
// Both are drawn from plain values so that every pixel place can be checked
// for any chart size.

#include "tools/eq_model.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <array>

class QPainter;

namespace eq {

struct ChartModel
{
    Bands bands;
    bool equalizerChecked = true; // "Equalizer" shown
    bool procChecked = false;     // "Proc Equalizer" shown
    bool micEq = false;           // the radio's microphone equalizer is on
    int passLow = 0;              // pass band edges in Hz; 0 = unknown
    int passHigh = 0;
    bool dark = false;
};

// Column of a frequency on a chart w pixels wide: 10 Hz is column 0, 10 kHz
// column w.
int chartX(int w, double f);
// Row of a gain on a chart h pixels high (0 dB on row h / 2).
int chartY(int h, double gainDb);
bool hasPassband(const ChartModel& m);
// The curve is grey while the microphone equalizer is off, so the user sees
// that the radio does not use the shown set.
QColor curveColour(const ChartModel& m);
void drawEqChart(QPainter& p, int w, int h, const ChartModel& m);
QImage DrawEqChart(const ChartModel& m, int w, int h);

// What the exported picture writes over a copy of the chart.
struct ExportModel
{
    struct BandLine
    {
        bool on = false;
        int level = 0;
        int freqHz = 0;
        int width = 0;
    };
    QColor labelColour;
    QFont textFont;             // family of the annotations; the size is the export's
    std::array<BandLine, BandCount> bands;
    QFont captionFont;          // the pass-band caption's font, kept for the rest
    QColor captionColour;
    QString caption;
    std::array<bool, 5> widthsOn{}; // the five SSB width buttons
    bool equalizerChecked = true;
};
// Horizontal place of the pass-band caption as a part of the width: the
// last width button that is on decides (single precision, as stored).
float captionFraction(const std::array<bool, 5>& widthsOn);
// Point size of the annotations: 10 on the enlarged chart, else 7.
int exportPointSize(int chartWidth);
QImage annotateEqChart(const QImage& chart, const ExportModel& m);

} // namespace eq
