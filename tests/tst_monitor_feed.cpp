// The ring between the monitor's input and output, against a model of the
// two streams: an output that reads a block at a time on its own clock, and
// input blocks that come on another clock, bunched and sometimes late, as
// the sound server delivers them on a busy machine.

#include <QtTest>

#include <cmath>
#include <vector>

#include "audio/monitor_feed.h"

namespace {

constexpr double Rate = 44100.0;
constexpr std::size_t Block = 1024;
constexpr std::size_t Target = 5 * Block;
constexpr double ToneHz = 1000.0;

struct Played
{
    unsigned holes = 0;           // output blocks the ring could not fill
    std::size_t lost = 0;         // input frames that did not fit
    std::size_t skipped = 0;      // input frames let go after a stall
    double lowest = 1e9, highest = 0; // the ring's level, as the output found it
    double ratio = 0;
    double steepest = 0;          // largest step between two played samples
};

// Runs the model for `seconds` of the output's clock. The input runs
// `drift` faster, comes `bunch` blocks at a time, and every `lateEveryS`
// seconds one bunch comes `lateMs` late (the rest on time, so the late ones
// then arrive together). The input is a tone; what is counted is what
// happens after `settleS`.
Played run(double drift, int bunch, int lateMs, double lateEveryS, double seconds, double settleS)
{
    audio::MonitorFeed feed(Rate, Target);
    std::vector<float> block(Block), out(Block);
    Played p;
    double phase = 0;
    float last = 0;
    const double inputRate = Rate * (1.0 + drift);
    const double bunchS = double(std::size_t(bunch) * Block) / inputRate;
    const double outputS = double(Block) / Rate;
    double nextBunch = 0, nextRead = 0;
    std::size_t written = 0, read = 0;
    int lateDone = 0;
    std::size_t lostBefore = 0, skippedBefore = 0;
    unsigned underrunsBefore = 0;
    for (int step = 0; step < int(seconds * 1000); ++step) {
        const double now = step / 1000.0;
        const bool settled = now >= settleS;
        if (!settled) {
            lostBefore = feed.framesLost();
            skippedBefore = feed.framesSkipped();
            underrunsBefore = feed.underruns();
        }
        // The input's bunches, one of them late now and then.
        const bool late = lateMs > 0 && int(nextBunch / lateEveryS) > lateDone;
        while (now >= nextBunch + (late ? lateMs / 1000.0 : 0.0)) {
            if (late)
                lateDone = int(nextBunch / lateEveryS);
            for (int b = 0; b < bunch; ++b) {
                for (float& x : block) {
                    x = float(0.5 * std::sin(phase));
                    phase += 2.0 * M_PI * ToneHz / inputRate;
                }
                feed.write(block.data(), Block);
                written += Block;
            }
            nextBunch += bunchS;
            if (!late)
                break;
        }
        if (now >= nextRead) {
            feed.read(out.data(), Block);
            read += Block;
            nextRead += outputS;
            if (settled)
                for (float x : out) {
                    p.steepest = std::max(p.steepest, double(std::abs(x - last)));
                    last = x;
                }
            else
                last = out.back();
        }
    }
    (void)written;
    (void)read;
    p.holes = feed.underruns() - underrunsBefore;
    p.lost = feed.framesLost() - lostBefore;
    p.skipped = feed.framesSkipped() - skippedBefore;
    p.ratio = feed.ratio();
    return p;
}

} // namespace

class TestMonitorFeed : public QObject
{
    Q_OBJECT

private slots:
    // Once settled, the ring neither runs dry nor overflows, the ratio has
    // learnt the clocks' difference, and the tone is played without a jump
    // (a sine of amplitude 0.5 at 1 kHz moves at most 0.071 a sample; a
    // hole or a skip jumps further).
    void settlesAndPlaysWhole_data()
    {
        QTest::addColumn<double>("drift");
        QTest::addColumn<int>("bunch");
        QTest::addColumn<int>("lateMs");
        QTest::newRow("one clock, a block at a time") << 0.0 << 1 << 0;
        QTest::newRow("one clock, three blocks at a time") << 0.0 << 3 << 0;
        QTest::newRow("input 100 ppm fast") << 0.0001 << 2 << 0;
        QTest::newRow("input 3.5 % fast, bunched") << 0.035 << 3 << 0;
        QTest::newRow("input 3.5 % slow, bunched") << -0.035 << 3 << 0;
        QTest::newRow("a bunch 50 ms late every 3 s") << 0.02 << 2 << 50;
    }
    void settlesAndPlaysWhole()
    {
        QFETCH(double, drift);
        QFETCH(int, bunch);
        QFETCH(int, lateMs);
        const Played p = run(drift, bunch, lateMs, 3.0, 90.0, 30.0);
        QCOMPARE(p.holes, 0u);
        QCOMPARE(p.lost, std::size_t(0));
        QCOMPARE(p.skipped, std::size_t(0));
        if (lateMs == 0)
            QVERIFY2(std::abs(p.ratio - (1.0 + drift)) < 0.002, qPrintable(QString::number(p.ratio, 'f', 5)));
        QVERIFY2(p.steepest < 0.08, qPrintable(QString::number(p.steepest)));
    }

    // An input later than the level could cover makes one hole each time.
    // What was held up then comes bunched: a little above the target it is
    // taken out by the ratio, far above it the oldest is let go down to the
    // target, not played late. The ring never overflows.
    void aStallLongerThanTheLevel_data()
    {
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<bool>("letGo");
        QTest::newRow("150 ms") << 150 << false;
        QTest::newRow("400 ms") << 400 << true;
    }
    void aStallLongerThanTheLevel()
    {
        QFETCH(int, lateMs);
        QFETCH(bool, letGo);
        const Played p = run(0.0, 1, lateMs, 5.0, 60.0, 10.0);
        // A stall every 5 s over the 50 s counted: each a run of output
        // blocks the ring could not fill, for as long as it lasts, no more.
        const unsigned blocksPerStall = unsigned(lateMs * Rate / 1000.0 / double(Block)) + 1;
        QVERIFY2(p.holes >= 9 && p.holes <= 11 * blocksPerStall, qPrintable(QString::number(p.holes)));
        QCOMPARE(p.skipped > 0, letGo);
        QCOMPARE(p.lost, std::size_t(0));
    }

    // The output plays silence until the target is first reached.
    void waitsForTheTargetAtTheStart()
    {
        audio::MonitorFeed feed(Rate, Target);
        const std::vector<float> block(Block, 0.25f);
        std::vector<float> out(Block, 1.0f);
        feed.write(block.data(), Block);
        feed.read(out.data(), Block);
        QVERIFY(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
        for (int i = 0; i < 4; ++i)
            feed.write(block.data(), Block);
        feed.read(out.data(), Block);
        QVERIFY(std::all_of(out.begin() + 1, out.end(), [](float x) { return x == 0.25f; }));
        QCOMPARE(feed.underruns(), 0u);
    }

    // Silence in (a block the sound system marks as such) plays as silence.
    void silenceInPlaysSilence()
    {
        audio::MonitorFeed feed(Rate, Block);
        std::vector<float> out(Block, 1.0f);
        feed.write(nullptr, 2 * Block);
        feed.read(out.data(), Block);
        QVERIFY(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
    }
};

QTEST_APPLESS_MAIN(TestMonitorFeed)
#include "tst_monitor_feed.moc"
