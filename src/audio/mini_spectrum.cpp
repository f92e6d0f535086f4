// The spectrum tick, and the main window's mini spectrum with its CTC and
// pause buttons. While the Rx Audio window shows, the tick draws it instead
// (rx_audio_view.h); the window opens from here (see rx_audio_window.cpp).

#include <QTimer>

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "audio/rx_audio_view.h"
#include "audio/spectrum_capture.h"
#include "audio/spectrum_drawing.h"
#include "platform/audio_lib.h"
#include "radio/delay.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"
#include "widgets/text_fit.h"

namespace {

// One main window per run: its frame and scratch space.
spectrum::Frame miniFrame{};
spectrum::CurveWork miniWork;

QImage& surface(ImageBox* image) { return spectrum::ensureSurface(image->canvas(), image->size(), Qt::white); }

// Where the texts laid over the picture lie: the kHz scale and the pause
// and CTC captions. They move only when the window is enlarged or reduced,
// which resizes the picture too, so they are measured again only then or
// when the pause caption changes.
struct Overlay
{
    QSize size;
    QString pauseCaption;
    spectrum::TextAreas texts;
};
Overlay miniOverlay;

const spectrum::TextAreas& overlayTexts(const TForm1& form)
{
    const QSize size = form.Image1->size();
    const QString pause = form.SpeedButton56->text();
    if (miniOverlay.size == size && miniOverlay.pauseCaption == pause)
        return miniOverlay.texts;
    const QPoint origin = form.Image8->mapTo(&form, QPoint(0, 0));
    const auto place = [&](const QWidget* control, const QRect& text) {
        return text.translated(control->mapTo(&form, QPoint(0, 0)) - origin);
    };
    spectrum::TextAreas texts;
    for (const Label* l : {form.Label57, form.Label60, form.Label61, form.Label62, form.Label63})
        texts << place(l, textfit::covered(l->shownFont(), l->textBox(), l->textFlags(), l->text()));
    for (const SpeedButton* b : {form.SpeedButton55, form.SpeedButton56})
        texts << place(b, textfit::covered(b->shownFont(), b->captionBox(), Qt::AlignCenter,
                                           SpeedButton::displayCaption(b->text())));
    miniOverlay = {size, pause, texts};
    return miniOverlay.texts;
}

} // namespace

void TForm1::setupSpectrum()
{
    bindGuarded(this, Timer_audio, &QTimer::timeout, &TForm1::Timer_audioTimer);
    bindGuarded(this, SpeedButton55, &SpeedButton::clicked, &TForm1::SpeedButton55Click);
    bindGuarded(this, SpeedButton56, &SpeedButton::clicked, &TForm1::SpeedButton56Click);
    for (ImageBox* image : {Image1, Image8}) {
        bindGuarded(this, image, &ImageBox::clicked, &TForm1::Image1Click);
        bindGuarded(this, image, &ImageBox::doubleClicked, &TForm1::Image1DblClick);
    }
}

void TForm1::Timer_audioTimer()
{
    try {
        AudioLib::DeviceInfo info;
        if (!AudioLib::isLoaded() || !AudioLib::GetDeviceInfo(0, &info) || info.name != AudioDeviceName)
            return;
        if (SpectrumTickProbe)
            SpectrumTickProbe();
        if (BassRecordChannel != 0)
            audio::takeSpectrumFrame(BassRecordChannel);
        if (TForm10* rx = rxaudio::shown())
            rxaudio::drawSpectrum(*rx);
        else
            DrawMiniSpectrum();
    } catch (...) {
        guarded([this] {
            DrawEmptySpectrum();
            if (TForm10* rx = rxaudio::window())
                rxaudio::drawGrid(*rx);
            if (SpeedButton38->isOn())
                SpeedButton38Click();
            else
                Timer_audio->stop();
        });
    }
}

