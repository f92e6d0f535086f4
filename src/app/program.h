#pragma once
// The program's run, as main() starts it: the windows made, the main window
// shown, the event loop until the end, the windows deleted again.

#include <functional>

// Needs the QApplication to exist. `shown` runs once, right after the main
// window is first shown. Returns the event loop's exit code.
int runProgram(const std::function<void()>& shown = {});
