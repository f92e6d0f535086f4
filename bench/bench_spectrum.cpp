// Spectrum: what one tick's drawing costs (the Rx Audio window with
// everything on, at design size and enlarged, and the mini spectrum), and
// what the whole program costs with audio on and the window open.

#include "bench/bench.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/forms.h"
#include "app/tform1.h"
#include "audio/spectrum_drawing.h"
#include "support/app_fixture.h"
#include "support/sound_server_fixture.h"
#include "widgets/speed_button.h"

namespace {

spectrum::Frame benchFrame()
{
    spectrum::Frame f;
    for (int i = 0; i < spectrum::FrameBins; ++i)
        f[std::size_t(i)] = float(0.001 * (1.0 + std::sin(i * 0.37)));
    f[33] = 0.05f;
    f[557] = 0.4f;
    f[1000] = 0.2f;
    return f;
}

double rxTickMs(int w, int h)
{
    const spectrum::Frame frame = benchFrame();
    QImage image(w, h, QImage::Format_RGB32);
    QImage waterfall(w - 4, 37, QImage::Format_RGB32);
    waterfall.fill(Qt::black);
    spectrum::RxWork work;
    spectrum::RxOptions o;
    o.peakSearch = o.toneSearch = o.waterfall = o.filled = o.measure = true;
    o.marker1Hz = 600.0;
    o.marker2Hz = 1000.0;
    return bench::medianUs(1000, [&] { spectrum::drawRxAudioSpectrum(image, waterfall, frame, o, work); }) / 1000.0;
}

} // namespace

BENCH_SUITE(spectrum)
{
    bench::report(QStringLiteral("spectrum_rx_tick_ms"), rxTickMs(606, 235));
    bench::report(QStringLiteral("spectrum_rx_tick_enlarged_ms"), rxTickMs(970, 376));
    {
        const spectrum::Frame frame = benchFrame();
        QImage image(160, 60, QImage::Format_RGB32);
        spectrum::CurveWork work;
        const double us = bench::medianUs(1000, [&] { spectrum::drawMiniSpectrum(image, frame, {5, true, false}, work); });
        bench::report(QStringLiteral("spectrum_mini_tick_ms"), us / 1000.0);
    }

    SoundServerFixture server;
    if (!server.start()) {
        bench::report(QStringLiteral("spectrum_window_cpu_percent"), QStringLiteral("no sound server"));
        return;
    }
    AppFixture app;
    app.start();
    Form1->SpeedButton38Click();
    if (!Form1->SpeedButton38->isOn() || !Form1->Timer_audio->isActive()) {
        bench::report(QStringLiteral("spectrum_window_cpu_percent"), QStringLiteral("audio did not start"));
        return;
    }
    Form1->Image1DblClick();
    Form10->Check_WF->setChecked(true);
    Form10->Check_WF1->setChecked(true);
    Form10->SpeedButton2Click();
    Form10->SpeedButton4Click();
    Form10->SpeedButton5Click();
    Form10->SpeedButton6Click();
    const auto tone = server.play(QStringLiteral("rx"), {{1000.0, 0.3}, {88.5, 0.1}}, 40000);
    QTest::qWait(1000);
    const double cpu0 = bench::processCpuMs();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(30000);
    bench::report(QStringLiteral("spectrum_window_cpu_percent"),
                  100.0 * (bench::processCpuMs() - cpu0) / double(clock.elapsed()));
    Form10->close();
    Form1->SpeedButton38Click();
}
