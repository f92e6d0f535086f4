/*
 * fitted shrinks a font step by step until fits accepts it. fits compares covered against the box.
 * covered takes the rect drawText would lay out and trims its top and bottom to the glyph ink.
 * Cache keeps the last fitted answer for unchanged inputs.
 */
#include "widgets/text_fit.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace textfit {

namespace {

constexpr int LeastPixelSize = 6;
constexpr double LeastPointSize = 4.5;

} // namespace

QRect covered(const QFont& font, const QRect& box, int flags, const QString& text)
{
    if (text.isEmpty())
        return QRect(box.center(), QSize(0, 0));
    const QFontMetrics fm(font);
    const QRect laidOut = fm.boundingRect(box, flags, text);
    // The ink of every line against the font's ascent and descent; wrapped
    // lines are parts of these, so their ink lies within.
    int inkTop = 0;
    int inkBottom = 0;
    bool first = true;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Blank lines take room in laidOut but have no ink, so they are skipped.
        if (line.trimmed().isEmpty())
            continue;
        const QRect ink = fm.tightBoundingRect(line);
        if (first || ink.top() < inkTop)
            inkTop = ink.top();
        if (first || ink.bottom() > inkBottom)
            inkBottom = ink.bottom();
        first = false;
    }
    if (first) // blanks only: nothing to see
        return QRect(laidOut.center(), QSize(0, 0));
    // inkTop is measured from the baseline (negative above it).
    const int roomAbove = std::max(0, fm.ascent() + inkTop);
    const int roomBelow = std::max(0, fm.descent() - 1 - inkBottom);
    return laidOut.adjusted(0, roomAbove, 0, -roomBelow);
}

bool fits(const QFont& font, const QRect& box, int flags, const QString& text)
{
    const QRect r = covered(font, box, flags, text);
    if (r.isEmpty())
        return true;
    return r.left() >= box.left() && r.right() <= box.right() && r.top() >= box.top() && r.bottom() <= box.bottom();
}

QFont fitted(const QFont& font, const QRect& box, int flags, const QString& text)
{
    if (fits(font, box, flags, text))
        return font;
    QFont smaller = font;
    // A font sized in pixels steps down one pixel at a time. A font sized in points steps down
    // half a point at a time.
    if (font.pixelSize() > 0) {
        for (int px = font.pixelSize() - 1; px >= LeastPixelSize; --px) {
            smaller.setPixelSize(px);
            if (fits(smaller, box, flags, text))
                return smaller;
        }
        // When nothing fits, the smallest size tried is returned, which is 6 px. If the font is
        // already at or below that size, the loop never runs and the font comes back unchanged.
        return smaller;
    }
    const double start = font.pointSizeF();
    for (double pt = start - 0.5; pt >= LeastPointSize; pt -= 0.5) {
        smaller.setPointSizeF(pt);
        if (fits(smaller, box, flags, text))
            return smaller;
    }
    return smaller;
}

QFont Cache::font(const QFont& font, const QRect& box, int flags, const QString& text)
{
    // Any change among the five inputs forces a new measurement. Font comparison includes style,
    // so bold or underline changes count.
    if (!m_valid || flags != m_flags || box != m_box || text != m_text || font != m_font) {
        m_fitted = fitted(font, box, flags, text);
        m_font = font;
        m_box = box;
        m_flags = flags;
        m_text = text;
        m_valid = true;
    }
    return m_fitted;
}

} // namespace textfit
