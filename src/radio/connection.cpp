// The serial connection: Connect and Disconnect, the baud items, the port
// watch that follows a pulled cable, the panel reset after a disconnect,
// its watchdog, and the hand-over of the port to digital-mode programs.

#include "app/guarded.h"
#include "radio/connection.h"
#include "radio/transmit_state.h"

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/util.h"
#include "app/zoom.h"
#include "platform/serial_ports.h"
#include "platform/settings_store.h"
#include "platform/window_finder.h"
#include "radio/baud_table.h"
#include "radio/com_port_window.h"
#include "radio/delay.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <exception>

namespace connection {

const char* const CouldNotConnectMessage =
    "Could not connect to the selected COM port.\r\n"
    "1. Check if the radio is properly connected and powered on.\r\n"
    "2. The port may be in use by another application. Close that application and try again.";

namespace {
std::unique_ptr<platform::WindowFinder> g_finder;
std::function<void(int)> g_exit;

platform::WindowFinder& finder()
{
    if (!g_finder)
        g_finder = platform::makeSystemWindowFinder();
    return *g_finder;
}

// While the watch sleeps, the finder's descriptor is watched for news.
QPointer<QSocketNotifier> g_watchWake;

// Before the finder's descriptor can close (also from inside the wake).
void stopWatchWake()
{
    if (!g_watchWake)
        return;
    g_watchWake->setEnabled(false);
    g_watchWake->deleteLater();
    g_watchWake.clear();
}

void restFinder()
{
    stopWatchWake();
    if (g_finder)
        g_finder->rest();
}

// Runs `wake` once, when `fd` becomes readable.
void wakeWatchOn(QObject* owner, int fd, std::function<void()> wake)
{
    if (!g_watchWake || g_watchWake->socket() != fd) {
        stopWatchWake();
        g_watchWake = new QSocketNotifier(fd, QSocketNotifier::Read, owner);
    }
    g_watchWake->disconnect();
    QObject::connect(g_watchWake, &QSocketNotifier::activated, owner, [wake = std::move(wake)] {
        // Xlib reads the news at the next question; until then it would
        // keep the descriptor readable.
        g_watchWake->setEnabled(false);
        wake();
    });
    g_watchWake->setEnabled(true);
}
} // namespace

void setWindowFinder(std::unique_ptr<platform::WindowFinder> f)
{
    stopWatchWake();
    g_finder = std::move(f);
}
void setProgramExit(std::function<void(int)> exitProgram) { g_exit = std::move(exitProgram); }

} // namespace connection

namespace {

QString baseCaption(const TForm1* f)
{
    return QStringLiteral("Corvane (v") + f->ProgramVersion + QLatin1Char(')');
}

} // namespace

// ---------------------------------------------------------------------------
// Wiring

