#include "platform/window_finder.h"

#include <QByteArray>
#include <QFileInfo>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool isDigimodeTitle(const QString& title)
{
    const QString t = title.toUpper();
    for (const char* word : {"WSJT", "JTDX", "MSHV", "JT65"})
        if (t.contains(QLatin1String(word)))
            return true;
    return false;
}

namespace {

// Windows can vanish between listing and asking about them; Xlib's default
// handler would end the program for that.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

class X11Display
{
public:
    X11Display()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        static std::once_flag handlerOnce;
        std::call_once(handlerOnce, [] { XSetErrorHandler(ignoreXError); });
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        m_netWmName = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_clientList = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
        // Top-level windows coming, going, showing or hiding, and a window
        // manager's new client list, are reported from here on.
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask | PropertyChangeMask);
    }
    ~X11Display()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // Whether the server reported anything since the last call that can
    // change the visible titles: a window created, destroyed, shown, hidden,
    // moved to another parent or renamed. Reads only what has already
    // arrived, so a quiet desktop costs no round trip. True at the first call.
    bool titlesMayHaveChanged()
    {
        if (!m_display)
            return false;
        bool changed = std::exchange(m_unread, false);
        while (XPending(m_display) > 0) {
            XEvent e;
            XNextEvent(m_display, &e);
            switch (e.type) {
            case CreateNotify:
            case DestroyNotify:
            case MapNotify:
            case UnmapNotify:
            case ReparentNotify:
                changed = true;
                break;
            case PropertyNotify:
                if (e.xproperty.atom == XA_WM_NAME || e.xproperty.atom == m_netWmName
                    || e.xproperty.atom == m_clientList)
                    changed = true;
                break;
            default:
                break;
            }
        }
        return changed;
    }

    // The connection's descriptor, when no report is waiting in Xlib's own
    // queue (those would never make it readable); otherwise -1.
    int quietDescriptor()
    {
        if (!m_display || m_unread || XEventsQueued(m_display, QueuedAfterReading) > 0)
            return -1;
        return ConnectionNumber(m_display);
    }

    QStringList visibleTitles()
    {
        QStringList titles;
        for (const auto& [window, title] : visibleWindows())
            titles << title;
        return titles;
    }

    // The visible top-level windows that have a title, with it.
    QList<std::pair<Window, QString>> visibleWindows()
    {
        QList<std::pair<Window, QString>> found;
        if (!m_display)
            return found;
        // A window manager lists the top-level windows itself; that is one
        // request instead of one per window of the whole tree.
        const QList<Window> clients = clientList();
        if (!clients.isEmpty()) {
            for (Window w : clients) {
                watch(w, TitledWindowEvents);
                if (!isViewable(w))
                    continue;
                const QString t = title(w);
                if (!t.isEmpty())
                    found.append({w, t});
            }
            return found;
        }
        walk(DefaultRootWindow(m_display), 0, found);
        return found;
    }

    // Asks the window to close, as its close button would.
    void requestClose(Window w)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, w, False, NoEventMask, &e);
        XFlush(m_display);
    }

private:
    // The frames of a reparenting window manager hold the program's window
    // a level or two down; deeper than that there are no top-level windows.
    static constexpr int MaxDepth = 4;

    // Asked of every window whose title or state was read, before reading
    // it, so that no change after the read goes unreported: its renames and
    // its own showing and hiding; for a window whose children were looked
    // at, theirs as well.
    static constexpr long TitledWindowEvents = PropertyChangeMask | StructureNotifyMask;
    static constexpr long ParentWindowEvents = TitledWindowEvents | SubstructureNotifyMask;

    void watch(Window w, long events) { XSelectInput(m_display, w, events); }

    bool isViewable(Window w)
    {
        XWindowAttributes attr;
        return XGetWindowAttributes(m_display, w, &attr) && attr.map_state == IsViewable;
    }

    QList<Window> clientList()
    {
        QList<Window> out;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), m_clientList, 0, 4096, False,
                               XA_WINDOW, &type, &format, &count, &after, &data) == Success && data) {
            if (type == XA_WINDOW && format == 32) {
                const auto* ids = reinterpret_cast<const unsigned long*>(data);
                for (unsigned long i = 0; i < count; ++i)
                    out << Window(ids[i]);
            }
            XFree(data);
        }
        return out;
    }

    QString title(Window w)
    {
        QString result;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, w, m_netWmName, 0, 128, False, m_utf8, &type, &format,
                               &count, &after, &data) == Success && data) {
            if (type == m_utf8 && format == 8)
                result = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
            XFree(data);
        }
        if (!result.isEmpty())
            return result.left(128);
        char* name = nullptr;
        if (XFetchName(m_display, w, &name) && name) {
            result = QString::fromLocal8Bit(name);
            XFree(name);
        }
        return result.left(128);
    }

    void walk(Window parent, int depth, QList<std::pair<Window, QString>>& found)
    {
        Window root = 0, parentOut = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(m_display, parent, &root, &parentOut, &children, &n))
            return;
        for (unsigned int i = 0; i < n; ++i) {
            const Window w = children[i];
            const bool descend = depth + 1 < MaxDepth;
            watch(w, descend ? ParentWindowEvents : TitledWindowEvents);
            if (!isViewable(w))
                continue;
            const QString t = title(w);
            if (!t.isEmpty())
                found.append({w, t});
            else if (descend)
                walk(w, depth + 1, found);
        }
        if (children)
            XFree(children);
    }

    Display* m_display = nullptr;
    bool m_unread = true;
    Atom m_netWmName = None;
    Atom m_utf8 = None;
    Atom m_clientList = None;
};

