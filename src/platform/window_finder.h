#pragma once
// Finding a running digital-mode program (WSJT-X, JTDX, MSHV, JT65-HF), to
// which the program gives up the serial port. On a desktop with an X11
// display the visible top-level windows' titles are looked at; without one,
// the names of the running processes.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

// True when the upper-cased text contains "WSJT", "JTDX", "MSHV" or "JT65".
bool isDigimodeTitle(const QString& title);

class WindowFinder
{
public:
    virtual ~WindowFinder() = default;
    // True when a digital-mode program's window is visible (or, without a
    // display, when such a program runs).
    virtual bool digimodeWindowVisible() = 0;
    // Nobody will ask for a while: what the finder keeps listening to may
    // go. The next question starts afresh.
    virtual void rest() {}
    // A descriptor that becomes readable when the desktop reports something
    // that can change the answer, while nothing such is waiting; -1 when
    // the finder has to be asked again and again.
    virtual int quietDescriptor() { return -1; }
};

// The titles of the visible top-level windows of the X11 display named by
// DISPLAY. ok is false when no display could be opened.
QStringList visibleX11WindowTitles(bool* ok = nullptr);

// Asks every visible top-level window whose title matches to close
// (WM_DELETE_WINDOW); returns how many were asked. ok is false when no
// display could be opened.
int closeVisibleX11Windows(const std::function<bool(const QString&)>& matches, bool* ok = nullptr);

// The names of the running processes: each one's /proc/<pid>/comm and the
// file name of its argv[0].
QStringList runningProcessNames();

// The finder of this computer: X11 when a display opens, processes otherwise.
std::unique_ptr<WindowFinder> makeSystemWindowFinder();

} // namespace platform
