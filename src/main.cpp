#include <QApplication>

#include "app/close_on_signal.h"
#include "app/forms.h"
#include "platform/termination_signals.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral("3.04"));
    // Caught before the windows exist, so that no signal can slip past the
    // close that releases the transmitter.
    const auto terminationSignals = closeMainWindowOnTerminationSignals();
    createAllForms();
    Form1->show();
    const int rc = QApplication::exec();
    destroyAllForms();
    return rc;
}
