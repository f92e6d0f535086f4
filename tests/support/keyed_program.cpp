/*
 * Runs the program in a child copy of the test binary and drives it. runIfAsked turns the
 * --keyed-program arguments into Options and calls run. run sets up two things: a 20 ms step timer
 * that walks Form1 from the port list to Connect, then to keyed CAT PTT or MOX (with Audio when
 * asked); and a standard-input notifier that turns command lines into clicks, raw port writes and
 * measurements. Both report only by lines on standard output. On the parent side, start launches
 * the binary with matching arguments and reads lines through nextLine until "keyed", while ended
 * and processGone check the child's end.
 */
#include "support/keyed_program.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/program.h"
#include "audio/audio_config_window.h"
#include "audio/monitor.h"
#include "platform/audio_lib.h"
#include "platform/release_guard.h"
#include "radio/radio_port.h"
#include "support/child_processes.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace keyedprogram {

namespace {

// The calling thread's time on a processor and waiting for one, as the
// scheduler counts them.
struct ThreadTimes
{
    qint64 runningNs = 0;
    qint64 queuedNs = 0;
};
// Reads the first two numbers of schedstat, nanoseconds on a processor and nanoseconds in the run
// queue. When the file is missing or does not parse, both stay 0, so a difference taken across a
// click is 0 and the whole elapsed time counts as waiting.
ThreadTimes threadTimes()
{
    ThreadTimes times;
    if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        long long running = 0;
        long long queued = 0;
        if (std::fscanf(f, "%lld %lld", &running, &queued) == 2)
            times = {running, queued};
        std::fclose(f);
    }
    return times;
}

// A clean-up at exit that waits for ever (on a server gone away, say).
struct HangsAtExit
{
    ~HangsAtExit()
    {
        // pause returns only after a handled signal and the loop waits again, so exit never gets
        // past this destructor.
        for (;;)
            ::pause();
    }
};

// Recurses until the thread's stack runs out.
int deeper(volatile int* depth)
{
    // The volatile 1 KiB frame, with frame[0] used after the recursive call returns, keeps every
    // level's frame on the stack. The negative-depth check stops only on int wrap-around.
    volatile char frame[1024];
    frame[0] = char(*depth);
    *depth = *depth + 1;
    if (*depth < 0)
        return 0;
    return deeper(depth) + frame[0];
}

