// The DTMF keypad that stands in for the band buttons while audio is on.
// Each key plays its pair of tones for 200 ms on the DTMF output device.
//
// The wait of a tone processes window messages, so a key can be pressed
// while a tone plays: it is queued and follows after a short silence. Each
// tone has tables of its own, kept by whoever holds its stream, so a stream
// never reads tables that are being rebuilt or freed. Opening and freeing a
// stream are sound calls (platform/sound_calls.h).

#include <QPointer>
#include <deque>

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "audio/dtmf.h"
#include "platform/audio_lib.h"
#include "platform/sound_calls.h"
#include "radio/delay.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/speed_button.h"

struct DtmfState
{
    // The tables of the tone being played, or of the next one.
    std::shared_ptr<dtmf::Tables> tables;
    AudioLib::Handle stream = 0;
    bool playing = false;
    struct Pending
    {
        int durationMs;
        float low;
        float high;
    };
    std::deque<Pending> queue;
};

namespace {

// A person presses a handful of keys ahead, not more.
constexpr std::size_t MaxQueued = 32;

using platform::soundcalls::Outcome;

} // namespace

void TForm1::setupDtmfKeypad()
{
    Dtmf = std::make_shared<DtmfState>();
    bindGuarded(this, Label74, &Label::clicked, &TForm1::Label74Click);
    bindGuarded(this, Label73, &Label::clicked, &TForm1::Label73Click);
    const std::pair<SpeedButton*, void (TForm1::*)()> keys[] = {
        {B_160m1, &TForm1::B_160m1Click}, {B_80m1, &TForm1::B_80m1Click}, {B_60m1, &TForm1::B_60m1Click},
        {B_40m1, &TForm1::B_40m1Click},   {B_30m1, &TForm1::B_30m1Click}, {B_20m1, &TForm1::B_20m1Click},
        {B_17m1, &TForm1::B_17m1Click},   {B_MW1, &TForm1::B_MW1Click},   {B_15m1, &TForm1::B_15m1Click},
        {B_12m1, &TForm1::B_12m1Click},   {B_11m1, &TForm1::B_11m1Click}, {B_10m1, &TForm1::B_10m1Click},
        {B_6m1, &TForm1::B_6m1Click},     {B_2m1, &TForm1::B_2m1Click},   {B_70cm1, &TForm1::B_70cm1Click},
        {B_AIR1, &TForm1::B_AIR1Click},
    };
    for (const auto& [button, handler] : keys)
        bindGuarded(this, button, &SpeedButton::clicked, handler);
}

void TForm1::Label74Click()
{
    if (!SpeedButton38->isOn()) {
        dialogs::showMessage(QStringLiteral("To start DTMF, turn on the [Audio]."), this);
        return;
    }
    Panel11->show();
    Panel11->raise();
    DtmfMode = 1;
}

void TForm1::Label73Click()
{
    Panel11->hide();
    DtmfMode = 0;
    Label84->hide();
}

void TForm1::B_160m1Click() { PlayDtmfTone(dtmf::ToneMs, 697, 1209); }
void TForm1::B_80m1Click() { PlayDtmfTone(dtmf::ToneMs, 697, 1336); }
void TForm1::B_60m1Click() { PlayDtmfTone(dtmf::ToneMs, 697, 1477); }
void TForm1::B_17m1Click() { PlayDtmfTone(dtmf::ToneMs, 697, 1633); }
void TForm1::B_40m1Click() { PlayDtmfTone(dtmf::ToneMs, 770, 1209); }
void TForm1::B_30m1Click() { PlayDtmfTone(dtmf::ToneMs, 770, 1336); }
void TForm1::B_15m1Click() { PlayDtmfTone(dtmf::ToneMs, 770, 1477); }
void TForm1::B_MW1Click() { PlayDtmfTone(dtmf::ToneMs, 770, 1633); }
void TForm1::B_12m1Click() { PlayDtmfTone(dtmf::ToneMs, 852, 1209); }
void TForm1::B_11m1Click() { PlayDtmfTone(dtmf::ToneMs, 852, 1336); }
void TForm1::B_10m1Click() { PlayDtmfTone(dtmf::ToneMs, 852, 1477); }
void TForm1::B_70cm1Click() { PlayDtmfTone(dtmf::ToneMs, 852, 1633); }
void TForm1::B_20m1Click() { PlayDtmfTone(dtmf::ToneMs, 941, 1209); }
void TForm1::B_6m1Click() { PlayDtmfTone(dtmf::ToneMs, 941, 1336); }
void TForm1::B_2m1Click() { PlayDtmfTone(dtmf::ToneMs, 941, 1477); }
void TForm1::B_AIR1Click() { PlayDtmfTone(dtmf::ToneMs, 941, 1633); }

