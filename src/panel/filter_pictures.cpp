// The IF SHIFT, WIDTH, NOTCH and CONTOUR pictures under the DSP sliders, and
// the WIDTH index to bandwidth text. Each picture is redrawn from the value
// its label shows, at whatever size the (possibly enlarged) window gives it.

#include "panel/filter_pictures.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <optional>

#include "app/main_window.h"
#include "app/util.h"
#include "widgets/fluent_slider.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace filterpics {

namespace {

constexpr std::uint32_t Silver = 0xC0C0C0;
constexpr std::uint32_t Grey = 0x808080;

// Rounds an exact quotient: integer numerators stay exact in a double, so a
// true half (28.5) is seen as one and goes to the even neighbour.
int nearestRatio(long long numerator, long long denominator)
{
    return util::nearestInt(double(numerator) / double(denominator));
}

QPen pen(const QColor& colour, int width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Any text that is not a whole number leaves the picture unfinished; the
// bound only keeps the arithmetic far from overflow.
std::optional<int> labelValue(const Label* label)
{
    const auto v = util::parseInt(label->text(), -99999, 99999);
    if (!v)
        return std::nullopt;
    return int(*v);
}

const char* const Table[WidthRows][4] = {
    {"200", "-", "50", "-"},       {"400", "-", "100", "-"},     {"600", "-", "150", "-"},
    {"850", "-", "200", "-"},      {"1100", "-", "250", "-"},    {"1350", "-", "300", "-"},
    {"1500", "-", "350", "-"},     {"1650", "-", "400", "-"},    {"1800", "1800", "450", "-"},
    {"-", "1950", "500", "500"},   {"-", "2100", "-", "800"},    {"-", "2200", "-", "1200"},
    {"-", "2300", "-", "1400"},    {"-", "2400", "-", "1700"},   {"-", "2500", "-", "2000"},
    {"-", "2600", "-", "2400"},    {"-", "2700", "-", "3000"},   {"-", "2800", "-", "-"},
    {"-", "2900", "-", "-"},       {"-", "3000", "-", "-"},      {"-", "3200", "-", "-"},
};

} // namespace

QColor outlineColour(bool dark) { return util::bgr(dark ? Grey : Silver); }
QColor markColour(bool dark) { return util::bgr(dark ? Silver : Grey); }
QColor frameColour() { return util::bgr(Grey); }

Passband passband(int w, int h, float topFraction, float baseFraction)
{
    const int t = util::nearestInt(double(w) * double(topFraction));
    const int b = util::nearestInt(double(w) * double(baseFraction));
    Passband pb;
    pb.yB = nearestRatio(8LL * h, 10);
    pb.yT = nearestRatio(2LL * h, 10);
    pb.b1 = nearestRatio(static_cast<long long>(w) - b, 2);
    pb.b2 = nearestRatio(static_cast<long long>(w) + b, 2);
    pb.t1 = nearestRatio(static_cast<long long>(w) - t, 2);
    pb.t2 = nearestRatio(static_cast<long long>(w) + t, 2);
    return pb;
}

void drawPassband(QPainter& p, int w, int h, float topFraction, float baseFraction, bool dark)
{
    const Passband pb = passband(w, h, topFraction, baseFraction);
    p.setPen(pen(outlineColour(dark), 2));
    const QPoint outline[] = {{pb.b1, pb.yB}, {pb.t1, pb.yT}, {pb.t2, pb.yT}, {pb.b2, pb.yB}, {w, pb.yB}};
    p.drawPolyline(outline, 5);
    p.drawLine(pb.b1, pb.yB, 0, pb.yB);
}

void drawPassbandWithSkirts(QPainter& p, int w, int h, float topFraction, float baseFraction, bool dark)
{
    const Passband pb = passband(w, h, topFraction, baseFraction);
    p.setPen(pen(outlineColour(dark), 2));
    p.drawLine(pb.t1, pb.yT, pb.t2, pb.yT);
    p.drawLine(pb.b2, pb.yB, w, pb.yB);
    p.drawLine(pb.b1, pb.yB, 0, pb.yB);
    p.setPen(pen(markColour(dark), 3));
    p.drawLine(pb.b1, pb.yB, pb.t1, pb.yT);
    p.drawLine(pb.t2, pb.yT, pb.b2, pb.yB);
}

int shiftMarkX(int w, int shiftHz)
{
    const int k = nearestRatio(3LL * w, 10);
    return nearestRatio(static_cast<long long>(k) * (shiftHz + 1200LL), 1200) + nearestRatio(2LL * w, 10);
}

int notchMarkX(int w, int hz)
{
    const int k = nearestRatio(55LL * w, 100);
    return nearestRatio((hz - 10LL) * k, 3200) + nearestRatio(2LL * w, 10);
}

float widthTopFraction(int bandwidthHz)
{
    return float(bandwidthHz - 50) * 0.6f / 3150.0f;
}

float widthBaseFraction(float topFraction)
{
    return std::min(topFraction + 0.2f, 0.9f);
}

const char* widthTableText(int index, int column)
{
    if (index < 1 || index > WidthRows || column < 0 || column > 3)
        return "-";
    return Table[index - 1][column];
}

} // namespace filterpics

// ------------------------------------------------------------ the pictures

