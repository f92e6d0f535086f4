// How long the whole program takes to create its fourteen windows.

#include "bench/bench.h"

#include <QCoreApplication>

#include "app/forms.h"
#include "support/app_fixture.h"

BENCH_SUITE(startup)
{
    const double us = bench::medianUs(5, [] {
        AppFixture app;
        app.start();
        QCoreApplication::processEvents();
        app.stop();
    });
    bench::report(QStringLiteral("startup_ms"), us / 1000.0);
    bench::report(QStringLiteral("startup_rss_kb"), double(bench::residentKb()));
}
