// REC: the voice-operated recorder. While REC is on, each period in which
// the radio reports its receiver busy (the "Rx" indicator Label34) goes
// into a WAV file of its own; 1.8 s after the receiver fell quiet the file
// is finished. A file starts some time after the busy report, but holds
// the over from its beginning: the recorder keeps the last seconds of
// input, and the poll's busy reports tell where in them to look
// (over_start.h). All of this runs on the window thread; the samples reach
// the file through the recorder (wav_recorder.h) without touching it.

#include <QDateTime>
#include <QDir>
#include <QTimer>

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "audio/monitor.h"
#include "audio/recording_name.h"
#include "audio/rx_audio_window.h"
#include "audio/wav_recorder.h"
#include "widgets/bar_meter.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace {

QTimer* recordingTimer(TForm1* f, const char* name, int ms, void (TForm1::*handler)())
{
    auto* t = new QTimer(f);
    t->setObjectName(QLatin1String(name));
    t->setInterval(ms);
    bindGuarded(f, t, &QTimer::timeout, handler);
    return t;
}

// A new name cannot be found forever: this many taken names give up.
constexpr int MaxNameTries = 1000;

} // namespace

void audio::MonitorRecordingHook(const float* input, unsigned long frames) noexcept
{
    recorder().feed(input, frames);
}

void TForm1::setupRecording()
{
    // Made here, on the window thread: made by the monitor's first block
    // instead (Audio on before any poll answer), it would allocate its ring
    // on the audio thread.
    audio::recorder();
    Timer_REC = recordingTimer(this, "Timer_REC", 500, &TForm1::Timer_RECTimer);
    Timer_Start_REC = recordingTimer(this, "Timer_Start_REC", 250, &TForm1::Timer_Start_RECTimer);
    Timer_End_REC = recordingTimer(this, "Timer_End_REC", 1800, &TForm1::Timer_End_RECTimer);
    Timer_blink_REC = recordingTimer(this, "Timer_blink_REC", 1025, &TForm1::Timer_blink_RECTimer);
    bindGuarded(this, SpeedButton58, &SpeedButton::clicked, &TForm1::SpeedButton58Click);
    bindGuarded(this, Label70, &Label::clicked, &TForm1::SpeedButton58Click);
    bindGuarded(this, SpeedButton59, &SpeedButton::clicked, &TForm1::SpeedButton59Click);
}

void TForm1::SpeedButton58Click()
{
    if (!Memory_progress->isHidden())
        return;
    if (!SpeedButton38->isOn()) {
        dialogs::showMessage(QStringLiteral("To start recording, turn on the [Audio]."), this);
        return;
    }
    if (SpeedButton58->isOn()) {
        StopRecMode();
        return;
    }
    SpeedButton58->setOn(true);
    RecModeOn = 1;
    RecordingFailureReported = false;
    audio::recorder().setArmed(true);
    Timer_REC->start();
    Timer_blink_REC->start();
}

void TForm1::StopRecMode()
{
    Timer_REC->stop();
    Timer_blink_REC->stop();
    Timer_Start_REC->stop();
    Timer_End_REC->stop();
    Label70->hide();
    RecModeOn = 0;
    audio::recorder().setArmed(false);
    if (WavFileOpen)
        StopRecording();
    SpeedButton58->setOn(false);
}

void TForm1::Timer_RECTimer()
{
    // A file at its size limit, or one the disk refused, is finished like a
    // stop; a busy receiver then starts the next one.
    if (WavFileOpen && audio::recorder().ended())
        StopRecording();
    const bool busy = !Label34->isHidden();
    if (busy) {
        if (WavFileOpen) {
            Timer_End_REC->stop();
        } else if (!Timer_Start_REC->isActive()) {
            Timer_End_REC->stop();
            Timer_Start_REC->start();
        }
    } else if (WavFileOpen && !Timer_End_REC->isActive()) {
        Timer_End_REC->start();
    }
}

void TForm1::Timer_Start_RECTimer()
{
    Timer_Start_REC->stop();
    if (RecModeOn && !Label34->isHidden() && !WavFileOpen)
        StartRecording();
}

void TForm1::Timer_End_RECTimer()
{
    Timer_End_REC->stop();
    if (Label34->isHidden() && WavFileOpen)
        StopRecording();
}

void TForm1::NoteBusyReport(bool busy)
{
    audio::recorder().noteBusyReport(busy, Label34->isHidden());
}

void TForm1::Timer_blink_RECTimer()
{
    if (SpeedButton58->isOn())
        Label70->setVisible(Label70->isHidden());
}

QString TForm1::recordingFileName(const QDateTime& now) const
{
    struct ModeSuffix
    {
        SpeedButton* button;
        const char* suffix;
    };
    const ModeSuffix modes[] = {
        {SpeedButton26, "_C4FM"}, {SpeedButton25, "_FM"},     {SpeedButton83, "_D_FM"},   {SpeedButton22, "_AM"},
        {SpeedButton2, "_LSB"},   {SpeedButton6, "_USB"},     {SpeedButton23, "_CW_LSB"}, {SpeedButton60, "_CW_USB"},
        {SpeedButton24, "_D_USB"}, {SpeedButton61, "_D_LSB"},
    };
    recording::NameParts parts;
    parts.time = now;
    parts.channel = Label30->text();
    parts.frequencyDigits = displayedFrequency();
    for (const ModeSuffix& m : modes) {
        if (m.button->isOn()) {
            parts.modeSuffix = QLatin1String(m.suffix);
            break;
        }
    }
    if (!BGRAFlashProgressBar1->isHidden())
        parts.sMeterBar = BGRAFlashProgressBar1->value();
    if (CtcssScanEnabled == 1) {
        // The Rx Audio window shows the tone it found while it is open.
        const Label* windowTone =
            Form10 && Form10->isVisible() ? Form10->findChild<Label*>(QStringLiteral("Label64")) : nullptr;
        parts.ctcssTone = windowTone ? windowTone->text() : Label59->text();
    }
    return recording::fileName(parts);
}

bool TForm1::StartRecording()
{
    WavPath.clear();
    const auto beginning = audio::recorder().overBeginning();
    const QDateTime now = QDateTime::currentDateTime();
    const QString folder = recording::dayFolder(now.date());
    if (QDir().mkpath(folder)) {
        const QString name = recordingFileName(now);
        for (int n = 1; n <= MaxNameTries; ++n) {
            const QString path = folder + recording::numberedFileName(name, n);
            const auto result = audio::recorder().start(path, beginning);
            if (result == audio::WavRecorder::StartResult::Started) {
                WavPath = path;
                WavFileOpen = 1;
                return true;
            }
            if (result == audio::WavRecorder::StartResult::Failed)
                break;
        }
    }
    // REC stays armed and tries again at the next busy tick; telling the
    // user each time would bury the window in messages.
    if (!RecordingFailureReported) {
        RecordingFailureReported = true;
        dialogs::showError(QStringLiteral("A recording could not be created in the folder \"")
                               + QDir::toNativeSeparators(folder) + QStringLiteral("\"."),
                           this);
    }
    return false;
}

void TForm1::StopRecording()
{
    if (!WavFileOpen)
        return;
    WavFileOpen = 0;
    audio::recorder().stop();
}
