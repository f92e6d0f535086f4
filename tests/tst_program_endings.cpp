// However the program ends, a keyed transmitter is released and the
// process, its release guard with it, is gone soon after; a sound server
// that goes away never freezes the window nor keeps the process: the
// server gone before the close, the server and the program ended at once
// (a logout), Audio switched off or going off by itself with the server
// gone, the display gone, crashes, SIGQUIT from kill or the terminal,
// SIGKILL, half a command on the line, a radio lost before the close, a
// line that stops moving at the end, and exit() with a clean-up that hangs.
// The release guard is never waited on, and is replaced when it stops or
// dies. Each runs the program as a process of its own, keyed against the
// simulated radio.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstring>
#include <pty.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/final_release.h"
#include "platform/release_guard.h"

#include "support/child_processes.h"
#include "support/keyed_program.h"
#include "support/sim_fixture.h"
#include "support/sound_server_fixture.h"

namespace {

// The release must be on the line this soon after the ending began.
constexpr qint64 ReleaseBoundMs = 1000;
// However the ending went, the process is gone this soon (a hanging sound
// call takes two seconds of it).
constexpr int GoneBoundMs = 15000;

// The lines that start with "message: ", said so far.
QList<QByteArray> messages(QProcess& program)
{
    QList<QByteArray> found;
    while (program.canReadLine()) {
        const QByteArray line = program.readLine().trimmed();
        if (line.startsWith("message: "))
            found << line.mid(9);
    }
    return found;
}

// How the sound system fails: its server killed, or the stand-in PortAudio
// hanging as the real one does when a server dies under a stream.
enum class Sound { ServerKilled, StopHangs, StreamHangs };

// The keyed program with Audio on, over the stand-in library where asked.
bool startWithAudio(QProcess& program, Sound sound)
{
    keyedprogram::Options options{false, true};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (sound != Sound::ServerKilled)
        options.portAudio = QStringLiteral(CORVANE_FAKE_PORTAUDIO);
    if (sound == Sound::StopHangs)
        env.insert(QStringLiteral("CORVANE_FAKE_PA_STOP_HANGS"), QStringLiteral("1"));
    if (sound == Sound::StreamHangs)
        env.insert(QStringLiteral("CORVANE_FAKE_PA_BLOCKS"), QStringLiteral("25"));
    return keyedprogram::start(program, options, env);
}

const QByteArray StuckMessage = "The sound system stopped answering: Audio is off until it answers again.";

// The release's time on the simulator's clock after `sentAt`, or -1 when it
// did not come within a generous bound.
qint64 releaseDelay(SimFixture& fx, const QByteArray& release, int from, qint64 sentAt)
{
    const int at = fx.waitForCommand(release, from, 10000);
    if (at < 0)
        return -1;
    return fx.radio.log().at(size_t(at)).msSinceStart - sentAt;
}

// Says `command` to the keyed program; its answer.
QByteArray ask(QProcess& program, const QByteArray& command)
{
    program.write(command + "\n");
    return keyedprogram::nextLine(program);
}

// The keyed program's release guard.
qint64 guardOf(QProcess& program)
{
    const QByteArray line = ask(program, "guard");
    return line.startsWith("guard ") ? line.mid(6).toLongLong() : -1;
}

// How many of the guard's descriptors are open on the device `path`.
int guardHolds(qint64 guard, const QString& path)
{
    int held = 0;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(guard);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        held += QFileInfo(fds + QLatin1Char('/') + fd).symLinkTarget() == path ? 1 : 0;
    return held;
}

// `library` loaded into the program ahead of the C library.
void preload(QProcessEnvironment& env, const QString& library)
{
    env.insert(QStringLiteral("LD_PRELOAD"), library);
    // A sanitizer's run-time wants to come first; here it need not.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("verify_asan_link_order=0"));
}

// How a fatal ending is brought about.
enum class Fatal { Kill, Tgkill, Terminal, ThreadOverflow };

// The release guard stopped (SIGSTOP) or killed.
enum class GuardFault { Stopped, Killed };

// Ends a guard a test stopped, should the program have left it alone: a
// stopped guard would outlive the test.
void endIfStillStopped(qint64 guard)
{
    const auto stat = processStat(pid_t(guard));
    if (stat && stat->name == "corvane-guard" && stat->state == "T")
        ::kill(pid_t(guard), SIGKILL);
}

// How many PTT commands the radio has had since log entry `from`.
int pttCommands(SimFixture& fx, int from)
{
    const QList<QByteArray> commands = fx.radio.loggedCommands();
    int count = 0;
    for (qsizetype i = from; i < commands.size(); ++i)
        count += commands[i] == "TX1;" || commands[i] == "TX0;" ? 1 : 0;
    return count;
}

} // namespace

