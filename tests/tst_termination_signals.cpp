// Ctrl+C, kill and a closed terminal run the normal close: the transmitter
// is released before the program ends, and a second signal during that
// close ends the process at once, writing the release first.

#include "app/close_on_signal.h"
#include "app/forms.h"
#include "app/main_window.h"
#include "app/program.h"
#include "platform/final_release.h"
#include "platform/termination_signals.h"
#include "radio/poll_pause.h"
#include "radio/radio_port.h"
#include "support/keyed_program.h"
#include "support/sim_fixture.h"
#include "widgets/label.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

class TestTerminationSignals : public QObject
{
    Q_OBJECT

    static void signalRows()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

private slots:
    // The program's own handlers, in this process, against the simulator.
    void signalReleasesTheTransmitter_data() { signalRows(); }
    void signalReleasesTheTransmitter()
    {
        QFETCH(int, signalNumber);
        SimFixture fx;
        fx.startProgram();
        QVERIFY(fx.connectAndIdentify());
        const auto catcher = closeMainWindowOnTerminationSignals();
        QVERIFY(catcher->isActive());

        Form1->SpeedButton43Click();
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 3000);
        const int from = int(fx.radio.log().size());

        ::raise(signalNumber);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->closing(), 3000);
        QVERIFY(fx.waitForCommand("TX0;", from) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
    }

    // A close that hangs can still be cut short. The child process has no
    // event loop, so the first signal is never acted on.
    void secondSignalEndsAtOnce()
    {
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(fds[0]);
            if (!platform::TerminationSignals::installHandlers(fds[1]))
                ::_exit(2);
            ::raise(SIGTERM);
            ::raise(SIGINT);
            ::_exit(0);
        }
        ::close(fds[1]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        unsigned char first = 0;
        const ssize_t n = ::read(fds[0], &first, 1);
        ::close(fds[0]);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 128 + SIGINT);
        QCOMPARE(n, ssize_t(1));
        QCOMPARE(int(first), SIGTERM);
    }

    // The program as a process of its own, keyed by CAT PTT or MOX, gets
    // two signals 10 ms apart: whichever ends it, the radio is released.
    void secondSignalStillReleases_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("mox");
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
            for (const bool mox : {false, true})
                QTest::addRow("%s, %s", ::strsignal(signalNumber), mox ? "MOX" : "CAT PTT")
                    << signalNumber << mox;
        }
    }
    void secondSignalStillReleases()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, mox);
        SimFixture fx;
        fx.writeProgramSettings();
        QProcess program;
        QVERIFY(keyedprogram::start(program, {mox, false}));
        QTRY_VERIFY_WITH_TIMEOUT(mox ? fx.radio.state().mox : fx.radio.state().catTx, 3000);
        const int from = int(fx.radio.log().size());

        const pid_t pid = pid_t(program.processId());
        ::kill(pid, signalNumber);
        ::usleep(10000);
        ::kill(pid, signalNumber);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 128 + signalNumber);

        const QByteArray release = mox ? "MX0;" : "TX0;";
        QVERIFY(fx.waitForCommand(release, from) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
        const QList<QByteArray> log = fx.radio.loggedCommands().mid(from);
        QVERIFY(!log.contains(mox ? "MX1;" : "TX1;"));
    }

    // The release ends whatever command the program had half written when
    // it was cut short, so the radio hears it as a command of its own. The
    // child only writes the release, as a handler would, and ends.
    void finalReleaseEndsAHalfCommand()
    {
        SimFixture fx;
        fx.startProgram();
        QVERIFY(fx.connectAndIdentify());
        Form1->SpeedButton43Click();
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 3000);
        panel::PollPause pause(Form1);
        const int fd = int(Form1->Comport2a->serial()->handle());
        const int from = int(fx.radio.log().size());
        QCOMPARE(::write(fd, "FA0140", 6), ssize_t(6));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            platform::finalrelease::write();
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(fx.waitForCommand("TX0;", from) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().catTx, 3000);
    }

    // Every keying owes its release anew: a write already made is not
    // repeated, but an ending after a new keying writes it again.
    void releaseOwedAgainAfterANewKeying()
    {
        int fds[2];
        QCOMPARE(::pipe2(fds, O_NONBLOCK), 0);
        const auto written = [&] {
            char buffer[64] = {};
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
        };
        platform::finalrelease::set(fds[1], ";TX0;");
        platform::finalrelease::write();
        platform::finalrelease::write();
        QCOMPARE(written(), QByteArray(";TX0;"));
        platform::finalrelease::set(-1, nullptr);
        platform::finalrelease::write();
        QCOMPARE(written(), QByteArray());
        platform::finalrelease::set(fds[1], ";MX0;");
        platform::finalrelease::write();
        QCOMPARE(written(), QByteArray(";MX0;"));
        platform::finalrelease::set(-1, nullptr);
        ::close(fds[0]);
        ::close(fds[1]);
    }

    // Start-up has no event loop to end yet: a signal met there is told
    // once it runs, not lost in a nested message pump.
    void heldSignalIsToldOnRelease()
    {
        platform::TerminationSignals catcher;
        QVERIFY(catcher.isActive());
        QList<int> told;
        connect(&catcher, &platform::TerminationSignals::received, this, [&](int n) { told << n; });
        catcher.setHeld(true);
        ::raise(SIGTERM);
        QTest::qWait(100);
        QVERIFY(told.isEmpty());
        catcher.setHeld(false);
        QTRY_COMPARE_WITH_TIMEOUT(told, QList<int>{SIGTERM}, 3000);
    }

    // The program itself: a signal ends it through its close, which stores
    // the settings, and the process ends normally.
    void programClosesNormally_data() { signalRows(); }
    void programClosesNormally()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString settings = config.path() + QStringLiteral("/Velmora.ini");
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("CORVANE_EXTRA_PORTS"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(CORVANE_PROGRAM), {});
        QVERIFY(program.waitForStarted(5000));
        // The settings file is created at start, after the signals are caught.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings), 10000);
        QCOMPARE(program.state(), QProcess::Running);

        ::kill(pid_t(program.processId()), signalNumber);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("StayTOP="));
    }
};

KEYED_PROGRAM_TEST_MAIN(TestTerminationSignals)
#include "tst_termination_signals.moc"
