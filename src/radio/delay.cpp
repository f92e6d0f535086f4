#include "radio/delay.h"

#include "radio/framing.h"
#include "radio/line_ledger.h"
#include "radio/radio_port.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

namespace {
bool g_aborted = false;

// Waits up to `milliseconds`, processing messages each time the pumping
// interval has passed; `done` (if given) is asked after every nap or pump
// how long the wait has run and ends it by returning true. False when the
// program's close cut the wait short.
bool waitWithMessages(int milliseconds, int pumpIntervalMs, const std::function<bool(qint64)>& done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    do {
        if (g_aborted)
            return false;
        const qint64 now = clock.elapsed();
        if (now - last >= pumpIntervalMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            last = now;
        } else {
            // Sleep a little instead of spinning, never past the next pump or the end.
            const qint64 untilPump = pumpIntervalMs - (now - last);
            const qint64 untilEnd = milliseconds - now;
            const qint64 nap = std::min<qint64>({untilPump, untilEnd, 2});
            if (nap > 0)
                QThread::msleep(static_cast<unsigned long>(nap));
        }
        if (done && !g_aborted && done(clock.elapsed()))
            return true;
    } while (clock.elapsed() < milliseconds);
    return !g_aborted;
}
} // namespace

void setDelaysAborted(bool aborted) { g_aborted = aborted; }
bool delaysAborted() { return g_aborted; }

bool DelayWithMessages(int milliseconds, int pumpIntervalMs)
{
    return waitWithMessages(milliseconds, pumpIntervalMs, {});
}

QByteArray AwaitAnswer(RadioPort* port, int leastMs, int pumpIntervalMs, const AnswerArriving& arriving,
                       const std::function<bool()>& goesOn)
{
    // Anything may run inside the wait, the port's deletion included.
    const QPointer<RadioPort> p(port);
    QByteArray received;
    bool read = false;
    const bool uncut = waitWithMessages(leastMs + AnswerReadOnMs, pumpIntervalMs, [&](qint64 elapsed) {
        if (!p || !p->isOpen() || (goesOn && !goesOn()))
            return true;
        if (elapsed < leastMs)
            return false;
        received += p->readAllBuffered();
        read = true;
        return !arriving(received);
    });
    // The program's close ends the wait at once: what has come is taken all
    // the same, as after a plain wait.
    if (!uncut && !read && p && p->isOpen())
        received = p->readAllBuffered();
    if (p)
        LineLedger::of(p)->take(received);
    return received;
}

bool SettleLine(RadioPort* port, int pumpIntervalMs, const std::function<bool()>& goesOn)
{
    const QPointer<RadioPort> p(port);
    if (!p || !p->isOpen() || g_aborted)
        return false;
    const QPointer<LineLedger> ledger(LineLedger::of(port));
    ledger->take(port->readAllBuffered());
    if (!ledger->owesAnswer() && !ledger->midFrame())
        return true;
    qint64 lastData = 0;
    bool cut = false;
    // Owed answers count as lost by the bound; a frame that keeps coming
    // past it is not waited for longer than that again.
    waitWithMessages(2 * LineLedger::LateAnswerBoundMs, pumpIntervalMs, [&](qint64 elapsed) {
        if (!p || !p->isOpen() || !ledger || (goesOn && !goesOn())) {
            cut = true;
            return true;
        }
        const QByteArray bytes = p->readAllBuffered();
        if (!bytes.isEmpty()) {
            lastData = elapsed;
            ledger->take(bytes);
        }
        if (ledger->owesAnswer())
            return false;
        return !ledger->midFrame() || elapsed - lastData >= LineLedger::QuietMs;
    });
    if (cut || g_aborted || !p || !p->isOpen() || !ledger)
        return false;
    ledger->dropCarry();
    return true;
}

QByteArray AskRadio(RadioPort* port, const QByteArray& query, int leastMs, int pumpIntervalMs,
                    const std::function<bool()>& goesOn)
{
    const QPointer<RadioPort> p(port);
    // An earlier command asking the same whose answer has not come (a
    // refresh's read that nobody waited on) is answered first, with the same
    // letters: the line is settled until that answer has been dropped.
    if (p && p->isOpen())
        LineLedger::of(p)->expectAnswersLike(query);
    if (!SettleLine(port, pumpIntervalMs, goesOn) || !p)
        return {};
    const QPointer<LineLedger> ledger(LineLedger::of(port));
    const quint64 seq = ledger->nextSeq();
    const int stray = ledger->pendingBefore(seq);
    if (!port->writeCommand(query))
        return {};

    QByteArray received;
    framing::QueryAnswer found;
    bool read = false;
    // When the last "?;" that may be another command's came.
    qint64 strayAt = -1;
    int passed = 0;
    bool stopped = false;
    const int readOnEnd = leastMs + AnswerReadOnMs;
    const bool uncut =
        waitWithMessages(readOnEnd + LineLedger::RefusalFollowMs, pumpIntervalMs, [&](qint64 elapsed) {
            if (!p || !p->isOpen() || (goesOn && !goesOn())) {
                stopped = true;
                return true;
            }
            if (elapsed < leastMs)
                return false;
            received += p->readAllBuffered();
            read = true;
            found = framing::findAnswer(query, received, stray);
            if (found.state != framing::QueryAnswer::State::Arriving)
                return true;
            if (found.passedRefusals > passed) {
                passed = found.passedRefusals;
                strayAt = elapsed;
            }
            if (elapsed < readOnEnd)
                return false;
            // The query's own answer comes right behind an earlier
            // command's refusal; when nothing follows, the "?;" was its own.
            return strayAt < 0 || elapsed - strayAt >= LineLedger::RefusalFollowMs;
        });
    if (!uncut && !read && p && p->isOpen()) {
        received = p->readAllBuffered();
        found = framing::findAnswer(query, received, stray);
    }
    if (ledger)
        ledger->take(received);

    switch (found.state) {
    case framing::QueryAnswer::State::Answered:
    case framing::QueryAnswer::State::Refused:
        return found.answer;
    case framing::QueryAnswer::State::Garbled:
        return {};
    case framing::QueryAnswer::State::Arriving:
        break;
    }
    // Its answer may still come: the next exchange waits for it first. A
    // "?;" with nothing behind it is the query's refusal; its answer is
    // owed all the same, in case the "?;" was an earlier command's after all.
    if (ledger)
        ledger->expectAnswer(seq);
    if (found.passedRefusals > 0 && uncut && !stopped)
        return QByteArrayLiteral("?;");
    return {};
}

bool queryAnswerArriving(const QByteArray& received) { return !received.endsWith(';'); }

bool setAnswerArriving(const QByteArray& received)
{
    return !received.isEmpty() && !received.endsWith(';');
}
