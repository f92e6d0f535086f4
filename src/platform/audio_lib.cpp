#include "platform/audio_lib.h"

#include <QByteArray>
#include <QList>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/hann_fft.h"
#include "platform/latest_samples.h"
#include "platform/portaudio_api.h"
#include "platform/sound_calls.h"
#include "platform/sound_server.h"

static_assert(AudioLib::FftSize == HannFft::Size && AudioLib::FftBinCount == HannFft::Bins);

namespace {

constexpr const char* NoSoundName = "No sound";
// Latency asked of the sound server for captures and streams, in seconds.
constexpr double StreamLatencyS = 0.1;
// A capture is looked at by a 110 ms tick: blocks of half that wake its
// thread about half as often as the few milliseconds PortAudio would choose.
constexpr double CaptureBlockS = 0.05;

QString& libraryFile()
{
    static QString name = QStringLiteral("libportaudio.so.2");
    return name;
}

struct Channel
{
    AudioLib::Handle handle = 0;
    bool record = false;
    pa::PaStream* stream = nullptr;
    std::atomic<bool> running{false};
    AudioLib::RecordProc recordProc = nullptr;
    AudioLib::StreamProc streamProc = nullptr;
    void* user = nullptr;
    QByteArray deviceString;
    pa::PaAlsaStreamInfo alsaInfo{};

    // Capture: the latest samples (FftSize at the capture's rate, or as many
    // more as a lender's faster rate needs for the same stretch of time).
    std::unique_ptr<LatestSamples> latest;
    // FFT work area, one caller at a time. The plan is shared, and kept
    // alive by the channels that use it, so a capture thread never computes
    // with a plan that unload() destroyed.
    std::mutex workMutex;
    std::shared_ptr<const HannFft> fft;
    std::unique_ptr<HannFft::Work> work;

    // Makes the channel a capture whose transforms use `plan` (and keep as
    // many samples as it transforms).
    void prepareCapture(std::shared_ptr<const HannFft> plan)
    {
        fft = std::move(plan);
        latest = std::make_unique<LatestSamples>(std::size_t(fft->size()));
        work = std::make_unique<HannFft::Work>(fft->size());
    }

    void magnitudes(float* out)
    {
        std::lock_guard work_lock(workMutex);
        if (!latest->copyLatest(work->samples())) {
            std::fill_n(out, AudioLib::FftBinCount, 0.0f);
            return;
        }
        fft->magnitudes(*work, out, AudioLib::FftBinCount);
    }
};

// The channel whose procedure is running on this thread: its own
// ChannelGetData needs no table look-up and so never waits.
thread_local Channel* currentChannel = nullptr;

struct State
{
    // Guards `channels`, `plans` and the device lists. The thread that loads
    // the library changes the lists under it and reads them without it;
    // others read them under it (the window's audio timer, while a sound
    // call loads or unloads). Everything else belongs to the loading thread.
    std::mutex mutex;
    std::map<AudioLib::Handle, std::shared_ptr<Channel>> channels;
    // FFT plans: the capture's own size first, then any a lender needs.
    std::vector<std::shared_ptr<const HannFft>> plans;
    QList<soundserver::Device> sinks;
    QList<soundserver::Device> sources;

    // Read by any thread; set by the loading thread once the lists are in,
    // cleared before they go.
    std::atomic<bool> loaded{false};
    pa::Api api;
    bool paStarted = false;
    bool outputOpen = false;
    QByteArray outputDevice; // empty: "No sound"
    bool recordOpen = false;
    bool recordDefault = false;
    QByteArray recordDevice;
    AudioLib::Handle lastHandle = 0;

