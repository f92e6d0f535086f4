#include "app/program.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

#include "app/close_on_signal.h"
#include "app/dialogs.h"
#include "app/forms.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "platform/audio_lib.h"
#include "platform/final_release.h"
#include "platform/release_guard.h"
#include "platform/sound_calls.h"
#include "platform/termination_signals.h"

int runProgram(const std::function<void()>& shown)
{
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral("3.04"));
    // Caught before the windows exist, so that no signal can slip past the
    // close that releases the transmitter.
    const auto terminationSignals = closeMainWindowOnTerminationSignals();
    // The endings that skip the close (the display gone, a crash, SIGQUIT)
    // write the release themselves. After the display connection is made:
    // its handler comes first. exit() runs what was registered last first:
    // the audio library's state is made before, so that its clean-up, which
    // may wait on the sound server, comes after the release and its bound.
    AudioLib::isLoaded();
    // Without its guard a killed program leaves the radio keyed: the user
    // is told, once, from the event loop.
    platform::releaseguard::onCannotStart([] {
        std::fprintf(stderr, "Corvane: %s\n", platform::releaseguard::NotStartedMessage);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app, guardedSlot([] { dialogs::showError(QLatin1String(platform::releaseguard::NotStartedMessage), Form1); }),
                Qt::QueuedConnection);
        }
    });
    platform::finalrelease::coverEveryEnding();
    // Start-up processes messages while it fills its lists. A close run
    // there would hide the window only for it to be shown, and its quit
    // would be lost before the event loop runs: the signal waits for it.
    terminationSignals->setHeld(true);
    createAllForms();
    // Once the close has begun, whatever hangs does not keep the process;
    // only a message waiting for the user who closed it may take longer.
    QObject::connect(Form1, &TForm1::ending, [](int exitCode) {
        platform::finalrelease::endWithin(platform::finalrelease::ExitBoundMs, exitCode);
    });
    QObject::connect(Form1, &TForm1::waitingForUser, [](bool waiting) { platform::finalrelease::holdEnd(waiting); });
    // A logout ends the program without anyone to answer its messages.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, Form1, [] {
        if (Form1)
            Form1->markUnattended();
    });
    Form1->show();
    terminationSignals->setHeld(false);
    if (shown)
        shown();
    const int rc = QApplication::exec();
    // Out of the event loop without the close (a quit from elsewhere): the
    // release and the end's bound come first all the same.
    platform::finalrelease::write();
    platform::finalrelease::endWithin(platform::finalrelease::ExitBoundMs, rc);
    platform::finalrelease::stopWatchingDisplay();
    if (platform::soundcalls::stuck() || platform::soundcalls::busy()) {
        // A stream hangs in the sound libraries, or a call held until it
        // returned is still at work there: their clean-up, and the windows'
        // that lead to it, would hang or race with it.
        std::fflush(nullptr);
        ::_exit(rc);
    }
    destroyAllForms();
    return rc;
}
