#pragma once
// The small filter pictures under the DSP sliders and the WIDTH index to
// bandwidth table. The geometry is kept apart from the window so the pixel
// places can be checked for any picture size.

#include <QColor>
#include <QString>

class QPainter;

namespace filterpics {

// Outline colours: silver and grey swap places in the dark theme; the
// frame is grey in both.
QColor outlineColour(bool dark);
QColor markColour(bool dark);
QColor frameColour();

// Corner points of the passband on a W x H picture. The fractions are
// parts of the width, in single precision as the width picture computes them.
struct Passband {
    int yT = 0;
    int yB = 0;
    int b1 = 0;
    int t1 = 0;
    int t2 = 0;
    int b2 = 0;
};
Passband passband(int w, int h, float topFraction, float baseFraction);

// The outline: base line, sloping sides and top, 2 pixels wide.
void drawPassband(QPainter& p, int w, int h, float topFraction, float baseFraction, bool dark);
// The same with the sloping sides 3 pixels wide in the mark colour.
void drawPassbandWithSkirts(QPainter& p, int w, int h, float topFraction, float baseFraction, bool dark);

// x of the IF shift line for a shift in Hz (-1200 .. 1200 spans the top).
int shiftMarkX(int w, int shiftHz);
// Left x of the notch "V" and of the contour bar for a frequency in Hz.
int notchMarkX(int w, int hz);
// The WIDTH picture's top fraction for a bandwidth in Hz; the base is the
// smaller of top + 0.2 and 0.9.
float widthTopFraction(int bandwidthHz);
float widthBaseFraction(float topFraction);

// Width table columns, in the order the table is stored.
enum WidthColumn { SsbNarrow = 0, SsbWide = 1, CwNarrow = 2, CwWide = 3 };
constexpr int WidthRows = 21;
// The text for a width index 1..21 and a column; "-" for an index the
// column's mode group does not use.
const char* widthTableText(int index, int column);

} // namespace filterpics
