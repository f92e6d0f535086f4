#include "platform/final_release.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <exception>
#include <iterator>
#include <mutex>
#include <thread>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/release_guard.h"

namespace platform::finalrelease {

namespace {

// All that the handlers read.
std::atomic<int> g_fd{-1};
std::atomic<const char*> g_bytes{nullptr};
// The named bytes have been written; named anew, they are owed again.
std::atomic<bool> g_written{false};
// A write is under way: a crash inside it writes nothing more.
std::atomic<bool> g_writing{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free
                  && std::atomic<bool>::is_always_lock_free && std::atomic<long long>::is_always_lock_free,
              "signal handlers read these");

// The end's watch: one thread that sleeps until the bound runs out or the
// display connection ends.
std::atomic<int> g_boundMs{0};      // 0: no bound armed
std::atomic<int> g_endCode{0};
std::atomic<long long> g_endAt{0};  // on monotonicMs; 0 while held or unarmed
std::atomic<bool> g_held{false};
std::atomic<int> g_displayFd{-1};
int g_wakeFd = -1;
std::once_flag g_watchStarted;

constexpr int Fatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
struct sigaction g_previousFatal[std::size(Fatal)] = {};
std::terminate_handler g_previousTerminate = nullptr;
XIOErrorHandler g_previousDisplayError = nullptr;

// The process whose endings are covered: a child forked from it without
// exec (the release guard) has the port's descriptor too, and must not
// release a radio its parent keys.
std::atomic<pid_t> g_coveredPid{0};
using ExitFunction = void (*)(int);
std::atomic<ExitFunction> g_libraryExit{nullptr};

void napMs(long ms)
{
    timespec t{0, ms * 1000000L};
    ::nanosleep(&t, nullptr);
}

void wakeWatch()
{
    if (g_wakeFd >= 0) {
        const eventfd_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wakeFd, &one, sizeof one);
    }
}

void watch()
{
    for (;;) {
        pollfd p[2] = {{g_wakeFd, POLLIN, 0}, {g_displayFd.load(), POLLRDHUP, 0}};
        const long long endAt = g_endAt.load();
        int timeout = -1;
        if (endAt > 0)
            timeout = int(std::max(0LL, endAt - monotonicMs()));
        const int ready = ::poll(p, 2, timeout);
        const long long nowEndAt = g_endAt.load();
        if (nowEndAt > 0 && monotonicMs() >= nowEndAt) {
            // A close that hung before its release still releases.
            write();
            ::_exit(g_endCode.load());
        }
        if (ready <= 0)
            continue;
        if (p[0].revents & POLLIN) {
            eventfd_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(g_wakeFd, &count, sizeof count);
        }
        if (p[1].fd >= 0 && p[1].revents) {
            // The display has gone (the server ended, a remote display
            // dropped): the program follows it, through exit-time clean-up
            // that may wait on anything, so the release goes first and the
            // end is bounded now.
            g_displayFd.store(-1);
            if (p[1].revents & (POLLHUP | POLLERR | POLLRDHUP)) {
                write();
                endWithin(ExitBoundMs, 1);
            }
        }
    }
}

void startWatch()
{
    std::call_once(g_watchStarted, [] {
        g_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        try {
            std::thread(watch).detach();
        } catch (...) {
            if (g_wakeFd >= 0)
                ::close(g_wakeFd);
            g_wakeFd = -1;
        }
    });
}

extern "C" void onFatalSignal(int signalNumber, siginfo_t*, void*)
{
    const int savedErrno = errno;
    write();
    // The signal goes on to the handling it had before (the default dumps
    // core), however it was sent: by a fault, kill, tkill or the terminal
    // (Ctrl+\ comes from the kernel, like a fault). Raised here it stays
    // blocked until this handler returns; a fault's registers are back in
    // place by then.
    for (size_t i = 0; i < std::size(Fatal); ++i) {
        if (Fatal[i] == signalNumber)
            ::sigaction(signalNumber, &g_previousFatal[i], nullptr);
    }
    ::raise(signalNumber);
    errno = savedErrno;
}

[[noreturn]] void onTerminate()
{
    write();
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

// Xlib calls this when the display connection breaks; what it calls next
// (Qt's handler, or Xlib's own) ends the process with exit().
int onDisplayLost(Display* display)
{
    write();
    if (g_previousDisplayError)
        return g_previousDisplayError(display);
    std::exit(1);
}

bool inCoveredProcess() { return g_coveredPid.load() == ::getpid(); }

// exit() has been called, or main() has returned.
void beforeExitCleanUp(int status)
{
    if (!inCoveredProcess())
        return;
    write();
    // The libraries' clean-up that follows may wait on a program that is
    // gone (a sound server, the display): it does not keep the process.
    // Nobody will answer a message any more.
    endWithin(ExitBoundMs, status);
    if (g_held.load())
        holdEnd(false);
}

// For the return from main(), which reaches the C library's exit() without
// passing the one below.
void onExit(int status, void*) { beforeExitCleanUp(status); }

ExitFunction libraryExit()
{
    ExitFunction found = g_libraryExit.load();
    if (!found) {
        found = reinterpret_cast<ExitFunction>(::dlsym(RTLD_NEXT, "exit"));
        g_libraryExit.store(found);
    }
    return found;
}

int displayConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    return display ? ConnectionNumber(display) : -1;
}

} // namespace

