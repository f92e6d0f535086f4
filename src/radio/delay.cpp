#include "radio/delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
bool g_aborted = false;
}

void setDelaysAborted(bool aborted) { g_aborted = aborted; }
bool delaysAborted() { return g_aborted; }

bool DelayWithMessages(int milliseconds, int pumpIntervalMs)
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
    } while (clock.elapsed() < milliseconds);
    return !g_aborted;
}
