// The spectrum pictures and searches, fed with synthetic frames: pixels of
// the mini spectrum, smoothing, the tone and peak searches, the marker
// measurement, the waterfall and the Rx Audio window's curve.

#include <QtTest>

#include <cmath>
#include <random>
#include <limits>

#include "audio/spectrum_drawing.h"
#include "platform/hann_fft.h"

using namespace spectrum;

namespace {

Frame flat(float v)
{
    Frame f;
    f.fill(v);
    return f;
}

// A frame at the rest level everywhere except one bin set to v, which is the shape the tone and
// peak searches look for.
Frame spike(int bin, float v, float rest = 0.0f)
{
    Frame f = flat(rest);
    f[std::size_t(bin)] = v;
    return f;
}

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Rows of column x that are in the colour.
QList<int> rowsIn(const QImage& image, int x, const QColor& colour)
{
    // Collects every row of column x whose pixel equals the colour exactly; an empty list means
    // the colour is absent from that column.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (at(image, x, y) == colour)
            rows << y;
    return rows;
}

} // namespace

class TestSpectrumDrawing : public QObject
{
    Q_OBJECT

private slots:
    // Expected colours for each theme. In the dark theme the empty picture's grid has the same
    // colour as the live one; in the light theme it is paler.
    void miniSpectrumPixels_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("grid");
        QTest::addColumn<QColor>("emptyGrid");
        QTest::addColumn<QColor>("curve");
        QTest::addColumn<QColor>("frame");
        QTest::newRow("light") << false << QColor(Qt::white) << QColor(192, 192, 192) << QColor(223, 223, 223)
                               << QColor(255, 0, 0) << QColor(Qt::black);
        QTest::newRow("dark") << true << QColor(42, 42, 42) << QColor(101, 101, 101) << QColor(101, 101, 101)
                              << QColor(255, 255, 0) << QColor(155, 155, 155);
    }
    void miniSpectrumPixels()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, background);
        QFETCH(QColor, grid);
        QFETCH(QColor, emptyGrid);
        QFETCH(QColor, curve);
        QFETCH(QColor, frame);
        // 160 × 60 pixels. The checked points fit 25 Hz per column (500 Hz at x 20, 3500 Hz at x
        // 140) and 1 dB per row, from 0 dB at the top to -60 dB at the bottom.
        QImage image(160, 60, QImage::Format_RGB32);
        CurveWork work;
        // Every bin at 0.1 is -10 dB: row 60 - 50.
        QCOMPARE(drawMiniSpectrum(image, flat(0.1f), {5, false, dark}, work), -1);
        // Row 10 holds the curve and row 11 below it is background, so nothing is filled beneath a
        // level curve.
        QCOMPARE(at(image, 90, 10), curve);
        QCOMPARE(at(image, 90, 11), background);
        QCOMPARE(at(image, 20, 35), grid);  // 500 Hz
        QCOMPARE(at(image, 140, 35), grid); // 3500 Hz
        QCOMPARE(at(image, 21, 35), background);
        QCOMPARE(at(image, 50, 30), grid); // -30 dB
        // The outermost columns and rows are frame pixels.
        for (const QPoint p : {QPoint(0, 35), QPoint(159, 35), QPoint(80, 0), QPoint(80, 59)})
            QCOMPARE(at(image, p.x(), p.y()), frame);

        // The empty picture reuses the same image, so its grid must replace every old curve pixel,
        // as (80, 10) on the -10 dB grid row shows.
        drawEmptySpectrum(image, dark);
        QCOMPARE(at(image, 20, 35), emptyGrid);
        QCOMPARE(at(image, 80, 10), emptyGrid); // a grid row, no curve
        QCOMPARE(at(image, 80, 59), frame);
        QCOMPARE(at(image, 30, 35), background);

        // Texts over the picture, each across a line of either kind (1 kHz
        // and -50 dB, 3500 Hz and -10 dB): the grid keeps a pixel away from
        // them in both pictures and goes on beyond; the live picture's
        // cached grid follows another set of texts.
        const TextAreas texts{QRect(35, 46, 10, 8), QRect(126, 4, 20, 9)};
        // Counts pixels of the given colour in the text's rectangle grown by one pixel on each
        // side; zero means the grid leaves a one-pixel gap around the text.
        const auto gridNear = [&](const QRect& text, const QColor& colour) {
            int n = 0;
            const QRect r = text.adjusted(-1, -1, 1, 1);
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += at(image, x, y) == colour;
            return n;
        };
        // A silent frame puts the curve under the bottom frame row, so only grid and background
        // remain to check.
        drawMiniSpectrum(image, flat(0.0f), {5, false, dark}, work, texts);
        for (const QRect& text : texts)
            QCOMPARE(gridNear(text, grid), 0);
        // (40, 43) lies on the 1 kHz line above the first text's margin, which starts at row 45.
        // (30, 50) lies on the -50 dB row left of that margin, which starts at column 34. The
        // lines resume outside the gap.
        QCOMPARE(at(image, 40, 43), grid);
        QCOMPARE(at(image, 30, 50), grid);
        drawEmptySpectrum(image, dark, texts);
        for (const QRect& text : texts)
            QCOMPARE(gridNear(text, emptyGrid), 0);
        // (140, 15) lies on the 3500 Hz line below the second text's margin, which ends at row 13.
        QCOMPARE(at(image, 140, 15), emptyGrid);
        // With only the second text passed, the gap around the first text must close again.
        drawMiniSpectrum(image, flat(0.0f), {5, false, dark}, work, {texts[1]});
        QVERIFY(gridNear(texts[0], grid) > 0);
        QCOMPARE(gridNear(texts[1], grid), 0);
    }

    void levelsClipAtTheEdges()
    {
        QImage image(160, 60, QImage::Format_RGB32);
        CurveWork work;
        // 2.0 is about +3 dB, above the top row, so no curve pixel shows and row 0 keeps the
        // frame's black.
        drawMiniSpectrum(image, flat(2.0f), {0, false, false}, work);
        QCOMPARE(at(image, 90, 0), QColor(Qt::black)); // 0 dB lies under the top frame row
        QCOMPARE(rowsIn(image, 90, QColor(255, 0, 0)), QList<int>{});
        // 10 × log10(0.5) ≈ -3.01 dB lands on row 3.
        drawMiniSpectrum(image, flat(0.5f), {0, false, false}, work);
        QCOMPARE(rowsIn(image, 90, QColor(255, 0, 0)), QList<int>{3}); // -3 dB
        drawMiniSpectrum(image, flat(0.0f), {0, false, false}, work);
        QCOMPARE(rowsIn(image, 90, QColor(255, 0, 0)), QList<int>{}); // -60 dB lies under the bottom frame row
        // Non-finite magnitudes draw as silence.
        Frame bad = flat(std::numeric_limits<float>::quiet_NaN());
        bad[100] = std::numeric_limits<float>::infinity();
        // Neither the NaN bins nor the infinite bin may produce a curve pixel.
        drawMiniSpectrum(image, bad, {5, true, false}, work);
        QCOMPARE(rowsIn(image, 90, QColor(255, 0, 0)), QList<int>{});
    }

    void smoothing_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bin");
        QTest::addColumn<double>("expected");
        // Bin i holds i².
        QTest::newRow("0 is raw") << 0 << 10 << 100.0;
        QTest::newRow("1 is raw") << 1 << 10 << 100.0;
        // A width w averages bins bin - w/2 to bin + w/2, so widths 4 and 5 take the same five
        // bins, while 0 and 1 leave the bin unchanged.
        QTest::newRow("3: bins 9..11") << 3 << 10 << (81 + 100 + 121) / 3.0;
        QTest::newRow("4: bins 8..12") << 4 << 10 << (64 + 81 + 100 + 121 + 144) / 5.0;
        QTest::newRow("5: bins 8..12") << 5 << 10 << (64 + 81 + 100 + 121 + 144) / 5.0;
        // At the edges only existing bins are averaged: (0 + 1 + 4) / 3 = 5/3 for bin 0, a
        // division by 3, not 5.
        QTest::newRow("5 at bin 0: bins 0..2") << 5 << 0 << 5.0 / 3.0;
        QTest::newRow("5 at bin 2047: bins 2045..2047")
            << 5 << 2047 << (2045.0 * 2045 + 2046.0 * 2046 + 2047.0 * 2047) / 3.0;
    }
    void smoothing()
    {
        QFETCH(int, width);
        QFETCH(int, bin);
        QFETCH(double, expected);
        Frame f;
        // Each bin gets i², so every expected value is a plain average of squares.
        for (int i = 0; i < FrameBins; ++i)
            f[std::size_t(i)] = float(i) * float(i);
        Bins out;
        smooth(f, width, out);
        // The tolerance is 1e-5 relative plus 1e-6 absolute, since the squares reach about 4.2
        // million and a float keeps about seven digits.
        QVERIFY2(std::fabs(out[std::size_t(bin)] - expected) < expected * 1e-5 + 1e-6,
                 qPrintable(QString::number(out[std::size_t(bin)])));
    }

    void toneSearchAndSnap()
    {
        // A hum at 48.5 Hz gives no tone; 51.2 Hz snaps to the lowest tone.
        QCOMPARE(toneSearch(spike(18, 0.5f, 0.001f), 97), 18);
        // toneText gives no text for bin 18 or bin 97 but "51.2" for bin 19, so bin 18 lies below
        // its range and bin 97 above it.
        QCOMPARE(toneText(18), std::nullopt);
        QCOMPARE(toneSearch(spike(19, 0.5f, 0.001f), 97), 19);
        QCOMPARE(toneText(19), std::optional<QString>(QStringLiteral("51.2")));
        // The 51.2 text snaps to 67.0, the table's lowest entry, just as below-table values do in
        // snapTable.
        QCOMPARE(snapCtcssTone(*toneText(19)), std::optional<QString>(QStringLiteral("67.0")));
        QCOMPARE(toneText(97), std::nullopt); // 261.2 Hz
        // A flat frame has no bin standing out and gives -1.
        QCOMPARE(toneSearch(flat(0.0f), 97), -1);

        // The window's search takes weaker tones than the mini spectrum's.
        const Frame weak = spike(33, 0.014f, 0.01f);
        // 0.014 over a 0.01 floor is a ratio of 1.4. It is too weak with the argument 97 but found
        // with 195; the next check shows that 195 does not raise the highest searched bin.
        QCOMPARE(toneSearch(weak, 97), -1);
        QCOMPARE(toneSearch(weak, 195), 33);
        // Bins above 97 are never searched.
        QCOMPARE(toneSearch(spike(98, 1.0f), 195), -1);
    }

    // Text is parsed with a point or a comma as the decimal mark. Values outside the table snap to
    // its ends, while non-numbers, empty text and "nan" give no value.
    void snapTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: not a number
        QTest::newRow("99.6") << "99.6" << "100.0";
        QTest::newRow("87.0") << "87.0" << "88.5";
        QTest::newRow("comma") << "87,0" << "88.5";
        QTest::newRow("below the table") << "10" << "67.0";
        QTest::newRow("above the table") << "400" << "254.1";
        QTest::newRow("text") << "abc" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("nan") << "nan" << "";
    }
    void snapTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto snapped = snapCtcssTone(text);
        // A missing result becomes the empty string, which the data rows use for not a number.
        QCOMPARE(snapped.value_or(QString()), expected);
    }

    void peakSearch()
    {
        // Bins{} starts all zero, so the single 0.5 is the only maximum.
        Bins s{};
        s[557] = 0.5f;
        QCOMPARE(spectrum::peakSearch(s), 557);
        // Bin 557 prints as 1500 Hz, about 2.69 Hz per bin.
        QCOMPARE(QString::asprintf("%.0f", binFrequency(557)), QStringLiteral("1500"));
        // Below 275 Hz is not searched; the first of equal maxima wins.
        s.fill(0.0f);
        s[100] = 1.0f;
        // Bin 100 lies below 275 Hz and every other bin is zero, so no peak is found.
        QCOMPARE(spectrum::peakSearch(s), -1);
        s[300] = 0.2f;
        s[400] = 0.2f;
        QCOMPARE(spectrum::peakSearch(s), 300);
    }

    // Tones as the capture sees them (22,050 Hz, Hann-windowed 8192-point
    // transform), over a faint noise floor or none, the curve smoothed as
    // drawn.
    void peakSearchOfTones_data()
    {
        QTest::addColumn<QList<double>>("tones");
        QTest::addColumn<double>("noise");
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<QString>("found");
        // An empty expected text means no peak. The 200 Hz rows vary smoothing and noise to show
        // that a tone below 275 Hz never becomes the peak.
        const QList<double> low{200.0};
        QTest::newRow("200 Hz alone") << low << 0.0 << 5 << QString();
        QTest::newRow("200 Hz alone, unsmoothed") << low << 0.0 << 0 << QString();
        QTest::newRow("200 Hz alone, smoothed over 21 bins") << low << 0.0 << 20 << QString();
        QTest::newRow("200 Hz over a floor at -100 dB") << low << 1e-5 << 5 << QString();
        // The empty result shows that a tone below the limit is still not reported when its main
        // lobe spills across 275 Hz.
        QTest::newRow("270 Hz: its main lobe reaches the range") << QList<double>{270.0} << 0.0 << 5 << QString();
        // 280 Hz lies just above the 275 Hz limit, so it is found and prints as 280.
        QTest::newRow("280 Hz, just inside") << QList<double>{280.0} << 0.0 << 5 << QStringLiteral("280");
        QTest::newRow("1500 Hz") << QList<double>{1500.0} << 0.0 << 5 << QStringLiteral("1500");
        QTest::newRow("1500 Hz over a floor at -100 dB") << QList<double>{1500.0} << 1e-5 << 5
                                                         << QStringLiteral("1500");
        // The first tone gets amplitude 0.4 and the others 0.1. Here the 1500 Hz tone is the
        // weaker one and must still win, as the only peak in range.
        QTest::newRow("1500 Hz beside a stronger 200 Hz") << QList<double>{200.0, 1500.0} << 0.0 << 5
                                                          << QStringLiteral("1500");
    }
    void peakSearchOfTones()
    {
        QFETCH(QList<double>, tones);
        QFETCH(double, noise);
        QFETCH(int, smoothing);
        QFETCH(QString, found);
        HannFft fft;
        HannFft::Work work;
        // A fixed seed makes the noise floor identical in every run.
        std::mt19937 random(7);
        std::normal_distribution<double> floor(0.0, 1.0);
        for (int i = 0; i < HannFft::Size; ++i) {
            // noise scales unit Gaussian samples; 1e-5 is the floor the rows call -100 dB, since
            // 20 × log10(1e-5) = -100.
            double v = noise * floor(random);
            for (qsizetype k = 0; k < tones.size(); ++k)
                v += (k == 0 ? 0.4 : 0.1) * std::sin(2.0 * M_PI * tones[k] * i / 22050.0);
            work.samples()[i] = float(v);
        }
        Frame frame{};
        // The magnitudes of the Hann-windowed transform of these samples go straight into the
        // frame.
        fft.magnitudes(work, frame.data());
        Bins s{};
        smooth(frame, smoothing, s);
        const int peak = spectrum::peakSearch(s);
        // A found bin prints to whole hertz so it can match the expected text; -1 compares as the
        // empty string.
        QCOMPARE(peak < 0 ? QString() : QString::asprintf("%.0f", binFrequency(peak)), found);
    }

    void markerRanges_data()
    {
        QTest::addColumn<QString>("m1");
        QTest::addColumn<QString>("m2");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // The pair comes back ordered as low, high, whatever order the markers are in.
        QTest::newRow("1000 and 600") << "1000" << "600" << 600.0 << 1000.0;
        QTest::newRow("600 and 1000") << "600" << "1000" << 600.0 << 1000.0;
        // Equal markers widen to a 5 Hz span above the shared value.
        QTest::newRow("both 1000") << "1000" << "1000" << 1000.0 << 1005.0;
        // With m1 empty the range is 100..1000 Hz, the same as with both empty.
        QTest::newRow("one empty") << "" << "1000" << 100.0 << 1000.0;
        QTest::newRow("both empty") << "" << "" << 100.0 << 1000.0;
    }
    void markerRanges()
    {
        QFETCH(QString, m1);
        QFETCH(QString, m2);
        QFETCH(double, low);
        QFETCH(double, high);
        QCOMPARE(markerRange(m1, m2), std::make_pair(low, high));
    }

    void markerRangeDb()
    {
        // 600 Hz and 1000 Hz map to bins 223 and 372, the inclusive bounds of the measured range.
        QCOMPARE(FrequencyToBin(600), 223);
        QCOMPARE(FrequencyToBin(1000), 372);
        // Loud bins just outside 600..1000 Hz must not count.
        Bins v;
        v.fill(100.0f);
        for (int i = 223; i <= 372; ++i)
            v[std::size_t(i)] = 1.0f;
        v[300] = 0.01f;
        const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-4; };
        // Inside the range the largest value is 1 and the smallest 0.01, so 10 × log10(1 / 0.01) =
        // 20 dB. The 100s at bins 222 and 373 would have raised it to 40.
        QVERIFY(near(MarkerRangeDb(v, 600, 1000), 20.0));
        v[372] = 10.0f;
        // Raising bin 372 to 10 gives 10 × log10(10 / 0.01) = 30, so the upper bound bin is
        // included.
        QVERIFY(near(MarkerRangeDb(v, 600, 1000), 30.0));
        // A zero as the smallest value is taken as 1e-10.
        v[300] = 0.0f;
        // 10 × log10(10 / 1e-10) = 110.
        QVERIFY(near(MarkerRangeDb(v, 600, 1000), 110.0));

        // All-zero bins measure 0 dB, and a NaN among them still leaves 0.
        Bins silent{};
        QCOMPARE(MarkerRangeDb(silent, 100, 1000), 0.0);
        silent[300] = std::numeric_limits<float>::quiet_NaN();
        QCOMPARE(MarkerRangeDb(silent, 100, 1000), 0.0);
        // Frequencies beyond the bins are clamped to them.
        Bins ramp;
        // Bin i holds i + 1, so the clamped range runs from 1 to 2048 and measures 10 ×
        // log10(2048).
        for (int i = 0; i < DrawnBins; ++i)
            ramp[std::size_t(i)] = float(i + 1);
        QCOMPARE(MarkerRangeDb(ramp, -500, 100000), 10.0 * std::log10(2048.0));
        // Markers given high first still yield a finite value.
        QVERIFY(std::isfinite(MarkerRangeDb(ramp, 5000, 100)));
    }

    void waterfall()
    {
        // Colour scale from 0 to 1: blue at 0, green rising to 102 at 0.2, yellow at 0.4 and red
        // at 1.0.
        QCOMPARE(QColor(waterfallColour(0.0)), QColor(0, 0, 255));
        QCOMPARE(QColor(waterfallColour(0.2)), QColor(0, 102, 255));
        QCOMPARE(QColor(waterfallColour(0.35)), QColor(255, 255, 255));
        QCOMPARE(QColor(waterfallColour(0.4)), QColor(255, 255, 0));
        QCOMPARE(QColor(waterfallColour(0.6)), QColor(255, 51, 0));
        QCOMPARE(QColor(waterfallColour(1.0)), QColor(255, 0, 0));

        // Each added row shifts the older rows down by one and writes the new row at row 0, as the
        // later checks show.
        QImage wf(602, 37, QImage::Format_RGB32);
        wf.fill(Qt::black);
        std::array<float, DrawnBins> levels;
        Bins s;
        // 0.001 is -30 dB, 20 dB above the bottom of the range. 20/75 ≈ 0.267 of the scale, and
        // 0.267 × 510 ≈ 136 green, the same slope as 0.2 → 102.
        s.fill(0.001f);
        // Bins 557 and 558 both fall on x = 226; the last one drawn wins.
        s[557] = 1.0f;
        addWaterfallRow(wf, s, levels);
        const QColor quiet(0, 136, 255); // 20 dB above the bottom of the 75 dB range
        // Row 0 shows the quiet colour at x 226 although bin 557 is loud, because bin 558 at 0.001
        // is drawn after it.
        QCOMPARE(at(wf, 226, 0), quiet);
        s[558] = 1.0f;
        addWaterfallRow(wf, s, levels);
        QCOMPARE(at(wf, 226, 0), QColor(255, 0, 0));
        QCOMPARE(at(wf, 100, 0), quiet);
        // Only two rows exist yet, so row 2 is still the black fill.
        QCOMPARE(at(wf, 100, 2), QColor(Qt::black));
        s.fill(0.001f);
        addWaterfallRow(wf, s, levels);
        // The older rows moved down; the new one is flat.
        QCOMPARE(at(wf, 226, 1), QColor(255, 0, 0));
        QCOMPARE(at(wf, 226, 0), quiet);
        // Row 2 now holds the first row, and row 3 is still black.
        QCOMPARE(at(wf, 226, 3), QColor(Qt::black));
    }

    void rxSpectrumCurveAndLines()
    {
        QImage image(606, 235, QImage::Format_RGB32);
        QImage wf(602, 37, QImage::Format_RGB32);
        RxWork work;
        RxOptions o;
        o.smoothing = 1;
        o.peakSearch = true;
        o.toneSearch = true;
        o.marker1Hz = 2000.0;
        Frame f = flat(0.1f); // -10 dB: y = 235 - 196
        // Bin 557 (1500 Hz) and bin 33, the bin the window's tone search found in
        // toneSearchAndSnap, stand out for the peak and tone searches.
        f[557] = 1.0f;
        f[33] = 1.0f;
        const RxResult r = drawRxAudioSpectrum(image, wf, f, o, work);
        QCOMPARE(r.peakIndex, 557);
        QCOMPARE(r.toneIndex, 33);
        QVERIFY(!r.rangeDb);
        const RxColours c = rxColours(false);
        // Column 500 at row 39 is the -10 dB level; row 120 beneath it is background because the
        // curve is not filled here.
        QCOMPARE(at(image, 500, 39), c.curve);
        QCOMPARE(at(image, 500, 120), c.background);
        // Row 120 lies below the curve, so the vertical lines for peak, tone and marker 1 can be
        // checked there without the curve in the way.
        QCOMPARE(at(image, frequencyX(binFrequency(557), 606), 120), c.peak);
        QCOMPARE(at(image, frequencyX(binFrequency(33), 606), 120), c.tone);
        // The checked columns fit x = f × 606 / 4000, rounded: 2000 Hz → 303, 1000 → 151.5 → 152,
        // 500 → 75.75 → 76.
        QCOMPARE(at(image, 303, 120), c.marker1);
        QCOMPARE(at(image, 152, 120), c.majorGrid); // 1 kHz
        QCOMPARE(at(image, 76, 120), c.minorGrid);  // 500 Hz
        QCOMPARE(at(image, 1, 120), c.frame);

        o = RxOptions();
        // With filled on, the area under the curve takes the curve colour, so row 120 changes
        // while row 30, above the curve at row 39, stays background.
        o.filled = true;
        o.measure = true;
        drawRxAudioSpectrum(image, wf, flat(0.1f), o, work);
        QCOMPARE(at(image, 500, 120), c.curve);
        QCOMPARE(at(image, 500, 30), c.background);
        // Linear: 0.1 × 2 + 0.0125 of the height, bars clamped to the top.
        o.linear = true;
        drawRxAudioSpectrum(image, wf, flat(0.1f), o, work);
        // (0.1 × 2 + 0.0125) × 235 ≈ 49.9, so the bar reaches 50 pixels up: row 185 is curve and
        // row 184 is background.
        QCOMPARE(at(image, 500, 235 - 50), c.curve);
        QCOMPARE(at(image, 500, 235 - 51), c.background);
        // 1e30 would lie far above the image; the bar stops at the top, so row 10 is filled.
        drawRxAudioSpectrum(image, wf, flat(1e30f), o, work);
        QCOMPARE(at(image, 500, 10), c.curve);
    }

    void exportSizes()
    {
        QImage spectrum(606, 235, QImage::Format_RGB32);
        spectrum.fill(Qt::white);
        QImage wf(602, 37, QImage::Format_RGB32);
        wf.fill(Qt::blue);
        ExportTexts texts;
        // Every text line gets the same OFF text and colour; only sizes and a few pixels are
        // checked.
        for (ExportLine& l : texts.lines)
            l = {QStringLiteral("CTCSS: OFF"), exportOffColour()};
        texts.scaleColour = Qt::black;
        // Without a waterfall the export keeps the spectrum's 606 × 235.
        QCOMPARE(composeExport(spectrum, nullptr, texts).size(), QSize(606, 235));
        const QImage with = composeExport(spectrum, &wf, texts);
        // With a waterfall the export grows by its 37 rows to 272; the waterfall is 602 wide, 4
        // columns narrower than the export.
        QCOMPARE(with.size(), QSize(606, 272));
        // (300, 250) lies in the added strip and shows the waterfall's blue.
        QCOMPARE(with.pixelColor(300, 250), QColor(Qt::blue));
        // The spectrum was white, so the grey at columns 1 and 605 is painted by the export itself
        // at both sides.
        QCOMPARE(with.pixelColor(1, 100), QColor(128, 128, 128));
        QCOMPARE(with.pixelColor(605, 100), QColor(128, 128, 128));
    }
};

QTEST_MAIN(TestSpectrumDrawing)
#include "tst_spectrum_drawing.moc"
