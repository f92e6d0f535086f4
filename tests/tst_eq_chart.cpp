// The equalizer chart's pixels and the annotated export.

#include "app/util.h"
#include "tools/eq_chart.h"

#include <QTest>

namespace {

QRgb rgb(std::uint32_t bgr) { return util::bgr(bgr).rgb(); }

// Three bands at +10 dB, all switched off, so the response is 0 dB at every frequency and the
// curve lies on the 0 dB row; mic EQ is on, which keeps the curve in its coloured form rather than
// grey.
eq::ChartModel flat(bool dark)
{
    eq::ChartModel m;
    m.bands = {eq::Band{10, 7, 10, false}, eq::Band{10, 15, 10, false}, eq::Band{10, 32, 10, false}};
    m.micEq = true;
    m.dark = dark;
    return m;
}

} // namespace

class TestEqChart : public QObject
{
    Q_OBJECT

private slots:
    // chartX is logarithmic over 10 Hz to 10 kHz and rounds to the nearest column: 300 Hz gives
    // 500 × log10(30) / 3 ≈ 246.2, so 246, and 3000 Hz gives about 412.9, so 413. chartY puts +30
    // dB on row 0 and -30 dB on the last of 181 rows, three rows per dB, so 0 dB is row 90 and -10
    // dB is 90 + 30 = 120.
    void axes()
    {
        QCOMPARE(eq::chartX(500, 10), 0);
        QCOMPARE(eq::chartX(500, 10000), 500);
        QCOMPARE(eq::chartX(500, 300), 246);
        QCOMPARE(eq::chartX(500, 2700), 405);
        QCOMPARE(eq::chartX(500, 50), 116);
        QCOMPARE(eq::chartX(500, 3000), 413);
        QCOMPARE(eq::chartY(181, 0), 90);
        QCOMPARE(eq::chartY(181, -10), 120);
        QCOMPARE(eq::chartY(181, 30), 0);
    }

    void flatCurveOnTheMiddleRow()
    {
        // With the flat model, row 90 (0 dB) must be in the curve colour at every seventh column
        // across the whole width.
        const QImage img = eq::DrawEqChart(flat(false), 500, 181);
        QCOMPARE(img.size(), QSize(500, 181));
        const QRgb curve = rgb(0xF2B600);
        for (int x = 0; x < 500; x += 7)
            QCOMPARE(img.pixel(x, 90), curve);
        // Nothing of the curve above or below its pen.
        for (int x = 0; x < 500; x += 7) {
            // Rows three above and three below must not be, which bounds how thick the pen draws.
            QVERIFY(img.pixel(x, 87) != curve);
            QVERIFY(img.pixel(x, 93) != curve);
        }
    }

    void bellReachesItsLevel()
    {
        eq::ChartModel m = flat(true);
        // EQ1 becomes a -10 dB bell at frequency slider 3 (300 Hz) with width 1, switched on. The
        // other two bands stay off, so the curve is that bell alone and reaches row 120 at 300 Hz.
        m.bands[0] = {-10, 3, 1, true};
        const QImage img = eq::DrawEqChart(m, 500, 181);
        const QRgb curve = rgb(0xFFFF00);
        QCOMPARE(img.pixel(eq::chartX(500, 300), 120), curve);
        // -3.68 dB at 150 Hz: eleven rows below the 0 dB row.
        QCOMPARE(img.pixel(eq::chartX(500, 150), 90 + 11), curve);
        QVERIFY(img.pixel(eq::chartX(500, 300), 90) != curve);
    }

    void passBandAndGrid_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void passBandAndGrid()
    {
        QFETCH(bool, dark);
        eq::ChartModel m = flat(dark);
        // For a 300 to 2700 Hz pass band, chartX gives columns 246 and 405 for the edges. Columns
        // 243 and 408 therefore lie just outside, and 250 and 400 inside the fill.
        m.passLow = 300;
        m.passHigh = 2700;
        const QImage img = eq::DrawEqChart(m, 500, 181);
        const QRgb background = rgb(dark ? 0x151515 : 0xFFFFFF);
        const QRgb fill = rgb(dark ? 0x152828 : 0xECFCFD);
        const QRgb edge = rgb(0x157575);
        const QRgb strong = rgb(dark ? 0x656565 : 0x9F9F9F);
        const QRgb weak = rgb(dark ? 0x454545 : 0xDFDFDF);
        const int row = 5; // between the +30 dB edge and the +25 dB line
        QCOMPARE(img.pixel(243, row), background);
        QCOMPARE(img.pixel(246, row), edge);
        QCOMPARE(img.pixel(250, row), fill);
        QCOMPARE(img.pixel(400, row), fill);
        QCOMPARE(img.pixel(405, row), edge);
        QCOMPARE(img.pixel(408, row), background);
        // 100 Hz and 1 kHz in the strong colour, 200 Hz and 2 kHz in the weak.
        QCOMPARE(img.pixel(eq::chartX(500, 100), row), strong);
        QCOMPARE(img.pixel(eq::chartX(500, 1000), row), strong);
        QCOMPARE(img.pixel(eq::chartX(500, 200), row), weak);
        QCOMPARE(img.pixel(eq::chartX(500, 2000), row), weak);
        // Column 0 is 10 Hz, whose grid line is in the weak colour.
        QCOMPARE(img.pixel(0, row), weak);
        // dB lines: every ten strong, the fives between weak; none at the edges.
        QCOMPARE(img.pixel(60, eq::chartY(181, 20)), strong);
        QCOMPARE(img.pixel(60, eq::chartY(181, -10)), strong);
        QCOMPARE(img.pixel(60, eq::chartY(181, 15)), weak);
        QCOMPARE(img.pixel(60, 0), background);
        QCOMPARE(img.pixel(60, 180), background);

        // Unknown pass band: no fill, no edges.
        m.passHigh = 0;
        const QImage none = eq::DrawEqChart(m, 500, 181);
        QCOMPARE(none.pixel(250, row), background);
        QCOMPARE(none.pixel(408, row), background);
    }

