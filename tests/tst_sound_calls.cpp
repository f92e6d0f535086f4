// Sound calls: a job runs on a thread of its own while the caller's events
// go on, calls asked for during another's wait are queued or refused, the
// bound holds for each call of a job, a job that does not return within it
// is left until it does (what it made then undone, what waited behind it
// run), and each job's outcome is its own, settled at its bound even while a
// nested event loop (a message box) holds the wait.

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

// Each of these leaves the sound system stuck for a while, so each runs in
// a process of its own (see TestSoundCalls::stuckCases): a failure midway
// must not leave the others a hang.
class TestSoundCallsThatStick : public QObject
{
    Q_OBJECT

private slots:
    // Left while it hangs: what may wait is held, the rest refused. Once it
    // returns, what it made is undone first, then the held job runs, and
    // calls run again; one asked for while the held job runs waits its turn.
    void aJobThatHangsIsLeftUntilItReturns()
    {
        HeldJob hanging;
        auto undoneWhileStuck = std::make_shared<std::atomic<int>>(-1);
        const Outcome outcome = soundcalls::run(
            [job = hanging.job(), undoneWhileStuck] {
                soundcalls::ifAbandoned([undoneWhileStuck] { undoneWhileStuck->store(soundcalls::stuck()); });
                job();
            },
            false, 200);
        QCOMPARE(outcome, Outcome::Abandoned);
        QVERIFY(soundcalls::stuck());
        QCOMPARE(soundcalls::hangs(), 1u);
        QVERIFY(!soundcalls::running());
        bool ran = false;
        QCOMPARE(soundcalls::run([&] { ran = true; }), Outcome::Refused);
        QVERIFY(!ran);
        HeldJob held;
        std::optional<Outcome> heldEnded;
        QCOMPARE(soundcalls::run(held.job(), true, soundcalls::BoundMs, [&](Outcome o) { heldEnded = o; }),
                 Outcome::Queued);
        QCOMPARE(undoneWhileStuck->load(), -1);

        hanging.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!soundcalls::stuck(), 5000);
        QCOMPARE(undoneWhileStuck->load(), 1);
        QVERIFY(soundcalls::busy());
        // Asked for while the held job runs, with nobody waiting for it.
        QTimer::singleShot(50, this, [&] { held.letGo(); });
        QCOMPARE(soundcalls::run([&] { ran = true; }), Outcome::Done);
        QVERIFY(ran);
        QVERIFY(held.returned->load());
        QCOMPARE(heldEnded, std::optional<Outcome>(Outcome::Done));
        QVERIFY(!soundcalls::busy());
        QCOMPARE(soundcalls::hangs(), 1u);
    }

    // A message box opened during the wait holds the caller past the
    // job's bound. The job is abandoned at its bound all the same, though it
    // returns before the box closes; a job queued behind it is held until
    // then, and runs.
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
            QVERIFY(!behind.ended);
            QVERIFY(!behind.ran->load());
            slow.letGo();
            QTRY_COMPARE_WITH_TIMEOUT(behind.ended, std::optional<Outcome>(Outcome::Done), 5000);
        });
        const Outcome outcome = soundcalls::run(slow.job(), false, 300);
        QVERIFY(boxShown);
        QCOMPARE(outcome, Outcome::Abandoned);
        QCOMPARE(queued, Outcome::Queued);
        QVERIFY(behind.ran->load());
        QVERIFY(!soundcalls::stuck());
        QVERIFY(!soundcalls::running());
    }

    // A queued job that hangs is its own: the call before it returned in
    // time and says so; what was queued behind the hanging one is held, and
    // runs once it has returned.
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
        QVERIFY(!afterIt.ended);
        QVERIFY(!afterIt.ran->load());
        QVERIFY(soundcalls::stuck());
        hanging.letGo();
        QTRY_COMPARE_WITH_TIMEOUT(afterIt.ended, std::optional<Outcome>(Outcome::Done), 5000);
        QVERIFY(afterIt.ran->load());
        QVERIFY(!soundcalls::stuck());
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

    // A slow sound system is not a stuck one: the bound holds for each of a
    // job's calls, not for their sum. A job whose calls each answer within
    // it is done, however long it took; one call past it is abandoned, and
    // once it returns the sound system is used again. What a job made is
    // undone only when the job was abandoned.
    void theBoundHoldsForEachCall_data()
    {
        QTest::addColumn<int>("callMs");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("four calls, each within the bound") << 150 << true << Outcome::Done;
        QTest::newRow("one call past the bound") << 600 << false << Outcome::Abandoned;
    }
    void theBoundHoldsForEachCall()
    {
        QFETCH(int, callMs);
        QFETCH(bool, answers);
        QFETCH(Outcome, outcome);
        auto undone = std::make_shared<std::atomic<bool>>(false);
        auto returned = std::make_shared<std::atomic<bool>>(false);
        const unsigned hangsBefore = soundcalls::hangs();
        const Outcome o = soundcalls::run(
            [=] {
                soundcalls::ifAbandoned([undone] { undone->store(true); });
                for (int call = 0; call < 600 / callMs; ++call) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(callMs));
                    if (answers)
                        soundcalls::answered();
                }
                returned->store(true);
            },
            false, 400);
        QCOMPARE(o, outcome);
        QCOMPARE(soundcalls::hangs() - hangsBefore, outcome == Outcome::Abandoned ? 1u : 0u);
        QTRY_VERIFY_WITH_TIMEOUT(!soundcalls::stuck() && returned->load(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!soundcalls::busy(), 5000);
        QCOMPARE(undone->load(), outcome == Outcome::Abandoned);
        bool ran = false;
        QCOMPARE(soundcalls::run([&] { ran = true; }), Outcome::Done);
        QVERIFY(ran);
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
