/*
 * Paints the equalizer's frequency-response chart and annotates a copy of it for export. The x
 * axis is logarithmic from 10 Hz at the left edge to 10 kHz at the right edge, and the y axis is
 * linear with 0 dB in the middle and ±30 dB at the edges. drawEqChart paints the background, the
 * passband shading, the grid, the passband edge lines and a curve sampled once per pixel column
 * from EqResponse; DrawEqChart renders it into an image. annotateEqChart draws the border, each
 * band's settings, the caption, the name, the set name and the frequency marks over a finished
 * chart.
 */
#include "tools/eq_chart.h"

#include "app/util.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace eq {

namespace {

QColor pick(bool dark, std::uint32_t darkBgr, std::uint32_t lightBgr)
{
    return util::bgr(dark ? darkBgr : lightBgr);
}

// Text placed by its top-left corner, as the chart's annotations are given.
void textAt(QPainter& p, int x, int y, const QString& text)
{
    p.drawText(x, y + QFontMetrics(p.font()).ascent(), text);
}

// The height of a line of text in the painter's font.
int textHeight(const QPainter& p)
{
    return QFontMetrics(p.font()).height();
}

int textWidth(const QPainter& p, const QString& text)
{
    return QFontMetrics(p.font()).horizontalAdvance(text);
}

} // namespace

int chartX(int w, double f)
{
    // For w = 300 and f = 100, log 10 / log 1000 = 1/3, which gives x = 100. 10 Hz maps to 0 and
    // 10 kHz maps to w.
    return util::nearestInt(w * std::log(f / 10.0) / std::log(10000.0 / 10.0));
}

int chartY(int h, double gainDb)
{
    // There are h / 60 pixels per dB. For h = 300 that is 5 px/dB, so +10 dB lands at 150 − 50 =
    // 100.
    return h / 2 - util::nearestInt(gainDb * (h / 60.0));
}

// A zero at either edge means there is no passband, and both its shading and its lines are
// skipped.
bool hasPassband(const ChartModel& m) { return m.passLow != 0 && m.passHigh != 0; }

QColor curveColour(const ChartModel& m)
{
    // The later checks override the earlier ones, so the processor setting wins over the equalizer
    // setting. Either one turns the curve grey when micEq is off.
    QColor c = pick(m.dark, 0xFFFF00, 0x9E5A00);
    const QColor grey = pick(m.dark, 0x808080, 0xA3A3A3);
    if (m.equalizerChecked)
        c = m.micEq ? pick(m.dark, 0xFFFF00, 0xF2B600) : grey;
    if (m.procChecked)
        c = m.micEq ? pick(m.dark, 0x00FF00, 0x00EC06) : grey;
    return c;
}

void drawEqChart(QPainter& p, int w, int h, const ChartModel& m)
{
    const bool dark = m.dark;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, w, h), pick(dark, 0x151515, 0xFFFFFF));

    const bool band = hasPassband(m);
    const int xL = band ? chartX(w, m.passLow) : 0;
    const int xH = band ? chartX(w, m.passHigh) : 0;
    if (band)
        p.fillRect(QRect(QPoint(xL, 0), QPoint(xH - 1, h - 1)), pick(dark, 0x152828, 0xECFCFD));

    const QColor strong = pick(dark, 0x656565, 0x9F9F9F);
    const QColor weak = pick(dark, 0x454545, 0xDFDFDF);
    // Grid lines every 5 dB from −25 to +25; multiples of 10 dB use the stronger colour.
    for (int d = -25; d <= 25; d += 5) {
        const int y = chartY(h, d);
        p.setPen(QPen(d % 10 == 0 ? strong : weak, 1));
        p.drawLine(0, y, w, y);
    }
    // Lines at 10–90, 100–900 and 1000–9000 Hz; only 100 Hz and 1 kHz are strong. The 10 Hz line
    // falls at x = 0.
    for (int decade = 10; decade <= 1000; decade *= 10) {
        for (int k = 1; k <= 9; ++k) {
            const int f = k * decade;
            const int x = chartX(w, f);
            p.setPen(QPen(f == 100 || f == 1000 ? strong : weak, 1));
            p.drawLine(x, 0, x, h);
        }
    }
    p.setPen(QPen(weak, 1));
    p.drawLine(w, 0, w, h); // 10 kHz, on the edge

    if (band) {
        p.setPen(QPen(util::bgr(0x157575), 2));
        p.drawLine(xL, 0, xL, h);
        p.drawLine(xH, 0, xH, h);
    }

    // The curve below divides by w − 1, so a chart one pixel wide or less gets no curve.
    if (w < 2)
        return;
    QPolygon curve(w);
    for (int i = 0; i < w; ++i) {
        // Column 0 is 10 Hz and column w − 1 is 10 × 1000 = 10 kHz, the same log scale as chartX.
        const double f = 10.0 * std::pow(1000.0, double(i) / double(w - 1));
        curve[i] = QPoint(i, chartY(h, EqResponse(m.bands, f)));
    }
    p.setPen(QPen(curveColour(m), 2));
    p.drawPolyline(curve);
}