    // A program that ends with audio running must not leave a stream calling
    // into objects that are being destroyed.
    ~State();
};

State& st()
{
    static State s;
    return s;
}

// The input lent by a stream of the program's own (lendInput). Apart from
// the library's state: the lender may start before the library is loaded.
struct Loan
{
    double rate = 0.0; // 0: none; the window thread's
    // The one capture it feeds, and the lender's calls of feedInput in
    // progress: a capture is let go only when no call still holds it.
    std::atomic<Channel*> fed{nullptr};
    std::atomic<int> feeding{0};
};

Loan& loan()
{
    static Loan l;
    return l;
}

// From now on the lender feeds the channel no more (any channel: nullptr).
void stopFeeding(const Channel* ch)
{
    Loan& l = loan();
    Channel* current = l.fed.load();
    if (!current || (ch && current != ch))
        return;
    l.fed.store(nullptr);
    while (l.feeding.load() != 0)
        std::this_thread::yield();
}

// A plan for transforms of `size` samples, made once per load.
std::shared_ptr<const HannFft> plan(State& s, int size)
{
    std::lock_guard lock(s.mutex);
    for (const auto& p : s.plans)
        if (p->size() == size)
            return p;
    s.plans.push_back(std::make_shared<const HannFft>(size));
    return s.plans.back();
}

// A name handed to ALSA inside a device string must not change its syntax.
bool plainDeviceName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('\'') || c == QLatin1Char('"')
            || c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('=') || c == QLatin1Char('\\')
            || c == QLatin1Char('$') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

std::optional<QByteArray> deviceStringOf(const QList<soundserver::Device>& list, int index)
{
    if (index == -1)
        return pa::pulseDeviceString(QString());
    if (index < 0 || index >= list.size() || !plainDeviceName(list[index].name))
        return std::nullopt;
    return pa::pulseDeviceString(list[index].name);
}

bool startPortAudio()
{
    State& s = st();
    if (s.paStarted)
        return true;
    pa::forbidJackServerStart();
    s.paStarted = s.api.Pa_Initialize() == pa::paNoError;
    return s.paStarted;
}

AudioLib::Handle nextHandle()
{
    State& s = st();
    do
        ++s.lastHandle;
    while (s.lastHandle == 0 || s.channels.count(s.lastHandle));
    return s.lastHandle;
}

std::shared_ptr<Channel> findChannel(AudioLib::Handle handle)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    const auto it = s.channels.find(handle);
    return it == s.channels.end() ? nullptr : it->second;
}

// From now on the handle is stale for every caller.
void forgetChannel(AudioLib::Handle handle)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.channels.erase(handle);
}

std::atomic<unsigned> g_blocksTaken{0};

// A captured block into the channel; false when its procedure ends the capture.
bool takeBlock(Channel& ch, const float* samples, unsigned long frames)
{
    g_blocksTaken.fetch_add(1, std::memory_order_relaxed);
    ch.latest->push(samples, frames);
    if (!ch.recordProc || !samples)
        return true;
    currentChannel = &ch;
    const bool more = ch.recordProc(ch.handle, samples, std::uint32_t(frames * sizeof(float)), ch.user);
    currentChannel = nullptr;
    return more;
}

int recordCallback(const void* input, void*, unsigned long frames, const pa::PaStreamCallbackTimeInfo*,
                   pa::PaStreamCallbackFlags, void* user)
{
    return takeBlock(*static_cast<Channel*>(user), static_cast<const float*>(input), frames) ? pa::paContinue
                                                                                             : pa::paComplete;
}

int streamCallback(const void*, void* output, unsigned long frames, const pa::PaStreamCallbackTimeInfo*,
                   pa::PaStreamCallbackFlags, void* user)
{
    auto* ch = static_cast<Channel*>(user);
    const std::uint32_t bytes = std::uint32_t(frames * sizeof(float));
    std::uint32_t written = 0;
    if (ch->streamProc) {
        currentChannel = ch;
        written = ch->streamProc(ch->handle, output, bytes, ch->user);
        currentChannel = nullptr;
    }
    const bool end = written & AudioLib::StreamEnd;
    written = std::min(written & ~AudioLib::StreamEnd, bytes);
    std::memset(static_cast<char*>(output) + written, 0, bytes - written);
    return end ? pa::paComplete : pa::paContinue;
}

// Gives the channel its handle and opens (not starts) its PortAudio stream;
// only an opened channel joins the table.
bool openChannel(const std::shared_ptr<Channel>& channel, double rate, int channels)
{
    State& s = st();
    Channel& ch = *channel;
    {
        std::lock_guard lock(s.mutex);
        ch.handle = nextHandle();
    }
    ch.alsaInfo = {sizeof(pa::PaAlsaStreamInfo), pa::paALSA, 1, ch.deviceString.constData()};
    const pa::PaStreamParameters params{pa::paUseHostApiSpecificDeviceSpecification, channels, pa::paFloat32,
                                        StreamLatencyS, &ch.alsaInfo};
    const pa::PaError e = ch.record
        ? s.api.Pa_OpenStream(&ch.stream, &params, nullptr, rate, static_cast<unsigned long>(rate * CaptureBlockS), pa::paNoFlag,
                              recordCallback, &ch)
        : s.api.Pa_OpenStream(&ch.stream, nullptr, &params, rate, pa::paFramesPerBufferUnspecified, pa::paNoFlag,
                              streamCallback, &ch);
    if (e != pa::paNoError) {
        ch.stream = nullptr;
        return false;
    }
    std::lock_guard lock(s.mutex);
    s.channels[ch.handle] = channel;
    return true;
}

void closeChannelStream(const pa::Api& api, Channel& ch)
{
    if (!ch.stream)
        return;
    // Returns only when the procedure has finished: after this, no callback runs.
    api.Pa_StopStream(ch.stream);
    api.Pa_CloseStream(ch.stream);
    ch.stream = nullptr;
    ch.running = false;
}