class SystemWindowFinder : public WindowFinder
{
public:
    bool digimodeWindowVisible() override
    {
        if (!m_x11)
            m_x11 = std::make_unique<X11Display>();
        if (m_x11->isOpen()) {
            // Asked ten times a second: the titles are read again only when
            // the server reported a change that can touch them.
            if (m_x11->titlesMayHaveChanged()) {
                m_digimodeShown = false;
                for (const QString& t : m_x11->visibleTitles())
                    m_digimodeShown = m_digimodeShown || isDigimodeTitle(t);
            }
            return m_digimodeShown;
        }
        for (const QString& name : runningProcessNames())
            if (isDigimodeTitle(name))
                return true;
        return false;
    }

    // Unread reports would pile up in the X server for as long as nobody
    // asks; the connection goes and the next question opens a new one.
    void rest() override { m_x11.reset(); }

    int quietDescriptor() override { return m_x11 && m_x11->isOpen() ? m_x11->quietDescriptor() : -1; }

private:
    std::unique_ptr<X11Display> m_x11;
    bool m_digimodeShown = false;
};

} // namespace

QStringList visibleX11WindowTitles(bool* ok)
{
    X11Display display;
    if (ok)
        *ok = display.isOpen();
    return display.visibleTitles();
}

int closeVisibleX11Windows(const std::function<bool(const QString&)>& matches, bool* ok)
{
    X11Display display;
    if (ok)
        *ok = display.isOpen();
    int closed = 0;
    for (const auto& [window, title] : display.visibleWindows()) {
        if (matches(title)) {
            display.requestClose(window);
            ++closed;
        }
    }
    return closed;
}

namespace {

// Reads a small /proc file whole; empty when it cannot be read.
QByteArray readProcFile(int dirFd, const char* name, size_t limit)
{
    char buffer[4096];
    const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t n = ::read(fd, buffer, std::min(limit, sizeof buffer));
    ::close(fd);
    return n > 0 ? QByteArray(buffer, qsizetype(n)) : QByteArray();
}

} // namespace

QStringList runningProcessNames()
{
    // Asked ten times a second: plain system calls, and the command line
    // only where the short name may have been cut.
    QStringList names;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return names;
    const int procFd = ::dirfd(proc);
    char path[300];
    while (const dirent* e = ::readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        std::snprintf(path, sizeof path, "%s/comm", e->d_name);
        const QByteArray comm = readProcFile(procFd, path, 64).trimmed();
        if (comm.isEmpty())
            continue;
        names << QString::fromLocal8Bit(comm);
        // comm holds at most 15 characters; argv[0] carries the whole name.
        // Only the program's own name counts, never its arguments (an editor
        // with "wsjtx.ini" open is no digital-mode program).
        if (comm.size() < 15)
            continue;
        std::snprintf(path, sizeof path, "%s/cmdline", e->d_name);
        const QByteArray raw = readProcFile(procFd, path, 4096);
        const qsizetype nul = raw.indexOf('\0');
        const QByteArray argv0 = nul < 0 ? raw : raw.left(nul);
        if (!argv0.isEmpty())
            names << QFileInfo(QString::fromLocal8Bit(argv0)).fileName();
    }
    ::closedir(proc);
    return names;
}

std::unique_ptr<WindowFinder> makeSystemWindowFinder()
{
    return std::make_unique<SystemWindowFinder>();
}

} // namespace platform
