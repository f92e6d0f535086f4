#pragma once
// The RX monitor: one duplex PortAudio stream that passes the received audio
// (the default recording device) straight to the default playback device and
// hands every input block to the WAV recording and, as lent input
// (AudioLib::lendInput), to the spectrum's capture: the received audio is
// captured once.
//
// Everything here that runs on the audio thread reads only atomics and never
// blocks, waits or allocates.

#include <QString>
#include <atomic>

#include "platform/portaudio_api.h"

namespace audio {

constexpr double MonitorRate = 44100.0;

// The library file the monitor loads; tests name a missing one.
QString portAudioFileName();
void setPortAudioFileName(const QString& fileName);

// Opens the monitor: one duplex stream, one float channel each way at
// 44,100 Hz, from the default recording device to the default playback
// device, frames per buffer left to PortAudio, calling MonitorCallback with
// `muted` as its user data.
pa::PaError openMonitorStream(const pa::Api& api, pa::PaStream** stream, std::atomic<int>* muted);

// The stream's callback. Its user data is the main window's MonitorMuted
// flag: while it is set the output is silence. A missing input block counts
// as silence. Always continues.
int MonitorCallback(const void* input, void* output, unsigned long frameCount,
                    const pa::PaStreamCallbackTimeInfo* timeInfo, pa::PaStreamCallbackFlags statusFlags,
                    void* userData);

// Blocks the monitor has passed so far (any thread): it stands still when
// the sound system has stopped delivering.
unsigned monitorBlocks();

// Called by MonitorCallback with every input block, muted or not; input is
// nullptr for a block of silence. Runs on the audio thread: it must never
// block, wait or allocate.
void MonitorRecordingHook(const float* input, unsigned long frames) noexcept;

} // namespace audio