void say(const QByteArray& line)
{
    // Each line is flushed at once because the parent blocks waiting for whole lines on a pipe.
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int run(const Options& options)
{
    // Both the audio module and AudioLib are given the same substitute library.
    if (!options.portAudio.isEmpty()) {
        audio::setPortAudioFileName(options.portAudio);
        AudioLib::setLibraryFileName(options.portAudio);
    }
    dialogs::Recorder recorder;
    recorder.onShown = [](const QString& text) { say("message: " + text.toUtf8()); };
    // With boxes asked for, no recorder is installed, so boxes are shown for real and phase 3 can
    // see them as modal windows.
    if (!options.boxes)
        dialogs::installRecorder(&recorder);
    bool audioShown = false;
    bool modalShown = false;
    bool configShown = false;
    QTimer step;
    step.setInterval(20);
    // Phase 0 waits for the port list and presses Connect. Phase 1 waits for a named radio with
    // the port free, then keys. Phase 2 waits for the keyed label and says "keyed". Phase 3
    // watches Audio, modal windows and the Audio config window.
    int phase = 0;
    QObject::connect(&step, &QTimer::timeout, &step, [&] {
        if (phase == 0 && !Form1->KnownPortList.isEmpty()) {
            Form1->Button5Click();
            phase = 1;
        } else if (phase == 1 && Form1->radioNamed() && Form1->SpeedButton43->isEnabled()
                   && !Form1->ConnectionType.isEmpty() && !Form1->portLeased()) {
            // MOX keys with SpeedButton50 and is shown by Label2a; CAT PTT keys with SpeedButton43
            // and is shown by Label2, which phase 2 checks.
            if (options.mox)
                Form1->SpeedButton50Click();
            else
                Form1->SpeedButton43Click();
            phase = 2;
        } else if (phase == 2 && !(options.mox ? Form1->Label2a : Form1->Label2)->isHidden()) {
            if (options.audio) {
                Form1->SpeedButton38Click();
                // When the monitor stream did not open, the timer stops before "keyed" is said, so
                // start in the parent never sees it and fails.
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
        } else if (phase == 3 && options.boxes && !modalShown && QApplication::activeModalWidget()) {
            modalShown = true;
            say("modal");
        }
        // This check sits outside the else-if chain, so it is reported even in a tick where
        // another phase-3 branch fired.
        if (phase == 3 && !configShown && Form3 && Form3->isVisible()) {
            configShown = true;
            say("audio config shown");
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&input] {
        // One byte is kept for the terminating zero. A longer line arrives in several reads, each
        // matched as a command of its own, and lines read together are matched only by their
        // start.
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        // End of file or a read error disables the notifier, so it stops firing on a closed pipe.
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        if (!Form1)
            return;
        if (std::strncmp(line, "close", 5) == 0) {
            Form1->close();
        } else if (std::strncmp(line, "ptt", 3) == 0) {
            QTest::mouseClick(Form1->SpeedButton43, Qt::LeftButton);
            say("ptt");
        } else if (std::strncmp(line, "guard", 5) == 0) {
            say("guard " + QByteArray::number(platform::releaseguard::pid()));
        } else if (std::strncmp(line, "half", 4) == 0) {
            Form1->Listen->stop();
            // The bytes go straight to the serial port's descriptor, past the program's own
            // writing.
            const int fd = int(Form1->Comport2a->serial()->handle());
            if (::write(fd, "FA0140", 6) == 6)
                say("half");
        } else if (std::strncmp(line, "lookup", 6) == 0) {
            QHostInfo::lookupHost(QStringLiteral("update.corvane.invalid"), [](const QHostInfo&) {});
            say("lookup");
        } else if (std::strncmp(line, "overflow", 8) == 0) {
            std::thread([] {
                volatile int depth = 1;
                deeper(&depth);
            }).detach();
        } else if (std::strncmp(line, "presses", 7) == 0) {
            // atoi skips the space after "presses". A missing or bad count gives 0, so no click is
            // made and "pressed 0 0" is said.
            const int count = std::atoi(line + 7);
            qint64 longestWait = 0;
            qint64 longest = 0;
            // The pointer comes onto the button first, as a user's does.
            QTest::mouseMove(Form1->SpeedButton43);
            QCoreApplication::processEvents();
            for (int i = 0; i < count && Form1; ++i) {
                const ThreadTimes before = threadTimes();
                QElapsedTimer clock;
                clock.start();
                QTest::mouseClick(Form1->SpeedButton43, Qt::LeftButton);
                const qint64 took = clock.nsecsElapsed();
                const ThreadTimes after = threadTimes();
                // Waiting is the click's wall time minus the thread's running and queued time. For
                // example, a 30 ms click with 8 ms running and 2 ms queued counts as 20 ms of
                // waiting. Both maxima are truncated to whole milliseconds.
                const qint64 waited = took - (after.runningNs - before.runningNs) - (after.queuedNs - before.queuedNs);
                longestWait = std::max(longestWait, waited / 1000000);
                longest = std::max(longest, took / 1000000);
                // What a user's next press would find: the window's messages handled.
                QCoreApplication::processEvents();
            }
            say("pressed " + QByteArray::number(longestWait) + " " + QByteArray::number(longest));
        } else if (std::strncmp(line, "fill", 4) == 0) {
            Form1->Listen->stop();
            const int fd = int(Form1->Comport2a->serial()->handle());
            char filler[512];
            std::memset(filler, 'Z', sizeof filler);
            // Big pieces first, then single bytes into the last room; the
            // system moves what was written on inside the device a moment
            // later, which may make room again: full is full for a while.
            bool full = true;
            pollfd room{fd, POLLOUT, 0};
            do {
                // Each pass writes 512-byte pieces until a write fails, then single bytes into
                // whatever room is left; a write interrupted by a signal (EINTR) is retried.
                for (const size_t piece : {sizeof filler, size_t(1)}) {
                    ssize_t n = 0;
                    while ((n = ::write(fd, filler, piece)) > 0 || (n < 0 && errno == EINTR)) {
                    }
                    // The result stays full only if every pass ended on EAGAIN; a pass that ended
                    // on any other error makes it "not full".
                    full = full && (errno == EAGAIN || errno == EWOULDBLOCK);
                }
            } while (full && ::poll(&room, 1, 500) > 0);
            say(full ? "full" : "not full");
        } else if (std::strncmp(line, "exit", 4) == 0) {
            // Constructed now, after the program's start: its destructor
            // runs first at exit.
            static HangsAtExit hangs;
            say("exit");
            // The exit call is made from a shared library. If the library or its symbol cannot be
            // loaded, "no exit" is said and the program carries on.
            void* library = ::dlopen(CORVANE_EXIT_LIBRARY, RTLD_NOW);
            const auto callExit = library ? reinterpret_cast<void (*)(int)>(::dlsym(library, "corvane_test_exit")) : nullptr;
            if (callExit)
                callExit(3);
            say("no exit");
        } else if (std::strncmp(line, "audio settings", 14) == 0) {
            Form1->MenuItem11->trigger();
        } else if (std::strncmp(line, "dtmf", 4) == 0) {
            QTest::mouseClick(Form1->Label74, Qt::LeftButton);
            say("dtmf");
            QTest::mouseClick(Form1->B_160m1, Qt::LeftButton);
        } else if (std::strncmp(line, "audio", 5) == 0) {
            QElapsedTimer clock;
            // The time taken covers the click and everything its handlers did before mouseClick
            // returned.
            clock.start();
            QTest::mouseClick(Form1->SpeedButton38, Qt::LeftButton);
            say("clicked " + QByteArray::number(clock.elapsed()));
        }
    });
    const int rc = runProgram([&] { step.start(); });
    // The recorder is a local of this function, so it is uninstalled before it goes out of scope.
    dialogs::installRecorder(nullptr);
    return rc;
}

} // namespace

std::optional<int> runIfAsked(int argc, char* argv[])
{
    if (argc < 3 || std::strcmp(argv[1], "--keyed-program") != 0)
        return std::nullopt;
    Options options;
    // argv[2] chooses the keying: "mox" means MOX and anything else CAT PTT. Unknown later
    // arguments are ignored.
    options.mox = std::strcmp(argv[2], "mox") == 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "audio") == 0)
            options.audio = true;
        else if (std::strcmp(argv[i], "boxes") == 0)
            options.boxes = true;
        else if (std::strncmp(argv[i], "portaudio=", 10) == 0)
            options.portAudio = QString::fromLocal8Bit(argv[i] + 10);
    }
    // The application is built only on this path, so a normal test run builds its own in the test
    // main.
    QApplication app(argc, argv);
    return run(options);
}

