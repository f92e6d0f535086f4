#pragma once
// Seams of the serial connection that tests replace: how a digital-mode
// program is found, and how the program ends when a disconnect fails.

#include <functional>
#include <memory>

namespace platform {
class WindowFinder;
}

namespace connection {

// Replaces the finder the digital-mode watch asks (nullptr: the system's).
void setWindowFinder(std::unique_ptr<platform::WindowFinder> finder);

// Replaces what ends the program after "Disconnection error. The program
// will close." (by default the event loop is left with the given code).
void setProgramExit(std::function<void(int code)> exitProgram);

// The text of that message.
inline constexpr const char* DisconnectionErrorMessage = "Disconnection error. The program will close.";

// The message of a Connect that could not open the port.
extern const char* const CouldNotConnectMessage;

} // namespace connection
