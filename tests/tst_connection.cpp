// Connect, poll, baud items, the port watch with a pulled cable, Disconnect
// with a keyed transmitter, the watchdog, and the digital-mode hand-over,
// against the simulated radio.

#include "app/forms.h"
#include "platform/serial_ports.h"
#include "platform/window_finder.h"
#include "radio/connection.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "support/program_writes.h"
#include "support/sim_fixture.h"
#include "support/x11_test_window.h"

#include <QAction>
#include <QListWidget>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>


namespace {

bool g_digimodeVisible = false;
int g_exitCode = -1;

class FakeFinder : public platform::WindowFinder
{
public:
    bool digimodeWindowVisible() override { return g_digimodeVisible; }
};

// A desktop whose reports come through a pipe: one byte written is one
// report, read (as Xlib reads them) when the finder is asked.
class PipeFinder : public platform::WindowFinder
{
public:
    PipeFinder() { m_ok = ::pipe2(m_fds, O_NONBLOCK | O_CLOEXEC) == 0; }
    ~PipeFinder() override
    {
        if (m_ok) {
            ::close(m_fds[0]);
            ::close(m_fds[1]);
        }
    }
    bool digimodeWindowVisible() override
    {
        ++asked;
        char drained[64];
        while (m_ok && ::read(m_fds[0], drained, sizeof drained) > 0) {
        }
        return g_digimodeVisible;
    }
    int quietDescriptor() override { return m_ok ? m_fds[0] : -1; }
    bool report() { return m_ok && ::write(m_fds[1], "x", 1) == 1; }
    int asked = 0;

private:
    int m_fds[2] = {-1, -1};
    bool m_ok = false;
};

const QString Warning = QStringLiteral("  Warning: COM Port removed - waiting for COM Port)");

speed_t lineSpeed(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return 0;
    termios t{};
    const speed_t s = ::tcgetattr(fd, &t) == 0 ? cfgetospeed(&t) : 0;
    ::close(fd);
    return s;
}

// Opens `port` on a fresh pseudo-terminal and returns the other end (the
// radio's), or -1.
int openOnPseudoTerminal(RadioPort& port)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return -1;
    ::close(slave);
    port.setDevice(QString::fromLocal8Bit(name));
    if (port.open())
        return master;
    ::close(master);
    return -1;
}

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    bool startConnected(const QString& ini = QStringLiteral("Last%20BaudRate=br_38400\n"))
    {
        fx->startProgram(ini);
        return fx->connectAndIdentify();
    }

    // Index and time of every logged occurrence of a command.
    QList<qint64> timesOf(const QByteArray& command, int from = 0) const
    {
        QList<qint64> out;
        const auto log = fx->radio.log();
        for (size_t i = size_t(from); i < log.size(); ++i)
            if (log[i].command == command)
                out << log[i].msSinceStart;
        return out;
    }

