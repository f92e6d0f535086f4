#pragma once
// PortAudio, loaded at run time. Only the few types and entry points the
// program uses are declared here, with the library's C calling conventions;
// the library itself (libportaudio.so.2) is opened with dlopen, so the
// program starts and runs without it.

#include <QString>
#include <optional>

namespace pa {

using PaError = int;
using PaDeviceIndex = int;
using PaHostApiIndex = int;
using PaTime = double;
using PaSampleFormat = unsigned long;
using PaStreamFlags = unsigned long;
using PaStreamCallbackFlags = unsigned long;
using PaStream = void;

constexpr PaError paNoError = 0;
constexpr PaError paInvalidDevice = -9996;
constexpr PaSampleFormat paFloat32 = 0x00000001;
constexpr PaStreamFlags paNoFlag = 0;
constexpr unsigned long paFramesPerBufferUnspecified = 0;
constexpr PaDeviceIndex paNoDevice = -1;
constexpr PaDeviceIndex paUseHostApiSpecificDeviceSpecification = -2;
// Callback status: the output ran dry before this block.
constexpr PaStreamCallbackFlags paOutputUnderflow = 0x00000004;
// Callback results.
constexpr int paContinue = 0;
constexpr int paComplete = 1;
// Host API type id of ALSA, and the version of its stream-info record.
constexpr int paALSA = 8;

struct PaStreamCallbackTimeInfo
{
    PaTime inputBufferAdcTime;
    PaTime currentTime;
    PaTime outputBufferDacTime;
};

using PaStreamCallback = int(const void* input, void* output, unsigned long frameCount,
                             const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                             void* userData);

struct PaStreamParameters
{
    PaDeviceIndex device;
    int channelCount;
    PaSampleFormat sampleFormat;
    PaTime suggestedLatency;
    void* hostApiSpecificStreamInfo;
};

struct PaDeviceInfo
{
    int structVersion;
    const char* name;
    PaHostApiIndex hostApi;
    int maxInputChannels;
    int maxOutputChannels;
    PaTime defaultLowInputLatency;
    PaTime defaultLowOutputLatency;
    PaTime defaultHighInputLatency;
    PaTime defaultHighOutputLatency;
    double defaultSampleRate;
};

// Names an ALSA device by its string ("pulse:DEVICE=spk") instead of an index.
struct PaAlsaStreamInfo
{
    unsigned long size;
    int hostApiType;
    unsigned long version;
    const char* deviceString;
};

// The entry points, resolved by name from one loaded copy of the library.
struct Api
{
    void* handle = nullptr;
    PaError (*Pa_Initialize)() = nullptr;
    PaError (*Pa_Terminate)() = nullptr;
    PaDeviceIndex (*Pa_GetDeviceCount)() = nullptr;
    const PaDeviceInfo* (*Pa_GetDeviceInfo)(PaDeviceIndex) = nullptr;
    PaError (*Pa_OpenDefaultStream)(PaStream** stream, int numInputChannels, int numOutputChannels,
                                    PaSampleFormat sampleFormat, double sampleRate, unsigned long framesPerBuffer,
                                    PaStreamCallback* callback, void* userData) = nullptr;
    PaError (*Pa_StartStream)(PaStream*) = nullptr;
    PaError (*Pa_StopStream)(PaStream*) = nullptr;
    PaError (*Pa_CloseStream)(PaStream*) = nullptr;
    // Looked up but not required by the monitor; AudioLib needs Pa_OpenStream.
    // Pa_AbortStream stops at once, dropping what is still buffered, where
    // Pa_StopStream waits until it has played.
    PaError (*Pa_AbortStream)(PaStream*) = nullptr;
    PaDeviceIndex (*Pa_GetDefaultInputDevice)() = nullptr;
    PaDeviceIndex (*Pa_GetDefaultOutputDevice)() = nullptr;
    PaError (*Pa_OpenStream)(PaStream** stream, const PaStreamParameters* input, const PaStreamParameters* output,
                             double sampleRate, unsigned long framesPerBuffer, PaStreamFlags flags,
                             PaStreamCallback* callback, void* userData) = nullptr;
};

enum class LoadResult { Loaded, FileMissing, NameMissing };

// Opens the library file and resolves the entry points. On FileMissing or
// NameMissing nothing stays loaded and `api` is left empty.
LoadResult load(const QString& fileName, Api& api);
// Closes the library (the entry points become unusable); nothing when empty.
void unload(Api& api);

// Initialising PortAudio may try to start a JACK server; the program never wants that.
void forbidJackServerStart();

// The ALSA device string that reaches one PulseAudio sink or source
// ("pulse" alone for the server's default).
QByteArray pulseDeviceString(const QString& pulseName);

} // namespace pa
