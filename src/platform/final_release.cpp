#include "platform/final_release.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iterator>
#include <thread>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform::finalrelease {

namespace {

// All that the handlers read.
std::atomic<int> g_fd{-1};
std::atomic<const char*> g_bytes{nullptr};
std::atomic<bool> g_written{false};
std::atomic<bool> g_endArmed{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free
                  && std::atomic<bool>::is_always_lock_free,
              "signal handlers read these");

constexpr int Fatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
struct sigaction g_previousFatal[std::size(Fatal)] = {};
std::terminate_handler g_previousTerminate = nullptr;
XIOErrorHandler g_previousDisplayError = nullptr;

long long monotonicMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void napMs(long ms)
{
    timespec t{0, ms * 1000000L};
    ::nanosleep(&t, nullptr);
}

extern "C" void onFatalSignal(int signalNumber, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    write();
    // The signal goes on to the handling it had before (the default dumps
    // core). A fault comes again, with its own details, from the
    // instruction that caused it once this handler returns; a signal sent
    // (kill, abort) is sent again.
    for (size_t i = 0; i < std::size(Fatal); ++i) {
        if (Fatal[i] == signalNumber)
            ::sigaction(signalNumber, &g_previousFatal[i], nullptr);
    }
    if (!info || info->si_code <= 0)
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

void onExit(int status, void*)
{
    write();
    // The libraries' clean-up that follows may wait on a program that is
    // gone (a sound server, the display): it does not keep the process.
    endWithin(ExitBoundMs, status);
}

} // namespace

void set(int fd, const char* bytes)
{
    // A descriptor is named only together with its bytes, and dropped
    // before them, so a handler never writes old bytes to a new device.
    if (fd < 0 || !bytes) {
        g_fd.store(-1);
        g_bytes.store(nullptr);
        return;
    }
    g_bytes.store(bytes);
    g_fd.store(fd);
}

// Only calls that are safe in a signal handler: write, poll, ioctl,
// nanosleep, clock_gettime.
void write()
{
    const int fd = g_fd.load();
    const char* bytes = g_bytes.load();
    if (fd < 0 || !bytes || g_written.exchange(true))
        return;
    size_t left = 0;
    while (bytes[left] != '\0')
        ++left;
    const long long writeEnd = monotonicMs() + WriteMs;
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
    const long long drainEnd = monotonicMs() + WriteMs;
    int queued = 0;
    while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && monotonicMs() < drainEnd)
        napMs(2);
}

void coverEveryEnding()
{
    static bool covered = false;
    if (covered)
        return;
    covered = true;
    // A stack of its own for the handler, so that a stack overflow (deeply
    // nested message processing) still gets its release written.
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
}

void endWithin(int ms, int code)
{
    if (g_endArmed.exchange(true))
        return;
    try {
        std::thread([ms, code] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ::_exit(code);
        }).detach();
    } catch (...) {
        g_endArmed.store(false);
    }
}

} // namespace platform::finalrelease