long long monotonicMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void set(int fd, const char* bytes)
{
    // A descriptor is named only together with its bytes, and dropped
    // before them, so a handler never writes old bytes to a new device.
    if (fd < 0 || !bytes) {
        g_fd.store(-1);
        g_bytes.store(nullptr);
        // A device the close lets go with the release still owed (the line
        // does not move): the guard has nothing else to do and keeps
        // trying. While the program runs on, the port's return releases.
        if (bytes && g_boundMs.load() != 0)
            releaseguard::keepOwed();
        else
            releaseguard::tell(-1, nullptr);
        return;
    }
    // Told first: from the moment the bytes are owed, a death of any kind
    // writes them.
    releaseguard::tell(fd, bytes);
    g_bytes.store(bytes);
    g_fd.store(fd);
    g_written.store(false);
}

// Only calls that are safe in a signal handler: write, poll, ioctl,
// nanosleep, clock_gettime.
void writeBounded(int fd, const char* bytes, int ms)
{
    size_t left = 0;
    while (bytes[left] != '\0')
        ++left;
    const long long writeEnd = monotonicMs() + ms;
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n > 0) {
            bytes += n;
            left -= size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return;
        const long long remaining = writeEnd - monotonicMs();
        if (remaining <= 0)
            return;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, int(remaining));
    }
    // Until the bytes have left, as the process ends right after; tcdrain
    // would wait for ever on an adapter that has stalled.
    const long long drainEnd = monotonicMs() + ms;
    int queued = 0;
    while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && monotonicMs() < drainEnd)
        napMs(2);
}

void write()
{
    if (g_writing.exchange(true))
        return;
    const int fd = g_fd.load();
    const char* bytes = g_bytes.load();
    if (fd >= 0 && bytes && !g_written.exchange(true))
        writeBounded(fd, bytes);
    g_writing.store(false);
}

void coverEveryEnding()
{
    static bool covered = false;
    if (covered)
        return;
    covered = true;
    g_coveredPid.store(::getpid());
    libraryExit();
    releaseguard::start();
    // A stack of its own for the handler, so that a stack overflow (deeply
    // nested message processing) still gets its release written. Threads
    // have none: an overflow there ends the process at once, and the
    // guard writes the release.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    const bool ownStack = ::sigaltstack(&stack, nullptr) == 0;
    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | (ownStack ? SA_ONSTACK : 0);
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(Fatal); ++i) {
        ::sigaction(Fatal[i], nullptr, &g_previousFatal[i]);
        // A signal the program was started to ignore (SIGQUIT behind a
        // shell's "&") stays ignored: it ends nothing.
        if (g_previousFatal[i].sa_handler != SIG_IGN)
            ::sigaction(Fatal[i], &action, nullptr);
    }
    g_previousTerminate = std::set_terminate(onTerminate);
    g_previousDisplayError = XSetIOErrorHandler(onDisplayLost);
    ::on_exit(onExit, nullptr);
    // Qt's display plugin ends the process with exit() when the
    // connection breaks, and exit() runs clean-up registered by anyone in
    // an order nobody here decides: the connection's end is seen here.
    g_displayFd.store(displayConnection());
    startWatch();
}

void stopWatchingDisplay()
{
    g_displayFd.store(-1);
    wakeWatch();
}

void endWithin(int ms, int code)
{
    int unarmed = 0;
    if (ms <= 0 || !g_boundMs.compare_exchange_strong(unarmed, ms))
        return;
    g_endCode.store(code);
    if (!g_held.load())
        g_endAt.store(monotonicMs() + ms);
    startWatch();
    wakeWatch();
}

void holdEnd(bool held)
{
    g_held.store(held);
    const int bound = g_boundMs.load();
    if (bound == 0)
        return;
    g_endAt.store(held ? 0 : monotonicMs() + bound);
    wakeWatch();
}

} // namespace platform::finalrelease

// exit() itself. Defined in the program, it is the one every shared library
// calls too, and it runs before any clean-up registered with atexit, by
// whomever and whenever (a static's destructor that waits on a server gone
// away, Qt's host-name lookup): the release goes out and the end's bound
// is armed first. Then the C library's exit() does the rest.
extern "C" [[noreturn]] void exit(int status) noexcept
{
    platform::finalrelease::beforeExitCleanUp(status);
    if (const auto next = platform::finalrelease::libraryExit())
        next(status);
    std::fflush(nullptr);
    ::_exit(status);
}
