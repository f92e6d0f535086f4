#include "platform/sound_calls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::soundcalls {

namespace {

struct Job
{
    std::function<void()> work;
    int boundMs = BoundMs;
    std::function<void(Outcome)> ended;
};

// Shared with the job's thread, which may outlive the wait for it.
struct Flight
{
    std::mutex mutex;
    bool returned = false;
    // Told when the job returns; cleared once the job is no longer waited
    // for, so that an abandoned job that returns late posts nothing.
    QObject* waker = nullptr;
};

std::atomic<bool> g_stuck{false};

// The threads of abandoned calls: never deleted while they may still run.
// The list itself is never destroyed either, so that they stay reachable to
// the very end and are not taken for leaks.
std::vector<QThread*>& abandoned()
{
    static auto* const threads = new std::vector<QThread*>;
    return *threads;
}

// The job in flight and those queued behind it, driven from the window
// thread's events: a job's return and its bound are taken in whichever
// event loop runs then, a nested one included, so that neither waits for
// the caller's wait to get control back.
class Chain : public QObject
{
public:
    Chain()
    {
        m_bound.setSingleShot(true);
        m_bound.setTimerType(Qt::PreciseTimer);
        connect(&m_bound, &QTimer::timeout, this, [this] { boundPassed(); });
    }

    bool busy() const { return m_flight != nullptr; }
    void queue(Job job) { m_queued.push_back(std::move(job)); }

    void launch(Job job)
    {
        auto flight = std::make_shared<Flight>();
        flight->waker = this;
        // A QThread rather than a bare one: the sound libraries' helpers may
        // start programs, which wants Qt's own thread set-up.
        m_worker = QThread::create([flight, work = std::move(job.work)] {
            try {
                work();
            } catch (...) {
            }
            std::lock_guard lock(flight->mutex);
            flight->returned = true;
            if (flight->waker)
                QCoreApplication::postEvent(flight->waker, new QEvent(QEvent::User));
        });
        m_flight = std::move(flight);
        m_ended = std::move(job.ended);
        m_worker->start();
        m_bound.start(job.boundMs);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // An event of a job already taken at its bound finds another in flight.
        if (m_flight && settle(false))
            finished();
        return true;
    }

private:
    // Whether the job in flight has returned; once it has, or once it is
    // given up, it is no longer waited for.
    bool settle(bool giveUp)
    {
        std::lock_guard lock(m_flight->mutex);
        if (m_flight->returned || giveUp)
            m_flight->waker = nullptr;
        return m_flight->returned;
    }

    void finished()
    {
        m_bound.stop();
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
        m_flight.reset();
        const auto ended = std::exchange(m_ended, {});
        if (!m_queued.empty()) {
            Job next = std::move(m_queued.front());
            m_queued.pop_front();
            launch(std::move(next));
        }
        tell(ended, Outcome::Done);
    }

    void boundPassed()
    {
        if (!m_flight)
            return;
        // Returned just in time, its event not yet taken.
        if (settle(true)) {
            finished();
            return;
        }
        // Left where it hangs: the thread object stays with it for good.
        abandoned().push_back(std::exchange(m_worker, nullptr));
        m_flight.reset();
        g_stuck.store(true);
        const auto ended = std::exchange(m_ended, {});
        const std::deque<Job> dropped = std::exchange(m_queued, {});
        tell(ended, Outcome::Abandoned);
        for (const Job& job : dropped)
            tell(job.ended, Outcome::Refused);
    }

    // Told last, with the chain already in its next state: the receiver may
    // show a message, whose loop takes the chain's further events.
    static void tell(const std::function<void(Outcome)>& ended, Outcome outcome)
    {
        if (ended)
            ended(outcome);
    }

    std::shared_ptr<Flight> m_flight;
    QThread* m_worker = nullptr;
    std::function<void(Outcome)> m_ended;
    std::deque<Job> m_queued;
    QTimer m_bound;
};

// Made on the window thread by the first call, and kept to the end like the
// abandoned threads.
Chain* g_chain = nullptr;

} // namespace

Outcome run(std::function<void()> job, bool mayQueue, int boundMs, std::function<void(Outcome)> ended)
{
    if (g_stuck.load())
        return Outcome::Refused;
    if (!g_chain)
        g_chain = new Chain;
    Chain& c = *g_chain;
    if (c.busy()) {
        if (!mayQueue)
            return Outcome::Refused;
        c.queue({std::move(job), boundMs, std::move(ended)});
        return Outcome::Queued;
    }
    std::optional<Outcome> outcome;
    c.launch({std::move(job), boundMs, [&outcome](Outcome o) { outcome = o; }});
    // On through what was queued meanwhile, so that no job is still in
    // flight when the caller goes on (the program's end counts on that).
    while (c.busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return outcome.value_or(Outcome::Abandoned);
}

bool stuck() { return g_stuck.load(); }

bool running() { return g_chain && g_chain->busy(); }

} // namespace platform::soundcalls