namespace {

enum class Mark : char { Shift = 'S', Notch = 'N', Contour = 'C' };
constexpr char WidthPicture = 'W';

// Everything a picture depends on: what it shows, its size, the theme's
// colours and the value it marks. The decoder asks for every picture with
// every frame; an unchanged key means the picture on screen is right.
QByteArray pictureKey(const TForm1* f, const ImageBox* image, const Label* valueLabel, char kind)
{
    QByteArray key;
    key.reserve(48);
    key += kind;
    key += f->DarkTheme == 1 ? 'D' : 'L';
    key += QByteArray::number(f->palette().color(QPalette::Window).rgba(), 16);
    key += ' ';
    key += QByteArray::number(image->width());
    key += 'x';
    key += QByteArray::number(image->height());
    key += ' ';
    key += valueLabel->text().toUtf8();
    return key;
}

// Starts a picture: the surface sized to the control and cleared to the
// form colour.
void clearPicture(TForm1* f, ImageBox* image)
{
    image->resetCanvas(f->palette().color(QPalette::Window));
}

void drawFrame(QPainter& p, int w, int h)
{
    p.setPen(QPen(filterpics::frameColour(), 1));
    p.setBrush(Qt::NoBrush);
    // Through the pixel centres, so the frame is one crisp pixel wide.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
}

void drawPlainPicture(TForm1* f, ImageBox* image, const Label* valueLabel, Mark mark)
{
    const QByteArray key = pictureKey(f, image, valueLabel, char(mark));
    if (image->shownKey() == key)
        return;
    clearPicture(f, image);
    QImage& canvas = image->canvas();
    const int w = canvas.width();
    const int h = canvas.height();
    const bool dark = f->DarkTheme == 1;
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        filterpics::drawPassband(p, w, h, 0.6f, 0.8f, dark);
        const auto value = filterpics::labelValue(valueLabel);
        if (value) {
            const filterpics::Passband pb = filterpics::passband(w, h, 0.6f, 0.8f);
            const QColor markColour = filterpics::markColour(dark);
            switch (mark) {
            case Mark::Shift: {
                const int x = filterpics::shiftMarkX(w, *value);
                p.setPen(filterpics::pen(markColour, 3));
                p.drawLine(x, pb.yT, x, pb.yB);
                break;
            }
            case Mark::Notch: {
                const int x = filterpics::notchMarkX(w, *value);
                p.setPen(filterpics::pen(markColour, 3));
                const QPoint v[] = {{x, pb.yT}, {x + 3, pb.yB}, {x + 6, pb.yT}};
                p.drawPolyline(v, 3);
                // Opens the top of the passband over the notch.
                p.setPen(filterpics::pen(f->palette().color(QPalette::Window), 2));
                p.drawLine(x, pb.yT, x + 5, pb.yT);
                break;
            }
            case Mark::Contour: {
                const int x = filterpics::notchMarkX(w, *value);
                p.setPen(filterpics::pen(markColour, 5));
                p.drawLine(x, pb.yT, x + 5, pb.yT);
                break;
            }
            }
            drawFrame(p, w, h);
        }
    }
    image->setShownKey(key);
    image->update();
}

} // namespace

void TForm1::DrawShiftGraphic()
{
    drawPlainPicture(this, Image3, Label38, Mark::Shift);
}

void TForm1::DrawNotchGraphic()
{
    drawPlainPicture(this, Image5, Label35, Mark::Notch);
}

void TForm1::DrawContourGraphic()
{
    drawPlainPicture(this, Image6, Label31, Mark::Contour);
}

void TForm1::DrawWidthGraphic()
{
    const QByteArray key = pictureKey(this, Image4, Label43, WidthPicture);
    if (Image4->shownKey() == key)
        return;
    clearPicture(this, Image4);
    // "-" (no width in this mode) leaves the picture blank.
    const auto bandwidth = filterpics::labelValue(Label43);
    if (bandwidth) {
        QImage& canvas = Image4->canvas();
        const int w = canvas.width();
        const int h = canvas.height();
        const float top = filterpics::widthTopFraction(*bandwidth);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        filterpics::drawPassbandWithSkirts(p, w, h, top, filterpics::widthBaseFraction(top), DarkTheme == 1);
        drawFrame(p, w, h);
    }
    Image4->setShownKey(key);
    Image4->update();
}

// ------------------------------------------------------------ width texts

void TForm1::FillWidthTable()
{
    WidthTable.clear();
    for (int index = 1; index <= filterpics::WidthRows; ++index)
        for (int column = 0; column < 4; ++column)
            WidthTable.append(QLatin1String(filterpics::widthTableText(index, column)));
}

QString TForm1::WidthText(int index, bool wide)
{
    const QString none = QStringLiteral("-");
    if (index < 1 || index > filterpics::WidthRows)
        return none;
    const bool ssb = SpeedButton2->isOn() || SpeedButton6->isOn();
    const bool cw = SpeedButton23->isOn() || SpeedButton61->isOn() || SpeedButton24->isOn() || SpeedButton60->isOn();
    QWidget* const widthAndShift[] = {Cont4, Label43, Cont3, Label38};
    if (!ssb && !cw) {
        for (QWidget* w : widthAndShift)
            if (w->isEnabled())
                w->setEnabled(false);
        return none;
    }
    // Enabled in the narrow state as well: nothing else brings these back
    // after AM, FM or a power cycle, and the narrow ranges work like the wide.
    for (QWidget* w : widthAndShift)
        if (!w->isEnabled())
            w->setEnabled(true);
    int column = 0;
    if (ssb)
        column = wide ? filterpics::SsbWide : filterpics::SsbNarrow;
    else
        column = wide ? filterpics::CwWide : filterpics::CwNarrow;
    const int at = (index - 1) * 4 + column;
    return at < WidthTable.size() ? WidthTable.at(at) : none;
}
