/*
 * A custom-painted button. paintEvent lays down a fill, a border and a hover or pressed shade,
 * then the caption. The caption uses a font shrunk through the textfit cache and goes through
 * symboltext so that symbols the font lacks are replaced. Radio state is stored in the font. The
 * free functions test and clear the font styles of any widget. Wheel turns become mouseWheel
 * signals, and enter and leave events track the hover state.
 */
#include "widgets/speed_button.h"

#include "widgets/symbol_text.h"

#include <QPainter>
#include <QWheelEvent>

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent) { init(); }

SpeedButton::SpeedButton(const QString& caption, QWidget* parent) : QAbstractButton(parent)
{
    init();
    setText(caption);
}

void SpeedButton::init()
{
    // Speed buttons never take the keyboard focus, as on the original panel:
    // the space bar belongs to the PTT key handling of the window.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

bool hasPlainStyle(const QWidget* w)
{
    const QFont font = w->font();
    return !font.bold() && !font.italic() && !font.underline() && !font.strikeOut();
}

void setPlainStyle(QWidget* w)
{
    // Returning early avoids a setFont call, and the font change it triggers, when the font is
    // already plain.
    if (hasPlainStyle(w))
        return;
    QFont font = w->font();
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    w->setFont(font);
}

bool SpeedButton::isOn() const
{
    const QFont f = font();
    // On needs bold and underline together, with neither italic nor strike-out. A font that is
    // only bold is therefore neither on here nor plain for hasPlainStyle.
    return f.bold() && f.underline() && !f.italic() && !f.strikeOut();
}

void SpeedButton::setOn(bool on)
{
    // A new font restyles the button and its hint; the decoder asks for the
    // same look with every frame. "Off" leaves italic and struck-out alone.
    if (on ? isOn() : (!font().bold() && !font().underline()))
        return;
    QFont f = font();
    f.setBold(on);
    f.setUnderline(on);
    if (on) {
        f.setItalic(false);
        f.setStrikeOut(false);
    }
    setFont(f);
}

void SpeedButton::setFontColour(const QColor& colour)
{
    // Setting the same colour again returns without a repaint.
    if (colour == m_fontColour)
        return;
    m_fontColour = colour;
    update();
}

QColor SpeedButton::effectiveFontColour() const
{
    if (m_fontColour.isValid())
        return m_fontColour;
    // The Active group is read even when the window is inactive. The default colour therefore does
    // not change when the window loses focus.
    return palette().color(QPalette::Active, QPalette::ButtonText);
}

QColor SpeedButton::captionColour() const
{
    if (isEnabled())
        return effectiveFontColour();
    // A disabled button ignores m_fontColour entirely. The stored colour returns as soon as the
    // button is enabled.
    return palette().color(QPalette::Disabled, QPalette::ButtonText);
}

void SpeedButton::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void SpeedButton::setFlat(bool flat)
{
    m_flat = flat;
    update();
}

QString SpeedButton::displayCaption(const QString& caption)
{
    QString s = caption;
    // "\r\n" has to be replaced first. Replacing the lone "\r" first would turn "\r\n" into two
    // line breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QRect SpeedButton::captionBox() const
{
    // The one-pixel inset keeps the caption off the border line.
    return rect().adjusted(1, 1, -1, -1);
}

QFont SpeedButton::shownFont() const
{
    // The cache recomputes only when the font, box or caption differ from the last call. A style
    // change from setOn therefore measures anew.
    return m_fit.font(font(), captionBox(), Qt::AlignCenter, displayCaption(text()));
}

QSize SpeedButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // An empty caption is measured as "X", so an empty button still gets a hint the size of one
    // character. The hint adds 12 x 8 pixels of padding.
    const QString caption = text().isEmpty() ? QStringLiteral("X") : text();
    return fm.size(0, displayCaption(caption)) + QSize(12, 8);
}

QSize SpeedButton::minimumSizeHint() const { return QSize(8, 8); }

void SpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QPalette& pal = palette();
    const bool enabled = isEnabled();
    // A checked, checkable button is drawn sunken like a pressed one. A disabled button is never
    // drawn sunken.
    const bool sunken = enabled && (isDown() || (isCheckable() && isChecked()));
    // A set colour is painted even on a flat button. A flat button without a colour gets no fill,
    // so its parent shows through.
    if (m_colour.isValid()) {
        p.fillRect(r, m_colour);
    } else if (!m_flat) {
        p.fillRect(r, pal.color(QPalette::Active, QPalette::Button));
    }
    if (!m_flat) {
        p.setPen(pal.color(QPalette::Active, QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // The shades are partly transparent, so the fill colour still shows under the pressed or hover
    // state.
    if (sunken) {
        QColor shade = pal.color(QPalette::Active, QPalette::Mid);
        shade.setAlpha(140);
        p.fillRect(r, shade);
    } else if (enabled && m_hover) {
        QColor shade = pal.color(QPalette::Active, QPalette::Midlight);
        shade.setAlpha(90);
        p.fillRect(r, shade);
    }
    if (enabled && (m_hover || sunken)) {
        p.setPen(pal.color(QPalette::Active, sunken ? QPalette::Dark : QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }

    p.setFont(shownFont());
    p.setPen(captionColour());
    // A sunken button's caption shifts one pixel right and down.
    const QRect textRect = sunken ? r.translated(1, 1) : r;
    symboltext::draw(p, textRect, Qt::AlignCenter, displayCaption(text()));
}

void SpeedButton::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    // The event is accepted even with zero vertical delta, as in a purely horizontal scroll. The
    // wheel therefore never reaches the parent.
    e->accept();
    if (delta != 0)
        emit mouseWheel(delta);
}

void SpeedButton::enterEvent(QEnterEvent* e)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void SpeedButton::leaveEvent(QEvent* e)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}
