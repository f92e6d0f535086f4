#pragma once
// The SWR chart: grid, frequency labels, the smoothed curve and the texts
// of the exported picture. One painter for the window and the export alike;
// w and h are the chart's size.

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <array>

#include "tools/swr_sweep.h"

class QImage;
class QPainter;

namespace swr {

QColor chartBackground(bool dark);
QColor gridColour(bool dark);
QColor frameColour(bool dark);
QColor curveColour(bool dark);
// The SWR 3.0 line.
QColor warningLineColour();

// The empty chart: background, grid and frame over the whole image.
void drawGrid(QImage& image, bool dark);
// A text of the chart, the rectangle its line takes and its own colour
// (invalid: the chart's label colour).
struct ChartText
{
    QString text;
    QRect rect;
    QColor colour;
};

// The eight inner frequency marks between low and high (MHz), in the
// chart's 9-point font, along the bottom.
QList<ChartText> frequencyMarks(int w, int h, double low, double high);
// Draws them and returns where they went.
QList<QRect> drawFrequencyLabels(QPainter& p, int w, int h, double low, double high, const QColor& colour);
// The smoothed curve, clamped to the chart, and the frame's sides over it.
void drawCurve(QPainter& p, int w, int h, const std::array<double, PointCount>& smoothed, bool dark);
// The scale, axis and title texts a saved or copied chart carries: the SWR
// values 1.0 to 3.5 down the left side, "f[MHz]" at the bottom right and
// the name and "SWR measure" at the top right. Every text lies whole inside
// the picture, and the axis name moves up over the frequency marks already
// on the chart (marks) rather than onto one of them.
QList<ChartText> exportTexts(int w, int h, const QList<QRect>& marks);
void drawExportTexts(QPainter& p, int w, int h, const QColor& labelColour, const QList<QRect>& marks);

} // namespace swr