bool validFormat(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags)
{
    return freq >= 1000 && freq <= 192000 && chans == 1 && (flags & AudioLib::SampleFloat);
}

bool deviceInfo(QList<soundserver::Device> State::*list, int index, AudioLib::DeviceInfo* info)
{
    State& s = st();
    if (!info)
        return false;
    std::lock_guard lock(s.mutex);
    const QList<soundserver::Device>& devices = s.*list;
    if (!s.loaded || index < 0 || index >= devices.size())
        return false;
    info->name = soundserver::entryText(devices[index]);
    return true;
}

bool freeState(State& s)
{
    if (!s.loaded)
        return false;
    std::map<AudioLib::Handle, std::shared_ptr<Channel>> all;
    {
        std::lock_guard lock(s.mutex);
        all.swap(s.channels);
    }
    for (auto& [handle, ch] : all) {
        stopFeeding(ch.get());
        closeChannelStream(s.api, *ch);
    }
    s.outputOpen = false;
    s.outputDevice.clear();
    s.recordOpen = false;
    s.recordDefault = false;
    s.recordDevice.clear();
    return true;
}

void unloadState(State& s)
{
    if (!s.loaded)
        return;
    freeState(s);
    {
        std::lock_guard lock(s.mutex);
        s.plans.clear();
        s.loaded = false;
        s.sinks.clear();
        s.sources.clear();
    }
    if (s.paStarted)
        s.api.Pa_Terminate();
    s.paStarted = false;
    pa::unload(s.api);
}

State::~State()
{
    // A stream the sound system left hanging would hang this too, and a
    // sound call still at work owns the state until it returns.
    if (!platform::soundcalls::stuck() && !platform::soundcalls::busy())
        unloadState(*this);
}

} // namespace

QString AudioLib::libraryFileName() { return libraryFile(); }

void AudioLib::setLibraryFileName(const QString& fileName) { libraryFile() = fileName; }

bool AudioLib::isLoaded() { return st().loaded; }

unsigned AudioLib::blocksTaken() { return g_blocksTaken.load(std::memory_order_relaxed); }

AudioLib::LoadResult AudioLib::load()
{
    State& s = st();
    if (s.loaded)
        return LoadResult::Loaded;
    pa::Api api;
    switch (pa::load(libraryFile(), api)) {
    case pa::LoadResult::FileMissing:
        return LoadResult::FileMissing;
    case pa::LoadResult::NameMissing:
        return LoadResult::NameMissing;
    case pa::LoadResult::Loaded:
        break;
    }
    if (!api.Pa_OpenStream) {
        pa::unload(api);
        return LoadResult::NameMissing;
    }
    s.api = api;
    s.paStarted = false;
    // Without FFTW there is no spectrum to give.
    if (!plan(s, FftSize)->valid()) {
        std::lock_guard lock(s.mutex);
        s.plans.clear();
        pa::unload(s.api);
        return LoadResult::NameMissing;
    }
    QList<soundserver::Device> sinks = soundserver::listSinks();
    QList<soundserver::Device> sources = soundserver::listSources();
    std::lock_guard lock(s.mutex);
    s.sinks = std::move(sinks);
    s.sources = std::move(sources);
    s.loaded = true;
    return LoadResult::Loaded;
}

void AudioLib::unload() { unloadState(st()); }

bool AudioLib::Init(int device, std::uint32_t, std::uint32_t, void*, const void*)
{
    State& s = st();
    if (!s.loaded || s.outputOpen)
        return false;
    QByteArray deviceString;
    if (device != 0) {
        const auto found = deviceStringOf(s.sinks, device == -1 ? -1 : device - 1);
        if (!found || (device == -1 && s.sinks.isEmpty()))
            return false;
        deviceString = *found;
    }
    if (!startPortAudio())
        return false;
    s.outputDevice = deviceString;
    s.outputOpen = true;
    return true;
}

bool AudioLib::Free() { return freeState(st()); }

bool AudioLib::RecordInit(int device)
{
    State& s = st();
    if (!s.loaded || s.recordOpen || s.sources.isEmpty())
        return false;
    const auto found = deviceStringOf(s.sources, device);
    if (!found || !startPortAudio())
        return false;
    s.recordDevice = *found;
    s.recordDefault = device == -1;
    s.recordOpen = true;
    return true;
}

