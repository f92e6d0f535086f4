/*
 * Opens a private Xlib connection in create and makes an unmapped 80×40 top-level window on the
 * default root, with the given name. map, unmap, setTitle and destroy act on that window, then
 * call XSync so the server has handled the request before the test looks for its effect.
 * closeRequested collects the window's ClientMessage events and remembers whether one carried
 * WM_DELETE_WINDOW. map, unmap and setTitle must follow a create that returned true.
 */
#include "support/x11_test_window.h"

#include <X11/Xlib.h>

X11TestWindow::X11TestWindow() = default;

X11TestWindow::~X11TestWindow()
{
    auto* d = static_cast<Display*>(m_display);
    if (!d)
        return;
    if (m_window)
        XDestroyWindow(d, m_window);
    XCloseDisplay(d);
}

bool X11TestWindow::create(const QString& title)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    auto* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    m_display = d;
    m_window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 80, 40, 0, 0, 0);
    XStoreName(d, m_window, title.toUtf8().constData());
    XSync(d, False);
    return true;
}

void X11TestWindow::map()
{
    auto* d = static_cast<Display*>(m_display);
    XMapWindow(d, m_window);
    XSync(d, False);
}

void X11TestWindow::unmap()
{
    auto* d = static_cast<Display*>(m_display);
    XUnmapWindow(d, m_window);
    XSync(d, False);
}

void X11TestWindow::setTitle(const QString& title)
{
    auto* d = static_cast<Display*>(m_display);
    XStoreName(d, m_window, title.toUtf8().constData());
    XSync(d, False);
}

void X11TestWindow::destroy()
{
    auto* d = static_cast<Display*>(m_display);
    if (!d || !m_window)
        return;
    XDestroyWindow(d, m_window);
    // Zeroing the id makes later destroy and closeRequested calls, and the destructor, skip the
    // window.
    m_window = 0;
    XSync(d, False);
}

bool X11TestWindow::closeRequested()
{
    auto* d = static_cast<Display*>(m_display);
    if (!d || !m_window)
        return m_closeRequested;
    // The sync pulls any client messages the server already sent into the local queue before it is
    // searched.
    XSync(d, False);
    const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XEvent e;
    while (XCheckTypedWindowEvent(d, m_window, ClientMessage, &e))
        m_closeRequested = m_closeRequested || Atom(e.xclient.data.l[0]) == deleteWindow;
    return m_closeRequested;
}
