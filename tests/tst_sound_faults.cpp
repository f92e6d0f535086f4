// The program against a sound server that stalls or goes away, keyed
// against the simulated radio in a process of its own: the Audio config
// window opened with the server stopped leaves the poll and the time-out on
// time, no pactl outlives the program, and each fault is told once.

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include "support/child_processes.h"
#include "support/keyed_program.h"
#include "support/sim_fixture.h"
#include "support/sound_server_fixture.h"

namespace {

const QByteArray StuckMessage = "The sound system stopped answering: Audio is off until it answers again.";
// How late the time-out may release (a read of the device lists on the
// window thread held it by seconds).
constexpr qint64 LateMs = 800;
// The longest pause between two poll frames (one every 270 ms; a pactl
// call on the window thread stopped it for two seconds and more).
constexpr qint64 PollGapBoundMs = 1500;
// However the program ended, it is gone this soon.
constexpr int GoneBoundMs = 5000;

QList<pid_t> pactlChildren(pid_t parent) { return childProcesses(parent, "pactl"); }

// The longest time between two poll frames logged after `from` ms.
qint64 longestPollGap(SimFixture& fx, qint64 from)
{
    qint64 longest = 0;
    qint64 last = -1;
    for (const radiosim::LogEntry& e : fx.radio.log()) {
        if (e.command != "EX141;" || e.msSinceStart < from)
            continue;
        if (last >= 0)
            longest = std::max(longest, e.msSinceStart - last);
        last = e.msSinceStart;
    }
    return longest;
}

// The program keyed against the simulated radio, beside a private sound
// server.
struct KeyedProgram
{
    SoundServerFixture server;
    SimFixture fx;
    QProcess program;
    QTemporaryDir dir;
    // Describes the server to the stand-in PortAudio (see fake_portaudio.cpp).
    const QString serverFile = dir.filePath(QStringLiteral("server"));

    explicit KeyedProgram(const QString& extraIni = QString())
    {
        server.start();
        fx.writeProgramSettings(extraIni);
    }
    bool start() { return keyedprogram::start(program, {false, false}); }
    // With Audio on over the stand-in PortAudio.
    bool startWithFakeAudio()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_FAKE_PA_SERVER"), serverFile);
        return keyedprogram::start(program, {false, true, QStringLiteral(CORVANE_FAKE_PORTAUDIO)}, env);
    }
    bool describeServer(const QByteArray& state)
    {
        QFile f(serverFile);
        return f.open(QIODevice::WriteOnly) && f.write(state) == state.size();
    }
    pid_t pid() const { return pid_t(program.processId()); }

    // The window up over a stopped server, a read of the device lists under way.
    bool openAudioConfig()
    {
        program.write("audio settings\n");
        if (keyedprogram::nextLine(program) != "audio config shown")
            return false;
        return QTest::qWaitFor([&] { return !pactlChildren(pid()).isEmpty(); }, 5000);
    }

    // The messages told from now: up to the first, and those that follow
    // it while the program sends `polls` more poll frames.
    QList<QByteArray> messages(int polls)
    {
        QList<QByteArray> told;
        const auto take = [&](const QByteArray& line) {
            if (line.startsWith("message: "))
                told << line.mid(9);
        };
        while (told.isEmpty()) {
            const QByteArray line = keyedprogram::nextLine(program);
            if (line.isEmpty())
                return {"(nothing told)"};
            take(line);
        }
        fx.waitForPolls(polls);
        while (program.canReadLine())
            take(program.readLine().trimmed());
        return told;
    }
};

} // namespace

class TestSoundFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A child of the program that outlives it comes here, to be seen.
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    }

    // The window reads the device lists off the window thread: keyed with a
    // 5 s time-out, the poll and the time-out go on while the stopped server
    // holds each read. Ended then, the program goes at once, taking its
    // pactl with it.
    void audioConfigWithTheServerStopped()
    {
        KeyedProgram k(QStringLiteral("TOT%20Time=5\n"));
        REQUIRE_SOUND_SERVER(k.server);
        QVERIFY(k.start());
        const int keyed = k.fx.waitForCommand("TX1;");
        QVERIFY(keyed >= 0);
        const qint64 keyedAt = k.fx.radio.log().at(size_t(keyed)).msSinceStart;

        const SoundServerFixture::Stopped stopped(k.server);
        // Opened so that the first read spans the time-out: the place of an
        // event in the scenario, not a wait for a result.
        QTest::qWait(int(std::max<qint64>(0, keyedAt + 2500 - k.fx.radio.msSinceStart())));
        const qint64 openedAt = k.fx.radio.msSinceStart();
        QVERIFY(k.openAudioConfig());

        const int released = k.fx.waitForCommand("TX0;", keyed, 15000);
        QVERIFY2(released >= 0, "the time-out did not release");
        const qint64 timeout = k.fx.radio.log().at(size_t(released)).msSinceStart - keyedAt;
        QVERIFY2(timeout <= 5000 + LateMs, qPrintable(QStringLiteral("released after %1 ms").arg(timeout)));
        // On through two more refreshes of the lists.
        QVERIFY(k.fx.waitForPolls(16, 30000));
        const qint64 gap = longestPollGap(k.fx, openedAt);
        QVERIFY2(gap <= PollGapBoundMs, qPrintable(QStringLiteral("the poll stopped for %1 ms").arg(gap)));

        QTRY_VERIFY_WITH_TIMEOUT(!pactlChildren(k.pid()).isEmpty(), 5000);
        ::kill(k.pid(), SIGTERM);
        QVERIFY(keyedprogram::ended(k.program, GoneBoundMs));
        QCOMPARE(k.program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(k.program.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(pactlChildren(::getpid()).isEmpty(), 3000);
    }

    // Killed outright while a pactl call waits: the call dies with it.
    void noPactlOutlivesAKilledProgram()
    {
        KeyedProgram k;
        REQUIRE_SOUND_SERVER(k.server);
        QVERIFY(k.start());
        const SoundServerFixture::Stopped stopped(k.server);
        QVERIFY(k.openAudioConfig());

        ::kill(k.pid(), SIGKILL);
        QVERIFY(keyedprogram::ended(k.program, GoneBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(pactlChildren(::getpid()).isEmpty(), 3000);
    }

    // A DTMF stream that cannot be made while audio still flows is told as
    // such. One that fails because the server has gone is only the first
    // sign of it: the sound system's message alone is told. And Audio
    // switched off while a tone's stream is being made: the stop waits
    // behind it; that start hangs, the stop is held until it returns, and
    // the user is told that the sound system is stuck.
    void eachSoundFaultIsToldOnce_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<bool>("audioPressed");
        QTest::addColumn<QByteArray>("told");
        QTest::newRow("the DTMF stream alone fails") << QByteArray("fail") << false
                                                     << QByteArray("Failed to create DTMF stream.");
        QTest::newRow("the server has gone") << QByteArray("gone") << false << StuckMessage;
        QTest::newRow("Audio off behind a start that hangs") << QByteArray("hang") << true << StuckMessage;
    }
    void eachSoundFaultIsToldOnce()
    {
        QFETCH(QByteArray, state);
        QFETCH(bool, audioPressed);
        QFETCH(QByteArray, told);
        KeyedProgram k;
        REQUIRE_SOUND_SERVER(k.server);
        QVERIFY(k.startWithFakeAudio());
        QVERIFY(k.describeServer(state));
        if (state == "gone")
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(k.serverFile + QStringLiteral(".stopped")), 5000);

        k.program.write("dtmf\n");
        QCOMPARE(keyedprogram::nextLine(k.program), QByteArray("dtmf"));
        if (audioPressed)
            k.program.write("audio\n");
        QCOMPARE(k.messages(8), QList<QByteArray>{told});

        k.program.write("close\n");
        QVERIFY(keyedprogram::ended(k.program, 15000));
    }
};

KEYED_PROGRAM_TEST_MAIN(TestSoundFaults)
#include "tst_sound_faults.moc"