AudioLib::Handle AudioLib::RecordStart(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags,
                                       RecordProc proc, void* user)
{
    State& s = st();
    if (!s.loaded || !s.recordOpen || !validFormat(freq, chans, flags))
        return 0;
    auto ch = std::make_shared<Channel>();
    ch->record = true;
    ch->recordProc = proc;
    ch->user = user;
    ch->deviceString = s.recordDevice;

    // The default device's input that a stream of ours takes anyway: the
    // same stretch of time in as many more samples as its rate is higher
    // (up to eight times as many).
    Loan& l = loan();
    const double ratio = l.rate / freq;
    if (s.recordDefault && !l.fed.load() && ratio >= 1.0 && ratio == std::floor(ratio) && ratio <= 8.0) {
        ch->prepareCapture(plan(s, FftSize * int(ratio)));
        {
            std::lock_guard lock(s.mutex);
            ch->handle = nextHandle();
            s.channels[ch->handle] = ch;
        }
        ch->running = true;
        l.fed.store(ch.get());
        return ch->handle;
    }

    ch->prepareCapture(plan(s, FftSize));
    if (!openChannel(ch, double(freq), int(chans)))
        return 0;
    if (s.api.Pa_StartStream(ch->stream) != pa::paNoError) {
        ChannelStop(ch->handle);
        return 0;
    }
    ch->running = true;
    return ch->handle;
}

void AudioLib::lendInput(double rate) { loan().rate = rate > 0.0 ? rate : 0.0; }

void AudioLib::endInputLoan()
{
    loan().rate = 0.0;
    stopFeeding(nullptr);
}

void AudioLib::feedInput(const float* samples, unsigned long frames) noexcept
{
    Loan& l = loan();
    l.feeding.fetch_add(1);
    if (Channel* ch = l.fed.load(); ch && !takeBlock(*ch, samples, frames)) {
        // Its procedure ended the capture, as a stream of its own would end.
        ch->running = false;
        l.fed.compare_exchange_strong(ch, nullptr);
    }
    l.feeding.fetch_sub(1);
}

int AudioLib::ChannelGetData(Handle handle, void* buffer, std::uint32_t length)
{
    if (!buffer || length != DataFft8192)
        return -1;
    std::shared_ptr<Channel> keep;
    Channel* ch = currentChannel && currentChannel->handle == handle ? currentChannel : nullptr;
    if (!ch) {
        keep = findChannel(handle);
        ch = keep.get();
    }
    if (!ch || !ch->record)
        return -1;
    ch->magnitudes(static_cast<float*>(buffer));
    return int(FftBinCount * sizeof(float));
}

bool AudioLib::ChannelStop(Handle handle)
{
    State& s = st();
    const std::shared_ptr<Channel> ch = s.loaded ? findChannel(handle) : nullptr;
    if (!ch)
        return false;
    // A stopped capture is gone; a stream can be played again.
    if (ch->record) {
        forgetChannel(handle);
        stopFeeding(ch.get());
        ch->running = false;
        closeChannelStream(s.api, *ch);
    } else if (ch->running) {
        s.api.Pa_StopStream(ch->stream);
        ch->running = false;
    }
    return true;
}

bool AudioLib::GetDeviceInfo(int device, DeviceInfo* info)
{
    if (device == 0 && st().loaded && info) {
        info->name = QLatin1String(NoSoundName);
        return true;
    }
    return deviceInfo(&State::sinks, device - 1, info);
}

bool AudioLib::RecordGetDeviceInfo(int device, DeviceInfo* info) { return deviceInfo(&State::sources, device, info); }

AudioLib::Handle AudioLib::StreamCreate(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags,
                                        StreamProc proc, void* user)
{
    State& s = st();
    // "No sound" has nowhere to play a stream.
    if (!s.loaded || !s.outputOpen || s.outputDevice.isEmpty() || !proc || !validFormat(freq, chans, flags))
        return 0;
    auto ch = std::make_shared<Channel>();
    ch->streamProc = proc;
    ch->user = user;
    ch->deviceString = s.outputDevice;
    return openChannel(ch, double(freq), int(chans)) ? ch->handle : 0;
}

bool AudioLib::ChannelPlay(Handle handle, bool restart)
{
    State& s = st();
    if (!s.loaded)
        return false;
    const std::shared_ptr<Channel> ch = findChannel(handle);
    if (!ch)
        return false;
    if (ch->running) {
        if (!restart)
            return true;
        s.api.Pa_StopStream(ch->stream);
        ch->running = false;
    }
    if (s.api.Pa_StartStream(ch->stream) != pa::paNoError)
        return false;
    ch->running = true;
    return true;
}

bool AudioLib::StreamFree(Handle handle)
{
    State& s = st();
    const std::shared_ptr<Channel> ch = s.loaded ? findChannel(handle) : nullptr;
    if (!ch || ch->record)
        return false;
    forgetChannel(handle);
    closeChannelStream(s.api, *ch);
    return true;
}
