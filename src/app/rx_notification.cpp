// The receive notification: when the poll sees the receiver turn busy, a
// balloon from the tray icon (or a small popup where there is no tray)
// names the channel, the frequency and the time.

#include "app/rx_notification.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/guarded.h"
#include "app/main_window.h"
#include "app/notification_popup.h"
#include "app/util.h"
#include "widgets/label.h"

namespace notification {

QString frequencyText(const QString& nineDigits)
{
    if (!util::isDigits(nineDigits, 9))
        return nineDigits;
    const util::FrequencyParts parts = util::frequencyParts(nineDigits);
    return parts.number + QLatin1Char(' ') + parts.unit;
}

QString title(const QString& channelName, const QString& nineDigits)
{
    return QLatin1Char('[') + channelName + QStringLiteral("]  ") + frequencyText(nineDigits);
}

QString text(const QDateTime& when)
{
    return QStringLiteral("Received on ") + when.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" at ")
        + when.toString(QStringLiteral("HH:mm"));
}

} // namespace notification

void TForm1::setupRxNotification()
{
    Timer_TrayHide = new QTimer(this);
    Timer_TrayHide->setObjectName(QStringLiteral("Timer_TrayHide"));
    Timer_TrayHide->setInterval(notification::ShownMs);
    Timer_TrayHide->setSingleShot(true);
    bindGuarded(this, Timer_Hint, &QTimer::timeout, &TForm1::Timer_HintTimer);
    bindGuarded(this, Timer_TrayHide, &QTimer::timeout, &TForm1::hideNotification);
    bindGuarded(this, MenuItem1, &QAction::triggered, &TForm1::MenuItem1Click);
}

void TForm1::MenuItem1Click()
{
    if (RxNotification != 0) {
        RxNotification = 0;
        MenuItem1->setText(QStringLiteral("Show RX Notification"));
    } else {
        RxNotification = 1;
        MenuItem1->setText(QStringLiteral("Hide RX Notification"));
    }
}

void TForm1::Timer_HintTimer()
{
    Timer_Hint->stop();
    if (closing())
        return;
    const QString title = notification::title(Label30->text(), displayedFrequency());
    const QString text = notification::text(QDateTime::currentDateTime());
    LastNotificationTitle = title;
    LastNotificationText = text;
    ++NotificationsShown;

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!TrayIcon1) {
            TrayIcon1 = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation), this);
            TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
            connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    guarded([this] { TrayIcon1Click(); });
            });
            bindGuarded(this, TrayIcon1, &QSystemTrayIcon::messageClicked, &TForm1::TrayIcon1Click);
        }
        TrayIcon1->show();
        // The title comes from the radio; a balloon's title is never markup.
        TrayIcon1->showMessage(title, text, QSystemTrayIcon::Information, notification::BalloonMs);
    } else {
        if (!HintPopup) {
            HintPopup = new NotificationPopup;
            NotificationPopup* popup = HintPopup;
            // A window of its own, so that it shows while the main window is
            // minimised; it goes with the main window.
            connect(this, &QObject::destroyed, [popup] { delete popup; });
            bindGuarded(this, HintPopup, &NotificationPopup::clicked, &TForm1::TrayIcon1Click);
        }
        HintPopup->showNotification(title, text, this);
    }
    // Shown for a while after the latest notification.
    Timer_TrayHide->start();
}

void TForm1::hideNotification()
{
    Timer_TrayHide->stop();
    if (TrayIcon1)
        TrayIcon1->hide();
    if (HintPopup)
        HintPopup->hide();
}

void TForm1::TrayIcon1Click()
{
    if (closing())
        return;
    if (!isMinimized())
        show();
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    show();
    raise();
    activateWindow();
}
