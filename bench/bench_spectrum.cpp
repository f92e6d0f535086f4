// Spectrum: what one tick's drawing costs (the Rx Audio window with
// everything on, at design size and enlarged, and the mini spectrum).

#include "bench/bench.h"

#include <cmath>

#include "audio/spectrum_drawing.h"

namespace {

// Fills every bin with a small value between 0 and 0.002 that follows a sine, then sets bins 33,
// 557 and 1000 far above that floor, so FrameBins must exceed 1000 for the last write to be in
// range.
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
    // The waterfall is 4 pixels narrower than the image and 37 rows high, and it is filled black
    // so the timed draws start from a defined picture.
    QImage waterfall(w - 4, 37, QImage::Format_RGB32);
    waterfall.fill(Qt::black);
    spectrum::RxWork work;
    spectrum::RxOptions o;
    o.peakSearch = o.toneSearch = o.waterfall = o.filled = o.measure = true;
    o.marker1Hz = 600.0;
    o.marker2Hz = 1000.0;
    // The work object is built once and reused across all 1000 timed draws, as it would be from
    // tick to tick; the median in microseconds is divided by 1000 to give milliseconds.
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
}
