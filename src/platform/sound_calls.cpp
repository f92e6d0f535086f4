#include "platform/sound_calls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::soundcalls {

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Job
{
    std::function<void()> work;
    int boundMs = BoundMs;
    std::function<void(Outcome)> ended;
    // Held, not dropped, behind a job that hangs.
    bool mayWait = false;
};

// Shared with the job's thread, which may outlive the wait for it.
struct Flight
{
    explicit Flight(QObject* waker) : waker(waker), lastAnswerMs(steadyMs()) {}

    // Told once the thread is through; the chain it points to lives to the end.
    QObject* const waker;
    // When the job started or the sound system last answered it.
    std::atomic<qint64> lastAnswerMs;

    std::mutex mutex;
    // The job has returned; read with givenUp, under the mutex, so that a
    // job is either taken by its caller or undone, never both or neither.
    bool returned = false;
    bool givenUp = false;
    std::function<void()> undo;
    // The thread has nothing more to do (its undo run, when given up).
    bool over = false;
};

// The flight of the job that runs on this thread.
thread_local Flight* t_flight = nullptr;

std::atomic<bool> g_stuck{false};
std::atomic<unsigned> g_hangs{0};
// Waits in run() further down the window thread's stack.
int g_waits = 0;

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

    bool idle() const { return !m_flight; }
    // A job runs that has not been abandoned.
    bool working() const { return m_flight && !m_abandoned; }
    bool stuck() const { return m_abandoned; }
    bool busy() const { return m_flight || !m_queued.empty(); }
    void queue(Job job) { m_queued.push_back(std::move(job)); }

    void launch(Job job)
    {
        auto flight = std::make_shared<Flight>(this);
        // A QThread rather than a bare one: the sound libraries' helpers may
        // start programs, which wants Qt's own thread set-up.
        m_worker = QThread::create([flight, work = std::move(job.work)] {
            t_flight = flight.get();
            try {
                work();
            } catch (...) {
            }
            bool late = false;
            std::function<void()> undo;
            {
                std::lock_guard lock(flight->mutex);
                flight->returned = true;
                late = flight->givenUp;
                undo = std::move(flight->undo);
            }
            if (late && undo) {
                try {
                    undo();
                } catch (...) {
                }
            }
            t_flight = nullptr;
            std::lock_guard lock(flight->mutex);
            flight->over = true;
            QCoreApplication::postEvent(flight->waker, new QEvent(QEvent::User));
        });
        m_flight = std::move(flight);
        m_boundMs = job.boundMs;
        m_ended = std::move(job.ended);
        m_worker->start();
        m_bound.start(m_boundMs);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // An event of a job already taken at its bound finds another in flight.
        if (m_flight && over())
            finished();
        return true;
    }

private:
    bool over()
    {
        std::lock_guard lock(m_flight->mutex);
        return m_flight->over;
    }

    void finished()
    {
        m_bound.stop();
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
        m_flight.reset();
        // One abandoned has come back: its caller was told at its bound.
        const bool late = std::exchange(m_abandoned, false);
        g_stuck.store(false);
        const auto ended = std::exchange(m_ended, {});
        if (!m_queued.empty()) {
            Job next = std::move(m_queued.front());
            m_queued.pop_front();
            launch(std::move(next));
        }
        if (!late)
            tell(ended, Outcome::Done);
    }

    void boundPassed()
    {
        if (!m_flight || m_abandoned)
            return;
        // The sound system answered meanwhile: the call now waiting has a
        // bound of its own.
        const qint64 left = m_flight->lastAnswerMs.load() + m_boundMs - steadyMs();
        if (left > 0) {
            m_bound.start(int(left));
            return;
        }
        {
            std::lock_guard lock(m_flight->mutex);
            m_flight->givenUp = !m_flight->returned;
        }
        // Returned just in time, its event not yet taken.
        if (!m_flight->givenUp) {
            finished();
            return;
        }
        // Left where it hangs, until it returns.
        m_abandoned = true;
        g_stuck.store(true);
        g_hangs.fetch_add(1);
        const auto ended = std::exchange(m_ended, {});
        // What may wait runs once it has returned; the rest is refused.
        std::deque<Job> refused;
        for (auto it = m_queued.begin(); it != m_queued.end();) {
            if (it->mayWait) {
                ++it;
            } else {
                refused.push_back(std::move(*it));
                it = m_queued.erase(it);
            }
        }
        tell(ended, Outcome::Abandoned);
        for (const Job& job : refused)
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
    int m_boundMs = BoundMs;
    bool m_abandoned = false;
    std::function<void(Outcome)> m_ended;
    std::deque<Job> m_queued;
    QTimer m_bound;
};

// Made on the window thread by the first call, and kept to the end: a job
// that hangs may still tell it of its return.
Chain* g_chain = nullptr;

// The end of a job that run() waits for, told to the caller's `ended`
// instead once the wait has given it over to the chain.
struct Waiter
{
    std::optional<Outcome> outcome;
    bool handedOver = false;
    std::function<void(Outcome)> ended;

    void tell(Outcome o)
    {
        if (!handedOver)
            outcome = o;
        else if (ended)
            ended(o);
    }
};

} // namespace

Outcome run(std::function<void()> job, bool mayQueue, int boundMs, std::function<void(Outcome)> ended)
{
    if (!g_chain)
        g_chain = new Chain;
    Chain& c = *g_chain;
    if (c.stuck() || (c.working() && g_waits > 0)) {
        if (!mayQueue)
            return Outcome::Refused;
        c.queue({std::move(job), boundMs, std::move(ended), true});
        return Outcome::Queued;
    }
    auto waiter = std::make_shared<Waiter>();
    Job mine{std::move(job), boundMs, [waiter](Outcome o) { waiter->tell(o); }, mayQueue};
    // Behind a job that no caller waits for (one held while the sound
    // system was stuck): after it.
    if (c.idle())
        c.launch(std::move(mine));
    else
        c.queue(std::move(mine));
    ++g_waits;
    // On through what was queued meanwhile, so that no job is still in
    // flight when the caller goes on (the program's end counts on that),
    // unless one hangs.
    while (c.working() || (!waiter->outcome && !c.stuck()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    --g_waits;
    if (waiter->outcome)
        return *waiter->outcome;
    // Held behind a job that hangs.
    waiter->handedOver = true;
    waiter->ended = std::move(ended);
    return Outcome::Queued;
}

void answered()
{
    if (t_flight)
        t_flight->lastAnswerMs.store(steadyMs());
}

void ifAbandoned(std::function<void()> undo)
{
    if (!t_flight)
        return;
    std::lock_guard lock(t_flight->mutex);
    t_flight->undo = std::move(undo);
}

bool stuck() { return g_stuck.load(); }

unsigned hangs() { return g_hangs.load(); }

bool running() { return g_waits > 0; }

bool busy() { return g_chain && g_chain->busy(); }

} // namespace platform::soundcalls
