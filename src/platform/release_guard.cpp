#include "platform/release_guard.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/final_release.h"

namespace platform::releaseguard {

namespace {

// A message: its number (echoed as the answer), what it says, and for
// Owed the release bytes; an Owed message carries the port's descriptor.
// Check asks only for the answer.
enum Kind : char { Owed = 'O', Nothing = 'N', Check = 'C' };
constexpr size_t HeaderBytes = 2;

// ------------------------------------------------------------ the guard

// After a fork from a process with threads, only calls that are safe in a
// signal handler: no allocation, no locks, no stdio.
[[noreturn]] void guardMain(int socket)
{
    // Signals are the program's business: the terminal's, a logout's
    // SIGTERM to every process, and whatever handler the fork copied.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction deflt = {};
    deflt.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) {
        if (s == SIGKILL || s == SIGSTOP)
            continue;
        const bool ignored = s == SIGINT || s == SIGQUIT || s == SIGHUP || s == SIGTERM || s == SIGPIPE
            || s == SIGTSTP || s == SIGTTIN || s == SIGTTOU || s == SIGUSR1 || s == SIGUSR2;
        ::sigaction(s, ignored ? &ignore : &deflt, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setsid();
    ::prctl(PR_SET_NAME, "corvane-guard", 0, 0, 0);
    // Nothing of the program's stays open here: not its pipes (a parent
    // reading them would wait for this process too), not its devices.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd)
        if (null >= 0 && fd != socket)
            ::dup2(null, fd);
    if (socket != 3) {
        ::dup2(socket, 3);
        socket = 3;
    }
    ::close_range(4, ~0U, 0);

    int port = -1;
    char bytes[MaxBytes + 1] = {};
    // The line's settings while the release was owed.
    termios line = {};
    bool lineKnown = false;
    for (;;) {
        char message[HeaderBytes + MaxBytes] = {};
        iovec io{message, sizeof message};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr m = {};
        m.msg_iov = &io;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(socket, &m, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The program has gone.
            if (port >= 0 && bytes[0] != '\0') {
                // A port the program closed at its end with the release
                // still owed has been put back as it was found: the release
                // goes out at the rate the radio listens at.
                if (lineKnown)
                    ::tcsetattr(port, TCSANOW, &line);
                finalrelease::writeBounded(port, bytes, KeepTryingMs);
            }
            ::_exit(0);
        }
        int passed = -1;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
                std::memcpy(&passed, CMSG_DATA(c), sizeof passed);
        }
        if (n >= ssize_t(HeaderBytes) && message[1] == Check) {
            if (passed >= 0)
                ::close(passed);
        } else {
            if (port >= 0)
                ::close(port);
            port = -1;
            bytes[0] = '\0';
            lineKnown = false;
            if (n > ssize_t(HeaderBytes) && message[1] == Owed && passed >= 0) {
                port = passed;
                const size_t length = size_t(n) - HeaderBytes;
                std::memcpy(bytes, message + HeaderBytes, length);
                bytes[length] = '\0';
                lineKnown = ::tcgetattr(port, &line) == 0;
            } else if (passed >= 0) {
                ::close(passed);
            }
        }
        // Taken in (and the old descriptor let go): the program may go on.
        // An answer that cannot go now is one the program stopped reading:
        // it replaces this guard.
        ::send(socket, message, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
}

// ---------------------------------------------------------- the program

// Everything below is under g_lock. The window thread holds it for a
// non-blocking send and AnswerMs at most; the watching thread only for
// calls that do not block. A fork is made without it.
std::mutex g_lock;

struct Guard
{
    pid_t pid = -1;
    int socket = -1; // the program's end, non-blocking
};
Guard g_guard;
bool g_started = false;
// Messages sent to the running guard, answers taken from it, and since
// when an answer has been waited for (0: none is).
unsigned g_sent = 0;
unsigned g_answered = 0;
long long g_waitingSince = 0;
long long g_lastSentAt = 0;
unsigned char g_number = 0;

// What is owed now; kept: held by the guard, its descriptor closed here.
int g_owedFd = -1;
const char* g_owedBytes = nullptr;
bool g_kept = false;

// Guards ended and not yet reaped.
constexpr int MaxEnded = 16;
pid_t g_ended[MaxEnded] = {};
int g_endedCount = 0;

long long g_nextStartAt = 0;
bool g_toldUser = false;
void (*g_tellUser)() = nullptr;
int g_wakeFd = -1;

void wakeWatch()
{
    if (g_wakeFd >= 0) {
        const eventfd_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wakeFd, &one, sizeof one);
    }
}

bool owedLocked() { return g_owedFd >= 0 || g_kept; }

void reapLocked()
{
    int kept = 0;
    for (int i = 0; i < g_endedCount; ++i) {
        const pid_t done = ::waitpid(g_ended[i], nullptr, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR))
            g_ended[kept++] = g_ended[i];
    }
    g_endedCount = kept;
}

// Ends the running guard (it has died, stopped answering, or cannot be
// told): by its id, which stays its own until it is reaped here.
void endGuardLocked()
{
    if (g_guard.pid > 0) {
        ::kill(g_guard.pid, SIGKILL);
        if (g_endedCount == MaxEnded) {
            // Reaped even if that takes a moment: a guard never stays a zombie.
            ::waitpid(g_ended[0], nullptr, 0);
            std::move(g_ended + 1, g_ended + MaxEnded, g_ended);
            --g_endedCount;
        }
        g_ended[g_endedCount++] = g_guard.pid;
    }
    if (g_guard.socket >= 0)
        ::close(g_guard.socket);
    g_guard = {};
    g_sent = g_answered = 0;
    g_waitingSince = 0;
    g_nextStartAt = 0;
    wakeWatch();
}

// Sends without waiting; false when the guard cannot take it.
bool sendLocked(Kind kind, int fd, const char* bytes)
{
    const size_t length = kind == Owed ? std::min(std::strlen(bytes), size_t(MaxBytes)) : 0;
    char message[HeaderBytes + MaxBytes] = {};
    message[0] = char(++g_number);
    message[1] = kind;
    if (length > 0)
        std::memcpy(message + HeaderBytes, bytes, length);
    iovec io{message, HeaderBytes + length};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr m = {};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    if (kind == Owed) {
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&m);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    ssize_t sent = -1;
    do
        sent = ::sendmsg(g_guard.socket, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    // A full socket is a guard that has not read for hundreds of messages.
    if (sent < 0)
        return false;
    const long long now = finalrelease::monotonicMs();
    if (g_sent == g_answered)
        g_waitingSince = now;
    ++g_sent;
    g_lastSentAt = now;
    return true;
}

// Tells the running guard what is owed now; ends it when it cannot be told.
void tellLocked()
{
    if (g_guard.socket < 0)
        return;
    const bool sent = g_owedFd >= 0 ? sendLocked(Owed, g_owedFd, g_owedBytes) : sendLocked(Nothing, -1, nullptr);
    if (!sent)
        endGuardLocked();
}

// Takes the answers that have come; ends a guard that has gone.
void takeAnswersLocked()
{
    while (g_guard.socket >= 0) {
        unsigned char answer[8];
        const ssize_t n = ::recv(g_guard.socket, answer, sizeof answer, MSG_DONTWAIT);
        if (n > 0) {
            if (g_answered != g_sent)
                ++g_answered;
            g_waitingSince = g_answered == g_sent ? 0 : finalrelease::monotonicMs();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        endGuardLocked();
    }
}

// A new guard and the program's end of its socket, or none.
Guard forkGuard()
{
    int ends[2] = {-1, -1};
    // Datagrams in order: one message is one recv(), and the guard's end
    // sees the end of the program's as an end of file.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        guardMain(ends[1]);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        return {};
    }
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return {child, ends[0]};
}

// Starts a guard and tells it what is owed; false when none could be started.
bool startGuard()
{
    const Guard fresh = forkGuard();
    void (*tellUser)() = nullptr;
    {
        std::lock_guard lock(g_lock);
        if (fresh.pid > 0) {
            g_guard = fresh;
            g_sent = g_answered = 0;
            g_waitingSince = 0;
            // A release kept at the end went with the descriptor: the new
            // guard can hold nothing.
            if (g_owedFd >= 0)
                tellLocked();
            return true;
        }
        g_nextStartAt = finalrelease::monotonicMs() + RetryMs;
        if (!g_toldUser)
            tellUser = g_tellUser;
        g_toldUser = true;
    }
    if (tellUser)
        tellUser();
    return false;
}

void watch()
{
    for (;;) {
        int socket = -1;
        int timeout = -1;
        bool start = false;
        {
            std::lock_guard lock(g_lock);
            reapLocked();
            takeAnswersLocked();
            const long long now = finalrelease::monotonicMs();
            if (g_guard.socket >= 0 && g_sent != g_answered && now - g_waitingSince >= DeadlineMs)
                endGuardLocked();
            if (g_guard.socket >= 0 && owedLocked() && g_sent == g_answered && now - g_lastSentAt >= CheckMs) {
                if (!sendLocked(Check, -1, nullptr))
                    endGuardLocked();
            }
            start = g_guard.socket < 0 && now >= g_nextStartAt;
            long long next = -1;
            const auto sooner = [&next](long long at) { next = next < 0 ? at : std::min(next, at); };
            if (g_guard.socket >= 0 && g_sent != g_answered)
                sooner(g_waitingSince + DeadlineMs);
            else if (g_guard.socket >= 0 && owedLocked())
                sooner(g_lastSentAt + CheckMs);
            if (g_guard.socket < 0)
                sooner(g_nextStartAt);
            // A guard killed a moment ago is reaped a moment later.
            if (g_endedCount > 0)
                sooner(now + 10);
            if (next >= 0)
                timeout = int(std::clamp(next - now, 0LL, 60000LL));
            socket = g_guard.socket;
        }
        if (start) {
            startGuard();
            continue;
        }
        // The guard's socket: an answer, or its end (the guard has died).
        pollfd p[2] = {{g_wakeFd, POLLIN, 0}, {socket, POLLIN, 0}};
        ::poll(p, socket >= 0 ? 2 : 1, timeout);
        if (p[0].revents & POLLIN) {
            eventfd_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(g_wakeFd, &count, sizeof count);
        }
    }
}

} // namespace

void onCannotStart(void (*tellUser)())
{
    std::lock_guard lock(g_lock);
    g_tellUser = tellUser;
}

bool start()
{
    {
        std::lock_guard lock(g_lock);
        if (g_started)
            return g_guard.pid > 0;
        g_started = true;
        g_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    // The first guard comes from the program's first moments, before the
    // thread that watches it.
    const bool started = startGuard();
    // Signals are for the program's other threads: none of its handlers
    // runs here, and a guard forked here starts with all of them blocked
    // until it has set its own.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        std::thread(watch).detach();
    } catch (...) {
        // Not watched: the guard still writes the release when it outlives
        // the program, as long as it runs.
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

void tell(int fd, const char* bytes)
{
    const bool owed = fd >= 0 && bytes && bytes[0] != '\0';
    if (!owed) {
        fd = -1;
        bytes = nullptr;
    }
    std::unique_lock lock(g_lock);
    if (fd == g_owedFd && bytes == g_owedBytes && !g_kept)
        return;
    g_owedFd = fd;
    g_owedBytes = bytes;
    g_kept = false;
    wakeWatch();
    if (g_guard.socket < 0)
        return;
    tellLocked();
    // Its answer: only then does it hold the device, or has let it go.
    const unsigned told = g_sent;
    const long long end = finalrelease::monotonicMs() + AnswerMs;
    while (g_guard.socket >= 0 && g_answered < told) {
        const long long left = end - finalrelease::monotonicMs();
        if (left <= 0)
            break;
        pollfd p{g_guard.socket, POLLIN, 0};
        ::poll(&p, 1, int(left));
        takeAnswersLocked();
    }
    // The program may close the device next: a guard that has not let it
    // go by now does not get the chance to keep it.
    if (!owed && g_guard.socket >= 0 && g_answered < told)
        endGuardLocked();
}

void keepOwed()
{
    std::lock_guard lock(g_lock);
    if (g_owedFd < 0)
        return;
    g_owedFd = -1;
    g_kept = true;
}

pid_t pid()
{
    std::lock_guard lock(g_lock);
    return g_guard.pid;
}

} // namespace platform::releaseguard
