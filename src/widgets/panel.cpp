/*
 * Both constructors centre the caption. setBevel switches between a raised one-pixel panel frame
 * and no frame at all, and remembers the choice.
 */
#include "widgets/panel.h"

Panel::Panel(QWidget* parent) : Label(parent)
{
    setAlignment(Qt::AlignCenter);
}

Panel::Panel(const QString& caption, QWidget* parent) : Label(caption, parent)
{
    setAlignment(Qt::AlignCenter);
}

void Panel::setBevel(bool on)
{
    m_bevel = on;
    if (on) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}
