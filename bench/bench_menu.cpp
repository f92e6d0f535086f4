// The menu window against the simulated radio on a paced 38400-baud line:
// how long "Read all" and the write of a loaded file take, and the longest
// time the window went without processing events meanwhile.

#include "bench/bench.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "support/menu_window_fixture.h"
#include "tools/menu_window.h"

namespace {

// The longest pause between two turns of the event loop while it runs.
class GapMeter
{
public:
    GapMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace

BENCH_SUITE(menu_editor)
{
    {
        MenuWindowFixture fx;
        fx.radio.setPaced(true);
        if (!fx.startConnected()) {
            bench::report(QStringLiteral("menu_editor"), QStringLiteral("radio not identified"));
            return;
        }
        const QString file = fx.filePath(QStringLiteral("bench.F9A"));
        double readS = -1;
        double writeS = -1;
        double gapMs = -1;
        menuwindow::run([&] {
            GapMeter gaps;
            QElapsedTimer clock;
            clock.start();
            if (!menuwindow::readAll())
                return;
            readS = clock.elapsed() / 1000.0;

            fx.recorder.fileAnswers << file;
            Form5->SpeedButton4Click();
            // From the file's load to the end of the write, the timer's 200 ms included.
            fx.recorder.fileAnswers << file;
            clock.restart();
            Form5->SpeedButton5Click();
            if (!QTest::qWaitFor(menuwindow::idle, 30000))
                return;
            writeS = clock.elapsed() / 1000.0;
            gapMs = gaps.longestMs();
        });
        bench::report(QStringLiteral("menu_read_all_s"), readS);
        bench::report(QStringLiteral("menu_write_all_s"), writeS);
        bench::report(QStringLiteral("menu_longest_event_gap_ms"), gapMs);
    }
}
