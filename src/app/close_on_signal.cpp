/*
 * Connects the signal catcher to a guarded slot that marks Form1, when it exists, as unattended,
 * so the close waits on no message, and then closes it through its normal close path.
 */
#include "app/close_on_signal.h"

#include "app/guarded.h"
#include "app/main_window.h"
#include "platform/termination_signals.h"

std::unique_ptr<platform::TerminationSignals> closeMainWindowOnTerminationSignals()
{
    auto catcher = std::make_unique<platform::TerminationSignals>();
    QObject::connect(catcher.get(), &platform::TerminationSignals::received, catcher.get(), guardedSlot([] {
                         if (Form1) {
                             Form1->markUnattended();
                             Form1->close();
                         }
                     }));
    return catcher;
}
