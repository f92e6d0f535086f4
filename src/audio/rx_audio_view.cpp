// The Rx Audio analyser's drawing: the spectrum tick's picture with its
// waterfall, readings and marker lines, the frozen picture's refresh, and the
// empty grid. The spectrum tick and the audio switch draw the window through
// these while it shows; the window draws itself with them too.

#include "audio/rx_audio_view.h"

#include <QCheckBox>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <tuple>

#include "app/main_window.h"
#include "app/util.h"
#include "audio/rx_audio_window.h"
#include "audio/spectrum_drawing.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/speed_button.h"

namespace rxaudio {

namespace {

// One analyser per run: its frame and scratch space.
spectrum::Frame g_frame{};
// Scratch space that the drawing reuses from tick to tick. g_frame is refilled by copyFrame at the
// start of each drawSpectrum.
spectrum::RxWork g_rx;

QImage& surface(ImageBox* image, const QColor& fill)
{
    // Returns the canvas itself, sized to the widget and filled, so whatever is drawn into it is
    // what Image4 is later given.
    return spectrum::ensureSurface(image->canvas(), image->size(), fill);
}

// The handle's centre over the image, in image pixels.
double markerPosition(const TForm10& w, const Label* handle)
{
    // With the handle at x 110 and 10 wide, and the image at x 20, this gives 110 + 5 - 20 - 1 =
    // 94.
    return handle->x() + handle->width() * 0.5 - w.Image1->x() - 1;
}

void setMarkerLabels(Label* value, Label* unit, double frequency)
{
    // Outside 0..4000 Hz the labels are left alone and keep their previous text.
    if (frequency >= 0.0 && frequency <= 4000.0) {
        value->setText(QString::asprintf("%.0f", frequency));
        unit->setText(QStringLiteral("Hz"));
    }
}

void showDifference(TForm10& w, bool withMeasurement)
{
    // drawSpectrum passes true and drawFrozen passes false, so the frozen refresh leaves the
    // visibility of Label82..84 as the last live tick set it.
    const bool both = w.SpeedButton5->isOn() && w.SpeedButton6->isOn();
    for (Label* l : {w.Label79, w.Label80, w.Label81})
        l->setVisible(both);
    if (withMeasurement)
        for (Label* l : {w.Label82, w.Label83, w.Label84})
            l->setVisible(both);
    if (!both)
        return;
    // If either marker text is empty or not a number, the difference keeps its last value. For
    // example, 1500 and 800 give 700.
    const auto a = util::parseInt(w.Label66->text(), -1000000, 1000000);
    const auto b = util::parseInt(w.Label77->text(), -1000000, 1000000);
    if (a && b)
        w.Label79->setText(QString::number(std::llabs(*a - *b)));
}

} // namespace

TForm10* window() { return Form10; }

// Null when the window does not exist or is hidden, so callers can test before drawing.
TForm10* shown() { return Form10 && Form10->isVisible() ? Form10 : nullptr; }

void drawGrid(TForm10& w)
{
    QImage& image = surface(w.Image1, Qt::white);
    spectrum::drawRxAudioGrid(image, Form1 && Form1->DarkTheme == 1);
    w.Image4->setImage(image);
}

void drawSpectrum(TForm10& w)
{
    // Expects Form1 to be set, because its fields are read below without a check.
    TForm1* f = Form1;
    spectrum::copyFrame(g_frame);
    spectrum::RxOptions o;
    o.smoothing = f->SmoothingWidth;
    o.measureSmoothing = f->MeasureSmoothingWidth;
    o.dark = f->DarkTheme == 1;
    o.peakSearch = f->PeakSearchEnabled == 1;
    o.toneSearch = f->CtcssScanEnabled == 1;
    o.waterfall = w.Check_WF->isChecked();
    o.filled = f->FilledSpectrum == 1;
    o.linear = f->LinearScale == 1;
    o.measure = w.SpeedButton5->isOn() && w.SpeedButton6->isOn();
    if (o.measure)
        std::tie(o.fLow, o.fHigh) = spectrum::markerRange(w.Label66->text(), w.Label77->text());
    // Converts the handle's pixel position into a bin index for the current scale. For example, 94
    // * 2.454 = 230.676, which rounds to bin 231.
    const double factor = f->Scaled ? 1.532 : 2.454;
    if (f->Marker1Enabled == 1)
        o.marker1Hz = spectrum::binFrequency(util::nearestInt(markerPosition(w, w.Label1) * factor));
    if (f->Marker2Enabled == 1)
        o.marker2Hz = spectrum::binFrequency(util::nearestInt(markerPosition(w, w.Label2) * factor));

    const spectrum::RxColours colours = spectrum::rxColours(o.dark);
    w.Panel1->setVisible(o.waterfall);
    w.Image5->setVisible(o.waterfall);
    QImage& image = surface(w.Image1, colours.background);
    QImage& waterfall = surface(w.Image3, colours.background);
    const spectrum::RxResult r = spectrum::drawRxAudioSpectrum(image, waterfall, g_frame, o, g_rx);
    if (o.waterfall)
        w.Image5->setImage(waterfall);

    // The range reading is averaged over five ticks. The readings 10, 12, 11, 13 and 14 accumulate
    // to 60, which shows as "12.0", and then the sum and count restart.
    if (r.rangeDb) {
        f->MarkerRangeSum += *r.rangeDb;
        f->MarkerRangeCount += 1;
        if (f->MarkerRangeCount >= 5) {
            w.Label83->setText(QString::asprintf("%.1f", f->MarkerRangeSum / f->MarkerRangeCount));
            f->MarkerRangeSum = 0.0;
            f->MarkerRangeCount = 0;
        }
    }
    // Labels are emptied by setText, not clear(): that repaints a label
    // that is empty already, every tick.
    if (!o.peakSearch) {
        w.Label58->setText(QString());
        w.Label59->setText(QString());
    } else if (r.peakIndex >= 0) {
        const double peak = spectrum::binFrequency(r.peakIndex);
        // A peak outside 255..4000 Hz, or no peak at all (an index below 0), leaves the last shown
        // peak in place.
        if (peak >= 255.0 && peak <= 4000.0) {
            w.Label58->setText(QString::asprintf("%.0f", peak));
            w.Label59->setText(QStringLiteral("Hz"));
        }
    }
    if (!o.toneSearch) {
        w.Label64->setText(QString());
        w.Label65->setText(QString());
    } else if (const auto tone = spectrum::toneText(r.toneIndex)) {
        w.Label68->setText(*tone);
        w.Label65->setText(QStringLiteral("Hz"));
        f->SnapToCtcssTone(w.Label68, w.Label64);
    }
    // Holds references to o's markers, so the array is valid only within this call.
    const std::pair<const std::optional<double>&, std::pair<Label*, Label*>> markers[2] = {
        {o.marker1Hz, {w.Label66, w.Label67}}, {o.marker2Hz, {w.Label77, w.Label78}}};
    for (const auto& [hz, labels] : markers) {
        if (hz) {
            setMarkerLabels(labels.first, labels.second, *hz);
        } else {
            labels.first->setText(QString());
            labels.second->setText(QString());
        }
    }
    w.Image4->setImage(image);
    showDifference(w, true);
}

void drawFrozen(TForm10& w)
{
    TForm1* f = Form1;
    QImage& image = w.Image1->canvas();
    // The frozen picture is copied back before each refresh, so the marker lines from the previous
    // refresh do not pile up.
    image = w.Image2->canvas().copy();
    const spectrum::RxColours colours = spectrum::rxColours(f->DarkTheme == 1);
    // These factors are half of the live ones because here the position maps onto a 0..4095 index.
    // For example, 94 * 1.227 ≈ 115.3 rounds to 115, and 22050 * 115 / 4095 ≈ 619 Hz.
    const double factor = f->Scaled ? 0.766 : 1.227;
    struct Marker
    {
        int enabled;
        Label* handle;
        Label* value;
        Label* unit;
        QColor colour;
    };
    for (const Marker& m : {Marker{f->Marker1Enabled, w.Label1, w.Label66, w.Label67, colours.marker1},
                            Marker{f->Marker2Enabled, w.Label2, w.Label77, w.Label78, colours.marker2}}) {
        if (m.enabled != 1) {
            m.value->setText(QString());
            m.unit->setText(QString());
            continue;
        }
        const double hz = 22050.0 * util::nearestInt(markerPosition(w, m.handle) * factor) / 4095.0;
        spectrum::drawMarkerLine(image, hz, m.colour);
        setMarkerLabels(m.value, m.unit, hz);
    }
    showDifference(w, false);
    w.Image4->setImage(image);
}

// Stores the current picture as the source that drawFrozen restores from, so it has to run before
// the frozen refresh starts.
void freezePicture(TForm10& w) { w.Image2->setImage(w.Image1->canvas()); }

void restoreMarkers(TForm10& w) { w.restoreMarkers(); }

void startFrozenRefresh(TForm10& w) { w.Timer1->start(); }

void stopFrozenRefresh(TForm10& w) { w.stopFrozenRefresh(); }

void showLive(TForm10& w, bool live) { w.SpeedButton3->setText(live ? QStringLiteral("Pause") : QStringLiteral("Play")); }

void showToneSearch(TForm10& w, bool on) { w.SpeedButton4->setOn(on); }

} // namespace rxaudio
