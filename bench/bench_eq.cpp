// What the equalizer chart costs: one whole redraw on the enlarged chart
// (800 x 301), which every slider step of the equalizer window runs.

#include "bench/bench.h"

#include "tools/eq_chart.h"

BENCH_SUITE(eq_chart)
{
    eq::ChartModel m;
    m.bands = {eq::Band{-6, 3, 1, true}, eq::Band{8, 13, 1, true}, eq::Band{10, 25, 1, true}};
    m.micEq = true;
    m.passLow = 300;
    m.passHigh = 2700;
    m.dark = true;
    QImage sink;
    const double us = bench::medianUs(200, [&] { sink = eq::DrawEqChart(m, 800, 301); });
    bench::report(QStringLiteral("eq_chart_800x301_ms"), us / 1000.0);
}
