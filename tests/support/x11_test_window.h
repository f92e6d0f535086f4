#pragma once
// A plain X11 top-level window for tests of the window finder. The X11
// headers stay in the .cpp: their macros (Button4, None, ...) clash with
// the program's names.

#include <QString>

class X11TestWindow
{
public:
    X11TestWindow();
    ~X11TestWindow();
    X11TestWindow(const X11TestWindow&) = delete;
    X11TestWindow& operator=(const X11TestWindow&) = delete;

    // False when no display could be opened (DISPLAY unset or unreachable).
    bool create(const QString& title);
    void map();
    void unmap();
    void setTitle(const QString& title);
    // Whether someone has asked the window to close (WM_DELETE_WINDOW).
    bool closeRequested();
    // Closes the window (the display stays open).
    void destroy();

private:
    void* m_display = nullptr;
    unsigned long m_window = 0;
    bool m_closeRequested = false;
};
