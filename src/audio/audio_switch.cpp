// The "Audio" button and what hangs on it: the RX monitor (PortAudio), the
// spectrum capture and DTMF output (AudioLib), the monitor's mute and the
// capture-volume slider.
//
// Switching on processes window messages once, and sound calls and message
// boxes run their own loops, so anything can happen inside the handler: the
// radio can report power off, the window can close, the button can be
// pressed again, many times. None of those re-enter it: a press shows on
// the button at once and the running handler carries out the last one
// before it returns, and the others ask for audio off; so the engines
// always end as the button shows.
//
// Whatever starts or stops a stream waits on the sound server, and a server
// that is stopped or has died can make that wait long or endless: those
// calls run as sound calls (platform/sound_calls.h), bounded, while the
// window goes on. A server that stops delivering while Audio is on (no
// block for AudioSilenceMs) switches Audio off the same way, with one
// message. Audio can be switched on again as soon as no call hangs.

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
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
#include "platform/sound_calls.h"
#include "platform/sound_server.h"
#include "radio/query_order.h"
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

// The sound system did not answer a call within its bound.
struct SoundStuck
{
};

using platform::soundcalls::Outcome;

// A call that starts something waits on a server that is slow well longer
// than one that stops: initialising asks for every device (1.2-3.8 s
// measured on a loaded machine), and some need waking first.
constexpr int StartBoundMs = 5000;

// Runs a call that starts something in the sound system; returns when it
// has, throws when it could not run or did not return.
void startCall(std::function<void()> job)
{
    switch (platform::soundcalls::run(std::move(job), false, StartBoundMs)) {
    case Outcome::Done:
        return;
    case Outcome::Abandoned:
        throw SoundStuck();
    case Outcome::Queued:
    case Outcome::Refused:
        break;
    }
    if (platform::soundcalls::stuck())
        throw SoundStuck();
    throw AudioError("the sound system is busy");
}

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

// Tells what a load of AudioLib that failed lacked.
bool tellBassLoad(TForm1* f, AudioLib::LoadResult result)
{
    const QString failed = audio::audioLibLoadMessage(result);
    if (!failed.isEmpty())
        dialogs::showError(failed, f);
    return failed.isEmpty();
}

// What the engines have delivered so far: it stands still when the sound
// server has stopped delivering.
unsigned audioBlocks() { return audio::monitorBlocks() + AudioLib::blocksTaken(); }

} // namespace

void TForm1::setupAudio()
{
    CaptureVolumeSetter = new soundserver::CaptureVolume(this);
    AudioWatch = new QTimer(this);
    AudioWatch->setObjectName(QStringLiteral("AudioWatch"));
    AudioWatch->setInterval(1000);
    bindGuarded(this, AudioWatch, &QTimer::timeout, &TForm1::AudioWatchTimer);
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
        // Pressed again while the handler runs: shown at once, carried out
        // by the running handler once what it is doing has been done.
        AudioWanted = !SpeedButton38->isOn();
        SpeedButton38->setOn(AudioWanted);
        return;
    }
    runAudioSwitch(!SpeedButton38->isOn());
}

void TForm1::ShutDownAudio()
{
    if (AudioSwitchRunning) {
        AudioWanted = false;
        return;
    }
    if (SpeedButton38->isOn() || MonitorStreamOpen || PortAudioLib.handle || AudioLib::isLoaded())
        runAudioSwitch(false);
}

