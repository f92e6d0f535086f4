#pragma once
// SIGINT (Ctrl+C in the terminal), SIGTERM (kill, logout) and SIGHUP (the
// terminal closed) must not end the program on the spot: the radio may be
// transmitting, and only the normal close releases it. The handler does the
// one thing that is safe there, writing the signal's number into a socket;
// the event loop reads it and reports it as `received`. A second signal
// while the first is being handled ends the process at once, so a close
// that hangs can still be cut short, after writing the release of a keyed
// transmitter (platform/final_release.h).
//
// One instance at a time; the destructor restores the previous handlers.

#include <QObject>

#include <csignal>
#include <iterator>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the socket or a handler could not be set up (the signals
    // then keep their previous handling).
    bool isActive() const { return m_notifier != nullptr; }

    // While held, a caught signal waits in the socket and is reported once
    // released, from the event loop.
    void setHeld(bool held);

    // The signals caught.
    static constexpr int Caught[] = {SIGINT, SIGTERM, SIGHUP};

    // Only the handlers, reporting into notifyFd: for a process that has no
    // event loop of its own. Returns false when one could not be installed.
    static bool installHandlers(int notifyFd);

signals:
    void received(int signalNumber);

private:
    void readSignals();

    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[std::size(Caught)] = {};
};

} // namespace platform
