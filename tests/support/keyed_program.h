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
//                     first key.
// And on its standard output: "message: <text>" for each message box (none
// is shown), "audio off" when Audio goes off, "audio config shown" when the
// Audio config window is up.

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
};

// In the test's main(), before anything else: runs the keyed program when
// the arguments ask for it and returns its exit code.
std::optional<int> runIfAsked(int argc, char* argv[]);

// Starts this binary as the keyed program with `environment` and waits
// (bounded) until it says "keyed". The process dumps no core.
bool start(QProcess& program, const Options& options,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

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