void TForm1::runAudioSwitch(bool on)
{
    // Switching on while a sound call's wait runs below (a DTMF tone's)
    // could not start anything.
    if (on && platform::soundcalls::running())
        return;
    AudioSwitchRunning = true;
    AudioWanted = on;
    AudioAskedWhileStuck = false;
    const unsigned hangsBefore = platform::soundcalls::hangs();
    // Switched until the engines are as last asked: a switch-on that
    // stopped half-way (asked off meanwhile, or stuck) is switched off
    // before anything else.
    bool target = on;
    for (;;) {
        bool whole = true;
        try {
            if (target)
                whole = switchAudioOn();
            else
                switchAudioOff();
        } catch (const SoundStuck&) {
            whole = false;
        } catch (...) {
            // The error's own text says nothing to the user; what was done
            // stays done, and the button on.
            dialogs::showError(QStringLiteral("Check audio settings"), this);
        }
        if (closing() || platform::soundcalls::stuck())
            AudioWanted = false;
        if (target && !whole)
            target = false;
        else if (target == AudioWanted)
            break;
        else
            target = AudioWanted;
    }
    // The button as carried out: a press that was refused (the sound
    // system stuck, the window closing) does not stay shown.
    SpeedButton38->setOn(target);
    AudioSwitchRunning = false;
    const bool hung = platform::soundcalls::stuck() || platform::soundcalls::hangs() != hangsBefore;
    const bool lost = std::exchange(AudioLost, false);
    const QString dtmfFailure = std::exchange(DtmfFailure, QString());
    // None in the close: the program is ending anyway.
    if (closing())
        return;
    if (hung && AudioStuckToldFor != platform::soundcalls::hangs())
        tellAudioStuck();
    else if (AudioAskedWhileStuck && platform::soundcalls::stuck())
        dialogs::showError(QLatin1String(AudioStillStuckMessage), this);
    else if (lost && !hung)
        dialogs::showError(QLatin1String(AudioLostMessage), this);
    else if (!hung && !lost && !dtmfFailure.isEmpty())
        dialogs::showError(dtmfFailure, this);
}

void TForm1::tellAudioStuck()
{
    // Once a hang: the sound calls count them.
    const unsigned hang = platform::soundcalls::hangs();
    if (closing() || AudioStuckToldFor == hang)
        return;
    AudioStuckToldFor = hang;
    dialogs::showError(QLatin1String(AudioStuckMessage), this);
}

void TForm1::AudioWatchTimer()
{
    if (!SpeedButton38->isOn() || AudioSwitchRunning) {
        AudioWatch->stop();
        return;
    }
    const unsigned blocks = audioBlocks();
    const qint64 now = polling::steadyMs();
    if (blocks != AudioWatchBlocks) {
        AudioWatchBlocks = blocks;
        AudioWatchSince = now;
        // Audio still comes: a DTMF stream that failed meanwhile failed on its own.
        if (!DtmfFailure.isEmpty() && blocks != DtmfFailureBlocks)
            dialogs::showError(std::exchange(DtmfFailure, QString()), this);
        return;
    }
    if (now - AudioWatchSince < AudioSilenceMs)
        return;
    // The sound server has stopped delivering: it died, or hangs.
    AudioWatch->stop();
    AudioLost = true;
    runAudioSwitch(false);
}

void TForm1::tellDtmfFailure(const QString& text)
{
    // A stream that cannot be made is often the first sign of a sound
    // server that has died, whose own message follows once the watch has
    // noticed. While Audio is watched, the watch tells which it was: audio
    // still coming tells this failure, Audio going off for the server tells
    // only that.
    if (!AudioWatch->isActive()) {
        dialogs::showError(text, this);
        return;
    }
    DtmfFailure = text;
    DtmfFailureBlocks = audioBlocks();
}

void TForm1::watchAudio()
{
    AudioWatchBlocks = audioBlocks();
    AudioWatchSince = polling::steadyMs();
    if (MonitorStreamOpen == 1 || BassRecordChannel != 0)
        AudioWatch->start();
}

