#include "audio/monitor.h"

#include <algorithm>
#include <cstring>

#include "platform/audio_lib.h"

namespace audio {

namespace {

// The two devices run on their own clocks; with the few milliseconds of
// buffer that a default stream asks for, a duplex stream through the sound
// server's ALSA plugin now and then falls into polling without pause (half a
// core and more). A fifth of a second of buffer has not done so.
constexpr double MonitorLatencyS = 0.2;

std::atomic<unsigned> g_blocks{0};

QString& fileName()
{
    static QString name = QStringLiteral("libportaudio.so.2");
    return name;
}

} // namespace

QString portAudioFileName() { return fileName(); }

unsigned monitorBlocks() { return g_blocks.load(std::memory_order_relaxed); }

void setPortAudioFileName(const QString& name) { fileName() = name; }

pa::PaError openMonitorStream(const pa::Api& api, pa::PaStream** stream, std::atomic<int>* muted)
{
    if (!api.Pa_OpenStream || !api.Pa_GetDefaultInputDevice || !api.Pa_GetDefaultOutputDevice)
        return api.Pa_OpenDefaultStream(stream, 1, 1, pa::paFloat32, MonitorRate, pa::paFramesPerBufferUnspecified,
                                        MonitorCallback, muted);
    const pa::PaStreamParameters in{api.Pa_GetDefaultInputDevice(), 1, pa::paFloat32, MonitorLatencyS, nullptr};
    const pa::PaStreamParameters out{api.Pa_GetDefaultOutputDevice(), 1, pa::paFloat32, MonitorLatencyS, nullptr};
    if (in.device == pa::paNoDevice || out.device == pa::paNoDevice)
        return pa::paInvalidDevice;
    return api.Pa_OpenStream(stream, &in, &out, MonitorRate, pa::paFramesPerBufferUnspecified, pa::paNoFlag,
                             MonitorCallback, muted);
}

int MonitorCallback(const void* input, void* output, unsigned long frameCount, const pa::PaStreamCallbackTimeInfo*,
                    pa::PaStreamCallbackFlags, void* userData)
{
    const auto* in = static_cast<const float*>(input);
    auto* out = static_cast<float*>(output);
    const auto* muted = static_cast<const std::atomic<int>*>(userData);
    g_blocks.fetch_add(1, std::memory_order_relaxed);
    if (out) {
        if (in && !(muted && muted->load(std::memory_order_relaxed)))
            std::memcpy(out, in, frameCount * sizeof(float));
        else
            std::fill_n(out, frameCount, 0.0f);
    }
    MonitorRecordingHook(in, frameCount);
    AudioLib::feedInput(in, frameCount);
    return pa::paContinue;
}

} // namespace audio
