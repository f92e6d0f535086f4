#include "audio/monitor.h"

#include <algorithm>
#include <cstring>

namespace audio {

namespace {

QString& fileName()
{
    static QString name = QStringLiteral("libportaudio.so.2");
    return name;
}

} // namespace

QString portAudioFileName() { return fileName(); }

void setPortAudioFileName(const QString& name) { fileName() = name; }

int MonitorCallback(const void* input, void* output, unsigned long frameCount, const pa::PaStreamCallbackTimeInfo*,
                    pa::PaStreamCallbackFlags, void* userData)
{
    const auto* in = static_cast<const float*>(input);
    auto* out = static_cast<float*>(output);
    const auto* muted = static_cast<const std::atomic<int>*>(userData);
    if (out) {
        if (in && !(muted && muted->load(std::memory_order_relaxed)))
            std::memcpy(out, in, frameCount * sizeof(float));
        else
            std::fill_n(out, frameCount, 0.0f);
    }
    MonitorRecordingHook(in, frameCount);
    return pa::paContinue;
}

} // namespace audio
