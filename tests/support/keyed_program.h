#pragma once
// The program as main() runs it, in a process of its own with the radio
// keyed: a test starts its own binary with --keyed-program, and that start
// runs the program, connects to the port its settings name (see
// SimFixture::writeProgramSettings), keys CAT PTT or MOX, switches Audio on
// when asked, and says "keyed" on its standard output once all that shows.
//
// Then, a line on its standard input:
//   "close"           closes the main window as its close button would;
//   "audio"           clicks the Audio button and says "clicked <ms>", the
//                     time the click took;
//   "audio settings"  opens the Audio config window from its menu item;
//   "dtmf"            opens the DTMF keypad, says "dtmf" and presses its
//                     first key;
//   "ptt"             clicks the CAT PTT button and says "ptt";
//   "guard"           says "guard <pid>", the release guard's process id;
//   "half"            stops the poll and puts half a command ("FA0140") on
//                     the line past the program, as line noise or another
//                     writer would, then says "half";
//   "lookup"          starts a host-name lookup and says "lookup";
//   "overflow"        overflows the stack of a new thread;
//   "presses <n>"     clicks the CAT PTT button n times and says
//                     "pressed <wait> <ms>": the longest time a click spent
//                     waiting (neither running nor waiting for a processor,
//                     which a busy machine stretches), and the longest time
//                     a click took;
//   "fill"            stops the poll and fills the line past the program
//                     with bytes no command is made of, as another writer
//                     would while the radio does not read, until the device
//                     takes no more; then says "full";
//   "exit"            registers a clean-up at exit that never returns (a
//                     static's destructor), says "exit", and has a shared
//                     library call exit(3).
// And on its standard output: "message: <text>" for each message box (none
// is shown, unless the options ask for real ones), "modal" when a modal
// window is first up (with real boxes), "audio off" when Audio goes off,
// "audio config shown" when the Audio config window is up.

#include <QProcess>
#include <QProcessEnvironment>

#include <optional>

namespace keyedprogram {

struct Options
{
    bool mox = false;
    bool audio = false;
    // The PortAudio library the program loads, when not the real one.
    QString portAudio = {};
    // Message boxes shown for real, waiting for someone to answer them.
    bool boxes = false;
    // A terminal (a pseudo-terminal's path) to run in as its controlling
    // terminal, as when started from a shell.
    QByteArray terminal = {};
};

// In the test's main(), before anything else: runs the keyed program when
// the arguments ask for it and returns its exit code.
std::optional<int> runIfAsked(int argc, char* argv[]);

// Starts this binary as the keyed program with `environment` and waits
// (bounded) until it says "keyed"; what it said before goes to `saidBefore`
// (without it, anything else said first fails the start). The process
// dumps no core.
bool start(QProcess& program, const Options& options,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
           QList<QByteArray>* saidBefore = nullptr);

// The process has ended, or ends within `timeoutMs` (unlike
// QProcess::waitForFinished, an end already seen counts).
bool ended(QProcess& program, int timeoutMs);

// Gone, or left only as an entry for its parent to collect.
bool processGone(qint64 pid);

// The next line a process says on its read channel, trimmed, or an empty one
// when it ends first or says nothing for `timeoutMs`.
QByteArray nextLine(QProcess& program, int timeoutMs = 20000);

} // namespace keyedprogram

// A test program's main() that runs the keyed program when its arguments
// ask for it, and the tests of TestClass otherwise.
#define KEYED_PROGRAM_TEST_MAIN(TestClass)                                                       \
    int main(int argc, char* argv[])                                                             \
    {                                                                                            \
        if (const auto rc = keyedprogram::runIfAsked(argc, argv))                                \
            return *rc;                                                                          \
        QApplication app(argc, argv);                                                            \
        TestClass test;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        return QTest::qExec(&test, argc, argv);                                                  \
    }
