#pragma once
// The SWR chart: grid, frequency labels, the smoothed curve and the texts
// of the exported picture. One painter for the window and the export alike;
// w and h are the chart's size.

#include <QColor>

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
// The eight inner frequency marks between low and high (MHz).
void drawFrequencyLabels(QPainter& p, int w, int h, double low, double high, const QColor& colour);
// The smoothed curve, clamped to the chart, and the frame's sides over it.
void drawCurve(QPainter& p, int w, int h, const std::array<double, PointCount>& smoothed, bool dark);
// The scale, axis and title texts a saved or copied chart carries.
void drawExportTexts(QPainter& p, int w, int h, const QColor& labelColour);

} // namespace swr
