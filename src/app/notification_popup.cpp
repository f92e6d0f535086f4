/*
 * Shows a small frameless tool window that stays on top and never takes focus. It uses the tooltip
 * colours of the palette it had when it was built. showNotification() fills both labels, sizes the
 * window to them and puts it 12 pixels inside the lower right of the anchor's frame, or of its
 * screen's free area. A left click released inside it emits clicked().
 */
#include "app/notification_popup.h"

#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "widgets/label.h"

NotificationPopup::NotificationPopup()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("NotificationPopup"));
    // With this, show() and raise() bring the window up without activating it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    m_title = new Label(this);
    m_title->setObjectName(QStringLiteral("title"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new Label(this);
    m_text->setObjectName(QStringLiteral("text"));
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    // The labels pass clicks on to the popup.
    for (Label* l : {m_title, m_text})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString NotificationPopup::title() const { return m_title->text(); }
QString NotificationPopup::text() const { return m_text->text(); }

void NotificationPopup::showNotification(const QString& title, const QString& text, const QWidget* anchor)
{
    m_title->setText(title);
    m_text->setText(text);
    // This comes before placing the window, so that width() and height() fit the new texts.
    adjustSize();
    constexpr int margin = 12;
    QRect area;
    if (anchor && anchor->isVisible() && !anchor->isMinimized())
        area = anchor->frameGeometry();
    else if (QScreen* s = anchor ? anchor->screen() : screen())
        area = s->availableGeometry();
    // With no valid area, the window stays where it was. With a right edge at 1919 and a width of
    // 300, x is 1919 - 300 - 12 = 1607.
    if (area.isValid())
        move(area.right() - width() - margin, area.bottom() - height() - margin);
    show();
    raise();
}

void NotificationPopup::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the popup and released outside it is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
