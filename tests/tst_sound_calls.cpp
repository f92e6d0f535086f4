// Sound calls: a job runs on a thread of its own while the caller's events
// go on, calls asked for during another's wait are queued or refused, and a
// job that does not return within its bound is left for good.

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "platform/sound_calls.h"

using platform::soundcalls::Outcome;
namespace soundcalls = platform::soundcalls;

class TestSoundCalls : public QObject
{
    Q_OBJECT

private slots:
    void eventsGoOnWhileAJobRuns()
    {
        int ticks = 0;
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start();
        auto result = std::make_shared<int>(0);
        const Outcome outcome = soundcalls::run([result] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            *result = 42;
        });
        QCOMPARE(outcome, Outcome::Done);
        QCOMPARE(*result, 42);
        QVERIFY(ticks > 0);
        QVERIFY(!soundcalls::running());
        QVERIFY(!soundcalls::stuck());
    }

    // Asked for from an event handled during another call's wait: a job
    // that may wait runs right after that call, in order; one that may not
    // is refused.
    void callsDuringAWaitAreQueuedOrRefused()
    {
        std::vector<int> order;
        std::mutex orderMutex;
        const auto note = [&](int n) {
            std::lock_guard lock(orderMutex);
            order.push_back(n);
        };
        Outcome queued = Outcome::Done;
        Outcome refused = Outcome::Done;
        QTimer::singleShot(20, this, [&] {
            QVERIFY(soundcalls::running());
            queued = soundcalls::run([&] { note(2); }, /*mayQueue=*/true);
            refused = soundcalls::run([&] { note(3); });
        });
        const Outcome outer = soundcalls::run([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            note(1);
        });
        QCOMPARE(outer, Outcome::Done);
        QCOMPARE(queued, Outcome::Queued);
        QCOMPARE(refused, Outcome::Refused);
        QCOMPARE(order, (std::vector<int>{1, 2}));
    }

    // Last: it leaves the sound system stuck for the rest of this program.
    void aJobThatHangsIsLeft()
    {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        auto returned = std::make_shared<std::atomic<bool>>(false);
        const Outcome outcome = soundcalls::run(
            [released, returned] {
                released.wait();
                returned->store(true);
            },
            false, 200);
        QCOMPARE(outcome, Outcome::Abandoned);
        QVERIFY(soundcalls::stuck());
        QVERIFY(!soundcalls::running());
        bool ran = false;
        QCOMPARE(soundcalls::run([&] { ran = true; }, true), Outcome::Refused);
        QVERIFY(!ran);
        // The job is let go, so the thread ends before the program does.
        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(returned->load(), 5000);
    }
};

QTEST_GUILESS_MAIN(TestSoundCalls)
#include "tst_sound_calls.moc"