bool start(QProcess& program, const Options& options, const QProcessEnvironment& environment,
           QList<QByteArray>* saidBefore)
{
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setReadChannel(QProcess::StandardOutput);
    // A crash a test causes on purpose leaves no core file behind.
    const QByteArray terminal = options.terminal;
    // Runs in the child before exec. The zero core limit means a deliberate crash dumps nothing.
    // Given a terminal, the child starts a new session and takes that terminal as its controlling
    // one through TIOCSCTTY; the terminal stays controlling after the descriptor is closed.
    program.setChildProcessModifier([terminal] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        if (!terminal.isEmpty()) {
            ::setsid();
            const int fd = ::open(terminal.constData(), O_RDWR);
            if (fd >= 0) {
                ::ioctl(fd, TIOCSCTTY, 0);
                ::close(fd);
            }
        }
    });
    // The arguments mirror what runIfAsked parses.
    QStringList arguments = {QStringLiteral("--keyed-program"), options.mox ? QStringLiteral("mox") : QStringLiteral("cat")};
    if (options.audio)
        arguments << QStringLiteral("audio");
    if (options.boxes)
        arguments << QStringLiteral("boxes");
    if (!options.portAudio.isEmpty())
        arguments << QStringLiteral("portaudio=") + options.portAudio;
    program.start(QCoreApplication::applicationFilePath(), arguments);
    if (!program.waitForStarted(10000))
        return false;
    // Other lines go to saidBefore. An empty line fails the start; it comes from a child that
    // ended or said nothing for 60 s.
    for (;;) {
        const QByteArray line = nextLine(program, 60000);
        if (line == "keyed")
            return true;
        if (line.isEmpty() || !saidBefore)
            return false;
        *saidBefore << line;
    }
}

bool ended(QProcess& program, int timeoutMs)
{
    // State is checked first because waitForFinished returns false for a process that has already
    // finished.
    return program.state() == QProcess::NotRunning || program.waitForFinished(timeoutMs);
}

bool processGone(qint64 pid)
{
    const auto stat = processStat(pid_t(pid));
    // "Z" is a zombie: the process has ended but its parent has not yet collected it.
    return !stat || stat->state == "Z";
}

QByteArray nextLine(QProcess& program, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The wait goes in slices bounded by the time left, at least 1 ms each, and stops on a whole
    // buffered line, a process no longer running, or the deadline. A partial line without its
    // newline gives an empty result.
    while (!program.canReadLine() && program.state() == QProcess::Running && !deadline.hasExpired())
        program.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    return program.canReadLine() ? program.readLine().trimmed() : QByteArray();
}

} // namespace keyedprogram
