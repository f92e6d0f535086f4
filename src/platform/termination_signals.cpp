#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <iterator>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// All the handler touches.
volatile std::sig_atomic_t g_signalsSeen = 0;
volatile std::sig_atomic_t g_notifyFd = -1;
std::atomic<int> g_finalFd{-1};
std::atomic<const char*> g_finalBytes{nullptr};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free,
              "the signal handler reads these");

qint64 monotonicMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Only calls that are safe in a signal handler: write, poll, tcdrain,
// clock_gettime.
void writeFinalBytes()
{
    const int fd = g_finalFd.load();
    const char* bytes = g_finalBytes.load();
    if (fd < 0 || !bytes)
        return;
    size_t left = 0;
    while (bytes[left] != '\0')
        ++left;
    const qint64 end = monotonicMs() + TerminationSignals::FinalWriteMs;
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n > 0) {
            bytes += n;
            left -= size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return;
        const qint64 remaining = end - monotonicMs();
        if (remaining <= 0)
            return;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, int(remaining));
    }
    // Until the bytes have left: the process ends right after.
    ::tcdrain(fd);
}

void endAtOnce(int signalNumber)
{
    writeFinalBytes();
    ::_exit(128 + signalNumber);
}

extern "C" void onTerminationSignal(int signalNumber)
{
    if (g_signalsSeen > 0)
        endAtOnce(signalNumber);
    g_signalsSeen = 1;
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (g_notifyFd >= 0 && ::write(g_notifyFd, &byte, 1) != 1) {
        // Nobody can be told: better the default ending than none at all.
        endAtOnce(signalNumber);
    }
    errno = savedErrno;
}

} // namespace

void TerminationSignals::setFinalWrite(int fd, const char* bytes)
{
    // A descriptor is named only together with its bytes, and dropped
    // before them, so the handler never writes old bytes to a new device.
    if (fd < 0 || !bytes) {
        g_finalFd.store(-1);
        g_finalBytes.store(nullptr);
        return;
    }
    g_finalBytes.store(bytes);
    g_finalFd.store(fd);
}

bool TerminationSignals::installHandlers(int notifyFd)
{
    g_signalsSeen = 0;
    g_notifyFd = notifyFd;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    // The handlers never interrupt one another, so the second signal always
    // finds the first one counted.
    sigemptyset(&action.sa_mask);
    for (int signalNumber : Caught)
        sigaddset(&action.sa_mask, signalNumber);
    // Interrupted system calls elsewhere in the program carry on.
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int signalNumber : Caught)
        ok = ::sigaction(signalNumber, &action, nullptr) == 0 && ok;
    return ok;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0) {
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    for (size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], nullptr, &m_previous[i]);
    if (!installHandlers(m_fds[1])) {
        for (size_t i = 0; i < std::size(Caught); ++i)
            ::sigaction(Caught[i], &m_previous[i], nullptr);
        g_notifyFd = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
}

TerminationSignals::~TerminationSignals()
{
    if (m_notifier) {
        for (size_t i = 0; i < std::size(Caught); ++i)
            ::sigaction(Caught[i], &m_previous[i], nullptr);
        g_notifyFd = -1;
        g_signalsSeen = 0;
    }
    for (int& fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::setHeld(bool held)
{
    if (m_notifier)
        m_notifier->setEnabled(!held);
}

void TerminationSignals::readSignals()
{
    unsigned char byte = 0;
    while (::read(m_fds[0], &byte, 1) == 1)
        emit received(int(byte));
}

} // namespace platform
