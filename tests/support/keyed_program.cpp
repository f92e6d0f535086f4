#include "support/keyed_program.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/program.h"
#include "audio/audio_config_window.h"
#include "audio/monitor.h"
#include "platform/audio_lib.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace keyedprogram {

namespace {

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int run(const Options& options)
{
    if (!options.portAudio.isEmpty()) {
        audio::setPortAudioFileName(options.portAudio);
        AudioLib::setLibraryFileName(options.portAudio);
    }
    dialogs::Recorder recorder;
    recorder.onShown = [](const QString& text) { say("message: " + text.toUtf8()); };
    dialogs::installRecorder(&recorder);
    bool audioShown = false;
    bool configShown = false;
    QTimer step;
    step.setInterval(20);
    int phase = 0;
    QObject::connect(&step, &QTimer::timeout, &step, [&] {
        if (phase == 0 && !Form1->KnownPortList.isEmpty()) {
            Form1->Button5Click();
            phase = 1;
        } else if (phase == 1 && Form1->radioNamed() && Form1->SpeedButton43->isEnabled()
                   && !Form1->ConnectionType.isEmpty() && !Form1->portLeased()) {
            if (options.mox)
                Form1->SpeedButton50Click();
            else
                Form1->SpeedButton43Click();
            phase = 2;
        } else if (phase == 2 && !(options.mox ? Form1->Label2a : Form1->Label2)->isHidden()) {
            if (options.audio) {
                Form1->SpeedButton38Click();
                if (Form1->MonitorStreamOpen != 1) {
                    say("no audio");
                    step.stop();
                    return;
                }
                audioShown = true;
            }
            say("keyed");
            phase = 3;
        } else if (phase == 3 && audioShown && !Form1->SpeedButton38->isOn()) {
            audioShown = false;
            say("audio off");
        }
        if (phase == 3 && !configShown && Form3 && Form3->isVisible()) {
            configShown = true;
            say("audio config shown");
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&input] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        if (!Form1)
            return;
        if (std::strncmp(line, "close", 5) == 0) {
            Form1->close();
        } else if (std::strncmp(line, "audio settings", 14) == 0) {
            Form1->MenuItem11->trigger();
        } else if (std::strncmp(line, "dtmf", 4) == 0) {
            QTest::mouseClick(Form1->Label74, Qt::LeftButton);
            say("dtmf");
            QTest::mouseClick(Form1->B_160m1, Qt::LeftButton);
        } else if (std::strncmp(line, "audio", 5) == 0) {
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
            say("clicked " + QByteArray::number(clock.elapsed()));
        }
    });
    const int rc = runProgram([&] { step.start(); });
    dialogs::installRecorder(nullptr);
    return rc;
}

} // namespace

std::optional<int> runIfAsked(int argc, char* argv[])
{
    if (argc < 3 || std::strcmp(argv[1], "--keyed-program") != 0)
        return std::nullopt;
    Options options;
    options.mox = std::strcmp(argv[2], "mox") == 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "audio") == 0)
            options.audio = true;
        else if (std::strncmp(argv[i], "portaudio=", 10) == 0)
            options.portAudio = QString::fromLocal8Bit(argv[i] + 10);
    }
    QApplication app(argc, argv);
    return run(options);
}

bool start(QProcess& program, const Options& options, const QProcessEnvironment& environment)
{
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setReadChannel(QProcess::StandardOutput);
    // A crash a test causes on purpose leaves no core file behind.
    program.setChildProcessModifier([] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    QStringList arguments = {QStringLiteral("--keyed-program"), options.mox ? QStringLiteral("mox") : QStringLiteral("cat")};
    if (options.audio)
        arguments << QStringLiteral("audio");
    if (!options.portAudio.isEmpty())
        arguments << QStringLiteral("portaudio=") + options.portAudio;
    program.start(QCoreApplication::applicationFilePath(), arguments);
    return program.waitForStarted(10000) && nextLine(program, 60000) == "keyed";
}

QByteArray nextLine(QProcess& program, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!program.canReadLine() && program.state() == QProcess::Running && !deadline.hasExpired())
        program.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    return program.canReadLine() ? program.readLine().trimmed() : QByteArray();
}

} // namespace keyedprogram