Q_DECLARE_METATYPE(Sound)
Q_DECLARE_METATYPE(Fatal)
Q_DECLARE_METATYPE(GuardFault)

class TestProgramEndings : public QObject
{
    Q_OBJECT

private slots:
    void closeWithTheSoundServerGone_data()
    {
        QTest::addColumn<QByteArray>("ending");
        QTest::newRow("server crashed, then SIGTERM") << QByteArray("crash, term");
        QTest::newRow("server crashed, then the window closed") << QByteArray("crash, close");
        QTest::newRow("server and program ended at once") << QByteArray("both");
        QTest::newRow("stopping a stream hangs, SIGTERM") << QByteArray("hang, term");
    }
    void closeWithTheSoundServerGone()
    {
        QFETCH(QByteArray, ending);
        SoundServerFixture server;
        server.start();
        REQUIRE_SOUND_SERVER(server);
        SimFixture fx;
        fx.writeProgramSettings();
        QProcess program;
        QVERIFY(startWithAudio(program, ending.startsWith("hang") ? Sound::StopHangs : Sound::ServerKilled));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        const int from = int(fx.radio.log().size());

        qint64 sentAt = 0;
        if (ending == "hang, term") {
            sentAt = fx.radio.msSinceStart();
            ::kill(pid_t(program.processId()), SIGTERM);
        } else if (ending == "both") {
            ::kill(pid_t(server.serverPid()), SIGTERM);
            sentAt = fx.radio.msSinceStart();
            ::kill(pid_t(program.processId()), SIGTERM);
            server.endServer(SIGTERM);
        } else {
            server.endServer(SIGKILL);
            sentAt = fx.radio.msSinceStart();
            if (ending == "crash, term")
                ::kill(pid_t(program.processId()), SIGTERM);
            else
                program.write("close\n");
        }
        const qint64 delay = releaseDelay(fx, "TX0;", from, sentAt);
        QVERIFY2(delay >= 0, "no release");
        QVERIFY2(delay <= ReleaseBoundMs, qPrintable(QStringLiteral("the release came after %1 ms").arg(delay)));
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
    }

