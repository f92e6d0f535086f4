// However the program ends, a keyed transmitter is released, and a sound
// server that goes away never freezes the window nor keeps the process:
// the server gone before the close, the server and the program ended at
// once (a logout), Audio switched off or going off by itself with the
// server gone, the display gone, a crash and SIGQUIT. Each runs the program
// as a process of its own, keyed against the simulated radio.

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstring>
#include <unistd.h>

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

const QByteArray StuckMessage =
    "The sound system stopped answering: Audio is off. Restart Corvane to use audio again.";

// The release's time on the simulator's clock after `sentAt`, or -1 when it
// did not come within a generous bound.
qint64 releaseDelay(SimFixture& fx, const QByteArray& release, int from, qint64 sentAt)
{
    const int at = fx.waitForCommand(release, from, 10000);
    if (at < 0)
        return -1;
    return fx.radio.log().at(size_t(at)).msSinceStart - sentAt;
}

} // namespace

Q_DECLARE_METATYPE(Sound)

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
        QVERIFY(program.waitForFinished(GoneBoundMs));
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
            QVERIFY2(text.startsWith("The sound system stopped answering: Audio is off."), text.constData());
        // Where the library surely hangs, the message says audio is gone
        // until a restart.
        if (sound != Sound::ServerKilled)
            QCOMPARE(told, QList<QByteArray>{StuckMessage});

        const int beforeClose = int(fx.radio.log().size());
        program.write("close\n");
        QVERIFY(fx.waitForCommand("TX0;", beforeClose, 5000) >= 0);
        QVERIFY(program.waitForFinished(GoneBoundMs));
        QCOMPARE(program.exitCode(), 0);
    }

    // Logging out or a dropped remote display ends the display connection;
    // the program ends with it, after writing the release.
    void displayEnds()
    {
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
        QProcess program;
        QVERIFY(keyedprogram::start(program, {true, false}, env));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().mox, 5000);
        const int from = int(fx.radio.log().size());

        const qint64 sentAt = fx.radio.msSinceStart();
        display.kill();
        QVERIFY(display.waitForFinished(10000));
        const qint64 delay = releaseDelay(fx, "MX0;", from, sentAt);
        QVERIFY2(delay >= 0, "no release");
        QVERIFY2(delay <= ReleaseBoundMs, qPrintable(QStringLiteral("the release came after %1 ms").arg(delay)));
        QVERIFY(program.waitForFinished(GoneBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
    }

    // A crash, an abort and SIGQUIT (Ctrl+\) end the program at once, as
    // they should (a core dump is still made), but the release goes first.
    void fatalSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        for (const int signalNumber : {SIGSEGV, SIGABRT, SIGQUIT})
            QTest::addRow("%s", ::strsignal(signalNumber)) << signalNumber;
    }
    void fatalSignal()
    {
        QFETCH(int, signalNumber);
        SimFixture fx;
        fx.writeProgramSettings();
        QProcess program;
        QVERIFY(keyedprogram::start(program, {false, false}));
        QTRY_VERIFY_WITH_TIMEOUT(fx.radio.state().catTx, 5000);
        const int from = int(fx.radio.log().size());

        const qint64 sentAt = fx.radio.msSinceStart();
        ::kill(pid_t(program.processId()), signalNumber);
        const qint64 delay = releaseDelay(fx, "TX0;", from, sentAt);
        QVERIFY2(delay >= 0, "no release");
        QVERIFY2(delay <= ReleaseBoundMs, qPrintable(QStringLiteral("the release came after %1 ms").arg(delay)));
        QVERIFY(program.waitForFinished(GoneBoundMs));
        // Ended by the signal (a sanitizer's own handler may end it with an
        // error code instead).
        QVERIFY(program.exitStatus() == QProcess::CrashExit || program.exitCode() != 0);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.radio.state().transmitting(), 3000);
    }
};

KEYED_PROGRAM_TEST_MAIN(TestProgramEndings)
#include "tst_program_endings.moc"