void TForm1::setupRadioConnection()
{
    if (!Comport2a) {
        Comport2a = new RadioPort(this);
        Comport2a->setObjectName(QStringLiteral("Comport2a"));
    }
    connect(Comport2a, &RadioPort::dataReceived, this, [this] { guarded([&] { ComPort2aRxData(); }); });

    connect(Listen, &QTimer::timeout, this, [this] { guarded([&] { ListenTimer(); }); });
    connect(COMSeeker, &QTimer::timeout, this, [this] { guarded([&] { COMSeekerTimer(); }); });
    connect(Timer_disconnect, &QTimer::timeout, this, [this] { guarded([&] { Timer_disconnectTimer(); }); });
    connect(Timer_Rozlaczenie, &QTimer::timeout, this, [this] { guarded([&] { Timer_RozlaczenieTimer(); }); });
    connect(Timer_FT8, &QTimer::timeout, this, [this] { guarded([&] { Timer_FT8Timer(); }); });
    Timer_FT8->setInterval(100);
    Timer_FT8->start();
    Timer_disconnect->setInterval(6010);
    Timer_Rozlaczenie->setInterval(110);

    connect(MenuItem2, &QAction::triggered, this, [this] { guarded([&] { MenuItem2Click(); }); });
    connect(MenuItem3, &QAction::triggered, this, [this] { guarded([&] { MenuItem3Click(); }); });
    connect(MenuItem4, &QAction::triggered, this, [this] { guarded([&] { MenuItem4Click(); }); });
    connect(MenuItem5, &QAction::triggered, this, [this] { guarded([&] { MenuItem5Click(); }); });
    // "COM Port settings" opens the COM Port window.
    connect(MenuItem8, &QAction::triggered, this, [this] { guarded([&] { MenuItem8Click(); }); });

    connect(ListBox1, &QListWidget::itemClicked, this, [this] { guarded([&] { ListBox1Click(); }); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { guarded([&] { ListBox1DblClick(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { guarded([&] { BitBtn3Click(); }); });
    connect(Button5, &QPushButton::clicked, this, [this] { guarded([&] { Button5Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { guarded([&] { Button4Click(); }); });
}

// ---------------------------------------------------------------------------
// Ports

void TForm1::RefreshSerialPortList()
{
    static platform::SerialPortScanner scanner;
    const QStringList names = scanner.names();
    if (names == KnownPortList)
        return;
    KnownPortList = names;
    ListBox1->clear();
    ListBox1->addItems(names);
    if (Form8) {
        Form8->ListBox1->clear();
        Form8->ListBox1->addItems(names);
    }
}

void TForm1::ListBox1Click()
{
    QListWidgetItem* item = ListBox1->currentItem();
    if (!item)
        return;
    Edit1->setText(item->text());
    Button5->setEnabled(true);
}

void TForm1::ListBox1DblClick()
{
    ListBox1Click();
    if (ListBox1->currentItem())
        Button5Click();
}

void TForm1::BitBtn3Click()
{
    PopupMenu1->popup(QCursor::pos());
}

void TForm1::MenuItem8Click()
{
    // Its baud items and Disconnect would act on the line inside another
    // dialogue's wait.
    if (!Form8 || portBusy(this))
        return;
    if (Scaled && Form8->width() <= 310)
        DialogZoom(Form8);
    Form8->exec();
}

// ---------------------------------------------------------------------------
// Baud rate

namespace {
void chooseBaudRow(TForm1* f, int row)
{
    f->BaudRateName = QLatin1String(BaudTable[size_t(row)].name);
    f->applyBaudRow(row, true);
}
} // namespace

void TForm1::MenuItem2Click() { chooseBaudRow(this, 0); }
void TForm1::MenuItem3Click() { chooseBaudRow(this, 1); }
void TForm1::MenuItem4Click() { chooseBaudRow(this, 2); }
void TForm1::MenuItem5Click() { chooseBaudRow(this, 3); }

// ---------------------------------------------------------------------------
// Connect

void TForm1::Button5Click()
{
    // 1.
    Label84->hide();
    PanelEnablePending = 1;
    DigimodeYieldDone = 0;
    Timer_disconnect->stop();
    Button17->setFocus();
    // 2.
    if (ListBox1->count() == 0)
        return;
    try {
        // 3.
        Comport2a->setDevice(Edit1->text());
        if (!Comport2a->open())
            throw std::runtime_error("open");
        // A release that could not be written before goes out first. Its
        // wait lets events in: a second Connect meanwhile does nothing.
        static bool opening = false;
        if (opening)
            return;
        opening = true;
        {
            const auto done = qScopeGuard([] { opening = false; });
            releaseAfterReopen();
        }
        if (closing() || !Comport2a->isOpen())
            return;
        RadioConnected = true;
        Timer_FT8->start();
        // 4.
        if (Form8) {
            Form8->ListBox1->setEnabled(false);
            Form8->Edit1->setEnabled(false);
            Form8->Button5->setEnabled(false);
            Form8->BitBtn3->setEnabled(false);
            Form8->Button4->setEnabled(true);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, Edit1, Button5, BitBtn3})
            w->setEnabled(false);
        Button4->setEnabled(true);
        // 5.
        for (QWidget* w : std::initializer_list<QWidget*>{Edit3, Cont3, Cont4, Cont6, Label38, Label43, Label49,
                                                          BCFluentSlider1, BCFluentSlider2, BCFluentSlider3,
                                                          Label1, Label11, Label12})
            w->setEnabled(true);
        // 6. While a tool holds the port, its lease restarts the poll.
        RxBuffer.clear();
        Button1->setEnabled(true);
        if (!portLeased()) {
            Listen->start();
            RxParsingEnabled = 1;
        }
        // 7.
        Button5->hide();
        Button4->show();
        // 8.
        DrawShiftGraphic();
        // 9.
        VDD_1->setHintsEnabled(true);
        VDD_2->setHintsEnabled(true);
        if (Form8)
            Form8->Timer_test_RS->start();
    } catch (...) {
        // 10.
        dialogs::showError(QLatin1String(connection::CouldNotConnectMessage), this);
    }
}

// ---------------------------------------------------------------------------
// Disconnect

void TForm1::Button4Click()
{
    // A second press (or the digital-mode watch) while one runs does nothing.
    if (DisconnectRunning)
        return;
    DisconnectRunning = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{DisconnectRunning};

    try {
        // 1. From here on the port watch leaves the port alone.
        RadioConnected = false;
        PanelEnablePending = 0;
        Button17->setFocus();
        if (!DelayWithMessages(100))
            return;
        // 2.
        Button4->setEnabled(false);
        if (Form8) {
            Form8->Button4->setEnabled(false);
            Form8->Timer_test_RS->stop();
        }
        Listen->stop();
        Band_read_delay->stop(); // a pending band change must not write to a closing port
        Timer_disconnect->start();
        // 3. and 4. Also a transmission keyed so recently that no poll
        // answer has shown it yet, and one whose release is still owed.
        if (!releasePtt(SpeedButton43, transmit::ReleaseRestoreWaitMs))
            return;
        if (!releasePtt(SpeedButton50, transmit::ReleaseRestoreWaitMs))
            return;
        // 5.
        if (Form8)
            Form8->Label64->clear();
        ConnectionType.clear();
        // 6.
        if (!DelayWithMessages(PollIntervalMs))
            return;
        Comport2a->readAllBuffered();
        // 7.
        VDD_1->setHintsEnabled(false);
        VDD_2->setHintsEnabled(false);
        Button4->hide();
        Button5->show();
        // 8.
        drawEmptyDspPictures();
        // 9.
        if (Comport2a->isOpen())
            Comport2a->close();
        // 10.
        Timer_Rozlaczenie->start();
        Button17->setFocus();
        // The panel reset runs while the user reads this; the next Connect
        // writes the release first.
        if (releaseNotSent())
            dialogs::showError(QLatin1String(transmit::ReleaseNotSentMessage), this);
    } catch (...) {
        // 11.
        disconnectionFailed();
    }
}

void TForm1::disconnectionFailed()
{
    static bool failing = false;
    if (failing)
        return;
    failing = true;
    struct Reset
    {
        ~Reset() { failing = false; }
    } reset;
    // The program ends here, within its bound.
    emit ending(1);
    Timer_disconnect->stop();
    Listen->stop();
    // The transmitter is never left keyed, whatever failed, and it is
    // released before anything that can wait on another program.
    guarded([&] {
        if (Comport2a && Comport2a->isOpen()) {
            // The program ends here: the leading ";" ends a half command.
            if (releaseOwed(SpeedButton43))
                Comport2a->writeCommand(";TX0;");
            if (releaseOwed(SpeedButton50))
                Comport2a->writeCommand(";MX0;");
            Comport2a->close();
        }
    });
    // The program ends: no stream may go on into windows being deleted.
    guarded([&] { ShutDownAudio(); });
    bool settingsSaved = true;
    guarded([&] { settingsSaved = writeSettings(); });
    guarded([&] {
        if (!settingsSaved)
            tellOnClose(SettingsStore::saveFailedMessage());
        tellOnClose(QLatin1String(connection::DisconnectionErrorMessage));
    });
    if (connection::g_exit) {
        connection::g_exit(1);
        return;
    }
    // Waits in progress return at once, and the event loop ends the program.
    setDelaysAborted(true);
    QCoreApplication::exit(1);
}

// ---------------------------------------------------------------------------
// Panel reset, 110 ms after Disconnect

void TForm1::Timer_RozlaczenieTimer()
{
    // 1.
    Timer_Rozlaczenie->stop();
    // 2.
    showPttReleased();
    // 3.
    Button7->setOn(false);
    Button8->setOn(true);
    // 4.
    for (QWidget* w : std::initializer_list<QWidget*>{Label8, Label33, Label2, Label2a, Panel33})
        w->hide();
    Panel33->setText(QStringLiteral("SCAN"));
    // 5.
    SetFrequencyColour(DarkTheme == 1 ? 0xD29F78 : 0x9E5A00);
    // 6.
    setWindowTitle(baseCaption(this));
    // 7.
    for (QWidget* w : std::initializer_list<QWidget*>{Cont1, Cont1a, Cont2, Cont3, Cont4, Cont6, Label49, Label38,
                                                      Label43, Label35, Label31, Label37, BCFluentSlider1,
                                                      BCFluentSlider2, BCFluentSlider3, Label1, Label11, Label12})
        w->setEnabled(false);
    // 8.
    TotDeadlineCat = TotDeadlineMox = 0;
    TotLeftCat = TotLeftMox = 0;
    TotTimer->stop();
    LastReply.clear();
    WorkFrame.clear();
    // 9.
    Button1->setEnabled(false);
    ShowRadioOff();
    // 10.
    if (Form8) {
        Form8->Button4->setEnabled(false);
        Form8->ListBox1->setEnabled(true);
        Form8->Edit1->setEnabled(true);
        Form8->Button5->setEnabled(true);
        Form8->BitBtn3->setEnabled(true);
    }
    Button4->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, Edit1, Button5, BitBtn3})
        w->setEnabled(true);
    // 11.
    Timer_peak_bez_RX->stop();
    Timer_Panel10->stop();
    Panel10->setColour(palette().color(QPalette::Window));
    Panel10->move(BGRAFlashProgressBar1->x() + Panel10->width(), Panel10->y());
}

void TForm1::Timer_disconnectTimer()
{
    Timer_disconnect->stop();
    if (!Button4->isEnabled() && !Button5->isEnabled())
        disconnectionFailed();
}

// ---------------------------------------------------------------------------
// Port watch

void TForm1::COMSeekerTimer()
{
    // 1.
    if (COMSeeker->interval() < 1000)
        COMSeeker->setInterval(2000);
    // 2.
    RefreshSerialPortList();
    // 3. Only while connected: between Disconnect's close and the panel
    // reset the port must stay closed.
    if (!RadioConnected)
        return;
    try {
        // A path typed in the COM Port window (pseudo-terminals and by-id
        // links are never listed) is there while its device file is.
        const QString port = Edit1->text();
        const bool listed = !ListBox1->findItems(port, Qt::MatchExactly).isEmpty()
                            || (port.startsWith(QLatin1Char('/')) && QFileInfo::exists(port));
        if (!listed) {
            if (Comport2a->isOpen())
                Comport2a->close();
            if (radioNamed())
                setWindowTitle(baseCaption(this) + QStringLiteral("  Warning: COM Port removed - waiting for COM Port)"));
        } else if (!Comport2a->isOpen()) {
            if (Comport2a->open()) {
                if (RadioId == QLatin1String("0670"))
                    setWindowTitle(baseCaption(this) + QStringLiteral(" - connected to FT-991A via ") + ConnectionType);
                else if (RadioId == QLatin1String("0570"))
                    setWindowTitle(baseCaption(this) + QStringLiteral(" - connected to FT-991 via ") + ConnectionType);
                // A transmission that outlived the cable is released first.
                releaseAfterReopen();
            }
        }
    } catch (...) {
        // 4. The next tick tries again.
    }
}

// ---------------------------------------------------------------------------
// Digital-mode programs

void TForm1::Timer_FT8Timer()
{
    // Only a connection not yet given up can be affected; asking the
    // desktop every 100 ms otherwise would be wasted work, and so would
    // waking up for nothing: the watch rests until the next Connect.
    if (!RadioConnected || DigimodeYieldDone) {
        connection::restFinder();
        Timer_FT8->stop();
        return;
    }
    DigimodeWindowFound = connection::finder().digimodeWindowVisible() ? 1 : 0;
    if (!DigimodeWindowFound) {
        // Nothing changes the answer before the desktop reports something:
        // the tick sleeps until then, and the next check follows a tick later.
        const int fd = connection::finder().quietDescriptor();
        if (fd >= 0) {
            Timer_FT8->stop();
            connection::wakeWatchOn(this, fd, [this] {
                if (RadioConnected && !DigimodeYieldDone && !closing())
                    Timer_FT8->start();
                else
                    connection::restFinder();
            });
        }
        return;
    }
    // A tool is in a dialogue with the radio: try again at the next tick.
    if (portLeased())
        return;
    DigimodeYieldDone = 1;
    if (Comport2a->isOpen())
        Button4Click();
}
