/*
 * Turns FFT frames into pictures and readings for the mini spectrum and the Rx Audio analyser. The
 * capture publishes a frame under a mutex, and the drawing side copies it out with non-finite
 * values zeroed. A draw smooths the bins, copies a cached background grid, then paints the curve
 * or bars, the frame, an optional waterfall row and vertical lines for peak, tone and markers.
 * CurveWork and RxWork carry the cached background and scratch arrays between calls; the
 * background is redrawn whenever the picture's size, format, theme or texts differ from the last
 * call. Helpers convert between frequency, bin and x, and format tones and marker ranges.
 */
#include "audio/spectrum_drawing.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "app/util.h"
#include "radio/tone_tables.h"

namespace spectrum {

namespace {

// publishFrame, copyFrame and clearFrame touch published only while holding this mutex.
std::mutex frameMutex;
Frame published{};

// Bins up to this one lie within 0..4000 Hz on the curves.
constexpr int LastShownBin = 1485;
// The tone search covers bins 0..97 inclusive, 98 bins.
constexpr int ToneBins = 97;

// NaN and infinities count as 0 in sums and comparisons.
double finiteOr0(double v) { return std::isfinite(v) ? v : 0.0; }

// Round of a value that may be far outside the picture: kept within a range
// an int holds, so a huge magnitude draws off the edge instead of wrapping.
int nearestClamped(double v) { return util::nearestInt(std::clamp(v, -1.0e6, 1.0e6)); }

// Level in dB clamped to -60..0; the added 1e-6 keeps log10 away from 0, e.g. magnitude 0.01 gives
// about -20 dB and 0 gives -60.
double levelDb(float magnitude) { return std::clamp(10.0 * std::log10(std::fabs(double(magnitude)) + 0.000001), -60.0, 0.0); }

// -60 dB maps to row h and 0 dB to row 0, e.g. -30 dB at h 200 gives row 100.
int yOfDb(double v, int h) { return h - util::nearestInt((v + 60.0) / 60.0 * h); }

// Later code writes QRgb rows and copies scan lines directly, which needs 32-bit pixels.
void ensureRgb32(QImage& image)
{
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
}

QPen pen(const QColor& colour, int width = 1)
{
    QPen p(colour);
    p.setWidth(width);
    return p;
}

// Verticals every 500 Hz, horizontals every 10 dB.
template <typename VerticalColour>
void drawGrid(QPainter& p, int w, int h, VerticalColour vertical, const QColor& horizontal)
{
    // Verticals at 500..4000 Hz in 500 Hz steps, e.g. 2000 Hz at w 606 lands at x 303.
    for (int f = 500; f <= 4000; f += 500) {
        p.setPen(pen(vertical(f)));
        const int x = frequencyX(f, w);
        p.drawLine(x, 0, x, h);
    }
    p.setPen(pen(horizontal));
    for (int d = -60; d <= 0; d += 10) {
        const int y = yOfDb(d, h);
        p.drawLine(0, y, w, y);
    }
}

void drawVertical(QPainter& p, int x, int h, const QColor& colour)
{
    p.setPen(pen(colour));
    p.drawLine(x, 0, x, h);
}

// The curve through bins 0..1485 as one polyline.
void drawOutline(QPainter& p, CurveWork& work, int w, int h, bool linear)
{
    for (int i = 0; i <= LastShownBin; ++i) {
        const double s = work.smoothed[std::size_t(i)];
        // Linear scale plots twice the value plus a small lift, clamped only to stay in int range;
        // dB scale goes through levelDb. Bin 0 is pinned to x 0 so the curve starts at the left
        // edge.
        const int y = linear ? h - nearestClamped((s * 2.0 + 0.0125) * h) : yOfDb(levelDb(float(s)), h);
        const int x = i == 0 ? 0 : frequencyX(binFrequency(i), w);
        work.points[std::size_t(i)] = QPoint(x, y);
    }
    p.drawPolyline(work.points.data(), LastShownBin + 1);
}

void drawBars(QPainter& p, const Bins& s, int w, int h, bool linear, const QColor& colour)
{
    for (int i = 0; i <= LastShownBin; ++i) {
        const int x0 = frequencyX(binFrequency(i), w);
        const int x1 = frequencyX(binFrequency(i + 1), w);
        // Bins that stay within one pixel column draw nothing; the bin whose right edge reaches a
        // new column fills from x0 up to it.
        if (x1 <= x0)
            continue;
        const double v = s[std::size_t(i)];
        const int y = linear ? h - util::nearestInt(std::clamp(v * 2.0 + 0.0125, 0.0, 1.0) * h) : yOfDb(levelDb(float(v)), h);
        // A bar at the floor (y equal to h) has no height and is skipped.
        if (y < h)
            p.fillRect(QRect(QPoint(x0, y), QPoint(x1 - 1, h - 1)), colour);
    }
}

// The grid broken where texts lie over the picture.
void clearTexts(QPainter& p, const TextAreas& texts, const QColor& background)
{
    // Each text rectangle is cleared with a 1 px margin around it.
    for (const QRect& r : texts)
        p.fillRect(r.adjusted(-1, -1, 1, 1), background);
}

// Puts the background and grid under a picture: drawn by `draw` into the
// cached layer when the picture's size, theme or texts are new, then copied.
template <typename Draw>
void paintBackground(QImage& image, CurveWork& work, bool dark, const TextAreas& texts, Draw draw)
{
    // The cached layer is redrawn only when something it depends on changed; otherwise each frame
    // just copies it.
    if (work.background.size() != image.size() || work.background.format() != image.format()
        || work.backgroundDark != dark || work.backgroundTexts != texts) {
        work.background = QImage(image.size(), image.format());
        work.backgroundDark = dark;
        work.backgroundTexts = texts;
        draw(work.background);
    }
    // A picture still shown elsewhere would be copied first, only to be
    // overwritten here: a fresh one does.
    if (!image.isDetached())
        image = QImage(image.size(), image.format());
    // Both images share size and format, so each scan line copies as bytesPerLine bytes.
    const auto lineBytes = std::size_t(image.bytesPerLine());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), work.background.constScanLine(y), lineBytes);
}

