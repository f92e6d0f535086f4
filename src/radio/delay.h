#pragma once
// DelayWithMessages: waits while keeping the window alive. Pending window
// messages are processed each time at least the pumping interval has passed
// (100 ms in the main window's code, 20 ms in the tool windows), so a wait
// shorter than the interval processes none. Anything may run inside the
// wait; callers must cope with the port or the window having closed.

// Main window pumping interval and tool windows' one.
inline constexpr int MainPumpMs = 100;
inline constexpr int ToolPumpMs = 20;

// Returns false when the wait was cut short because the program is closing.
bool DelayWithMessages(int milliseconds, int pumpIntervalMs = MainPumpMs);

// Set once the close sequence of the main window has begun: waits return
// at once from then on.
void setDelaysAborted(bool aborted);
bool delaysAborted();
