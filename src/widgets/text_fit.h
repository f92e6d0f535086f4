#pragma once
// Captions and labels are placed in pixel boxes that were laid out for
// another platform's font; on this desktop some texts come out larger than
// their box. A control whose text would be cut draws it in a smaller copy
// of its font instead: the largest that fits, never larger than its own.

#include <QFont>
#include <QRect>
#include <QString>

namespace textfit {

// The part of the window the text covers when drawn into box with flags
// (alignment, Qt::TextWordWrap, as QPainter::drawText takes them): across,
// the lines as laid out (a glyph's side bearing may reach a pixel further);
// up and down, the ink from the top of the highest glyph to the bottom of
// the lowest, so that the empty room a font keeps above and below its
// letters may lie outside the box.
QRect covered(const QFont& font, const QRect& box, int flags, const QString& text);

bool fits(const QFont& font, const QRect& box, int flags, const QString& text);

// The font itself when the text fits, else the largest smaller size of it
// (a pixel or half a point at a time) with which it fits, down to a few
// pixels. Bold, underline and the family stay.
QFont fitted(const QFont& font, const QRect& box, int flags, const QString& text);

// Remembers the last answer of fitted(), so that a control repainting the
// same text in the same box measures nothing.
class Cache
{
public:
    QFont font(const QFont& font, const QRect& box, int flags, const QString& text);

private:
    QFont m_font;
    QRect m_box;
    int m_flags = 0;
    QString m_text;
    QFont m_fitted;
    bool m_valid = false;
};

} // namespace textfit