QImage DrawEqChart(const ChartModel& m, int w, int h)
{
    // The image is at least 1×1 even for a zero or negative size; drawEqChart still gets the size
    // as asked.
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    QPainter p(&image);
    drawEqChart(p, w, h, m);
    return image;
}

float captionFraction(const std::array<bool, 5>& widthsOn)
{
    constexpr std::array<float, 5> fractions{0.24f, 0.34f, 0.44f, 0.5f, 0.54f};
    float r = 0.56f;
    // The last true entry wins; with none true the fraction is 0.56. For example, {true, false,
    // true, false, false} gives 0.44.
    for (size_t i = 0; i < widthsOn.size(); ++i)
        if (widthsOn[i])
            r = fractions[i];
    return r;
}

int exportPointSize(int chartWidth) { return chartWidth > 520 ? 10 : 7; }

QImage annotateEqChart(const QImage& chart, const ExportModel& m)
{
    QImage out = chart.convertToFormat(QImage::Format_RGB32);
    const int w = out.width();
    const int h = out.height();
    QPainter p(&out);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    p.setPen(QPen(util::bgr(0x808080), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(1, 1), QPoint(w - 1, h - 1)));

    QFont font = m.textFont;
    font.setPointSize(exportPointSize(w));
    p.setFont(font);
    p.setPen(m.labelColour);
    int y = 6;
    const int advance = textHeight(p) + 1;
    // Two lines per band, its name and then its settings or OFF, each advancing by one line height
    // plus a pixel.
    for (int k = 0; k < BandCount; ++k) {
        const ExportModel::BandLine& b = m.bands[size_t(k)];
        textAt(p, 6, y, QStringLiteral("EQ%1").arg(k + 1));
        y += advance;
        if (b.on) {
            textAt(p, 6, y, QStringLiteral("Lvl: %1dB, Freq: %2Hz, Q: %3").arg(b.level).arg(b.freqHz).arg(b.width));
        } else {
            p.setPen(util::bgr(0x0000C6));
            textAt(p, 6, y, QStringLiteral("OFF"));
            p.setPen(m.labelColour);
        }
        y += advance;
    }

    p.setFont(m.captionFont);
    p.setPen(m.captionColour);
    const float r = captionFraction(m.widthsOn);
    // The caption starts at the chosen fraction of the width, a tenth of a line height below the
    // top.
    textAt(p, util::nearestInt(w * double(r)), util::nearestInt(0.1 * textHeight(p)), m.caption);

    const QString name = QStringLiteral("Corvane");
    p.setPen(util::bgr(0x0000C6));
    textAt(p, w - textWidth(p, name) - 8, util::nearestInt(0.1 * textHeight(p)), name);

    p.setPen(m.labelColour);
    const QString set = m.equalizerChecked ? QStringLiteral("Equalizer") : QStringLiteral("Proc Equalizer");
    textAt(p, w - textWidth(p, set) - 8, h - textHeight(p) - 2, set);

    const struct
    {
        const char* text;
        double at;
    } marks[] = {{"10Hz", 0.005}, {"100Hz", 0.335}, {"1kHz", 0.67}};
    for (const auto& mark : marks) {
        const QString text = QLatin1String(mark.text);
        textAt(p, util::nearestInt(w * mark.at), h - textHeight(p) - 2, text);
    }
    return out;
}

} // namespace eq
