// Sound calls: a job runs on a thread of its own while the caller's events
// go on, calls asked for during another's wait are queued or refused, a job
// that does not return within its bound is left for good, and each job's
// outcome is its own, settled at its bound even while a nested event loop
// (a message box) holds the wait.

#include <QCoreApplication>
#include <QMetaMethod>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/sound_calls.h"

using platform::soundcalls::Outcome;
namespace soundcalls = platform::soundcalls;

namespace {

// A job that waits until the test lets it go, and says when it has returned.
struct HeldJob
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::shared_ptr<std::atomic<bool>> returned = std::make_shared<std::atomic<bool>>(false);

    std::function<void()> job() const
    {
        return [released = released, returned = returned] {
            released.wait();
            returned->store(true);
        };
    }
    void letGo() { release.set_value(); }
};

// A queued job that notes whether it ran, and the end it was told.
struct QueuedJob
{
    std::shared_ptr<std::atomic<bool>> ran = std::make_shared<std::atomic<bool>>(false);
    std::optional<Outcome> ended;

    Outcome queue(int boundMs = soundcalls::BoundMs)
    {
        return soundcalls::run([ran = ran] { ran->store(true); }, true, boundMs, [this](Outcome o) { ended = o; });
    }
};

} // namespace

// Each of these leaves the sound system stuck for the rest of its process,
// so each runs in a process of its own (see TestSoundCalls::stuckCases).
class TestSoundCallsThatStick : public QObject
{
    Q_OBJECT

private slots:
    void aJobThatHangsIsLeft()
    {
        HeldJob hanging;
        const Outcome outcome = soundcalls::run(hanging.job(), false, 200);
        QCOMPARE(outcome, Outcome::Abandoned);
        QVERIFY(soundcalls::stuck());
        QVERIFY(!soundcalls::running());
        bool ran = false;
        QCOMPARE(soundcalls::run([&] { ran = true; }, true), Outcome::Refused);
        QVERIFY(!ran);
        // The job is let go, so the thread ends before the program does.
        hanging.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(hanging.returned->load(), 5000);
    }

    // A message box opened during the wait holds the caller past the
    // job's bound. The job is abandoned at its bound all the same, though it
    // returns before the box closes, and a job queued behind it is dropped
    // and told so.
    void theBoundHoldsInsideANestedLoop()
    {
        HeldJob slow;
        QueuedJob behind;
        Outcome queued = Outcome::Done;
        bool boxShown = false;
        QTimer::singleShot(10, this, [&] {
            queued = behind.queue();
            boxShown = true;
            // The box's own loop, until the bound has been settled and the
            // job has returned after all.
            QTRY_VERIFY_WITH_TIMEOUT(soundcalls::stuck(), 5000);
            QCOMPARE(behind.ended, std::optional<Outcome>(Outcome::Refused));
            slow.letGo();
            QTRY_VERIFY_WITH_TIMEOUT(slow.returned->load(), 5000);
        });
        const Outcome outcome = soundcalls::run(slow.job(), false, 300);
        QVERIFY(boxShown);
        QCOMPARE(outcome, Outcome::Abandoned);
        QCOMPARE(queued, Outcome::Queued);
        QVERIFY(!behind.ran->load());
        QVERIFY(!soundcalls::running());
    }

    // A queued job that hangs is its own: the call before it returned in
    // time and says so; what was queued behind the hanging one is dropped
    // and told so.
    void aQueuedJobThatHangsLeavesTheCallerDone()
    {
        HeldJob hanging;
        QueuedJob afterIt;
        std::optional<Outcome> hangingEnded;
        QTimer::singleShot(10, this, [&] {
            QCOMPARE(soundcalls::run(hanging.job(), true, 200, [&](Outcome o) { hangingEnded = o; }),
                     Outcome::Queued);
            QCOMPARE(afterIt.queue(), Outcome::Queued);
        });
        const Outcome outcome = soundcalls::run([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
        QCOMPARE(outcome, Outcome::Done);
        QCOMPARE(hangingEnded, std::optional<Outcome>(Outcome::Abandoned));
        QCOMPARE(afterIt.ended, std::optional<Outcome>(Outcome::Refused));
        QVERIFY(!afterIt.ran->load());
        QVERIFY(soundcalls::stuck());
        hanging.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(hanging.returned->load(), 5000);
    }
};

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
    // that may wait runs right after that call, in order, and is told its
    // end; one that may not is refused.
    void callsDuringAWaitAreQueuedOrRefused()
    {
        std::vector<int> order;
        std::mutex orderMutex;
        const auto note = [&](int n) {
            std::lock_guard lock(orderMutex);
            order.push_back(n);
        };
        Outcome queued = Outcome::Refused;
        std::optional<Outcome> queuedEnded;
        Outcome refused = Outcome::Done;
        QTimer::singleShot(20, this, [&] {
            QVERIFY(soundcalls::running());
            queued = soundcalls::run([&] { note(2); }, /*mayQueue=*/true, soundcalls::BoundMs,
                                     [&](Outcome o) { queuedEnded = o; });
            refused = soundcalls::run([&] { note(3); });
        });
        const Outcome outer = soundcalls::run([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            note(1);
        });
        QCOMPARE(outer, Outcome::Done);
        QCOMPARE(queued, Outcome::Queued);
        QCOMPARE(queuedEnded, std::optional<Outcome>(Outcome::Done));
        QCOMPARE(refused, Outcome::Refused);
        QCOMPARE(order, (std::vector<int>{1, 2}));
    }

    // A queued job runs as soon as the one before it has returned, even
    // while a message box opened during the wait still holds the caller.
    void aQueuedJobDoesNotWaitForANestedLoop()
    {
        HeldJob first;
        QueuedJob next;
        QTimer::singleShot(10, this, [&] {
            QCOMPARE(next.queue(), Outcome::Queued);
            first.letGo();
            // The box's own loop, until the queued job has run.
            QTRY_COMPARE_WITH_TIMEOUT(next.ended, std::optional<Outcome>(Outcome::Done), 5000);
        });
        QCOMPARE(soundcalls::run(first.job()), Outcome::Done);
        QVERIFY(next.ran->load());
        QVERIFY(!soundcalls::running());
        QVERIFY(!soundcalls::stuck());
    }

    void stuckCases_data()
    {
        QTest::addColumn<QByteArray>("function");
        const QMetaObject& cases = TestSoundCallsThatStick::staticMetaObject;
        for (int i = cases.methodOffset(); i < cases.methodCount(); ++i) {
            const QMetaMethod m = cases.method(i);
            if (m.methodType() == QMetaMethod::Slot && m.access() == QMetaMethod::Private)
                QTest::newRow(m.name().constData()) << m.name();
        }
    }
    void stuckCases()
    {
        QFETCH(QByteArray, function);
        QProcess alone;
        alone.setProcessChannelMode(QProcess::MergedChannels);
        alone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--alone"), QString::fromLatin1(function)});
        QVERIFY(alone.waitForFinished(60000));
        const QByteArray said = alone.readAll();
        QVERIFY2(alone.exitStatus() == QProcess::NormalExit && alone.exitCode() == 0, said.constData());
        QVERIFY2(said.contains("PASS   : TestSoundCallsThatStick::" + function), said.constData());
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--alone") == 0) {
        TestSoundCallsThatStick stuck;
        char* arguments[] = {argv[0], argv[2]};
        return QTest::qExec(&stuck, 2, arguments);
    }
    TestSoundCalls test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sound_calls.moc"
