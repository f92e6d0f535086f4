// Late answers against the simulated radio's delay rules, the figures the
// line ledger's bounds are chosen by (radio/line_ledger.h):
//  - late_answer_<D>_<baud>_overshoot_ms: how much later than the rule's D
//    an answer D ms late is read, median and largest of ten;
//  - refusal_follow_<baud>_ms: how long after a late "?;" of a set command
//    the next query's answer has been read whole, largest of ten;
//  - settle_after_<D>_<baud>_ms: how long the exchange after a query that
//    gave up waits before it writes (the late answer seen and dropped);
//  - ledger_poll_tick_us: what one poll tick's 43 commands cost the ledger
//    when it already holds as many as it keeps (the poll's answers are read
//    past it, so its commands leave only by age or by number).

#include "bench/bench.h"

#include "radio/delay.h"
#include "radio/line_ledger.h"
#include "radio/radio_port.h"
#include "sim/radio_sim.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

using radiosim::FaultRule;

struct Line
{
    radiosim::RadioSim radio;
    RadioPort port;

    bool open(int baud)
    {
        radio.setBaud(baud);
        radio.setPaced(baud != 38400);
        const QString path = radio.start();
        if (path.isEmpty())
            return false;
        port.setDevice(path);
        port.setBaudRate(baud);
        return port.open();
    }
};

// Reads as AwaitAnswer does (every 2 ms) until `whole` holds or `boundMs`;
// the ms from the start when it held, -1 when it did not.
qint64 readUntil(RadioPort& port, QByteArray& received, const std::function<bool(const QByteArray&)>& whole,
                 int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < boundMs) {
        received += port.readAllBuffered();
        if (whole(received))
            return clock.elapsed();
        QThread::msleep(2);
    }
    return -1;
}

void reportSpread(const QString& name, std::vector<double> values)
{
    if (values.empty()) {
        bench::report(name, QStringLiteral("no answer"));
        return;
    }
    std::sort(values.begin(), values.end());
    bench::report(name + QStringLiteral("_median"), values[values.size() / 2]);
    bench::report(name + QStringLiteral("_max"), values.back());
}

} // namespace

BENCH_SUITE(late_answers)
{
    {
        const QByteArray tick = "PS;FA;SM0;PC;AG0;RG0;SC;IF;LK;MT001;CN00;CN01;NA0;RM6;RM8;RM4;RM5;BY;AG0;RG0;MX;AI0;"
                                "RM6;RM8;RM4;RM5;TX;RA0;PA0;BC0;CO00;CO01;NR0;BP00;BP01;RL0;IS0;SH0;AC;SQ0;NB0;GT0;"
                                "EX141;";
        LineLedger ledger;
        for (int i = 0; i < 40; ++i)
            ledger.noteWritten(tick);
        bench::report(QStringLiteral("ledger_poll_tick_us"), bench::medianUs(1000, [&] { ledger.noteWritten(tick); }));
    }
    constexpr int Rounds = 10;
    for (const int baud : {38400, 4800}) {
        for (const int late : {600, 700, 900}) {
            Line line;
            if (!line.open(baud)) {
                bench::report(QStringLiteral("late_answer_%1_%2").arg(late).arg(baud), QStringLiteral("no line"));
                continue;
            }
            std::vector<double> overshoot;
            std::vector<double> settle;
            for (int i = 0; i < Rounds; ++i) {
                line.radio.clearFaultRules();
                line.radio.addFaultRule({"FA", 1, FaultRule::Action::Delay, late, 1});
                QElapsedTimer clock;
                clock.start();
                line.port.writeCommand("FA;");
                QByteArray received;
                const qint64 at = readUntil(line.port, received, [](const QByteArray& r) { return r.endsWith(';'); },
                                            late + 2000);
                if (at >= 0)
                    overshoot.push_back(double(at - late));
                // A query that gives up, then the settling before the next.
                line.radio.clearFaultRules();
                line.radio.addFaultRule({"FA", 1, FaultRule::Action::Delay, late, 1});
                AskRadio(&line.port, "FA;", 50, ToolPumpMs);
                clock.restart();
                SettleLine(&line.port, ToolPumpMs);
                settle.push_back(double(clock.elapsed()));
            }
            reportSpread(QStringLiteral("late_answer_%1_%2_overshoot_ms").arg(late).arg(baud), overshoot);
            reportSpread(QStringLiteral("settle_after_%1_%2_ms").arg(late).arg(baud), settle);
        }

        Line line;
        if (!line.open(baud))
            continue;
        std::vector<double> follow;
        for (int i = 0; i < Rounds; ++i) {
            line.radio.clearFaultRules();
            line.radio.addFaultRule({"AG0100", 1, FaultRule::Action::Refuse, 0, 1});
            line.radio.addFaultRule({"AG0100", 1, FaultRule::Action::Delay, 150, 1});
            line.port.writeCommand("AG0100;");
            QThread::msleep(50);
            line.port.writeCommand("FA;");
            QByteArray received;
            const qint64 refusal =
                readUntil(line.port, received, [](const QByteArray& r) { return r.contains("?;"); }, 2000);
            const auto whole = [](const QByteArray& r) { return r.endsWith(';') && r.size() > 2; };
            const qint64 answer = readUntil(line.port, received, whole, 2000);
            if (refusal >= 0 && answer >= 0)
                follow.push_back(double(answer));
            QThread::msleep(100);
            line.port.readAllBuffered();
        }
        reportSpread(QStringLiteral("refusal_follow_%1_ms").arg(baud), follow);
    }
}
