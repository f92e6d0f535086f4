#include "widgets/label.h"

#include "widgets/symbol_text.h"

#include <QPainter>
#include <QStyle>

#include <QMouseEvent>
#include <QWheelEvent>

Label::Label(QWidget* parent) : QLabel(parent) { init(); }

Label::Label(const QString& text, QWidget* parent) : QLabel(parent)
{
    init();
    setText(text);
}

void Label::init()
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void Label::setFontColour(const QColor& colour)
{
    // The decoder sets the digits' colour with every frame: a colour that is
    // already shown is not written again. An unset colour always goes the
    // whole way, so that it follows the palette in force.
    if (colour.isValid() && colour == m_fontColour && showsColour(QPalette::WindowText, colour))
        return;
    m_fontColour = colour;
    applyColours();
}

void Label::setColour(const QColor& colour)
{
    if (colour.isValid() && colour == m_colour && autoFillBackground() && showsColour(QPalette::Window, colour))
        return;
    m_colour = colour;
    applyColours();
}

bool Label::showsColour(QPalette::ColorRole role, const QColor& colour) const
{
    const QPalette& p = palette();
    return p.color(QPalette::Active, role) == colour && p.color(QPalette::Inactive, role) == colour;
}

void Label::applyColours()
{
    // Only the label's own colours are set in its palette; every other role
    // (and an unset colour) comes from the parent, so a theme's new palette
    // reaches it. A disabled label keeps the palette's greyed text, as a
    // disabled label should look; only the enabled look takes the font colour.
    QPalette own;
    if (m_fontColour.isValid()) {
        for (auto group : {QPalette::Active, QPalette::Inactive})
            own.setColor(group, QPalette::WindowText, m_fontColour);
    }
    if (m_colour.isValid()) {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            own.setColor(group, QPalette::Window, m_colour);
    }
    setPalette(own);
    setAutoFillBackground(m_colour.isValid());
}

void Label::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
    QLabel::mousePressEvent(e);
}

void Label::mouseReleaseEvent(QMouseEvent* e)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    QLabel::mouseReleaseEvent(e);
    if (wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void Label::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) {
        // The second press of a double click still counts as a press, so the
        // release that follows delivers the usual click as well.
        m_pressed = true;
        emit doubleClicked();
    }
}

void Label::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    e->accept();
    if (delta != 0)
        emit mouseWheel(delta);
}

void Label::enterEvent(QEnterEvent* e)
{
    QLabel::enterEvent(e);
    emit mouseEntered();
}

void Label::leaveEvent(QEvent* e)
{
    QLabel::leaveEvent(e);
    emit mouseLeft();
}

QRect Label::textBox() const
{
    // As QLabel places its text: inside the margin, and a framed label
    // indents its text from the frame by half an "x".
    QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int indentPx = indent();
    if (indentPx < 0 && frameWidth() > 0)
        indentPx = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (indentPx > 0) {
        const int align = textFlags();
        if (align & Qt::AlignLeft)
            box.setLeft(box.left() + indentPx);
        if (align & Qt::AlignRight)
            box.setRight(box.right() - indentPx);
        if (align & Qt::AlignTop)
            box.setTop(box.top() + indentPx);
        if (align & Qt::AlignBottom)
            box.setBottom(box.bottom() - indentPx);
    }
    return box;
}

int Label::textFlags() const
{
    return int(QStyle::visualAlignment(layoutDirection(), alignment())) | (wordWrap() ? Qt::TextWordWrap : 0);
}

QFont Label::shownFont() const
{
    return m_fit.font(font(), textBox(), textFlags(), text());
}

void Label::paintEvent(QPaintEvent* e)
{
    const QFont shown = shownFont();
    if (shown == font() && !symboltext::needsHelp(font(), text())) {
        QLabel::paintEvent(e);
        return;
    }
    QFrame::paintEvent(e); // the frame only; the text is drawn below
    QPainter p(this);
    p.setFont(shown);
    const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled
        : isActiveWindow()                           ? QPalette::Active
                                                     : QPalette::Inactive;
    p.setPen(palette().color(group, foregroundRole()));
    symboltext::draw(p, textBox(), textFlags(), text());
}