void drawRxFrame(QPainter& p, int w, int h, const QColor& colour)
{
    p.setPen(pen(colour, 2));
    // Two-pixel lines along all four edges, drawn after the curve so they cover it.
    p.drawLine(0, h - 1, w, h - 1);
    p.drawLine(0, 1, w, 1);
    p.drawLine(1, 0, 1, h);
    p.drawLine(w - 1, 0, w - 1, h);
}

// Clamps to 0..255, then truncates.
int clampByte(double v) { return int(std::clamp(v, 0.0, 255.0)); }

} // namespace

void publishFrame(const float* bins)
{
    std::lock_guard<std::mutex> lock(frameMutex);
    // Copies as many floats as a frame holds, so bins must point to at least that many.
    std::memcpy(published.data(), bins, sizeof(float) * published.size());
}

void copyFrame(Frame& out)
{
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        // The copy is taken under the lock and cleaned outside it, keeping the lock short.
        out = published;
    }
    for (float& v : out)
        if (!std::isfinite(v))
            v = 0.0f;
}

// Zeroes the published frame, so the next copy reads silence.
void clearFrame()
{
    std::lock_guard<std::mutex> lock(frameMutex);
    published.fill(0.0f);
}

QImage& ensureSurface(QImage& canvas, QSize size, const QColor& fill)
{
    // Recreated and filled only when the size or format differ; otherwise the existing pixels are
    // kept.
    if (canvas.size() != size || canvas.format() != QImage::Format_RGB32) {
        canvas = QImage(size, QImage::Format_RGB32);
        canvas.fill(fill);
    }
    return canvas;
}

int FrequencyToBin(double frequency)
{
    // E.g. 1000 Hz gives 1000 / 22050 × 8192 ≈ 371.52, rounded to bin 372.
    return nearestClamped(frequency / 22050.0 * 4096.0 * 2.0);
}

// 0..4000 Hz spans the whole width, e.g. 2000 Hz at w 606 gives x 303.
int frequencyX(double frequency, int w) { return nearestClamped(frequency / 4000.0 * w); }

