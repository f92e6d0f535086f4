#pragma once
// Captions of the panel use a few symbols that the fonts shipped with a plain
// Debian system do not have ("⯈", "🔈"). These helpers draw such captions
// with the symbol painted as a shape (or by a close glyph the font has); the
// caption text itself stays exactly as set, since handlers compare it.

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace symboltext {

// True when the text holds a symbol that the font cannot show.
bool needsHelp(const QFont& font, const QString& text);

// Like QPainter::drawText(rect, flags, text) with the painter's font and pen.
void draw(QPainter& p, const QRect& rect, int flags, const QString& text);

} // namespace symboltext