    void curveColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("proc");
        QTest::addColumn<bool>("micEq");
        QTest::addColumn<uint>("colour");
        QTest::newRow("dark, equalizer") << true << false << true << 0xFFFF00u;
        QTest::newRow("dark, proc") << true << true << true << 0x00FF00u;
        QTest::newRow("dark, proc, mic eq off") << true << true << false << 0x808080u;
        QTest::newRow("dark, equalizer, mic eq off") << true << false << false << 0x808080u;
        QTest::newRow("light, equalizer") << false << false << true << 0xF2B600u;
        QTest::newRow("light, proc") << false << true << true << 0x00EC06u;
        QTest::newRow("light, proc, mic eq off") << false << true << false << 0xA3A3A3u;
    }
    void curveColours()
    {
        QFETCH(bool, dark);
        QFETCH(bool, proc);
        QFETCH(bool, micEq);
        QFETCH(uint, colour);
        eq::ChartModel m = flat(dark);
        // The two set flags are set as opposites to choose one set. With mic EQ off the curve is
        // grey in either set. Column 20 on row 90 lies on the flat curve.
        m.equalizerChecked = !proc;
        m.procChecked = proc;
        m.micEq = micEq;
        QCOMPARE(eq::DrawEqChart(m, 500, 181).pixel(20, 90), rgb(colour));
    }

    void exportAnnotations()
    {
        // QCOMPARE on float values compares fuzzily, so 0.56f need not match bit for bit.
        QCOMPARE(eq::captionFraction({false, false, false, false, false}), 0.56f);
        QCOMPARE(eq::captionFraction({false, false, false, false, true}), 0.54f);
        QCOMPARE(eq::captionFraction({true, false, false, true, false}), 0.5f);
        QCOMPARE(eq::exportPointSize(500), 7);
        QCOMPARE(eq::exportPointSize(800), 10);

        const QImage chart = eq::DrawEqChart(flat(false), 500, 181);
        eq::ExportModel m;
        m.labelColour = util::bgr(0x9E5A00);
        m.captionColour = util::bgr(0x157575);
        m.caption = QStringLiteral("Bandwidth: 300-2700Hz");
        // Only the first band of the export is on; the other two keep the model's defaults, which
        // the red count below expects to be off.
        m.bands[0] = {true, -10, 300, 1};
        const QImage out = eq::annotateEqChart(chart, m);
        QCOMPARE(out.size(), chart.size());
        // The annotated copy keeps the chart's size and has the same grey at a corner, on the
        // right edge and on the bottom edge.
        QCOMPARE(out.pixel(1, 1), rgb(0x808080));
        QCOMPARE(out.pixel(499, 40), rgb(0x808080));
        QCOMPARE(out.pixel(250, 180), rgb(0x808080));
        // The two bands that are off say so in red, the one that is on does not.
        const auto reds = [](const QImage& img, int top, int bottom) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < 60; ++x)
                    n += qRed(img.pixel(x, y)) > 0xB0 && qGreen(img.pixel(x, y)) < 0x40
                         && qBlue(img.pixel(x, y)) < 0x40;
            return n;
        };
        const int lines = out.height() / 2;
        QVERIFY(reds(out, 0, lines) > 0);
        m.bands[1].on = m.bands[2].on = true;
        // With all three bands on, no red is left in the top half.
        QCOMPARE(reds(eq::annotateEqChart(chart, m), 0, lines), 0);
        // The chart itself is left as it was.
        QCOMPARE(chart, eq::DrawEqChart(flat(false), 500, 181));
    }
};

QTEST_MAIN(TestEqChart)
#include "tst_eq_chart.moc"
