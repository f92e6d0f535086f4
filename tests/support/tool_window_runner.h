#pragma once
// Runs a test's body inside a modal tool window: opens it with `open` (which
// blocks in exec()), waits until its opening steps are done, runs body from
// a timer tick that is not nested in one of the window's own waits, and
// closes the window if body did not. False when the window never got ready.

#include "tools/port_tool_window.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

inline bool runWhileOpen(PortToolWindow* window, const std::function<void()>& open,
                         const std::function<void()>& body, int readyTimeoutMs = 15000)
{
    bool ran = false;
    QTimer watch;
    watch.setInterval(20);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        const bool ready = window->isVisible() && window->openingDone() && !window->sequenceRunning();
        if (!ready && clock.elapsed() < readyTimeoutMs)
            return;
        watch.stop();
        if (ready) {
            ran = true;
            body();
        }
        if (window->isVisible())
            window->close();
    });
    watch.start();
    open();
    return ran && !window->isVisible();
}
