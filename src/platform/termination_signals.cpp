/*
 * Hands the caught termination signals from an async handler to the event loop through a socket
 * pair. The handler counts the first signal and writes its number as one byte into the write end.
 * The object's notifier on the read end drains those bytes and emits received for each. The
 * handler reads its notify descriptor and count from file-level globals, which installHandlers
 * sets. The constructor saves the previous dispositions before installing and puts them back if
 * any install fails; the destructor restores them only when setup fully succeeded.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/final_release.h"

namespace platform {

namespace {

// All the handler touches.
volatile std::sig_atomic_t g_signalsSeen = 0;
volatile std::sig_atomic_t g_notifyFd = -1;

// _exit skips atexit handlers and static destructors, which are not safe to run inside a handler;
// the status follows the shell convention of 128 + signal, so SIGTERM (15) gives 143 and SIGINT
// (2) gives 130.
void endAtOnce(int signalNumber)
{
    finalrelease::write();
    ::_exit(128 + signalNumber);
}

extern "C" void onTerminationSignal(int signalNumber)
{
    if (g_signalsSeen > 0)
        endAtOnce(signalNumber);
    g_signalsSeen = 1;
    // write can change errno, and the code that was interrupted may be about to read it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The socket is nonblocking, so a full buffer makes write fail at once instead of hanging
    // inside the handler.
    if (g_notifyFd >= 0 && ::write(g_notifyFd, &byte, 1) != 1) {
        // Nobody can be told: better the default ending than none at all.
        endAtOnce(signalNumber);
    }
    errno = savedErrno;
}

} // namespace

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
    // sigaction is placed left of && so that it is still called for every signal after an earlier
    // one has failed.
    for (int signalNumber : Caught)
        ok = ::sigaction(signalNumber, &action, nullptr) == 0 && ok;
    return ok;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // Nonblocking, so the handler never blocks and readSignals' loop ends when read finds nothing
    // left; CLOEXEC keeps both ends out of started child processes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0) {
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    for (size_t i = 0; i < std::size(Caught); ++i)
        ::sigaction(Caught[i], nullptr, &m_previous[i]);
    // A partial failure may leave some signals on the new handler, so all of them are restored;
    // m_notifier stays null and isActive reports false.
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
        // Clearing the globals lets a later instance start with no signal counted.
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
    // Drains every waiting byte, one received per byte.
    while (::read(m_fds[0], &byte, 1) == 1)
        emit received(int(byte));
}

} // namespace platform