bool TForm1::switchAudioOn()
{
    Label84->hide();
    if (platform::soundcalls::stuck()) {
        AudioAskedWhileStuck = true;
        throw SoundStuck();
    }
    SpeedButton38->setOn(true);
    QCoreApplication::processEvents();
    if (!AudioWanted || closing())
        return false;

    Cont5->setEnabled(true);
    showSpectrumControls(this, true);

    // A sound call: it also waits for a call that is still letting go of
    // the engines (one held while the sound system was stuck), before
    // anything here looks at them.
    const double volume = GetCaptureVolume();
    if (!AudioWanted || closing())
        return false;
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
        return true;
    startMonitor();
    if (!AudioWanted || closing())
        return false;

    if (!AudioLib::isLoaded()) {
        // Loading asks the sound server for its devices.
        const auto loaded = std::make_shared<AudioLib::LoadResult>(AudioLib::LoadResult::NameMissing);
        startCall([loaded] {
            *loaded = AudioLib::load();
            // Loaded after the window gave up: nothing is to use it.
            platform::soundcalls::ifAbandoned([] { AudioLib::unload(); });
        });
        tellBassLoad(this, *loaded);
    }
    if (!AudioWanted || closing())
        return false;
    QStringList outputs;
    AudioLib::DeviceInfo info;
    for (int n = 1; AudioLib::GetDeviceInfo(n, &info); ++n)
        outputs << info.name;
    DtmfBassDevice = audio::dtmfOutputDevice(outputs, DtmfDeviceName, DtmfDeviceIndex);

    if (!AudioLib::isLoaded())
        throw AudioError("BASS Record Initialization Error.");
    struct Capture
    {
        bool recordInit = false;
        AudioLib::Handle channel = 0;
        bool outputInit = false;
    };
    const auto capture = std::make_shared<Capture>();
    startCall([capture, device = DtmfBassDevice, window = static_cast<void*>(this)] {
        capture->recordInit = AudioLib::RecordInit(-1);
        if (!capture->recordInit)
            return;
        capture->channel = AudioLib::RecordStart(CaptureRate, 1, AudioLib::SampleFloat, nullptr, nullptr);
        if (capture->channel != 0)
            capture->outputInit = AudioLib::Init(device, CaptureRate, AudioLib::SampleFloat, window, nullptr);
    });
    if (!capture->recordInit)
        throw AudioError("BASS Record Initialization Error.");
    BassRecordChannel = capture->channel;
    if (BassRecordChannel == 0)
        throw AudioError("BASS Record Start Error.");
    watchAudio();
    if (AudioLib::GetDeviceInfo(0, &info))
        AudioDeviceName = info.name;
    if (capture->outputInit)
        Timer_audio->start(110);
    else
        dialogs::showError(QStringLiteral("Failed to initialize BASS for output device."), this);
    return true;
}

void TForm1::startMonitor()
{
    const QString file = audio::portAudioFileName();
    const QString initFailed = QStringLiteral("Failed to initialize ") + file + QLatin1Char('.');
    if (!LoadPortAudio()) {
        dialogs::showError(initFailed, this);
        return;
    }
    // Initialising asks the sound server for its devices, opening and
    // starting connect to it. PortAudio counts its initialisations per
    // loaded library, and AudioLib shares the library: terminate only what
    // this code initialised.
    struct Opening
    {
        bool initialised = false;
        pa::PaError opened = pa::paNoError;
        pa::PaError started = pa::paNoError;
        std::shared_ptr<audio::Monitor> monitor;
    };
    const auto opening = std::make_shared<Opening>();
    try {
        startCall([opening, api = PortAudioLib, muted = &MonitorMuted] {
            // Given up meanwhile, the window has forgotten the library: what
            // was opened in it goes once the call has returned.
            platform::soundcalls::ifAbandoned([opening, api]() mutable {
                if (opening->monitor) {
                    opening->monitor->close();
                    api.Pa_Terminate();
                }
                pa::unload(api);
            });
            Opening& o = *opening;
            o.initialised = api.Pa_Initialize() == pa::paNoError;
            if (!o.initialised)
                return;
            platform::soundcalls::answered();
            auto monitor = audio::Monitor::create(muted);
            o.opened = monitor->open(api);
            platform::soundcalls::answered();
            if (o.opened == pa::paNoError)
                o.started = monitor->start();
            platform::soundcalls::answered();
            if (o.opened != pa::paNoError || o.started != pa::paNoError) {
                monitor->close();
                api.Pa_Terminate();
                return;
            }
            o.monitor = std::move(monitor);
        });
    } catch (const SoundStuck&) {
        // The library is still in use where the call hangs: forgotten, not unloaded.
        PortAudioLib = pa::Api();
        throw;
    }
    if (!opening->initialised) {
        UnloadPortAudio();
        dialogs::showError(initFailed, this);
        return;
    }
    if (opening->opened != pa::paNoError) {
        UnloadPortAudio();
        dialogs::showError(QStringLiteral("Failed to open the audio stream."), this);
        return;
    }
    if (opening->started != pa::paNoError) {
        UnloadPortAudio();
        dialogs::showError(QStringLiteral("Failed to start the audio stream."), this);
        return;
    }
    MonitorStream = std::move(opening->monitor);
    MonitorStreamOpen = 1;
    AudioLib::lendInput(audio::MonitorRate);
}

