/*
 * Draws a meter as a background, a bar from the left edge whose width is the value's share of the
 * range, and a one-pixel frame. The setters keep minimum <= value <= maximum and schedule a
 * repaint, and paintEvent reads only that state. A left press followed by a left release inside
 * the widget emits clicked. Tool tips are swallowed while hints are off.
 */
#include "widgets/bar_meter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

BarMeter::BarMeter(QWidget* parent) : QWidget(parent), m_bar(0x66, 0xA3, 0xE2)
{
    setFocusPolicy(Qt::NoFocus);
}

// The other bound is widened so the range stays valid: with maximum 100, setMinimum(120) becomes
// setRange(120, 120).
void BarMeter::setMinimum(int min) { setRange(min, std::max(min, m_max)); }
void BarMeter::setMaximum(int max) { setRange(std::min(m_min, max), max); }

void BarMeter::setRange(int min, int max)
{
    if (max < min)
        max = min;
    m_min = min;
    m_max = max;
    // The value is clamped again because a narrowed range can leave the old value outside it.
    // Unlike setValue, this always repaints.
    m_value = std::clamp(m_value, m_min, m_max);
    update();
}

void BarMeter::setValue(int v)
{
    v = std::clamp(v, m_min, m_max);
    if (v == m_value)
        return;
    m_value = v;
    update();
}

void BarMeter::setBarColour(const QColor& c)
{
    if (c == m_bar)
        return;
    m_bar = c;
    update();
}

void BarMeter::setBackgroundColour(const QColor& c)
{
    m_background = c;
    update();
}

bool BarMeter::event(QEvent* e)
{
    // Returning true marks the tool tip as handled, so QWidget never shows it, and the tip text
    // set on the widget is kept.
    if (e->type() == QEvent::ToolTip && !m_hintsOn) {
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

void BarMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QColor back = m_background.isValid() ? m_background : palette().color(QPalette::Base);
    p.fillRect(r, back);
    if (m_max > m_min && m_value > m_min) {
        const double frac = double(m_value - m_min) / double(m_max - m_min);
        // With range 0..100, value 25 and width 150, frac is 0.25 and w is int(37.5) = 37.
        const int w = int(frac * r.width());
        QColor bar = m_bar;
        if (!isEnabled())
            bar = bar.darker(150);
        p.fillRect(QRect(r.left(), r.top(), w, r.height()), bar);
    }
    // The one-pixel frame as four strips: a pen, even one pixel wide, goes
    // through the stroker, which costs more than the whole bar.
    const QColor frame = palette().color(QPalette::Mid);
    const int w = r.width();
    const int h = r.height();
    if (w < 2 && h < 2)
        return; // a frame of no size draws nothing
    p.fillRect(QRect(0, 0, w, 1), frame);
    if (h > 1)
        p.fillRect(QRect(0, h - 1, w, 1), frame);
    if (h > 2) {
        // The side strips start below the top row and stop above the bottom row, so the corners
        // are not filled twice.
        p.fillRect(QRect(0, 1, 1, h - 2), frame);
        if (w > 1)
            p.fillRect(QRect(w - 1, 1, 1, h - 2), frame);
    }
}

void BarMeter::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
    QWidget::mousePressEvent(e);
}

void BarMeter::mouseReleaseEvent(QMouseEvent* e)
{
    const bool was = m_pressed;
    m_pressed = false;
    QWidget::mouseReleaseEvent(e);
    if (was && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}
