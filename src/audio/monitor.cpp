#include "audio/monitor.h"

#include <algorithm>

#include "platform/audio_lib.h"

namespace audio {

namespace {

// A fixed block, about 23 ms, wakes each stream's thread some 43 times a
// second; PortAudio's own choice through the plugin is smaller and varies.
constexpr unsigned long BlockFrames = 1024;
// Latencies asked of the sound server, and the level the feed holds
// between the streams: the cushion for an input block that is late on a
// busy machine or comes bunched with the next ones. Chosen by measurement
// (the benchmark's audio suite and the monitor's stream test, one 22 s run
// of each of its six arrangements per setting):
//   input, output, block, level   ms/s of CPU   delay      dry
//   0.05,  0.05,   1024,  5 blocks   26-45      0.185 s    0
//   0.2,   0.05,   1024,  4 blocks   26-41      0.186 s    0   (this)
//   0.2,   0.1,    1024,  5 blocks   21-33      0.27 s     0
//   0.2,   0.1,    1024,  3 blocks   -          0.22 s     15-75, holes
//   0.05,  0.05,   2048,  3 blocks   19-34      0.28 s     0
// Most of the CPU is the sound server's client threads waking for the
// plugin, the more often the lower the latencies; the input's blocks come
// in bunches at 0.2 s (three about every 70 ms), which the level absorbs.
constexpr double InputLatencyS = 0.2;
constexpr double OutputLatencyS = 0.05;
constexpr std::size_t TargetFrames = 4 * BlockFrames;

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

std::shared_ptr<Monitor> Monitor::create(std::atomic<int>* muted)
{
    return std::shared_ptr<Monitor>(new Monitor(muted), [](Monitor* monitor) {
        if (!monitor->isOpen())
            delete monitor;
    });
}

Monitor::Monitor(std::atomic<int>* muted) : m_muted(muted), m_feed(MonitorRate, TargetFrames) {}

pa::PaError Monitor::open(const pa::Api& api)
{
    close();
    m_api = api;
    // Each stream is kept only once it has opened.
    pa::PaStream* input = nullptr;
    pa::PaStream* output = nullptr;
    pa::PaError e = pa::paNoError;
    if (api.Pa_OpenStream && api.Pa_GetDefaultInputDevice && api.Pa_GetDefaultOutputDevice) {
        const pa::PaStreamParameters in{api.Pa_GetDefaultInputDevice(), 1, pa::paFloat32, InputLatencyS, nullptr};
        const pa::PaStreamParameters out{api.Pa_GetDefaultOutputDevice(), 1, pa::paFloat32, OutputLatencyS, nullptr};
        if (in.device == pa::paNoDevice || out.device == pa::paNoDevice)
            return pa::paInvalidDevice;
        e = api.Pa_OpenStream(&input, &in, nullptr, MonitorRate, BlockFrames, pa::paNoFlag, InputCallback, this);
        if (e == pa::paNoError) {
            m_input = input;
            e = api.Pa_OpenStream(&output, nullptr, &out, MonitorRate, BlockFrames, pa::paNoFlag, OutputCallback,
                                  this);
        }
    } else {
        e = api.Pa_OpenDefaultStream(&input, 1, 0, pa::paFloat32, MonitorRate, BlockFrames, InputCallback, this);
        if (e == pa::paNoError) {
            m_input = input;
            e = api.Pa_OpenDefaultStream(&output, 0, 1, pa::paFloat32, MonitorRate, BlockFrames, OutputCallback,
                                         this);
        }
    }
    if (e == pa::paNoError)
        m_output = output;
    else
        close();
    return e;
}

pa::PaError Monitor::start()
{
    if (!m_input || !m_output)
        return pa::paInvalidDevice;
    // The output first: it plays silence until the input's first blocks
    // arrive, instead of the input's first blocks waiting for it.
    pa::PaError e = m_api.Pa_StartStream(m_output);
    if (e == pa::paNoError)
        e = m_api.Pa_StartStream(m_input);
    if (e != pa::paNoError) {
        m_api.Pa_StopStream(m_input);
        m_api.Pa_StopStream(m_output);
    }
    return e;
}

void Monitor::close()
{
    // The input first: the recording and the lent input see its last block
    // before the output goes. Aborted, not stopped: a stop plays out what
    // the output holds and waits for the input's next block, whose thread
    // may spin meanwhile, each near a second on a loaded machine, which
    // made a slow server look stuck; aborting took 10-260 ms.
    const auto stop = m_api.Pa_AbortStream ? m_api.Pa_AbortStream : m_api.Pa_StopStream;
    for (pa::PaStream** stream : {&m_input, &m_output}) {
        if (!*stream)
            continue;
        stop(*stream);
        m_api.Pa_CloseStream(*stream);
        *stream = nullptr;
    }
}

int Monitor::InputCallback(const void* input, void*, unsigned long frameCount, const pa::PaStreamCallbackTimeInfo*,
                           pa::PaStreamCallbackFlags, void* userData)
{
    auto* m = static_cast<Monitor*>(userData);
    const auto* in = static_cast<const float*>(input);
    g_blocks.fetch_add(1, std::memory_order_relaxed);
    m->m_feed.write(in, frameCount);
    MonitorRecordingHook(in, frameCount);
    AudioLib::feedInput(in, frameCount);
    return pa::paContinue;
}

int Monitor::OutputCallback(const void*, void* output, unsigned long frameCount, const pa::PaStreamCallbackTimeInfo*,
                            pa::PaStreamCallbackFlags statusFlags, void* userData)
{
    auto* m = static_cast<Monitor*>(userData);
    if (statusFlags & pa::paOutputUnderflow)
        m->m_outputUnderflows.fetch_add(1, std::memory_order_relaxed);
    auto* out = static_cast<float*>(output);
    // Read while muted as well, so that unmuting plays what arrives then,
    // not what waited.
    m->m_feed.read(out, frameCount);
    if (m->m_muted && m->m_muted->load(std::memory_order_relaxed))
        std::fill_n(out, frameCount, 0.0f);
    return pa::paContinue;
}

} // namespace audio
