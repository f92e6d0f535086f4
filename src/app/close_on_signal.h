#pragma once
// Ctrl+C in the terminal, kill and logout close the main window as the user
// would: the transmitter is released, the split frequency restored and the
// settings stored before the program ends.

#include <memory>

namespace platform {
class TerminationSignals;
}

// Catches the signals from now on, until the returned object is destroyed.
// May be called before the main window exists: the close runs from the
// event loop, when there is one.
std::unique_ptr<platform::TerminationSignals> closeMainWindowOnTerminationSignals();