void TForm1::DrawMiniSpectrum()
{
    spectrum::copyFrame(miniFrame);
    QImage& image = surface(Image1);
    const int tone = spectrum::drawMiniSpectrum(
        image, miniFrame, {SmoothingWidth, CtcssScanEnabled == 1, DarkTheme == 1}, miniWork, overlayTexts(*this));
    if (CtcssScanEnabled == 1) {
        if (const auto text = spectrum::toneText(tone)) {
            Label68->setText(QStringLiteral("CTCSS:"));
            Label59->setText(*text);
            Label69->setText(QStringLiteral("Hz"));
            SnapToCtcssTone(Label59, Label59);
        }
    } else {
        // Not clear(): that repaints a label that is empty already, every tick.
        Label59->setText(QString());
        Label68->setText(QString());
        Label69->setText(QString());
    }
    Image8->setImage(image);
}

void TForm1::DrawEmptySpectrum()
{
    QImage& image = surface(Image1);
    spectrum::drawEmptySpectrum(image, DarkTheme == 1, overlayTexts(*this));
    Image1->update();
    Image8->setImage(image);
}

void TForm1::SnapToCtcssTone(Label* source, Label* target)
{
    if (const auto tone = spectrum::snapCtcssTone(source->text()))
        target->setText(*tone);
    else
        dialogs::showError(QStringLiteral("Invalid value."), this);
}

void TForm1::SpeedButton55Click() { setCtcssScan(CtcssScanEnabled != 1); }

void TForm1::setCtcssScan(bool on)
{
    CtcssScanEnabled = on ? 1 : 0;
    if (on)
        SpeedButton55->setFontColour(DarkTheme == 1 ? QColor(255, 0, 255) : QColor(128, 0, 128));
    else
        SpeedButton55->setFontColour(DarkTheme == 1 ? QColor() : QColor(Qt::black));
    if (TForm10* rx = rxaudio::window())
        rxaudio::showToneSearch(*rx, on);
}

void TForm1::SpeedButton56Click()
{
    if (SpectrumPauseRunning || closing())
        return;
    if (SpectrumLive == 0) {
        SpectrumLive = 1;
        SpeedButton56->setText(QStringLiteral("■"));
        if (TForm10* rx = rxaudio::window()) {
            rxaudio::showLive(*rx, true);
            rxaudio::stopFrozenRefresh(*rx);
        }
        Timer_audio->start(110);
        return;
    }
    SpectrumLive = 0;
    SpeedButton56->setText(QStringLiteral("▶"));
    TForm10* rx = rxaudio::window();
    if (rx)
        rxaudio::showLive(*rx, false);
    if (!rxaudio::shown()) {
        Timer_audio->stop();
        return;
    }
    // The window may close, audio may go off, or the other pause button may
    // resume while the waits run; the picture is frozen only when none did.
    SpectrumPauseRunning = true;
    const bool audioWasOn = SpeedButton38->isOn();
    const auto unchanged = [&] { return pauseStillApplies(audioWasOn); };
    Marker1Enabled = 0;
    Marker2Enabled = 0;
    bool frozen = false;
    if (DelayWithMessages(200) && unchanged()) {
        rxaudio::freezePicture(*rx);
        rxaudio::restoreMarkers(*rx);
        if (DelayWithMessages(100) && unchanged()) {
            Timer_audio->stop();
            if (DelayWithMessages(100) && unchanged()) {
                rxaudio::startFrozenRefresh(*rx);
                frozen = true;
            }
        }
    }
    SpectrumPauseRunning = false;
    if (!frozen && !closing() && (rx = rxaudio::window())) {
        rxaudio::restoreMarkers(*rx);
        if (SpectrumLive == 0)
            Timer_audio->stop();
    }
}

bool TForm1::pauseStillApplies(bool audioWasOn) const
{
    return !closing() && rxaudio::shown() && SpectrumLive == 0 && SpeedButton38->isOn() == audioWasOn;
}
