// The "Audio" button and what hangs on it: the RX monitor (PortAudio), the
// spectrum capture and DTMF output (AudioLib), the monitor's mute and the
// capture-volume slider.
//
// Switching on processes window messages once, and message boxes run their
// own loops, so anything can happen inside the handler: the radio can report
// power off, the window can close, the button can be pressed again. None of
// those re-enter it; they ask for audio off, which the running handler
// carries out before it returns, so the engines always match the button.

#include <QAction>
#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>
#include <cmath>
#include <stdexcept>

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/zoom.h"
#include "audio/audio_config_window.h"
#include "audio/audio_devices.h"
#include "audio/monitor.h"
#include "audio/rx_audio_view.h"
#include "platform/audio_lib.h"
#include "platform/sound_server.h"
#include "widgets/fluent_slider.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/speed_button.h"

namespace {

// A step of switching on that failed; the handler shows "Check audio settings".
struct AudioError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

constexpr std::uint32_t CaptureRate = 22050;
const QString Unmuted = QStringLiteral("🔈");
const QString Muted = QStringLiteral("🔈⨯");

// The spectrum follows the audio from switch-on, with its pause and CTC
// buttons usable, until switch-off.
void showSpectrumControls(TForm1* f, bool audioOn)
{
    f->SpectrumLive = audioOn ? 1 : 0;
    f->SpeedButton56->setText(audioOn ? QStringLiteral("■") : QStringLiteral("▶"));
    if (TForm10* rx = rxaudio::window())
        rxaudio::showLive(*rx, audioOn);
    f->SpeedButton56->setEnabled(audioOn);
    f->SpeedButton55->setEnabled(audioOn);
    f->Image8->setHintsEnabled(audioOn);
}

} // namespace

void TForm1::setupAudio()
{
    CaptureVolumeSetter = new soundserver::CaptureVolume(this);
    setupSpectrum();
    connect(SpeedButton38, &SpeedButton::clicked, this, guardedSlot([this] { SpeedButton38Click(); }));
    connect(SpeedButton57, &SpeedButton::clicked, this, guardedSlot([this] { SpeedButton57Click(); }));
    connect(SpeedButton33, &SpeedButton::clicked, this, guardedSlot([this] { SpeedButton33Click(); }));
    connect(MenuItem11, &QAction::triggered, this, guardedSlot([this] { MenuItem11Click(); }));
    connect(Cont5, &FluentSlider::valueChanged, this, guardedSlot([this] { Cont5ChangeValue(); }));
}

void TForm1::SpeedButton38Click()
{
    if (!Memory_progress->isHidden())
        return;
    if (AudioSwitchRunning) {
        if (SpeedButton38->isOn())
            AudioOffRequested = true;
        return;
    }
    runAudioSwitch(!SpeedButton38->isOn());
}

void TForm1::ShutDownAudio()
{
    if (AudioSwitchRunning) {
        AudioOffRequested = true;
        return;
    }
    if (SpeedButton38->isOn() || MonitorStreamOpen || PortAudioLib.handle || AudioLib::isLoaded())
        runAudioSwitch(false);
}

void TForm1::runAudioSwitch(bool on)
{
    AudioSwitchRunning = true;
    AudioOffRequested = false;
    try {
        if (on)
            switchAudioOn();
        else
            switchAudioOff();
    } catch (...) {
        // The error's own text says nothing to the user; what was done stays done.
        dialogs::showError(QStringLiteral("Check audio settings"), this);
    }
    if (AudioOffRequested || (on && closing())) {
        AudioOffRequested = false;
        guarded([this] { switchAudioOff(); });
    }
    AudioSwitchRunning = false;
}

void TForm1::switchAudioOn()
{
    Label84->hide();
    SpeedButton38->setOn(true);
    QCoreApplication::processEvents();
    if (AudioOffRequested || closing())
        return;

    Cont5->setEnabled(true);
    showSpectrumControls(this, true);

    const double volume = GetCaptureVolume();
    if (std::isfinite(volume) && volume >= 0.0) {
        const double wanted = std::nearbyint(volume * 100.0);
        const int level = int(std::clamp(wanted, double(Cont5->minimum()), double(Cont5->maximum())));
        // The slider raises no change for its own value, yet the server may
        // hold more than the slider allows: set it all the same.
        if (level == Cont5->value())
            Cont5ChangeValue();
        else
            Cont5->setValue(level);
        Label64->setText(QString::number(Cont5->value()) + QLatin1Char('%'));
    }

    if (MonitorStreamOpen == 1)
        return;
    startMonitor();
    if (AudioOffRequested)
        return;

    LoadBass();
    if (AudioOffRequested)
        return;
    QStringList outputs;
    AudioLib::DeviceInfo info;
    for (int n = 1; AudioLib::GetDeviceInfo(n, &info); ++n)
        outputs << info.name;
    DtmfBassDevice = audio::dtmfOutputDevice(outputs, DtmfDeviceName, DtmfDeviceIndex);

    if (!AudioLib::isLoaded() || !AudioLib::RecordInit(-1))
        throw AudioError("BASS Record Initialization Error.");
    BassRecordChannel = AudioLib::RecordStart(CaptureRate, 1, AudioLib::SampleFloat, nullptr, nullptr);
    if (BassRecordChannel == 0)
        throw AudioError("BASS Record Start Error.");
    if (AudioLib::GetDeviceInfo(0, &info))
        AudioDeviceName = info.name;
    if (AudioLib::Init(DtmfBassDevice, CaptureRate, AudioLib::SampleFloat, this, nullptr))
        Timer_audio->start(110);
    else
        dialogs::showError(QStringLiteral("Failed to initialize BASS for output device."), this);
}