// Box average with half = width / 2 bins on each side, the window shrinking at both ends; width 0
// or 1 copies the values. E.g. width 5: bin 10 averages bins 8..12, bin 0 averages bins 0..2.
void smooth(const Frame& frame, int width, Bins& out)
{
    // Each bin's value is taken once; the sums add them in the same order.
    std::array<double, DrawnBins> v;
    for (int i = 0; i < DrawnBins; ++i)
        v[std::size_t(i)] = finiteOr0(frame[std::size_t(i)]);
    const int half = std::max(0, width) / 2;
    for (int i = 0; i < DrawnBins; ++i) {
        const int lo = std::max(0, i - half);
        const int hi = std::min(DrawnBins - 1, i + half);
        double sum = 0.0;
        for (int k = lo; k <= hi; ++k)
            sum += v[std::size_t(k)];
        out[std::size_t(i)] = float(sum / (hi - lo + 1));
    }
}

// Strongest of bins 0..97 after a weight falling linearly with the index, counting only values
// above the bin sum divided by divisor; -1 when none qualifies. With divisor 97 bin 97 keeps 7 %
// of its value, with 195 about 54 %.
int toneSearch(const Frame& frame, int divisor)
{
    double sum = 0.0;
    for (int i = 0; i <= ToneBins; ++i)
        sum += finiteOr0(frame[std::size_t(i)]);
    const double avg = sum / divisor;
    double peak = -1.0;
    int peakIndex = -1;
    for (int i = 0; i <= ToneBins; ++i) {
        const double a = finiteOr0(frame[std::size_t(i)]) * (1.0 - (double(i) / divisor) * 0.93);
        if (a > peak && a > avg) {
            peak = a;
            peakIndex = i;
        }
    }
    return peakIndex;
}

// Strongest smoothed bin from 102 up that also exceeds that range's sum divided by DrawnBins; -1
// when none does.
int peakSearch(const Bins& s)
{
    constexpr int k0 = 102;
    double sum = 0.0;
    for (int i = k0; i < DrawnBins; ++i)
        sum += s[std::size_t(i)];
    const double avg = sum / DrawnBins;
    double peak = -1.0;
    int peakIndex = -1;
    for (int i = k0; i < DrawnBins; ++i) {
        const double v = s[std::size_t(i)];
        if (v > peak && v > avg) {
            peak = v;
            peakIndex = i;
        }
    }
    // A maximum no larger than the bin below it is no peak: it is the
    // falling skirt of a tone below the range, seen at the range's edge.
    if (peakIndex >= 0 && peak <= s[std::size_t(peakIndex - 1)])
        return -1;
    return peakIndex;
}

// Level difference in dB between the highest and lowest bins covering fLow..fHigh, both bins
// clamped into range; e.g. max 0.1 and min 0.001 give 20 dB.
double MarkerRangeDb(const Bins& values, double fLow, double fHigh)
{
    const int from = std::clamp(FrequencyToBin(fLow), 0, DrawnBins - 1);
    const int to = std::clamp(FrequencyToBin(fHigh), 0, DrawnBins - 1);
    double max = -double(FLT_MAX);
    double min = double(FLT_MAX);
    for (int i = from; i <= to; ++i) {
        const double v = finiteOr0(values[std::size_t(i)]);
        max = std::max(max, v);
        min = std::min(min, v);
    }
    // A silent range (or none at all) has no level difference to show.
    if (max <= 0.0)
        return 0.0;
    // A zero minimum gets 1e-10 added so the logarithm stays finite.
    return min > 0.0 ? 10.0 * std::log10(max / min) : 10.0 * std::log10(max / (min + 0.0000000001));
}

// Orders the two marker texts into low and high Hz: unparsable text gives 100..1000, equal values
// a 5 Hz span, e.g. "700" and "700" give 700..705.
std::pair<double, double> markerRange(const QString& marker1, const QString& marker2)
{
    const auto a = util::parseInt(marker1, -1000000, 1000000);
    const auto b = util::parseInt(marker2, -1000000, 1000000);
    if (!a || !b)
        return {100.0, 1000.0};
    if (*a < *b)
        return {double(*a), double(*b)};
    if (*a == *b)
        return {double(*a), double(*a) + 5.0};
    return {double(*b), double(*a)};
}

