#pragma once
// Where the desktop has no system tray (many have none), a notification
// appears in this small frameless window instead: title and text as plain
// text, never taking the focus from what the user is doing. A click on it
// counts as a click on the tray icon.

#include <QWidget>

class Label;

class NotificationPopup : public QWidget
{
    Q_OBJECT
public:
    NotificationPopup();

    // Shows the texts at the lower right of `anchor` (of its screen while
    // it is minimised or hidden).
    void showNotification(const QString& title, const QString& text, const QWidget* anchor);
    QString title() const;
    QString text() const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Label* m_title = nullptr;
    Label* m_text = nullptr;
};