void TForm1::startMonitor()
{
    const QString file = audio::portAudioFileName();
    const QString initFailed = QStringLiteral("Failed to initialize ") + file + QLatin1Char('.');
    if (!LoadPortAudio()) {
        dialogs::showError(initFailed, this);
        return;
    }
    // PortAudio counts its initialisations per loaded library, and AudioLib
    // shares the library: terminate only what this code initialised.
    if (PortAudioLib.Pa_Initialize() != pa::paNoError) {
        UnloadPortAudio();
        dialogs::showError(initFailed, this);
        return;
    }
    pa::PaStream* stream = nullptr;
    if (audio::openMonitorStream(PortAudioLib, &stream, &MonitorMuted) != pa::paNoError) {
        PortAudioLib.Pa_Terminate();
        UnloadPortAudio();
        dialogs::showError(QStringLiteral("Failed to open the audio stream."), this);
        return;
    }
    MonitorStream = stream;
    if (PortAudioLib.Pa_StartStream(stream) == pa::paNoError) {
        MonitorStreamOpen = 1;
        AudioLib::lendInput(audio::MonitorRate);
        return;
    }
    PortAudioLib.Pa_CloseStream(stream);
    MonitorStream = nullptr;
    PortAudioLib.Pa_Terminate();
    UnloadPortAudio();
    dialogs::showError(QStringLiteral("Failed to start the audio stream."), this);
}

void TForm1::switchAudioOff()
{
    Cont5->setEnabled(false);
    Timer_audio->stop();
    if (BassRecordChannel != 0) {
        AudioLib::ChannelStop(BassRecordChannel);
        BassRecordChannel = 0;
    }
    // The tone's stream goes before the library that plays it.
    StopDtmf();
    UnloadBass();
    Panel11->hide();
    DtmfMode = 0;
    DrawEmptySpectrum();
    if (TForm10* rx = rxaudio::shown())
        rxaudio::drawGrid(*rx);
    Label58->clear();
    Label59->clear();
    showSpectrumControls(this, false);
    // The recording ends before the stream that feeds it stops.
    if (RecModeOn)
        StopRecMode();
    SpeedButton38->setOn(false);
    stopMonitor();
}

void TForm1::stopMonitor()
{
    if (MonitorStreamOpen == 1) {
        AudioLib::endInputLoan();
        // Returns only when the callback has finished: no block arrives after this.
        PortAudioLib.Pa_StopStream(MonitorStream);
        PortAudioLib.Pa_CloseStream(MonitorStream);
        MonitorStreamOpen = 0;
        MonitorStream = nullptr;
        PortAudioLib.Pa_Terminate();
    }
    UnloadPortAudio();
}

bool TForm1::LoadPortAudio()
{
    // Each switch-on loads the library afresh; a copy still held is let go first.
    UnloadPortAudio();
    pa::forbidJackServerStart();
    const QString file = audio::portAudioFileName();
    switch (pa::load(file, PortAudioLib)) {
    case pa::LoadResult::Loaded:
        return true;
    case pa::LoadResult::FileMissing:
        dialogs::showError(QStringLiteral("Unable to load the \"") + file + QStringLiteral("\" library."), this);
        return false;
    case pa::LoadResult::NameMissing:
        return false;
    }
    return false;
}

void TForm1::UnloadPortAudio() { pa::unload(PortAudioLib); }

bool TForm1::LoadBass()
{
    if (AudioLib::isLoaded())
        return true;
    switch (AudioLib::load()) {
    case AudioLib::LoadResult::Loaded:
        return true;
    case AudioLib::LoadResult::FileMissing:
        dialogs::showError(QStringLiteral("Unable to load ") + AudioLib::libraryFileName(), this);
        return false;
    case AudioLib::LoadResult::NameMissing:
        dialogs::showError(QStringLiteral("Failed to load BASS functions."), this);
        return false;
    }
    return false;
}

void TForm1::UnloadBass() { AudioLib::unload(); }

void TForm1::SpeedButton57Click()
{
    if (!Memory_progress->isHidden())
        return;
    if (SpeedButton57->text() == Unmuted) {
        MonitorMuted = 1;
        SpeedButton57->setText(Muted);
    } else {
        MonitorMuted = 0;
        SpeedButton57->setText(Unmuted);
    }
}

void TForm1::Cont5ChangeValue()
{
    SetCaptureVolume(Cont5->value() / 100.0);
    Label64->setText(QString::number(Cont5->value()) + QLatin1Char('%'));
}

void TForm1::SetCaptureVolume(double level)
{
    if (CaptureVolumeSetter)
        CaptureVolumeSetter->set(level);
}

double TForm1::GetCaptureVolume()
{
    return CaptureVolumeSetter ? CaptureVolumeSetter->get() : soundserver::readCaptureVolume();
}

void TForm1::MenuItem11Click()
{
    if (SpeedButton38->isOn())
        SpeedButton38Click();
    if (!Form3)
        return;
    if (Scaled && Form3->width() < 400)
        DialogZoom(Form3);
    Form3->exec();
}

void TForm1::SpeedButton33Click() { MenuItem11Click(); }