    // The server crashes while Audio is on. Pressed by the user, or by the
    // program when no audio comes any more, Audio goes off without freezing
    // the window: the poll goes on, and the radio is not left keyed for it.
    void audioOffWithTheSoundServerGone_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<Sound>("sound");
        QTest::newRow("server killed, Audio pressed") << true << Sound::ServerKilled;
        QTest::newRow("server killed, no more audio") << false << Sound::ServerKilled;
        QTest::newRow("stopping hangs, Audio pressed") << true << Sound::StopHangs;
        QTest::newRow("the stream hangs, no more audio") << false << Sound::StreamHangs;
    }
    void audioOffWithTheSoundServerGone()
    {
        QFETCH(bool, pressed);
        QFETCH(Sound, sound);
        SoundServerFixture server;
        server.start();
        REQUIRE_SOUND_SERVER(server);
        SimFixture fx;
        fx.writeProgramSettings();
        QProcess program;
        QVERIFY(startWithAudio(program, sound));
        if (sound == Sound::ServerKilled)
            server.endServer(SIGKILL);
        if (pressed)
            program.write("audio\n");
        // Audio goes off (while the click still runs, or by itself) and the
        // click returns, in either order; Audio that went off by itself
        // says why once it has gone.
        bool off = false;
        bool clicked = !pressed;
        QList<QByteArray> told;
        while (!off || !clicked || (!pressed && told.isEmpty())) {
            const QByteArray line = keyedprogram::nextLine(program);
            QVERIFY2(!line.isEmpty(), !off ? "Audio did not go off" : !clicked ? "the click did not return" : "no message");
            if (line == "audio off") {
                off = true;
            } else if (line.startsWith("clicked ")) {
                clicked = true;
                const int ms = line.mid(8).toInt();
                QVERIFY2(ms <= 3000, qPrintable(QStringLiteral("the click took %1 ms").arg(ms)));
            } else if (line.startsWith("message: ")) {
                told << line.mid(9);
            }
        }

        // The poll goes on.
        const int from = int(fx.radio.log().size());
        QVERIFY(fx.waitForCommand("TX;", from, 5000) >= 0);
        QVERIFY(fx.waitForCommand("TX;", fx.waitForCommand("TX;", from) + 1, 5000) >= 0);
        // At most one message, and it says what happened.
        told << messages(program);
        // The user who switched Audio off is told only when the sound
        // system did not even let go; Audio that went off by itself is told.
        QVERIFY2(told.size() <= 1, told.join(" | ").constData());
        if (!pressed)
            QCOMPARE(told.size(), 1);
        for (const QByteArray& text : told)
            QVERIFY2(text.startsWith("The sound system stopped answering: Audio is off"), text.constData());
        // Where the library surely hangs, the message says audio is gone
        // until it answers again.
        if (sound != Sound::ServerKilled)
            QCOMPARE(told, QList<QByteArray>{StuckMessage});

        const int beforeClose = int(fx.radio.log().size());
        program.write("close\n");
        QVERIFY(fx.waitForCommand("TX0;", beforeClose, 5000) >= 0);
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        QCOMPARE(program.exitCode(), 0);
    }

    // Logging out or a dropped remote display ends the display connection;
    // the program ends with it, after writing the release, even while
    // Qt's clean-up at exit waits for a host-name lookup that never ends.
    void displayEnds_data()
    {
        QTest::addColumn<bool>("lookupPending");
        QTest::newRow("nothing pending") << false;
        QTest::newRow("a lookup pending on a silent resolver") << true;
    }
    void displayEnds()
    {
        QFETCH(bool, lookupPending);
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed");
        QProcess display;
        display.setProcessChannelMode(QProcess::SeparateChannels);
        display.setStandardErrorFile(QProcess::nullDevice());
        // It says its display number on its standard output.
        display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(display.waitForStarted(10000));
        const QByteArray number = keyedprogram::nextLine(display);
        QVERIFY2(!number.isEmpty(), "Xvfb said no display number");

        SimFixture fx;
        fx.writeProgramSettings();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number));
        if (lookupPending)
            preload(env, QStringLiteral(CORVANE_SILENT_RESOLVER)); // lookups wait for ever
        QProcess program;
        QVERIFY(keyedprogram::start(program, {true, false}, env));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().mox, 5000);
        const qint64 guard = guardOf(program);
        if (lookupPending)
            QCOMPARE(ask(program, "lookup"), QByteArray("lookup"));
        const int from = int(fx.radio.log().size());

        const qint64 sentAt = fx.radio.msSinceStart();
        display.kill();
        QVERIFY(keyedprogram::ended(display, 10000));
        const qint64 delay = releaseDelay(fx, "MX0;", from, sentAt);
        QVERIFY2(delay >= 0, "no release");
        QVERIFY2(delay <= ReleaseBoundMs, qPrintable(QStringLiteral("the release came after %1 ms").arg(delay)));
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(keyedprogram::processGone(guard), 5000);
    }

    // Endings no close runs in: a crash, an abort and SIGQUIT however they
    // were sent, Ctrl+\ typed in the program's terminal, a stack overflow on
    // a thread (no handler can run there) and SIGKILL. The process ends as
    // the signal says (a core dump is still made), but the release goes
    // first, from the program's own handler or from its guard.
    void fatalEnding_data()
    {
        QTest::addColumn<Fatal>("how");
        QTest::addColumn<int>("signalNumber");
        for (const int signalNumber : {SIGSEGV, SIGABRT, SIGQUIT})
            QTest::addRow("%s by kill", ::strsignal(signalNumber)) << Fatal::Kill << signalNumber;
        QTest::newRow("SIGSEGV by tgkill") << Fatal::Tgkill << SIGSEGV;
        QTest::newRow("Ctrl+\\ in the terminal") << Fatal::Terminal << SIGQUIT;
        QTest::newRow("stack overflow on a thread") << Fatal::ThreadOverflow << SIGSEGV;
        QTest::newRow("SIGKILL") << Fatal::Kill << SIGKILL;
    }
    void fatalEnding()
    {
        QFETCH(Fatal, how);
        QFETCH(int, signalNumber);
        SimFixture fx;
        fx.writeProgramSettings();
        int terminal = -1;
        int terminalSlave = -1;
        keyedprogram::Options options;
        if (how == Fatal::Terminal) {
            char name[128] = {};
            QCOMPARE(::openpty(&terminal, &terminalSlave, name, nullptr, nullptr), 0);
            options.terminal = name;
        }
        const auto closeTerminal = qScopeGuard([&] {
            for (const int fd : {terminal, terminalSlave})
                if (fd >= 0)
                    ::close(fd);
        });
        QProcess program;
        QVERIFY(keyedprogram::start(program, options));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        const qint64 guard = guardOf(program);
        QVERIFY(guard > 0);
        const int from = int(fx.radio.log().size());

        const qint64 sentAt = fx.radio.msSinceStart();
        const pid_t pid = pid_t(program.processId());
        switch (how) {
        case Fatal::Kill:
            ::kill(pid, signalNumber);
            break;
        case Fatal::Tgkill:
            ::syscall(SYS_tgkill, pid, pid, signalNumber);
            break;
        case Fatal::Terminal:
            // The terminal's quit character: the kernel sends SIGQUIT.
            QCOMPARE(::write(terminal, "\x1c", 1), ssize_t(1));
            break;
        case Fatal::ThreadOverflow:
            program.write("overflow\n");
            break;
        }
        const qint64 delay = releaseDelay(fx, "TX0;", from, sentAt);
        QVERIFY2(delay >= 0, "no release");
        QVERIFY2(delay <= ReleaseBoundMs, qPrintable(QStringLiteral("the release came after %1 ms").arg(delay)));
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        // Ended by the signal (a sanitizer's own handler may end it with an
        // error code instead).
        QVERIFY(program.exitStatus() == QProcess::CrashExit || program.exitCode() != 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(keyedprogram::processGone(guard), 5000);
    }

    // Half a command is on the line (noise, another writer) when SIGTERM
    // comes: the close's release still reaches the radio as a command.
    void halfCommandThenTerminated()
    {
        SimFixture fx;
        fx.writeProgramSettings();
        QProcess program;
        QVERIFY(keyedprogram::start(program, {}));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        QCOMPARE(ask(program, "half"), QByteArray("half"));
        const int from = int(fx.radio.log().size());
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(fx.waitForCommand("TX0;", from, 10000) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        QCOMPARE(program.exitCode(), 0);
    }

    // The cable is pulled while keyed, then SIGTERM (a logout) ends the
    // program: the close cannot release and says so on the standard error
    // output, since nobody is there to answer a message, or, when the user
    // had closed the program and its message waits for an answer, the
    // waiting close goes on. Either way the process ends within its bound
    // and leaves nothing running.
    void radioLostThenTerminated_data()
    {
        QTest::addColumn<bool>("userClosedFirst");
        QTest::newRow("ended by the signal") << false;
        QTest::newRow("the user's close waiting on its message") << true;
    }
    void radioLostThenTerminated()
    {
        QFETCH(bool, userClosedFirst);
        SimFixture fx;
        fx.writeProgramSettings();
        QProcess program;
        keyedprogram::Options options;
        options.boxes = userClosedFirst;
        QVERIFY(keyedprogram::start(program, options));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        const qint64 guard = guardOf(program);
        fx.radio.pullCable();
        // The program has seen the port go.
        QTRY_VERIFY_WITH_TIMEOUT(guardHolds(guard, fx.radio.slavePath()) == 0, 5000);
        if (userClosedFirst)
            QCOMPARE(ask(program, "close"), QByteArray("modal"));

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        QVERIFY2(clock.elapsed() <= platform::finalrelease::ExitBoundMs + 2000,
                 qPrintable(QStringLiteral("the close took %1 ms").arg(clock.elapsed())));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(messages(program), QList<QByteArray>{});
        QVERIFY(program.readAllStandardError().contains("The radio may still be transmitting"));
        QTRY_VERIFY_WITH_TIMEOUT(keyedprogram::processGone(guard), 5000);
    }

    // The guard stopped or killed: the window never waits on it (quick
    // presses stay quick and reach the radio at once), it is ended, reaped
    // and replaced by one that holds the port at once, and SIGKILL of the
    // keyed program still releases. A guard stopped while nothing happens
    // is found out too.
    void guardStoppedOrKilled_data()
    {
        QTest::addColumn<GuardFault>("fault");
        QTest::addColumn<int>("presses");
        QTest::newRow("stopped, 50 presses") << GuardFault::Stopped << 50;
        QTest::newRow("stopped while keyed, nothing pressed") << GuardFault::Stopped << 0;
        QTest::newRow("killed, 50 presses") << GuardFault::Killed << 50;
    }
    void guardStoppedOrKilled()
    {
        QFETCH(GuardFault, fault);
        QFETCH(int, presses);
        SimFixture fx;
        fx.writeProgramSettings();
        QProcess program;
        QVERIFY(keyedprogram::start(program, {}));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        const qint64 guard = guardOf(program);
        QVERIFY(guard > 0);
        const auto cleanUp = qScopeGuard([guard] { endIfStillStopped(guard); });

        ::kill(pid_t(guard), fault == GuardFault::Stopped ? SIGSTOP : SIGKILL);
        if (fault == GuardFault::Killed) {
            // Replaced within a second, the dead one reaped.
            QTRY_VERIFY_WITH_TIMEOUT(!processStat(pid_t(guard)), 1000);
            QTRY_VERIFY_WITH_TIMEOUT(guardOf(program) > 0, 1000);
        }
        if (presses > 0) {
            const int from = int(fx.radio.log().size());
            const QList<QByteArray> pressed = ask(program, "presses " + QByteArray::number(presses)).split(' ');
            QVERIFY2(pressed.size() == 3 && pressed[0] == "pressed", pressed.join(' ').constData());
            // Waiting, not what a busy machine adds to the time.
            QVERIFY2(pressed[1].toInt() <= 50,
                     qPrintable(QStringLiteral("a press waited %1 ms (and took %2 ms)")
                                    .arg(pressed[1].toInt())
                                    .arg(pressed[2].toInt())));
            QTRY_COMPARE_WITH_TIMEOUT(pttCommands(fx, from), presses, 5000);
        }
        // Keyed again after an even number of presses.
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        // The faulty guard is gone altogether (no zombie), and its
        // replacement holds the port.
        QTRY_VERIFY_WITH_TIMEOUT(!processStat(pid_t(guard)), 5000);
        qint64 fresh = -1;
        QTRY_VERIFY_WITH_TIMEOUT((fresh = guardOf(program)) > 0 && guardHolds(fresh, fx.radio.slavePath()) == 1, 5000);
        QVERIFY(fresh != guard);

        const int from = int(fx.radio.log().size());
        const qint64 sentAt = fx.radio.msSinceStart();
        ::kill(pid_t(program.processId()), SIGKILL);
        const qint64 delay = releaseDelay(fx, "TX0;", from, sentAt);
        QVERIFY2(delay >= 0, "no release");
        QVERIFY2(delay <= ReleaseBoundMs, qPrintable(QStringLiteral("the release came after %1 ms").arg(delay)));
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(keyedprogram::processGone(fresh), 5000);
    }

    // No guard can be started (fork refused): the user is told once, and
    // the program goes on trying; its own close still releases.
    void guardCannotStart()
    {
        SimFixture fx;
        fx.writeProgramSettings();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        preload(env, QStringLiteral(CORVANE_REFUSED_FORK));
        QProcess program;
        QList<QByteArray> told;
        QVERIFY(keyedprogram::start(program, {}, env, &told));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        QCOMPARE(guardOf(program), qint64(-1));
        // Two more tries after the first.
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += program.readAllStandardError()).count("fork refused") >= 3, 20000);
        told << messages(program);
        QCOMPARE(told, QList<QByteArray>{QByteArray("message: ") + platform::releaseguard::NotStartedMessage});
        QCOMPARE(errors.count(platform::releaseguard::NotStartedMessage), 1);

        const int from = int(fx.radio.log().size());
        program.write("close\n");
        QVERIFY(fx.waitForCommand("TX0;", from, 5000) >= 0);
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        QCOMPARE(program.exitCode(), 0);
    }

    // The radio stops reading at the ending and the line fills: the
    // program's own tries are bounded, the guard's go on, and once the
    // radio reads again, 5 s later, the release arrives.
    void stalledLineAtTheEnding_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGKILL") << SIGKILL;
        QTest::newRow("SIGTERM") << SIGTERM;
    }
    void stalledLineAtTheEnding()
    {
        QFETCH(int, signalNumber);
        SimFixture fx;
        fx.writeProgramSettings();
        QProcess program;
        QVERIFY(keyedprogram::start(program, {}));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        const qint64 guard = guardOf(program);
        QVERIFY(guard > 0);
        fx.radio.setStalled(true);
        const auto moveAgain = qScopeGuard([&fx] { fx.radio.setStalled(false); });
        QCOMPARE(ask(program, "fill"), QByteArray("full"));
        const int from = int(fx.radio.log().size());

        QElapsedTimer stalled;
        stalled.start();
        ::kill(pid_t(program.processId()), signalNumber);
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        if (signalNumber == SIGTERM) {
            QCOMPARE(program.exitCode(), 0);
            QVERIFY(program.readAllStandardError().contains("The radio may still be transmitting"));
        }
        // The stall outlasts the program: what is tested is its length.
        QTest::qWait(int(std::max<qint64>(0, 5000 - stalled.elapsed())));
        QVERIFY2(!keyedprogram::processGone(guard), "the guard gave up");
        fx.radio.setStalled(false);
        QVERIFY(fx.waitForCommand("TX0;", from, 10000) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
        // Its release out, the guard ends.
        QTRY_VERIFY_WITH_TIMEOUT(keyedprogram::processGone(guard), 5000);
    }

    // exit() called by a library (as Qt's display plugin does), with a
    // clean-up registered after the program's start that never returns:
    // the release goes out first, from the program itself, and the process
    // ends within the bound with exit()'s code.
    void exitWithACleanUpThatHangs()
    {
        SimFixture fx;
        fx.writeProgramSettings();
        QProcess program;
        QVERIFY(keyedprogram::start(program, {}));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        const qint64 guard = guardOf(program);
        const int from = int(fx.radio.log().size());

        QElapsedTimer clock;
        clock.start();
        const qint64 sentAt = fx.radio.msSinceStart();
        QCOMPARE(ask(program, "exit"), QByteArray("exit"));
        const qint64 delay = releaseDelay(fx, "TX0;", from, sentAt);
        QVERIFY2(delay >= 0, "no release");
        QVERIFY2(delay <= ReleaseBoundMs, qPrintable(QStringLiteral("the release came after %1 ms").arg(delay)));
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        QVERIFY2(clock.elapsed() <= platform::finalrelease::ExitBoundMs + 2000,
                 qPrintable(QStringLiteral("the process took %1 ms to end").arg(clock.elapsed())));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(keyedprogram::processGone(guard), 5000);
    }

    // The guard holds the port only while a release is owed: never while
    // the radio receives, so another program can open the port once this
    // one has let it go.
    void guardHoldsThePortOnlyWhileKeyed()
    {
        SimFixture fx;
        fx.writeProgramSettings();
        QProcess program;
        QVERIFY(keyedprogram::start(program, {}));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        const qint64 guard = guardOf(program);
        // The keying does not wait for the guard to take the port in.
        QTRY_COMPARE_WITH_TIMEOUT(guardHolds(guard, fx.radio.slavePath()), 1, 5000);
        QCOMPARE(ask(program, "ptt"), QByteArray("ptt"));
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 5000);
        // Told once the release has been written.
        QTRY_COMPARE_WITH_TIMEOUT(guardHolds(guard, fx.radio.slavePath()), 0, 5000);
        program.write("close\n");
        QVERIFY(keyedprogram::ended(program, GoneBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(keyedprogram::processGone(guard), 5000);
    }
};

KEYED_PROGRAM_TEST_MAIN(TestProgramEndings)
#include "tst_program_endings.moc"