void TForm1::BuildDtmfTables(int durationMs, float low, float high)
{
    // Never under a playing stream: its thread reads the tables.
    if (Dtmf->stream != 0)
        return;
    auto tables = std::make_shared<dtmf::Tables>();
    dtmf::build(*tables, durationMs, low, high);
    Dtmf->tables = std::move(tables);
}

void TForm1::PlayDtmfTone(int durationMs, float low, float high)
{
    const std::shared_ptr<DtmfState> state = Dtmf;
    if (state->playing) {
        if (state->queue.size() < MaxQueued)
            state->queue.push_back({durationMs, low, high});
        return;
    }
    state->playing = true;
    QPointer<TForm1> self(this);
    const auto stop = [&] {
        state->queue.clear();
        state->playing = false;
    };
    DtmfState::Pending tone{durationMs, low, high};
    for (;;) {
        BuildDtmfTables(tone.durationMs, tone.low, tone.high);
        const std::shared_ptr<dtmf::Tables> tables = state->tables;
        struct Start
        {
            AudioLib::Handle stream = 0;
            bool playing = false;
        };
        const auto start = std::make_shared<Start>();
        const Outcome started = platform::soundcalls::run([start, tables] {
            start->stream =
                AudioLib::StreamCreate(dtmf::SampleRate, 1, AudioLib::SampleFloat, dtmf::streamProc, tables.get());
            if (start->stream == 0)
                return;
            start->playing = AudioLib::ChannelPlay(start->stream, true);
            if (!start->playing)
                AudioLib::StreamFree(start->stream);
        });
        if (started != Outcome::Done) {
            stop();
            // The sound system hangs: Audio goes off, saying so (once: it
            // may have gone off meanwhile, behind this call).
            if (self && started == Outcome::Abandoned) {
                if (SpeedButton38->isOn())
                    ShutDownAudio();
                else
                    tellAudioStuck();
            }
            return;
        }
        if (start->stream == 0 || !start->playing) {
            stop();
            tellDtmfFailure(start->stream == 0 ? QStringLiteral("Failed to create DTMF stream.")
                                               : QStringLiteral("Failed to play DTMF stream."));
            return;
        }
        const AudioLib::Handle stream = start->stream;
        state->stream = stream;
        const bool going = DelayWithMessages(tone.durationMs);
        // Audio off or the close has taken the stream and emptied the queue
        // meanwhile; nothing is freed twice.
        if (state->stream != stream) {
            stop();
            return;
        }
        state->stream = 0;
        const Outcome freed =
            platform::soundcalls::run([stream, tables] { AudioLib::StreamFree(stream); }, /*mayQueue=*/true);
        if (freed == Outcome::Abandoned) {
            stop();
            if (self && SpeedButton38->isOn())
                ShutDownAudio();
            return;
        }
        if (!going || !self || state->queue.empty()) {
            stop();
            return;
        }
        if (!DelayWithMessages(dtmf::GapMs) || !self || state->queue.empty()) {
            stop();
            return;
        }
        tone = state->queue.front();
        state->queue.pop_front();
    }
}

std::pair<std::uint32_t, std::shared_ptr<void>> TForm1::takeDtmfStream()
{
    if (!Dtmf)
        return {};
    Dtmf->queue.clear();
    const AudioLib::Handle stream = std::exchange(Dtmf->stream, 0);
    if (stream == 0)
        return {};
    return {stream, Dtmf->tables};
}