private slots:
    void init()
    {
        g_digimodeVisible = false;
        g_exitCode = -1;
        connection::setWindowFinder(std::make_unique<FakeFinder>());
        connection::setProgramExit([](int code) { g_exitCode = code; });
        fx = std::make_unique<SimFixture>();
    }

    void cleanup()
    {
        fx.reset();
        connection::setWindowFinder(nullptr);
        connection::setProgramExit(nullptr);
    }

    void connectIdentifiesAndPollsAtTheChosenRate()
    {
        QVERIFY(startConnected());
        const QList<QByteArray> cmds = fx->radio.loggedCommands();
        QVERIFY(cmds.size() >= 2);
        QCOMPARE(cmds[0], QByteArray("PS;"));
        QCOMPARE(cmds[1], QByteArray("ID;"));
        QVERIFY(Form1->Listen->isActive());
        QCOMPARE(Form1->Listen->interval(), 140);
        QCOMPARE(Form1->RxParsingEnabled, 1);
        QVERIFY(!Form1->Button5->isVisibleTo(Form1));
        QVERIFY(Form1->Button4->isEnabled());

        // Once named, every tick writes the whole poll query (measured after
        // the connection-type test has given the port back).
        QTRY_COMPARE_WITH_TIMEOUT(Form1->ConnectionType, QStringLiteral("USB"), 5000);
        const int from = int(fx->radio.log().size());
        QTRY_VERIFY_WITH_TIMEOUT(timesOf("EX141;", from).size() >= 9, 20000);
        const QList<qint64> ticks = timesOf("EX141;", from);
        QList<qint64> gaps;
        for (int i = 1; i < ticks.size(); ++i)
            gaps << ticks[i] - ticks[i - 1];
        std::sort(gaps.begin(), gaps.end());
        const qint64 median = gaps[gaps.size() / 2];
        QVERIFY2(median >= 110 && median <= 200, qPrintable(QString::number(median)));
        QVERIFY(timesOf("MT001;", from).size() >= 5 || !Form1->CurrentMemoryChannel.isEmpty());
    }

    void answersThatDoNotDecodeAreDroppedQuietly()
    {
        QVERIFY(startConnected());
        // Digits turned into letters make the decoder refuse the frames.
        fx->radio.setGarbleDigits(true);
        QTest::qWait(700);
        QVERIFY(fx->recorder.shown.isEmpty());
        fx->radio.setGarbleDigits(false);
        fx->radio.withState([](radiosim::RadioState& s) { s.vfoA.frequency = 7074000; });
        QTRY_VERIFY_WITH_TIMEOUT(Form1->LastReply.contains("FA007074000;"), 3000);
        QVERIFY(Form1->RxBuffer.size() < 4096);
    }

    void pollQueryTakesOnlyAThreeDigitChannel()
    {
        fx->startProgram();
        Form1->CurrentMemoryChannel = QStringLiteral("042");
        QVERIFY(Form1->PollQuery().contains("LK;MT042;CN00;"));
        QCOMPARE(Form1->PollQuery().count(';'), 43);
        Form1->CurrentMemoryChannel = QStringLiteral("1;PS0");
        QVERIFY(Form1->PollQuery().contains("LK;MT001;CN00;"));
        QCOMPARE(Form1->PollQuery().count(';'), 43);
        Form1->CurrentMemoryChannel.clear();
        QVERIFY(Form1->PollQuery().startsWith("PS;FA;SM0;PC;AG0;RG0;SC;IF;LK;MT001;"));
        QVERIFY(Form1->PollQuery().endsWith(";NB0;GT0;EX141;"));
    }

    void baudItemAppliesToTheOpenPortAtOnce()
    {
        QVERIFY(startConnected());
        QCOMPARE(lineSpeed(fx->portPath()), speed_t(B38400));
        Form1->MenuItem4->trigger();
        QCOMPARE(lineSpeed(fx->portPath()), speed_t(B19200));
        QCOMPARE(Form1->Listen->interval(), 270);
        QVERIFY(Form1->Listen->isActive());
        QCOMPARE(Form1->BaudRateName, QStringLiteral("br_19200"));
        QVERIFY(Form1->MenuItem4->isChecked() && !Form1->MenuItem5->isChecked());
        QVERIFY(Form8->MenuItem4->isChecked() && !Form8->MenuItem5->isChecked());
        // The radio answers again once its own rate matches.
        fx->radio.setBaud(19200);
        const int from = int(fx->radio.log().size());
        QVERIFY(fx->waitForCommand("EX141;", from) >= 0);
    }

    void pulledCableIsWatchedAndReopened()
    {
        QVERIFY(startConnected());
        QTRY_COMPARE_WITH_TIMEOUT(Form1->ConnectionType, QStringLiteral("USB"), 5000);
        fx->radio.pullCable();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Comport2a->isOpen(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->windowTitle().endsWith(Warning), 5000);
        QVERIFY(Form1->Listen->isActive());
        QVERIFY(Form1->RadioConnected);

        QVERIFY(!fx->radio.plugCable().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Comport2a->isOpen(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->windowTitle().contains(QStringLiteral(" - connected to FT-991A via USB")),
                                 5000);
        const int from = int(fx->radio.log().size());
        QVERIFY(fx->waitForCommand("EX141;", from) >= 0);
    }

    void closeLetsWhatWasWrittenReachTheRadio()
    {
        // The release a disconnect or the watchdog writes right before the
        // close must not be thrown away with the port's buffers.
        RadioPort port;
        port.setDevice(fx->portPath());
        port.setBaudRate(38400);
        for (int run = 0; run < 10; ++run) {
            fx->radio.clearLog();
            QVERIFY(port.open());
            QVERIFY(port.writeCommand("TX0;"));
            port.close();
            QVERIFY2(fx->waitForCommand("TX0;", 0, 2000) >= 0, qPrintable(QString::number(run)));
        }
    }

    void disconnectReleasesTheTransmitter_data()
    {
        QTest::addColumn<bool>("mox");
        QTest::addColumn<bool>("split");
        QTest::addColumn<qint64>("saved");
        QTest::addColumn<QByteArray>("release");
        QTest::addColumn<bool>("restores");
        QTest::newRow("PTT, split") << false << true << qint64(7100000) << QByteArray("TX0;") << true;
        QTest::newRow("PTT, split, nothing saved") << false << true << qint64(0) << QByteArray("TX0;") << false;
        QTest::newRow("PTT, no split") << false << false << qint64(7100000) << QByteArray("TX0;") << false;
        QTest::newRow("MOX, split") << true << true << qint64(7100000) << QByteArray("MX0;") << true;
    }

    void disconnectReleasesTheTransmitter()
    {
        QFETCH(bool, mox);
        QFETCH(bool, split);
        QFETCH(qint64, saved);
        QFETCH(QByteArray, release);
        QFETCH(bool, restores);
        QVERIFY(startConnected());
        // Quiet the poll so that no answer changes the buttons meanwhile.
        fx->quietPoll();
        // Keyed by the panel, with Split on when a receive frequency was saved.
        (mox ? Form1->SpeedButton50 : Form1->SpeedButton43)->setOn(true);
        Form1->SpeedButton49->setOn(split);
        TForm1::PttRelease& track = mox ? Form1->MoxRelease : Form1->CatRelease;
        track.keyed = true;
        track.splitRx = split ? saved : 0;
        const int from = int(fx->radio.log().size());
        const ProgramWrites writes(Form1->Comport2a);

        Form1->Button4Click();
        QVERIFY(!Form1->Comport2a->isOpen());
        const QList<qint64> released = timesOf(release, from);
        QCOMPARE(released.size(), 1);
        const QList<qint64> restored = timesOf("FA007100000;", from);
        QCOMPARE(restored.size(), restores ? 1 : 0);
        // The pause as the program made it (see ProgramWrites).
        if (restores) {
            const qint64 gap = writes.gap(release, "FA007100000;");
            QVERIFY2(gap >= 280, qPrintable(QString::number(gap)));
        }
        for (const QByteArray& c : fx->radio.loggedCommands().mid(from))
            QVERIFY2(!c.startsWith("FA0") || restores, c.constData());

        // The panel reset follows; the program is Disconnected again.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button5->isEnabled(), 1000);
        QVERIFY(Form1->Button5->isVisibleTo(Form1));
        QVERIFY(!Form1->Button4->isEnabled());
        QVERIFY(!Form1->SpeedButton43->isOn() && !Form1->SpeedButton50->isOn());
        QVERIFY(Form1->ConnectionType.isEmpty());
        QVERIFY(!Form8->Timer_test_RS->isActive());
        QCOMPARE(g_exitCode, -1);
    }

    void connectDrawsTheShiftMarkAtTheRoundedPlace()
    {
        fx->startProgram();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->KnownPortList.isEmpty(), 3000);
        // An enlarged picture where the mark's place is an exact half:
        // round(38 * 900 / 1200) = round(28.5) = 28, plus round(25.2) = 25.
        Form1->Image3->resize(126, 25);
        Form1->Label38->setText(QStringLiteral("-300"));
        Form1->Button5Click();
        QVERIFY(Form1->Comport2a->isOpen());
        const QImage& canvas = Form1->Image3->canvas();
        const QColor mark(128, 128, 128); // light theme
        // The 3-pixel line centred on x = 53 covers columns 52 and 53 whole.
        QCOMPARE(canvas.pixelColor(52, 12), mark);
        QCOMPARE(canvas.pixelColor(53, 12), mark);
        QVERIFY(canvas.pixelColor(54, 12) != mark);
    }

    void portWatchLeavesADisconnectedPortClosed()
    {
        QVERIFY(startConnected());
        Form1->Button4Click();
        QVERIFY(!Form1->Comport2a->isOpen());
        // A tick between the close and the panel reset.
        QVERIFY(Form1->Timer_Rozlaczenie->isActive());
        Form1->COMSeekerTimer();
        QVERIFY(!Form1->Comport2a->isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button5->isEnabled(), 1000);
        Form1->COMSeekerTimer();
        QVERIFY(!Form1->Comport2a->isOpen());
        QVERIFY(!Form1->Listen->isActive());
    }

    void connectWithoutPortsDoesNothing()
    {
        fx->startProgram();
        Form1->COMSeeker->stop();
        Form1->ListBox1->clear();
        Form1->Button5Click();
        QVERIFY(!Form1->Comport2a->isOpen());
        QVERIFY(!Form1->Listen->isActive());
        QVERIFY(fx->recorder.shown.isEmpty());
        QTest::qWait(200);
        QVERIFY(fx->radio.loggedCommands().isEmpty());
    }

    void connectToAMissingPortSaysSo()
    {
        fx->startProgram();
        Form1->COMSeeker->stop();
        Form1->ListBox1->addItem(QStringLiteral("/nonexistent/ttyCAT9"));
        Form1->Edit1->setText(QStringLiteral("/nonexistent/ttyCAT9"));
        Form1->Button5Click();
        QCOMPARE(fx->recorder.shown.size(), 1);
        QVERIFY(fx->recorder.shown[0].startsWith(QStringLiteral("Could not connect to the selected COM port.\r\n")));
        QVERIFY(!Form1->Listen->isActive());
        QVERIFY(Form1->Button5->isEnabled());
        QVERIFY(!Form1->RadioConnected);
    }

    void watchdogEndsTheProgramWithAFailure()
    {
        fx->startProgram();
        Form1->Edit3->setText(QStringLiteral("77"));
        Form1->Button4->setEnabled(false);
        Form1->Button5->setEnabled(false);
        Form1->Timer_disconnectTimer();
        QCOMPARE(g_exitCode, 1);
        QCOMPARE(fx->recorder.shown, QStringList{QStringLiteral("Disconnection error. The program will close.")});
        // The settings were stored before the end.
        QSettings stored(fx->settingsPath(), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("TOT Time")).toString(), QStringLiteral("77"));
    }

    void digitalModeProgramTakesThePortOncePerConnection()
    {
        QVERIFY(startConnected());
        g_digimodeVisible = true;
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Comport2a->isOpen(), 2000);
        QCOMPARE(Form1->DigimodeYieldDone, 1);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button5->isEnabled(), 1000);
        // While the program stays visible, a new connection is given up again.
        Form1->Button5Click();
        QVERIFY(Form1->Comport2a->isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Comport2a->isOpen(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button5->isEnabled(), 1000);
        QCOMPARE(g_exitCode, -1);
    }

    void digitalModeWatchWaitsForAToolsDialogue()
    {
        QVERIFY(startConnected());
        QTRY_COMPARE_WITH_TIMEOUT(Form1->ConnectionType, QStringLiteral("USB"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!PortHandOver::leased(), 3000);
        {
            PortHandOver lease;
            QVERIFY(lease.ready());
            g_digimodeVisible = true;
            QTest::qWait(400);
            QVERIFY(Form1->Comport2a->isOpen());
            QCOMPARE(Form1->DigimodeYieldDone, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Comport2a->isOpen(), 2000);
    }

    // With nothing reported by the desktop, the watch sleeps instead of
    // asking ten times a second; a report wakes it for the next tick.
    void digitalModeWatchSleepsUntilTheDesktopReports()
    {
        auto owned = std::make_unique<PipeFinder>();
        PipeFinder* desktop = owned.get();
        connection::setWindowFinder(std::move(owned));
        QVERIFY(startConnected());
        QTRY_VERIFY_WITH_TIMEOUT(desktop->asked > 0 && !Form1->Timer_FT8->isActive(), 2000);
        const int asked = desktop->asked;
        QTest::qWait(350);
        QCOMPARE(desktop->asked, asked);
        QVERIFY(Form1->Comport2a->isOpen());

        // A program shows its window: the report wakes the watch.
        g_digimodeVisible = true;
        QVERIFY(desktop->report());
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Comport2a->isOpen(), 2000);
        QCOMPARE(Form1->DigimodeYieldDone, 1);
        QCOMPARE(g_exitCode, -1);
    }

    // The receive handler reads everything buffered, so Qt's own read
    // notification can find the line empty. That is no pulled cable, whatever
    // error it reports (a ResourceError when EAGAIN was left in errno, as
    // Xlib leaves it); a line that is really gone still closes the port.
    void drainedLineIsNoPulledCable()
    {
        RadioPort port;
        const int master = openOnPseudoTerminal(port);
        QVERIFY(master >= 0);
        QSignalSpy lost(&port, &RadioPort::lost);
        QByteArray received;
        for (int i = 0; i < 10; ++i) {
            QVERIFY(::write(master, "PS1;", 4) == 4);
            // The bytes are in before the event loop gets its look at them.
            pollfd in{int(port.serial()->handle()), POLLIN, 0};
            QCOMPARE(::poll(&in, 1, 10000), 1);
            QTest::qWait(5);
            // The handler drains the line before the pending notification runs.
            QMetaObject::invokeMethod(&port, [&] {
                received += port.readAllBuffered();
                errno = EAGAIN;
            }, Qt::QueuedConnection);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        QVERIFY(port.isOpen());
        QCOMPARE(lost.count(), 0);
        QCOMPARE(received, QByteArray("PS1;").repeated(10));

        ::close(master);
        QTRY_VERIFY_WITH_TIMEOUT(!port.isOpen(), 3000);
        QCOMPARE(lost.count(), 1);
    }

    // While an answer is still coming in, its next pieces are reported
    // together a moment later; nothing is lost, reordered or reported
    // nested, and a pulled cable is still noticed.
    void piecesOfAnAnswerAreGathered()
    {
        RadioPort port;
        const int master = openOnPseudoTerminal(port);
        QVERIFY(master >= 0);
        QByteArray received;
        int arrivals = 0;
        bool inside = false;
        bool nested = false;
        connect(&port, &RadioPort::dataReceived, &port, [&] {
            nested = nested || inside;
            inside = true;
            ++arrivals;
            received += port.readAllBuffered();
            inside = false;
        });
        const auto send = [master](const char* bytes) {
            return ::write(master, bytes, std::strlen(bytes)) == ssize_t(std::strlen(bytes));
        };

        QVERIFY(send("FA01"));
        QTRY_COMPARE_WITH_TIMEOUT(arrivals, 1, 3000);
        // Mid-answer: the next piece waits for the gathering moment.
        QVERIFY(send("4074"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(arrivals, 1);
        QVERIFY(send("000;"));
        QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("FA014074000;"), 3000);
        QCOMPARE(arrivals, 2);
        // A read of our own in between loses nothing either.
        QVERIFY(send("PS"));
        QTRY_COMPARE_WITH_TIMEOUT(arrivals, 3, 3000);
        QVERIFY(send("1;ID0670;"));
        QTRY_VERIFY_WITH_TIMEOUT(received.endsWith("PS1;ID0670;"), 3000);
        // The answer to a command is taken together a moment later too.
        const int before = arrivals;
        QVERIFY(port.writeCommand("FA;"));
        QVERIFY(send("FA014074000;"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(arrivals, before);
        QTRY_VERIFY_WITH_TIMEOUT(received.endsWith("ID0670;FA014074000;"), 3000);
        QVERIFY(!nested);
        // After a command the moment stretches to the time the previous
        // command's answer took on the line (ten bits a byte), within bounds.
        QVERIFY(port.setBaudRate(38400));
        QVERIFY(port.writeCommand("FA;"));
        struct Case
        {
            int answerBytes;
            int gatherMs;
        };
        for (const Case c : {Case{200, 62}, Case{600, RadioPort::AnswerGatherMaxMs},
                             Case{0, RadioPort::ArrivalGatherMs}, Case{12, RadioPort::ArrivalGatherMs}}) {
            const QByteArray answer = c.answerBytes ? QByteArray(c.answerBytes - 1, 'A') + ';' : QByteArray();
            QVERIFY(send(answer.constData()));
            QTRY_VERIFY_WITH_TIMEOUT(received.endsWith(answer), 3000);
            QVERIFY(port.writeCommand("FA;"));
            QCOMPARE(port.answerGatherMs(), c.gatherMs);
        }

        // An answer that starts only after the gathering moment is still
        // taken, and so are bytes that come with no command at all.
        QVERIFY(port.writeCommand("ID;"));
        QTest::qWait(RadioPort::AnswerGatherMaxMs + 20);
        QVERIFY(send("ID0670;"));
        QTRY_VERIFY_WITH_TIMEOUT(received.endsWith("ID0670;"), 3000);
        QVERIFY(send("TX0;"));
        QTRY_VERIFY_WITH_TIMEOUT(received.endsWith("ID0670;TX0;"), 3000);
        QVERIFY(!nested);

        // A cable pulled in the middle of an answer still closes the port.
        QVERIFY(send("SM00"));
        QTRY_VERIFY_WITH_TIMEOUT(received.endsWith("SM00"), 3000);
        QSignalSpy lost(&port, &RadioPort::lost);
        ::close(master);
        QTRY_VERIFY_WITH_TIMEOUT(!port.isOpen(), 3000);
        QCOMPARE(lost.count(), 1);
    }

    // The system's port list is asked again only when a device folder's
    // listing changed; the extra paths count at every look.
    void portListIsScannedAgainOnlyWhenTheDeviceFoldersChange()
    {
        QTemporaryDir dev;
        const QString byId = dev.filePath(QStringLiteral("serial/by-id"));
        int scans = 0;
        QStringList systemPorts{QStringLiteral("/dev/ttyS0")};
        platform::SerialPortScanner scanner({dev.path(), byId}, [&] {
            ++scans;
            QList<platform::SerialPortDescription> out;
            for (const QString& p : systemPorts) {
                platform::SerialPortDescription d;
                d.path = p;
                out << d;
            }
            return out;
        });
        const auto touch = [&](const QString& name) { QFile(dev.filePath(name)).open(QIODevice::WriteOnly); };
        qunsetenv("CORVANE_EXTRA_PORTS");
        // Somewhere outside the watched folders.
        QVERIFY(QDir().mkpath(dev.filePath(QStringLiteral("hold"))));

        QCOMPARE(scanner.names(), QStringList{QStringLiteral("/dev/ttyS0")});
        QCOMPARE(scanner.names(), QStringList{QStringLiteral("/dev/ttyS0")});
        QCOMPARE(scans, 1);

        // A device comes: scanned once more, and then no more.
        systemPorts << QStringLiteral("/dev/ttyUSB0");
        touch(QStringLiteral("ttyUSB0"));
        QCOMPARE(scanner.names(), (QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}));
        scanner.names();
        QCOMPARE(scans, 2);
        // udev names it a moment later.
        QVERIFY(QDir().mkpath(byId));
        scanner.names();
        QCOMPARE(scans, 3);
        // Plugged out and in between two looks: same name, new device.
        touch(QStringLiteral("spare"));
        scanner.names();
        QCOMPARE(scans, 4);
        // The new node is made while the old one still exists, so it cannot
        // get the old inode number back, whatever the file system reuses.
        touch(QStringLiteral("hold/ttyUSB0"));
        QVERIFY(QFile::remove(dev.filePath(QStringLiteral("ttyUSB0"))));
        QVERIFY(QFile::rename(dev.filePath(QStringLiteral("hold/ttyUSB0")), dev.filePath(QStringLiteral("ttyUSB0"))));
        scanner.names();
        QCOMPARE(scans, 5);
        // It goes.
        systemPorts.removeLast();
        QVERIFY(QFile::remove(dev.filePath(QStringLiteral("ttyUSB0"))));
        QCOMPARE(scanner.names(), QStringList{QStringLiteral("/dev/ttyS0")});
        QCOMPARE(scans, 6);

        // An extra port shows and goes with its link, with no scan at all.
        const QString link = dev.filePath(QStringLiteral("ttyCAT"));
        qputenv("CORVANE_EXTRA_PORTS", link.toLocal8Bit());
        QVERIFY(QFile::link(dev.filePath(QStringLiteral("spare")), link));
        QCOMPARE(scanner.names(), (QStringList{QStringLiteral("/dev/ttyS0"), link}));
        const int scansWithLink = scans;
        QVERIFY(QFile::remove(dev.filePath(QStringLiteral("spare"))));
        QCOMPARE(scanner.names(), QStringList{QStringLiteral("/dev/ttyS0")});
        QCOMPARE(scans, scansWithLink + 1); // the folder changed: one scan
        QCOMPARE(scanner.names(), QStringList{QStringLiteral("/dev/ttyS0")});
        QCOMPARE(scans, scansWithLink + 1);
    }

    void systemFinderSeesX11WindowTitles()
    {
        QVERIFY(platform::runningProcessNames().contains(QStringLiteral("tst_connection")));
        QVERIFY(platform::isDigimodeTitle(QStringLiteral("wsjt-x   v2.6.1")));
        QVERIFY(!platform::isDigimodeTitle(QStringLiteral("Corvane (v3.04)")));
        // The test runner keeps the display away from the other programs, so
        // that this window cannot make their digital-mode watch disconnect.
        const QByteArray oldDisplay = qgetenv("DISPLAY");
        if (oldDisplay.isEmpty() && !qEnvironmentVariableIsEmpty("CORVANE_TEST_DISPLAY"))
            qputenv("DISPLAY", qgetenv("CORVANE_TEST_DISPLAY"));
        const auto restore = qScopeGuard([&] { qputenv("DISPLAY", oldDisplay); });
        X11TestWindow window;
        if (!window.create(QStringLiteral("jtdx  by UA3DJY")))
            QSKIP("no X11 display");
        auto finder = platform::makeSystemWindowFinder();
        QVERIFY(!finder->digimodeWindowVisible());
        window.map();
        QTRY_VERIFY_WITH_TIMEOUT(finder->digimodeWindowVisible(), 3000);
        window.unmap();
        QTRY_VERIFY_WITH_TIMEOUT(!finder->digimodeWindowVisible(), 3000);

        // The finder reads the titles again only when the desktop reports a
        // change: a window shown under another name and renamed afterwards
        // is found, and a closed one counts no more.
        window.setTitle(QStringLiteral("Untitled - Editor"));
        window.map();
        X11TestWindow later;
        QVERIFY(later.create(QStringLiteral("terminal")));
        later.map();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!finder->digimodeWindowVisible());
            QTest::qWait(20);
        }
        // With every report read, the connection's descriptor tells when
        // there is news: the renaming makes it readable.
        const auto quiet = [&finder] { return !finder->digimodeWindowVisible() && finder->quietDescriptor() >= 0; };
        QTRY_VERIFY_WITH_TIMEOUT(quiet(), 3000);
        pollfd news{finder->quietDescriptor(), POLLIN, 0};
        later.setTitle(QStringLiteral("WSJT-X   v2.6.1   by K1JT"));
        QCOMPARE(::poll(&news, 1, 3000), 1);
        QTRY_VERIFY_WITH_TIMEOUT(finder->digimodeWindowVisible(), 3000);
        later.destroy();
        QTRY_VERIFY_WITH_TIMEOUT(!finder->digimodeWindowVisible(), 3000);
        window.setTitle(QStringLiteral("MSHV"));
        QTRY_VERIFY_WITH_TIMEOUT(finder->digimodeWindowVisible(), 3000);
        // After a rest it starts afresh.
        finder->rest();
        QVERIFY(finder->digimodeWindowVisible());
        window.destroy();
        QTRY_VERIFY_WITH_TIMEOUT(!finder->digimodeWindowVisible(), 3000);
    }
};

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
