#include "app/program.h"

#include <QApplication>

#include "app/close_on_signal.h"
#include "app/forms.h"
#include "platform/termination_signals.h"

int runProgram(const std::function<void()>& shown)
{
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral("3.04"));
    // Caught before the windows exist, so that no signal can slip past the
    // close that releases the transmitter.
    const auto terminationSignals = closeMainWindowOnTerminationSignals();
    // Start-up processes messages while it fills its lists. A close run
    // there would hide the window only for it to be shown, and its quit
    // would be lost before the event loop runs: the signal waits for it.
    terminationSignals->setHeld(true);
    createAllForms();
    Form1->show();
    terminationSignals->setHeld(false);
    if (shown)
        shown();
    const int rc = QApplication::exec();
    destroyAllForms();
    return rc;
}
