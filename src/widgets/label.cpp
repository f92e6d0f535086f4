#include "widgets/label.h"

#include "widgets/symbol_text.h"

#include <QPainter>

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

void Label::paintEvent(QPaintEvent* e)
{
    if (!symboltext::needsHelp(font(), text())) {
        QLabel::paintEvent(e);
        return;
    }
    QFrame::paintEvent(e); // the frame only; the text is drawn below
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    symboltext::draw(p, contentsRect(), int(alignment()), text());
}
