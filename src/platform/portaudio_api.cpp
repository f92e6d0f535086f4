#include "platform/portaudio_api.h"

#include <QByteArray>
#include <dlfcn.h>

namespace pa {

namespace {

template <typename Fn>
bool resolve(void* handle, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    return fn != nullptr;
}

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
void quietJack(const char*) {}

// Initialising PortAudio probes every device ALSA's configuration names and
// asks for a JACK server; both libraries tell the terminal about every probe
// that finds nothing (some fifty lines on a machine whose sound goes through
// a sound server). What the program needs of them it checks itself and
// reports in its own words, so their lines are only noise. The libraries
// come with PortAudio: they are looked up among its dependencies.
void quietSoundLibraries(void* portAudio)
{
    using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetAlsaHandler = int (*)(AlsaHandler);
    using JackHandler = void (*)(const char*);
    using SetJackHandler = void (*)(JackHandler);
    SetAlsaHandler setAlsa = nullptr;
    if (resolve(portAudio, "snd_lib_error_set_handler", setAlsa))
        setAlsa(quietAlsa);
    SetJackHandler setJack = nullptr;
    if (resolve(portAudio, "jack_set_error_function", setJack))
        setJack(quietJack);
    if (resolve(portAudio, "jack_set_info_function", setJack))
        setJack(quietJack);
}

} // namespace

LoadResult load(const QString& fileName, Api& api)
{
    api = Api{};
    void* handle = dlopen(fileName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return LoadResult::FileMissing;
    Api found;
    found.handle = handle;
    // Every name is looked up, so a missing one leaves no half-filled table.
    bool all = resolve(handle, "Pa_Initialize", found.Pa_Initialize);
    all = resolve(handle, "Pa_Terminate", found.Pa_Terminate) && all;
    all = resolve(handle, "Pa_GetDeviceCount", found.Pa_GetDeviceCount) && all;
    all = resolve(handle, "Pa_GetDeviceInfo", found.Pa_GetDeviceInfo) && all;
    all = resolve(handle, "Pa_OpenDefaultStream", found.Pa_OpenDefaultStream) && all;
    all = resolve(handle, "Pa_StartStream", found.Pa_StartStream) && all;
    all = resolve(handle, "Pa_StopStream", found.Pa_StopStream) && all;
    all = resolve(handle, "Pa_CloseStream", found.Pa_CloseStream) && all;
    resolve(handle, "Pa_OpenStream", found.Pa_OpenStream);
    resolve(handle, "Pa_AbortStream", found.Pa_AbortStream);
    resolve(handle, "Pa_GetDefaultInputDevice", found.Pa_GetDefaultInputDevice);
    resolve(handle, "Pa_GetDefaultOutputDevice", found.Pa_GetDefaultOutputDevice);
    if (!all) {
        dlclose(handle);
        return LoadResult::NameMissing;
    }
    quietSoundLibraries(handle);
    api = found;
    return LoadResult::Loaded;
}

void unload(Api& api)
{
    if (api.handle)
        dlclose(api.handle);
    api = Api{};
}

void forbidJackServerStart()
{
    // Set once: other threads of the sound libraries may read the environment.
    if (qgetenv("JACK_NO_START_SERVER") != "1")
        qputenv("JACK_NO_START_SERVER", "1");
}

QByteArray pulseDeviceString(const QString& pulseName)
{
    if (pulseName.isEmpty())
        return QByteArrayLiteral("pulse");
    return QByteArrayLiteral("pulse:DEVICE=") + pulseName.toUtf8();
}

} // namespace pa
