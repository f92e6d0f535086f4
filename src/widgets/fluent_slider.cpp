/*
 * Draws and drives a horizontal slider. setValue is the only path that raises valueChanged, while
 * range changes clamp silently. Presses and moves map x to a value through valueAt, which uses the
 * same track rectangle paintEvent draws, so the thumb lands under the pointer. m_dragging ties
 * press, move and release together. m_leftReported makes mouseLeave go out once per excursion,
 * whether the pointer leaves during a drag or by an ordinary leave.
 */
#include "widgets/fluent_slider.h"

#include "app/util.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

FluentSlider::FluentSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FluentSlider::setMinimum(int min) { setRange(min, std::max(min, m_max)); }
void FluentSlider::setMaximum(int max) { setRange(std::min(m_min, max), max); }

void FluentSlider::setRange(int min, int max)
{
    if (max < min)
        max = min;
    if (min == m_min && max == m_max)
        return;
    m_min = min;
    m_max = max;
    // The value is clamped without setValue, so no valueChanged is raised.
    clampSilently();
    update();
}

void FluentSlider::clampSilently() { m_value = std::clamp(m_value, m_min, m_max); }

void FluentSlider::setValue(int v)
{
    v = std::clamp(v, m_min, m_max);
    if (v == m_value)
        return;
    m_value = v;
    update();
    emit valueChanged(m_value);
}

void FluentSlider::setThumbRadius(int r)
{
    // A radius under 2 is raised to 2. updateGeometry is needed because both size hints depend on
    // the radius.
    m_thumbRadius = std::max(2, r);
    updateGeometry();
    update();
}

void FluentSlider::setTickStep(int step)
{
    m_tickStep = std::max(0, step);
    update();
}

void FluentSlider::setTrackColour(const QColor& c) { m_track = c; update(); }
void FluentSlider::setFillColour(const QColor& c) { m_fill = c; update(); }

QSize FluentSlider::sizeHint() const { return QSize(150, 2 * m_thumbRadius + 6); }
QSize FluentSlider::minimumSizeHint() const { return QSize(4 * m_thumbRadius, 2 * m_thumbRadius + 2); }

QRectF FluentSlider::trackRect() const
{
    const qreal r = m_thumbRadius;
    // The track is inset by the radius plus one on each side, so a thumb at either end stays
    // inside the widget. Its width never drops below 1, which keeps valueAt from dividing by zero.
    // With radius 8 and width 150 the track spans x 9..141.
    return QRectF(r + 1, height() / 2.0 - 2, std::max<qreal>(1, width() - 2 * r - 2), 4);
}

int FluentSlider::valueAt(int x) const
{
    const QRectF t = trackRect();
    if (m_max <= m_min)
        return m_min;
    // Points beyond either end of the track clamp to that end. With range 0..100 and the track
    // above, x = 75 gives frac 0.5 and value 50.
    const double frac = std::clamp((x - t.left()) / t.width(), 0.0, 1.0);
    return m_min + util::nearestInt(frac * (m_max - m_min));
}

void FluentSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool on = isEnabled();
    const QRectF t = trackRect();
    const double frac = m_max > m_min ? double(m_value - m_min) / double(m_max - m_min) : 0.0;
    const qreal x = t.left() + frac * t.width();

    QColor track = m_track.isValid() ? m_track : pal.color(QPalette::Mid);
    QColor fill = m_fill.isValid() ? m_fill : pal.color(QPalette::Highlight);
    if (!on)
        fill = pal.color(QPalette::Disabled, QPalette::Mid);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(t, 2, 2);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(t.left(), t.top(), x - t.left(), t.height()), 2, 2);

    if (m_tickStep > 0 && m_max > m_min) {
        // Below the thumb, so that the thumb never hides one.
        const qreal top = height() / 2.0 + m_thumbRadius + 1;
        p.setPen(QPen(track, 1));
        // Ticks fall at min, min+step and so on. The maximum gets a tick only when the range is a
        // multiple of step.
        for (int v = m_min; v <= m_max; v += m_tickStep) {
            const qreal tx = t.left() + double(v - m_min) / double(m_max - m_min) * t.width();
            p.drawLine(QPointF(tx, top), QPointF(tx, top + 3));
        }
        p.setPen(Qt::NoPen);
    }

    const qreal r = m_thumbRadius;
    const QPointF c(x, height() / 2.0);
    p.setBrush(pal.color(QPalette::Button));
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    p.drawEllipse(c, r - 0.5, r - 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const qreal inner = (m_dragging ? 0.35 : 0.5) * r;
    p.drawEllipse(c, inner, inner);
}

void FluentSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    m_dragging = true;
    m_leftReported = false;
    // sliderPressed is emitted before the thumb jumps to the pressed point, so the valueChanged
    // from that jump follows it.
    emit sliderPressed();
    setValue(valueAt(e->position().toPoint().x()));
    update();
}

void FluentSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    // While the button is held the window system reports no leave, but the
    // panel must know when the pointer has left the slider during a drag.
    const bool inside = rect().contains(e->position().toPoint());
    if (inside) {
        m_leftReported = false;
    } else if (!m_leftReported) {
        m_leftReported = true;
        emit mouseLeave();
    }
    setValue(valueAt(e->position().toPoint().x()));
}

void FluentSlider::mouseReleaseEvent(QMouseEvent* e)
{
    // A release that does not end a left-button drag, such as a right click, goes to the base
    // class and emits nothing.
    if (e->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    m_dragging = false;
    update();
    const bool inside = rect().contains(e->position().toPoint());
    // clicked needs the release to be inside the widget, while mouseUp follows every ended drag,
    // after clicked.
    if (inside)
        emit clicked();
    emit mouseUp();
}

void FluentSlider::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    m_leftReported = false;
}

void FluentSlider::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (!m_leftReported) {
        m_leftReported = true;
        emit mouseLeave();
    }
}

void FluentSlider::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    // The event is accepted even when delta is 0, so the wheel never reaches the parent.
    e->accept();
    if (delta != 0)
        emit mouseWheel(delta);
}
