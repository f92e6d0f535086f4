#include "platform/release_guard.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/final_release.h"

namespace platform::releaseguard {

namespace {

// A message: its number (echoed as the answer), what it says, and for
// Owed the release bytes; an Owed message carries the port's descriptor.
enum Kind : char { Owed = 'O', Nothing = 'N' };
constexpr size_t HeaderBytes = 2;

int g_socket = -1;
pid_t g_pid = -1;
unsigned char g_number = 0;
// What was told last, so that the same news is not sent twice.
int g_toldFd = -2;
const char* g_toldBytes = nullptr;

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
            if (port >= 0 && bytes[0] != '\0')
                finalrelease::writeBounded(port, bytes);
            ::_exit(0);
        }
        int passed = -1;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
                std::memcpy(&passed, CMSG_DATA(c), sizeof passed);
        }
        if (port >= 0)
            ::close(port);
        port = -1;
        bytes[0] = '\0';
        if (n > ssize_t(HeaderBytes) && message[1] == Owed && passed >= 0) {
            port = passed;
            const size_t length = size_t(n) - HeaderBytes;
            std::memcpy(bytes, message + HeaderBytes, length);
            bytes[length] = '\0';
        } else if (passed >= 0) {
            ::close(passed);
        }
        // Taken in (and the old descriptor let go): the program may go on.
        ::send(socket, message, 1, MSG_NOSIGNAL);
    }
}

// ---------------------------------------------------------- the program

void stopTelling()
{
    if (g_socket >= 0)
        ::close(g_socket);
    g_socket = -1;
}

} // namespace

bool start()
{
    if (g_socket >= 0)
        return true;
    int ends[2] = {-1, -1};
    // Datagrams in order: one message is one recv(), and the guard's end
    // sees the end of the program's as an end of file.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    if (child == 0) {
        ::close(ends[0]);
        guardMain(ends[1]);
    }
    ::close(ends[1]);
    g_socket = ends[0];
    g_pid = child;
    return true;
}

void tell(int fd, const char* bytes)
{
    if (g_socket < 0)
        return;
    const bool owed = fd >= 0 && bytes && bytes[0] != '\0';
    if (!owed) {
        fd = -1;
        bytes = nullptr;
    }
    if (fd == g_toldFd && bytes == g_toldBytes)
        return;
    const size_t length = owed ? std::min(std::strlen(bytes), size_t(MaxBytes)) : 0;
    char message[HeaderBytes + MaxBytes] = {};
    const unsigned char number = ++g_number;
    message[0] = char(number);
    message[1] = owed ? Owed : Nothing;
    if (owed)
        std::memcpy(message + HeaderBytes, bytes, length);
    iovec io{message, HeaderBytes + length};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr m = {};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    if (owed) {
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
        sent = ::sendmsg(g_socket, &m, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        // The guard has gone: the program's own handlers are what is left.
        stopTelling();
        return;
    }
    g_toldFd = fd;
    g_toldBytes = bytes;
    // Its answer: only then does it hold the device, or has let it go.
    const long long end = finalrelease::monotonicMs() + AnswerMs;
    for (;;) {
        const long long left = end - finalrelease::monotonicMs();
        if (left <= 0)
            return;
        pollfd p{g_socket, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;
        unsigned char answer = 0;
        const ssize_t n = ::recv(g_socket, &answer, 1, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            stopTelling();
            return;
        }
        // An answer that came too late for an earlier message is passed over.
        if (n == 1 && answer == number)
            return;
    }
}

pid_t pid() { return g_socket >= 0 ? g_pid : -1; }

} // namespace platform::releaseguard