// Joined with commas, the form snapCtcssTone splits.
QString ctcssToneList() { return tones::ctcssValues().join(QLatin1Char(',')); }

// A comma counts as the decimal point; returns the nearest list tone with one decimal, skipping
// unparsable items and keeping the earlier item on a tie. E.g. "70,1" against "67.0,71.9" gives
// "71.9"; with no usable item the value itself is formatted.
std::optional<QString> snapCtcssTone(const QString& text, const QString& toneList)
{
    const QLocale c = QLocale::c();
    QString source = text;
    source.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = c.toDouble(source, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    double best = value;
    double bestDistance = std::numeric_limits<double>::max();
    for (const QString& item : toneList.split(QLatin1Char(','))) {
        bool toneOk = false;
        const double tone = c.toDouble(item, &toneOk);
        if (!toneOk)
            continue;
        if (std::fabs(tone - value) < bestDistance) {
            best = tone;
            bestDistance = std::fabs(tone - value);
        }
    }
    return c.toString(best, 'f', 1);
}

// Bin index as Hz with one decimal, only within 50..260 Hz; a negative index or any other
// frequency gives nullopt.
std::optional<QString> toneText(int toneIndex)
{
    if (toneIndex < 0)
        return std::nullopt;
    const double f = binFrequency(toneIndex);
    if (f < 50.0 || f > 260.0)
        return std::nullopt;
    return QString::asprintf("%.1f", f);
}

// Cached background with grid and text gaps, then a dB outline, the border and the tone line while
// toneSearch is on; returns the tone bin or -1.
int drawMiniSpectrum(QImage& image, const Frame& frame, const MiniOptions& o, CurveWork& work, const TextAreas& texts)
{
    ensureRgb32(image);
    const int w = image.width();
    const int h = image.height();
    paintBackground(image, work, o.dark, texts, [&](QImage& background) {
        const QColor fill = o.dark ? QColor(42, 42, 42) : QColor(Qt::white);
        background.fill(fill);
        QPainter p(&background);
        const QColor grid = o.dark ? QColor(101, 101, 101) : QColor(192, 192, 192);
        drawGrid(p, w, h, [&](int) { return grid; }, grid);
        clearTexts(p, texts, fill);
    });
    smooth(frame, o.smoothing, work.smoothed);
    // Divisor 97 here against 195 in drawRxAudioSpectrum, so the mini picture weights higher bins
    // down more steeply.
    const int tone = o.toneSearch ? toneSearch(frame, ToneBins) : -1;

    QPainter p(&image);
    p.setPen(pen(o.dark ? QColor(255, 255, 0) : QColor(255, 0, 0)));
    drawOutline(p, work, w, h, false);
    p.setPen(pen(o.dark ? QColor(155, 155, 155) : QColor(Qt::black)));
    p.drawLine(0, h - 1, w, h - 1);
    p.drawLine(0, 0, w, 0);
    p.drawLine(0, 0, 0, h);
    p.drawLine(w - 1, 0, w - 1, h);
    if (tone >= 0)
        drawVertical(p, frequencyX(binFrequency(tone), w), h, o.dark ? QColor(255, 0, 255) : QColor(128, 0, 128));
    return tone;
}

// Drawn directly each call, without the cached background.
void drawEmptySpectrum(QImage& image, bool dark, const TextAreas& texts)
{
    ensureRgb32(image);
    const int w = image.width();
    const int h = image.height();
    const QColor fill = dark ? QColor(42, 42, 42) : QColor(Qt::white);
    image.fill(fill);
    QPainter p(&image);
    const QColor grid = dark ? QColor(101, 101, 101) : QColor(223, 223, 223);
    drawGrid(p, w, h, [&](int) { return grid; }, grid);
    clearTexts(p, texts, fill);
    p.setPen(pen(dark ? QColor(155, 155, 155) : QColor(Qt::black)));
    p.drawLine(0, h - 1, w, h - 1);
    p.drawLine(0, 0, w, 0);
    p.drawLine(0, 0, 0, h);
    p.drawLine(w - 1, 0, w - 1, h);
}

RxColours rxColours(bool dark)
{
    if (dark)
        return {QColor(21, 21, 21),   QColor(101, 101, 101), QColor(69, 69, 69),
                QColor(255, 255, 0),  QColor(155, 155, 155), QColor(0, 255, 0),
                QColor(255, 0, 255),  QColor(255, 173, 4),   QColor(0, 255, 255)};
    return {QColor(Qt::white), QColor(191, 191, 191), QColor(223, 223, 223),
            QColor(255, 0, 0), QColor(0, 90, 158),    QColor(0, 128, 0),
            QColor(128, 0, 128), QColor(128, 0, 0),   QColor(0, 0, 255)};
}

namespace {

void drawRxGridLines(QPainter& p, int w, int h, const RxColours& c)
{
    // The 1, 2 and 3 kHz verticals use the major colour; the other verticals and all horizontals
    // use the minor one.
    drawGrid(p, w, h, [&](int f) { return f == 1000 || f == 2000 || f == 3000 ? c.majorGrid : c.minorGrid; },
             c.minorGrid);
}

} // namespace

// Fills, draws the grid and the frame directly, without the cache.
void drawRxAudioGrid(QImage& image, bool dark)
{
    ensureRgb32(image);
    const RxColours c = rxColours(dark);
    image.fill(c.background);
    QPainter p(&image);
    drawRxGridLines(p, image.width(), image.height(), c);
    drawRxFrame(p, image.width(), image.height(), c.frame);
}

void drawMarkerLine(QImage& image, double frequency, const QColor& colour)
{
    QPainter p(&image);
    drawVertical(p, frequencyX(frequency, image.width()), image.height(), colour);
}

// t runs 0..1: below 0.35 blue with rising green (t 0.2 gives 0, 102, 255); 0.35..0.4 near white
// with blue easing to about 217; above that red with green falling to 0 at t 0.65.
QRgb waterfallColour(double t)
{
    if (t < 0.35)
        return qRgb(0, clampByte(std::nearbyint(t * 255.0 * 2.0)), 255);
    if (t < 0.4)
        return qRgb(255, 255, clampByte(std::nearbyint((1.0 - (t - 0.35) * 3.0) * 255.0)));
    return qRgb(255, clampByte(std::nearbyint((1.0 - (t - 0.4) * 4.0) * 255.0)), 0);
}

void addWaterfallRow(QImage& waterfall, const Bins& s, std::array<float, DrawnBins>& levels)
{
    ensureRgb32(waterfall);
    const int w = waterfall.width();
    const int h = waterfall.height();
    // An empty image gets no row.
    if (w <= 0 || h <= 0)
        return;
    // Scrolls the picture down one row, so the newest row is always the top one and the bottom row
    // drops off.
    for (int y = h - 1; y > 0; --y)
        std::memcpy(waterfall.scanLine(y), waterfall.constScanLine(y - 1), std::size_t(waterfall.bytesPerLine()));
    double sum = 0.0;
    for (int i = 0; i < DrawnBins; ++i) {
        levels[std::size_t(i)] = float(10.0 * std::log10(std::fabs(double(s[std::size_t(i)])) + 0.000001));
        sum += levels[std::size_t(i)];
    }
    // The colour range follows the frame's mean level, from 20 dB below it to 55 dB above; e.g.
    // mean -70 maps -90 dB to t 0 and -15 dB to t 1.
    const double mean = sum / DrawnBins;
    const double lo = mean - 20.0;
    const double hi = mean + 55.0;
    auto* row = reinterpret_cast<QRgb*>(waterfall.scanLine(0));
    for (int i = 0; i <= LastShownBin; ++i) {
        const double t = (std::clamp(double(levels[std::size_t(i)]), lo, hi) - lo) / (hi - lo);
        const int x = frequencyX(binFrequency(i), w);
        // Bins mapped outside the width are skipped; when several bins share a column, the last
        // one drawn wins.
        if (x >= 0 && x < w)
            row[x] = waterfallColour(t);
    }
}

// Draws one analyser frame into image and, when enabled, a waterfall row, returning the peak bin,
// tone bin and marker range found.
RxResult drawRxAudioSpectrum(QImage& image, QImage& waterfall, const Frame& frame, const RxOptions& o, RxWork& work)
{
    ensureRgb32(image);
    const int w = image.width();
    const int h = image.height();
    const RxColours c = rxColours(o.dark);
    RxResult result;

    paintBackground(image, work, o.dark, {}, [&](QImage& background) {
        background.fill(c.background);
        QPainter p(&background);
        drawRxGridLines(p, w, h, c);
    });
    smooth(frame, o.smoothing, work.smoothed);
    // The range is measured with o.measureSmoothing into work.measured, leaving the displayed
    // curve's smoothing untouched.
    if (o.measure) {
        smooth(frame, o.measureSmoothing, work.measured);
        result.rangeDb = MarkerRangeDb(work.measured, o.fLow, o.fHigh);
    }
    if (o.peakSearch)
        result.peakIndex = peakSearch(work.smoothed);
    // Divisor 195 here, against 97 in the mini picture.
    if (o.toneSearch)
        result.toneIndex = toneSearch(frame, 195);

    QPainter p(&image);
    if (o.waterfall)
        addWaterfallRow(waterfall, work.smoothed, work.levels);
    if (o.filled) {
        drawBars(p, work.smoothed, w, h, o.linear, c.curve);
    } else {
        p.setPen(pen(c.curve));
        drawOutline(p, work, w, h, o.linear);
    }
    // The frame is drawn over the curve, and the peak, tone and marker lines over both.
    drawRxFrame(p, w, h, c.frame);
    if (result.peakIndex >= 0)
        drawVertical(p, frequencyX(binFrequency(result.peakIndex), w), h, c.peak);
    if (result.toneIndex >= 0)
        drawVertical(p, frequencyX(binFrequency(result.toneIndex), w), h, c.tone);
    if (o.marker1Hz)
        drawVertical(p, frequencyX(*o.marker1Hz, w), h, c.marker1);
    if (o.marker2Hz)
        drawVertical(p, frequencyX(*o.marker2Hz, w), h, c.marker2);
    return result;
}

QColor exportOffColour() { return QColor(198, 0, 0); }

// Stacks the spectrum above the waterfall (shifted 2 px right), frames both in grey, writes the
// readout lines at top left, a name at top right in the off colour, and 0..3 kHz labels along the
// spectrum's bottom.
QImage composeExport(const QImage& spectrum, const QImage* waterfall, const ExportTexts& texts)
{
    const int w = spectrum.width();
    const int specH = spectrum.height();
    const int h = specH + (waterfall ? waterfall->height() : 0);
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, spectrum);
    if (waterfall)
        p.drawImage(2, specH, *waterfall);
    p.setPen(pen(QColor(128, 128, 128), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(1, 1), QPoint(w - 1, h - 1)));

    QFont font = p.font();
    // 12 pt text for pictures wider than 626 px, 9 pt otherwise.
    font.setPointSize(w > 626 ? 12 : 9);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int step = fm.boundingRect(QStringLiteral("Wy")).height() + 1;
    int y = 6;
    for (const ExportLine& line : texts.lines) {
        p.setPen(line.colour);
        p.drawText(6, y + fm.ascent(), line.text);
        y += step;
    }
    const QString name = QStringLiteral("Corvane");
    p.setPen(exportOffColour());
    p.drawText(w - fm.horizontalAdvance(name) - 8, util::nearestInt(fm.height() * 0.2) + fm.ascent(), name);
    p.setPen(texts.scaleColour);
    const char* scale[4] = {"0", "1kHz", "2kHz", "3kHz"};
    // Quarter widths plus 0.5 %, placing the labels at 0, 1, 2 and 3 kHz on the 4 kHz axis.
    const double at[4] = {0.005, 0.255, 0.505, 0.755};
    for (int i = 0; i < 4; ++i)
        p.drawText(util::nearestInt(w * at[i]), specH - 2 - fm.descent(), QLatin1String(scale[i]));
    return out;
}

} // namespace spectrum