void TForm1::switchAudioOff()
{
    Cont5->setEnabled(false);
    Timer_audio->stop();
    AudioWatch->stop();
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
    stopAudioEngines();
}

void TForm1::stopAudioEngines()
{
    // Taken from the window first: whatever happens to the call, Audio is
    // off from here on and nothing else touches these.
    const AudioLib::Handle capture = std::exchange(BassRecordChannel, 0);
    auto tone = takeDtmfStream();
    const bool monitorOpen = std::exchange(MonitorStreamOpen, 0) == 1;
    std::shared_ptr<audio::Monitor> monitor = std::exchange(MonitorStream, nullptr);
    pa::Api monitorApi = std::exchange(PortAudioLib, pa::Api());
    if (!capture && !tone.first && !monitorOpen && !monitorApi.handle && !AudioLib::isLoaded())
        return;
    // Each call has the bound, not their sum: on a loaded machine stopping
    // a stream alone has taken over a second.
    const Outcome outcome = platform::soundcalls::run(
        [capture, tone, monitorOpen, monitor, monitorApi]() mutable {
            if (capture != 0)
                AudioLib::ChannelStop(capture);
            // The tone's stream goes before the library that plays it.
            if (tone.first != 0)
                AudioLib::StreamFree(tone.first);
            platform::soundcalls::answered();
            AudioLib::unload();
            platform::soundcalls::answered();
            if (monitorOpen) {
                AudioLib::endInputLoan();
                // Returns only when the callbacks have finished: no block arrives after this.
                if (monitor)
                    monitor->close();
                platform::soundcalls::answered();
                monitorApi.Pa_Terminate();
            }
            pa::unload(monitorApi);
        },
        // Behind a call that hangs, the stop waits until it has returned:
        // Audio shows off meanwhile.
        /*mayQueue=*/true, platform::soundcalls::BoundMs,
        [self = QPointer<TForm1>(this)](Outcome ended) {
            if (ended == Outcome::Abandoned && self)
                self->tellAudioStuck();
        });
    if (outcome == Outcome::Abandoned)
        throw SoundStuck();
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
    // Read once the levels still on their way have been sent, as a sound
    // call: the window goes on while the server takes its time.
    const std::function<double()> read =
        CaptureVolumeSetter ? CaptureVolumeSetter->reader() : soundserver::readCaptureVolume;
    const auto volume = std::make_shared<double>(-1.0);
    startCall([volume, read] { *volume = read(); });
    return *volume;
}

void TForm1::MenuItem11Click()
{
    const unsigned hangsBefore = platform::soundcalls::hangs();
    if (SpeedButton38->isOn())
        SpeedButton38Click();
    // Not on top of a sound call's wait, whose caller the modal window
    // would hold for as long as it is open, nor beside a call that hangs:
    // no device can be used until it has returned. A hang that switching
    // Audio off just met has been told.
    if (!Form3 || platform::soundcalls::running())
        return;
    if (platform::soundcalls::stuck()) {
        if (platform::soundcalls::hangs() == hangsBefore)
            dialogs::showError(QLatin1String(AudioStillStuckMessage), this);
        return;
    }
    if (Scaled && Form3->width() < 400)
        DialogZoom(Form3);
    Form3->exec();
}

void TForm1::SpeedButton33Click() { MenuItem11Click(); }
