#pragma once
// The RX monitor: passes the received audio (the default recording device)
// to the default playback device and hands every input block to the WAV
// recording and, as lent input (AudioLib::lendInput), to the spectrum's
// capture: the received audio is captured once.
//
// An input stream and an output stream of their own, joined by a
// MonitorFeed, which holds the samples between them at a steady level and
// follows the drift between the two devices' clocks. One duplex stream over
// the two devices would be simpler, but through the sound server's ALSA
// plugin such a stream polls without pause (a whole core) when its two
// directions do not run off one clock, as a radio's sound device and the
// speakers never do.
//
// Everything here that runs on the audio threads reads only atomics and the
// feed, and never blocks, waits or allocates.

#include <QString>
#include <atomic>
#include <memory>

#include "audio/monitor_feed.h"
#include "platform/portaudio_api.h"

namespace audio {

constexpr double MonitorRate = 44100.0;

// The library file the monitor loads; tests name a missing one.
QString portAudioFileName();
void setPortAudioFileName(const QString& fileName);

class Monitor
{
public:
    // `muted` is the main window's MonitorMuted flag: while it is set the
    // output is silence.
    // The window holds a monitor while Audio is on; the sound calls that
    // start and stop it close it before they let go of it: a stop held
    // behind a call that hangs runs once that call has returned, and a
    // start that returns after its caller gave up closes what it opened on
    // its own thread. Should the last owner let go of one still open all
    // the same, it is kept, not freed: its streams go on calling it, and
    // stopping them there could hang for ever in a sound system that is
    // stuck.
    static std::shared_ptr<Monitor> create(std::atomic<int>* muted);
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Opens both streams, one float channel each at 44,100 Hz, on the
    // default devices of the initialised library `api`; on failure nothing
    // stays open.
    pa::PaError open(const pa::Api& api);
    // Starts the output, then the input; on failure both are stopped.
    pa::PaError start();
    // Aborts (what the output still holds is not played out) and closes
    // both; returns only when neither callback runs any more (no input
    // block arrives after this).
    void close();
    bool isOpen() const { return m_input || m_output; }

    // Times the output found nothing to play (the input was late), and
    // times the sound system found the output late: each a hole.
    unsigned ringRanDry() const { return m_feed.underruns(); }
    unsigned outputRanDry() const { return m_outputUnderflows.load(std::memory_order_relaxed); }

    static int InputCallback(const void* input, void* output, unsigned long frameCount,
                             const pa::PaStreamCallbackTimeInfo* timeInfo, pa::PaStreamCallbackFlags statusFlags,
                             void* userData);
    static int OutputCallback(const void* input, void* output, unsigned long frameCount,
                              const pa::PaStreamCallbackTimeInfo* timeInfo, pa::PaStreamCallbackFlags statusFlags,
                              void* userData);

private:
    explicit Monitor(std::atomic<int>* muted);

    std::atomic<int>* m_muted;
    MonitorFeed m_feed;
    std::atomic<unsigned> m_outputUnderflows{0};
    pa::Api m_api;
    pa::PaStream* m_input = nullptr;
    pa::PaStream* m_output = nullptr;
};

// Input blocks the monitor has passed so far (any thread): it stands still
// when the sound system has stopped delivering.
unsigned monitorBlocks();

// Called by the input callback with every block, muted or not; input is
// nullptr for a block of silence. Runs on the audio thread: it must never
// block, wait or allocate.
void MonitorRecordingHook(const float* input, unsigned long frames) noexcept;

} // namespace audio
