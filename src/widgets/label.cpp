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
    m_fontColour = colour;
    // A disabled label keeps the palette's greyed text, as a disabled label
    // should look; only the enabled look takes the font colour.
    QPalette p = palette();
    const QPalette base = parentWidget() ? parentWidget()->palette() : QPalette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::WindowText, colour.isValid() ? colour : base.color(group, QPalette::WindowText));
    setPalette(p);
}

void Label::setColour(const QColor& colour)
{
    m_colour = colour;
    QPalette p = palette();
    if (colour.isValid()) {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::Window, colour);
    }
    setPalette(p);
    setAutoFillBackground(colour.isValid());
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
