/*
 * Draws captions whose symbols the font may lack. needsHelp checks the two symbols against the
 * painter's font, and when neither is missing the text goes straight to drawText. Otherwise the
 * triangle is swapped for another glyph and each speaker for an em space. After the text is drawn,
 * a speaker outline is painted over each space, placed by measuring the single laid-out line.
 */
#include "widgets/symbol_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr char32_t Speaker = 0x1F508;      // 🔈
constexpr char32_t RightTriangle = 0x2BC8; // ⯈
constexpr char32_t RightPointer = 0x25B6;  // ▶, in DejaVu Sans
constexpr char32_t Placeholder = 0x2003;   // em space keeps the speaker's room

bool lacks(const QFont& font, char32_t c)
{
    // inFontUcs4 checks the font itself, not fonts that might be substituted for it.
    return !QFontMetricsF(font).inFontUcs4(c);
}

// The speaker as a shape filling a square of side s with its top left at o.
void drawSpeaker(QPainter& p, QPointF o, qreal s)
{
    QPainterPath body;
    body.moveTo(o.x() + 0.10 * s, o.y() + 0.35 * s);
    body.lineTo(o.x() + 0.32 * s, o.y() + 0.35 * s);
    body.lineTo(o.x() + 0.62 * s, o.y() + 0.10 * s);
    body.lineTo(o.x() + 0.62 * s, o.y() + 0.90 * s);
    body.lineTo(o.x() + 0.32 * s, o.y() + 0.65 * s);
    body.lineTo(o.x() + 0.10 * s, o.y() + 0.65 * s);
    body.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The outline width grows with the square's side and is never below 1 px. Example: a side of
    // 28 gives a 2 px line.
    p.setPen(QPen(p.pen().color(), std::max<qreal>(1.0, s / 14.0)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.restore();
}

} // namespace

namespace symboltext {

bool needsHelp(const QFont& font, const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        if ((c == Speaker || c == RightTriangle) && lacks(font, c))
            return true;
    }
    return false;
}

void draw(QPainter& p, const QRect& rect, int flags, const QString& text)
{
    if (!needsHelp(p.font(), text)) {
        p.drawText(rect, flags, text);
        return;
    }
    QList<uint> chars = text.toUcs4();
    QList<int> speakerAt;
    for (int i = 0; i < chars.size(); ++i) {
        if (chars[i] == RightTriangle && lacks(p.font(), RightTriangle))
            chars[i] = RightPointer;
        else if (chars[i] == Speaker && lacks(p.font(), Speaker)) {
            chars[i] = Placeholder;
            speakerAt.append(i);
        }
    }
    // The uint list is read as char32_t, which has the same size, so the altered characters form
    // the string that is drawn.
    const QString shown = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
    p.drawText(rect, flags, shown);
    if (speakerAt.isEmpty())
        return;

    // The speaker captions are single lines; place each shape on its
    // placeholder by measuring the line the way drawText laid it out.
    const QFontMetricsF fm(p.font());
    const qreal lineWidth = fm.horizontalAdvance(shown);
    // The left edge follows the horizontal alignment flags. Without AlignHCenter or AlignRight,
    // the line starts at the rect's left edge.
    qreal x0 = rect.left();
    if (flags & Qt::AlignHCenter)
        x0 = rect.left() + (rect.width() - lineWidth) / 2.0;
    else if (flags & Qt::AlignRight)
        x0 = rect.right() + 1 - lineWidth;
    qreal top = rect.top();
    if (flags & Qt::AlignVCenter)
        top = rect.top() + (rect.height() - fm.height()) / 2.0;
    else if (flags & Qt::AlignBottom)
        top = rect.bottom() + 1 - fm.height();
    // The square's side equals the em space's advance, so each speaker fills its placeholder
    // exactly. It is centred vertically in the line height.
    const qreal side = fm.horizontalAdvance(QString(QChar(ushort(Placeholder))));
    for (int i : speakerAt) {
        const QString before = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), i);
        // Each x is the advance of the characters before the placeholder. Example: for a speaker
        // at index 0 the preceding text is empty, so x = x0.
        const qreal x = x0 + fm.horizontalAdvance(before);
        const qreal y = top + (fm.height() - side) / 2.0;
        drawSpeaker(p, QPointF(x, y), side);
    }
}

} // namespace symboltext
