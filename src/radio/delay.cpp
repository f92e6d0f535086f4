#include "radio/delay.h"

#include "radio/framing.h"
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
    return received;
}

QByteArray AskRadio(RadioPort* port, const QByteArray& query, int leastMs, int pumpIntervalMs,
                    const std::function<bool()>& goesOn)
{
    if (!port || !port->isOpen())
        return {};
    port->readAllBuffered();
    if (!port->writeCommand(query))
        return {};
    const auto arriving = [&query](const QByteArray& received) {
        return framing::findAnswer(query, received).state == framing::QueryAnswer::State::Arriving;
    };
    const framing::QueryAnswer found =
        framing::findAnswer(query, AwaitAnswer(port, leastMs, pumpIntervalMs, arriving, goesOn));
    switch (found.state) {
    case framing::QueryAnswer::State::Answered:
    case framing::QueryAnswer::State::Refused:
        return found.answer;
    case framing::QueryAnswer::State::Arriving:
    case framing::QueryAnswer::State::Garbled:
        break;
    }
    return {};
}

bool queryAnswerArriving(const QByteArray& received) { return !received.endsWith(';'); }

bool setAnswerArriving(const QByteArray& received)
{
    return !received.isEmpty() && !received.endsWith(';');
}
