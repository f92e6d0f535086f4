/*
 * Paints the SWR chart, for the window and for the exported picture alike. drawGrid fills and
 * frames an empty image, and then drawFrequencyLabels and drawCurve paint over it. drawExportTexts
 * adds the scale and the titles to a copy. The mark rectangles that drawFrequencyLabels returns
 * are what exportTexts uses to keep the axis name off them. Grid, marks and curve all take their
 * positions from swr::plotX and swr::plotY.
 */
#include "tools/swr_chart.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPen>

#include <algorithm>

#include "app/util.h"

namespace swr {

QColor chartBackground(bool dark) { return util::bgr(dark ? 0x151515 : 0xFFFFFF); }
QColor gridColour(bool dark) { return util::bgr(dark ? 0x656565 : 0xDFDFDF); }
QColor frameColour(bool dark) { return util::bgr(dark ? 0x9B9B9B : 0x9E5A00); }
QColor curveColour(bool dark) { return util::bgr(dark ? 0x00FFFF : 0x0000FF); }
QColor warningLineColour() { return util::bgr(0x1498FA); }

namespace {

// Draws both sides with a 2-pixel pen at 1 and w-1, so the whole stroke stays on the image.
// drawGrid and drawCurve both draw them last, so nothing covers them.
void drawFrameSides(QPainter& p, int w, int h, bool dark)
{
    p.setPen(QPen(frameColour(dark), 2));
    p.drawLine(1, 0, 1, h);
    p.drawLine(w - 1, 0, w - 1, h);
}

} // namespace

void drawGrid(QImage& image, bool dark)
{
    const int w = image.width();
    const int h = image.height();
    image.fill(chartBackground(dark));
    QPainter p(&image);
    p.setPen(QPen(gridColour(dark), 1));
    for (int i = 0; i < PointCount; ++i) {
        // Counted from the right: i = 0 lands at w and i = 9 at 0, the same columns plotX gives
        // the ten points.
        const int x = w - util::nearestInt(double(i) / (PointCount - 1) * w);
        p.drawLine(x, 0, x, h);
    }
    // SWR 1.0 to 3.5 in steps of 0.5; 3.0 is the line to stay under.
    for (int i = 0; i <= 5; ++i) {
        // i = 0 is the bottom (SWR 1.0) and i = 5 the top (3.5). With h = 256, i = 4 gives 256 -
        // 205 = 51, which is where plotY puts 3.0.
        const int y = h - util::nearestInt(i / 5.0 * h);
        p.setPen(QPen(i == 4 ? warningLineColour() : gridColour(dark), 1));
        p.drawLine(0, y, w, y);
    }
    p.setPen(QPen(frameColour(dark), 2));
    p.drawLine(0, h - 1, w, h - 1);
    p.drawLine(0, 1, w, 1);
    drawFrameSides(p, w, h, dark);
}

namespace {

QFont chartFont(int pointSize)
{
    QFont font;
    font.setPointSize(pointSize);
    return font;
}

// The export's texts: smaller on a small chart.
QFont exportFont(int w) { return chartFont(w < 551 ? 7 : 10); }

// A text's line placed with its top left at (x, y).
ChartText placed(const QFontMetrics& m, int x, int y, const QString& text)
{
    // The colour is left invalid, so the text takes the chart's label colour when it is drawn.
    return {text, QRect(x, y, m.horizontalAdvance(text), m.height()), QColor()};
}

} // namespace

QList<ChartText> frequencyMarks(int w, int h, double low, double high)
{
    // Only k = 1 to 8 get a mark. For 1.811 to 1.999 MHz the step is 0.188 / 9, so k = 1 reads
    // 1.832, centred on plotX(1, w).
    const QFontMetrics m(chartFont(9));
    const double step = (high - low) / (PointCount - 1);
    const int y = h - m.height() - 4;
    QList<ChartText> marks;
    for (int k = 1; k <= PointCount - 2; ++k) {
        const QString text = mhzText(low + k * step);
        marks << placed(m, plotX(k, w) - m.horizontalAdvance(text) / 2, y, text);
    }
    return marks;
}

QList<QRect> drawFrequencyLabels(QPainter& p, int w, int h, double low, double high, const QColor& colour)
{
    const QFont font = chartFont(9);
    p.setFont(font);
    p.setPen(colour);
    const int ascent = QFontMetrics(font).ascent();
    QList<QRect> places;
    for (const ChartText& mark : frequencyMarks(w, h, low, high)) {
        // The rectangle holds the line's top, but drawText wants the baseline, hence the ascent.
        p.drawText(mark.rect.x(), mark.rect.y() + ascent, mark.text);
        places << mark.rect;
    }
    return places;
}

void drawCurve(QPainter& p, int w, int h, const std::array<double, PointCount>& smoothed, bool dark)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(curveColour(dark), 2));
    // The curve starts at x = 0, which is plotX(0, w). Every value goes through clampForPlot, so
    // no point lies on the top or bottom frame line.
    QPoint last(0, plotY(clampForPlot(smoothed[0]), h));
    for (int i = 1; i < PointCount; ++i) {
        const QPoint next(plotX(i, w), plotY(clampForPlot(smoothed[size_t(i)]), h));
        p.drawLine(last, next);
        last = next;
    }
    drawFrameSides(p, w, h, dark);
}

QList<ChartText> exportTexts(int w, int h, const QList<QRect>& marks)
{
    const QFontMetrics m(exportFont(w));
    const int th = m.height();
    QList<ChartText> texts;
    // The scale's top value would start above the picture with a font this
    // tall: it stays at the top edge.
    for (int i = 0; i <= 5; ++i) {
        // With h = 256 and th = 16: i = 0 gives 240, and i = 5 gives 256 - 16 - 224 - 20 = -4,
        // which std::max clamps to 0.
        const int y = h - th - util::nearestInt((h - 2.0 * th) / 5 * i) - 4 * i;
        texts << placed(m, 6, std::max(0, y), QLocale::c().toString(1 + 0.5 * i, 'f', 1));
    }
    const QString axis = QStringLiteral("f[MHz]");
    ChartText axisText = placed(m, w - m.horizontalAdvance(axis) - 4, h - th - 4, axis);
    // A space apart, or it reads as part of the last mark.
    const int gap = m.horizontalAdvance(QLatin1Char(' '));
    // Each mark is widened by a space on both sides. Over several marks the min keeps the highest
    // move, so the axis text ends 2 pixels above the top of the mark it met.
    for (const QRect& mark : marks)
        if (mark.adjusted(-gap, 0, gap, 0).intersects(axisText.rect))
            axisText.rect.moveBottom(std::min(axisText.rect.bottom(), mark.top() - 2));
    texts << axisText;
    const QString name = QStringLiteral("Corvane");
    // Only the name carries its own colour. The title sits one line lower, at 1.4 th.
    ChartText nameText = placed(m, w - m.horizontalAdvance(name) - 4, util::nearestInt(0.2 * th), name);
    nameText.colour = util::bgr(0x0000C6);
    texts << nameText;
    const QString title = QStringLiteral("SWR measure");
    texts << placed(m, w - m.horizontalAdvance(title) - 4, util::nearestInt(1.4 * th), title);
    return texts;
}

void drawExportTexts(QPainter& p, int w, int h, const QColor& labelColour, const QList<QRect>& marks)
{
    const QFont font = exportFont(w);
    p.setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    for (const ChartText& t : exportTexts(w, h, marks)) {
        p.setPen(t.colour.isValid() ? t.colour : labelColour);
        p.drawText(t.rect.x(), t.rect.y() + ascent, t.text);
    }
}

} // namespace swr
