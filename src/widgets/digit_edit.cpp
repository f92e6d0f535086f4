/*
 * A bold monospace digit label that turns wheel movement into one signal per notch. The part of
 * fine-grained deltas that does not yet make a notch is kept between events.
 */
#include "widgets/digit_edit.h"

#include <QWheelEvent>

DigitEdit::DigitEdit(QWidget* parent) : Label(QStringLiteral("0"), parent)
{
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDigitPixelSize(56);
}

void DigitEdit::setDigitPixelSize(int px)
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setBold(true);
    f.setPixelSize(px);
    setFont(f);
}

void DigitEdit::wheelEvent(QWheelEvent* e)
{
    Label::wheelEvent(e);
    // 120 units is one standard notch. Three events of 40 emit one wheelUp on the third, and a
    // reversed delta first cancels the stored rest.
    m_wheelRest += e->angleDelta().y();
    while (m_wheelRest >= 120) {
        m_wheelRest -= 120;
        emit wheelUp();
    }
    while (m_wheelRest <= -120) {
        m_wheelRest += 120;
        emit wheelDown();
    }
}
