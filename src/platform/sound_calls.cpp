#include "platform/sound_calls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::soundcalls {

namespace {

struct Call
{
    std::mutex mutex;
    bool done = false;
    // Woken when the job has returned, while the caller still waits.
    QObject* waker = nullptr;
};

std::atomic<bool> g_stuck{false};
bool g_running = false;
std::deque<std::function<void()>> g_queued;
// The threads of abandoned calls: never deleted while they may still run.
// The list itself is never destroyed either, so that they stay reachable to
// the very end and are not taken for leaks.
std::vector<QThread*>& abandoned()
{
    static auto* const threads = new std::vector<QThread*>;
    return *threads;
}

// One job, bounded; false when it was abandoned.
bool runOne(std::function<void()> job, int boundMs)
{
    auto call = std::make_shared<Call>();
    QObject waker;
    {
        std::lock_guard lock(call->mutex);
        call->waker = &waker;
    }
    // A QThread rather than a bare one: the sound libraries' helpers may
    // start programs, which wants Qt's own thread set-up.
    QThread* worker = QThread::create([call, job = std::move(job)] {
        try {
            job();
        } catch (...) {
        }
        std::lock_guard lock(call->mutex);
        call->done = true;
        if (call->waker)
            QCoreApplication::postEvent(call->waker, new QEvent(QEvent::User));
    });
    worker->start();
    // Only for waking the loop below at the bound.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    const QDeadlineTimer deadline(boundMs);
    for (;;) {
        {
            std::lock_guard lock(call->mutex);
            if (call->done)
                break;
        }
        if (deadline.hasExpired())
            break;
        if (!bound.isActive())
            bound.start(int(deadline.remainingTime()) + 1);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    bool done = false;
    {
        std::lock_guard lock(call->mutex);
        call->waker = nullptr;
        done = call->done;
    }
    if (!done) {
        // Left where it hangs: the thread object stays with it for good.
        abandoned().push_back(worker);
        g_stuck.store(true);
        return false;
    }
    worker->wait();
    delete worker;
    return true;
}

} // namespace

Outcome run(std::function<void()> job, bool mayQueue, int boundMs)
{
    if (g_stuck.load())
        return Outcome::Refused;
    if (g_running) {
        if (!mayQueue)
            return Outcome::Refused;
        g_queued.push_back(std::move(job));
        return Outcome::Queued;
    }
    g_running = true;
    const auto done = qScopeGuard([] {
        g_running = false;
        g_queued.clear();
    });
    if (!runOne(std::move(job), boundMs))
        return Outcome::Abandoned;
    // What was asked for meanwhile, in order.
    while (!g_queued.empty()) {
        std::function<void()> next = std::move(g_queued.front());
        g_queued.pop_front();
        if (!runOne(std::move(next), boundMs))
            return Outcome::Abandoned;
    }
    return Outcome::Done;
}

bool stuck() { return g_stuck.load(); }

bool running() { return g_running; }

} // namespace platform::soundcalls
