#pragma once
// TForm8, the "COM Port" window: choice of port and baud rate, Connect and
// Disconnect, a one-line raw terminal, the connection-type test that runs a
// second after every Connect, and a list of the computer's serial devices. The
// lower part of the window belongs to the UDP command bridge.

#include <QDialog>

#include "radio/sequence_gate.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QUdpSocket;
class QNetworkDatagram;
class Label;
class SpeedButton;

class TForm8 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    ~TForm8() override;

    // Checks the baud item of this row in the window's baud menu.
    void checkBaudRow(int row);

    // Handlers.
    void FormShow();
    void FormClose();
    void ListBox1Click();
    void ListBox1DblClick();
    void ListBox1MouseLeave();
    void Timer_HideHintTimer();
    void Label64Click();
    void Button5Click();       // Connect
    void Button4Click();       // Disconnect
    void BitBtn3Click();       // baud menu
    void MenuItem2Click();
    void MenuItem3Click();
    void MenuItem4Click();
    void MenuItem5Click();
    void SpeedButton8Click();  // Send
    void Timer_test_RSTimer(); // connection-type test
    void SpeedButton5Click();  // serial devices
    void SpeedButton1Click();  // Close

    // The friendly name of a port ("description (ttyUSB0)"), empty when the
    // system knows nothing about it.
    static QString FindPortFriendlyName(const QString& port);
    void ShowPortHint(const QString& text, const QPoint& globalPos);
    void HidePortHint();
    QLabel* portHint() const { return m_hint; }

    // Controls.
    QListWidget* ListBox1 = nullptr;   // "COM Ports"
    QLineEdit* Edit1 = nullptr;        // "Selected"
    QPushButton* BitBtn3 = nullptr;    // "BaudRate"
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem2 = nullptr;
    QAction* MenuItem3 = nullptr;
    QAction* MenuItem4 = nullptr;
    QAction* MenuItem5 = nullptr;
    Label* Label56 = nullptr;          // "19200bps"
    QPushButton* Button5 = nullptr;    // "Connect"
    QPushButton* Button4 = nullptr;    // "Disconnect"
    Label* Label61 = nullptr;          // "Connected"
    Label* Label65 = nullptr;          // "via"
    Label* Label64 = nullptr;          // connection type
    Label* Label57 = nullptr;
    Label* Label58 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;   // terminal result
    QLineEdit* Edit4 = nullptr;        // "To send"
    SpeedButton* SpeedButton8 = nullptr; // "Send"
    SpeedButton* SpeedButton5 = nullptr; // "Device manager"
    SpeedButton* SpeedButton1 = nullptr; // "Close"
    QTimer* Timer_test_RS = nullptr;
    QTimer* Timer_HideHint = nullptr;

    // Top of the area kept free for the UDP command bridge.
    static constexpr int UdpAreaTop = 400;

    // UDP command bridge (src/tools/udp_bridge_window.cpp): another program
    // on this computer reads and sets frequency, mode and PTT through the
    // panel's own buttons.
    void SpeedButton6Click();     // "Start UDP" / "Stop UDP"
    void SpeedButton7Click();     // "Info"
    void LUDPComponent1Receive(); // answers every waiting datagram
    QLineEdit* Edit2 = nullptr;   // "Adress"
    QLineEdit* Edit3 = nullptr;   // "Port"
    SpeedButton* SpeedButton6 = nullptr;
    SpeedButton* SpeedButton7 = nullptr;
    QUdpSocket* LUDPComponent1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUdpBridge();
    void answerDatagram(const QNetworkDatagram& datagram);
    void baudItemClicked(int row);
    QLabel* m_hint = nullptr;
    SequenceGate m_gate;
    bool m_testing = false;
};

extern TForm8* Form8;
