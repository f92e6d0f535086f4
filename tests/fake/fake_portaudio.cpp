// A stand-in for libportaudio.so.2 that tests load in its place (the
// program loads the library by name at run time). It has one device and
// streams whose callback runs every 20 ms with silence, and it can hang the
// way a sound server that died under a stream makes the real library hang:
//
//   CORVANE_FAKE_PA_BLOCKS=N     the stream thread stops after N blocks and
//                                waits for ever; stopping the stream, which
//                                waits for that thread, then never returns;
//   CORVANE_FAKE_PA_STOP_HANGS=1 stopping a stream never returns;
//   CORVANE_FAKE_PA_SERVER=FILE  the server as FILE says once a test has
//                                written it: "fail": opening a stream
//                                fails; "hang": opening a stream never
//                                returns; "gone": opening fails, and each
//                                stream stops as under BLOCKS, creating
//                                FILE.stopped once it has delivered its
//                                last block.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Callback = int(const void*, void*, unsigned long, const void*, unsigned long, void*);

struct DeviceInfo
{
    int structVersion;
    const char* name;
    int hostApi;
    int maxInputChannels;
    int maxOutputChannels;
    double defaultLowInputLatency;
    double defaultLowOutputLatency;
    double defaultHighInputLatency;
    double defaultHighOutputLatency;
    double defaultSampleRate;
};

const DeviceInfo Device{2, "fake", 0, 1, 1, 0.01, 0.01, 0.1, 0.1, 44100.0};

struct Stream
{
    Callback* callback = nullptr;
    void* user = nullptr;
    std::thread thread;
    std::atomic<bool> stop{false};
};

long fromEnvironment(const char* name, long otherwise)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atol(text) : otherwise;
}

[[noreturn]] void hang()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

std::string serverFile()
{
    const char* path = std::getenv("CORVANE_FAKE_PA_SERVER");
    return path ? path : "";
}

// What the test's file says of the server now; empty while it says nothing.
std::string server()
{
    std::ifstream file(serverFile());
    std::string what;
    file >> what;
    return what;
}

constexpr int paInternalError = -9986;

void deliver(Stream* s)
{
    const long blocks = fromEnvironment("CORVANE_FAKE_PA_BLOCKS", -1);
    std::vector<float> in(882, 0.0f), out(882, 0.0f);
    for (long n = 0; !s->stop.load(); ++n) {
        if (blocks >= 0 && n >= blocks)
            hang();
        if (server() == "gone") {
            std::ofstream(serverFile() + ".stopped");
            hang();
        }
        s->callback(in.data(), out.data(), 882, nullptr, 0, s->user);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int Pa_Initialize() { return 0; }
__attribute__((visibility("default"))) int Pa_Terminate() { return 0; }
__attribute__((visibility("default"))) int Pa_GetDeviceCount() { return 1; }
__attribute__((visibility("default"))) const DeviceInfo* Pa_GetDeviceInfo(int index)
{
    return index == 0 ? &Device : nullptr;
}
__attribute__((visibility("default"))) int Pa_GetDefaultInputDevice() { return 0; }
__attribute__((visibility("default"))) int Pa_GetDefaultOutputDevice() { return 0; }

__attribute__((visibility("default"))) int Pa_OpenStream(void** stream, const void*, const void*, double,
                                                         unsigned long, unsigned long, Callback* callback,
                                                         void* user)
{
    const std::string now = server();
    if (now == "hang")
        hang();
    if (now == "fail" || now == "gone")
        return paInternalError;
    auto* s = new Stream;
    s->callback = callback;
    s->user = user;
    *stream = s;
    return 0;
}

__attribute__((visibility("default"))) int Pa_OpenDefaultStream(void** stream, int, int, unsigned long, double,
                                                                unsigned long, Callback* callback, void* user)
{
    return Pa_OpenStream(stream, nullptr, nullptr, 0.0, 0, 0, callback, user);
}

__attribute__((visibility("default"))) int Pa_StartStream(void* stream)
{
    auto* s = static_cast<Stream*>(stream);
    s->stop = false;
    s->thread = std::thread(deliver, s);
    return 0;
}

__attribute__((visibility("default"))) int Pa_StopStream(void* stream)
{
    if (fromEnvironment("CORVANE_FAKE_PA_STOP_HANGS", 0) != 0)
        hang();
    auto* s = static_cast<Stream*>(stream);
    s->stop = true;
    if (s->thread.joinable())
        s->thread.join();
    return 0;
}

__attribute__((visibility("default"))) int Pa_CloseStream(void* stream)
{
    auto* s = static_cast<Stream*>(stream);
    if (s->thread.joinable()) {
        s->stop = true;
        s->thread.join();
    }
    delete s;
    return 0;
}

} // extern "C"
