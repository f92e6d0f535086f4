#pragma once
// AudioLib: the program's small audio library. It gives the device lists of
// the sound server, a capture of the default recording device with FFT
// magnitudes on request, and playback streams fed by a callback on a chosen
// output device. It runs over PortAudio (its own handle on the library,
// loaded at run time) and FFTW.
//
// Like a loaded library it has global state: load() makes it usable,
// unload() frees everything. Every operation on an unloaded library, an
// unknown device or a stale handle fails cleanly (false, 0 or -1).
//
// Threads: the operations are meant for one thread at a time: the window
// thread, or a sound call it is waiting for (platform/sound_calls.h), for
// those that can wait on the sound server. The exceptions may be called by
// any thread at any time: isLoaded, blocksTaken, GetDeviceInfo,
// RecordGetDeviceInfo and ChannelGetData (the window's audio timer reads
// them while a sound call loads or unloads the library; a record procedure
// asks for its own channel's data on the capture thread without waiting for
// anything); and feedInput is the lender's (below). Procedures run on the
// stream's own thread (a lender's captures: on the lender's) and must not
// wait on the window thread.
//
// Lent input: a stream of the program's own that records the default
// recording device anyway (the RX monitor) can lend its input, so that the
// device is captured once. While the loan lasts, a capture of the default
// device whose rate divides the lender's opens no stream of its own: it
// keeps the lender's blocks, in as many more samples as the lender's rate
// is higher, so its FFT covers the same bins over the same stretch of time.
//
// Devices: output device 0 is "No sound" and always exists; outputs 1..n are
// the server's sinks, recording devices 0..n-1 its sources, both read once
// per load. A device's name is the list text of soundserver::entryText.

#include <QString>
#include <cstdint>

class AudioLib
{
public:
    using Handle = std::uint32_t;
    // Called with every captured block (32-bit float samples); returning
    // false ends the capture.
    using RecordProc = bool (*)(Handle handle, const void* buffer, std::uint32_t length, void* user);
    // Fills `length` bytes of 32-bit float samples and returns how many it
    // wrote; StreamEnd in the result ends the stream after this block.
    using StreamProc = std::uint32_t (*)(Handle handle, void* buffer, std::uint32_t length, void* user);

    struct DeviceInfo
    {
        QString name;
    };

    static constexpr std::uint32_t SampleFloat = 256;
    static constexpr std::uint32_t StreamEnd = 0x80000000u;
    // ChannelGetData request: magnitudes of an 8192-sample FFT.
    static constexpr std::uint32_t DataFft8192 = 0x80000005u;
    static constexpr int FftSize = 8192;
    static constexpr int FftBinCount = FftSize / 2;

    enum class LoadResult { Loaded, FileMissing, NameMissing };

    // Loads the library (PortAudio's file, FFT plan, device lists); a loaded
    // library stays as it is.
    static LoadResult load();
    // Frees everything (as Free) and unloads; nothing when not loaded.
    static void unload();
    static bool isLoaded();
    // Blocks taken by captures so far (any thread): it stands still when
    // the sound system has stopped delivering.
    static unsigned blocksTaken();
    // The PortAudio file AudioLib opens; tests may name another.
    static QString libraryFileName();
    static void setLibraryFileName(const QString& fileName);

    // Opens output device `device` (-1 = the server's default sink) for the
    // streams; false when the device does not exist, is open already or the
    // audio system cannot start. freq, window and class id are accepted as
    // any caller passes them; streams take their own rate.
    static bool Init(int device, std::uint32_t freq, std::uint32_t flags, void* window, const void* clsid);
    // Stops and frees every stream and capture and closes the devices.
    static bool Free();
    // Chooses recording device `device` (-1 = the server's default source).
    static bool RecordInit(int device);
    // Starts a capture (1 channel, SampleFloat); 0 on failure. The channel
    // keeps the latest FftSize samples for ChannelGetData. proc may be
    // nullptr. A capture on lent input calls proc with the lender's blocks.
    static Handle RecordStart(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags, RecordProc proc,
                              void* user);
    // The lender announces its input at its sample rate before its first
    // feedInput, and ends the loan before its stream stops: a capture on
    // the input then takes nothing more (stop it first). Captures started
    // while no loan lasts keep their own streams.
    static void lendInput(double rate);
    static void endInputLoan();
    // The lender's audio thread: one block of the default recording device
    // (nullptr: silence). Never waits, never allocates.
    static void feedInput(const float* samples, unsigned long frames) noexcept;
    // With DataFft8192: FftBinCount magnitudes |X[k]|·2/Σw of a Hann-windowed
    // FFT of the latest FftSize samples (a full-scale sine on a bin reads
    // 1.0; all zero until FftSize samples have arrived). Returns the bytes
    // written, or -1.
    static int ChannelGetData(Handle handle, void* buffer, std::uint32_t length);
    // Stops a stream, or stops and frees a capture.
    static bool ChannelStop(Handle handle);
    static bool GetDeviceInfo(int device, DeviceInfo* info);
    static bool RecordGetDeviceInfo(int device, DeviceInfo* info);
    // A playback stream on the device of Init (1 channel, SampleFloat),
    // stopped until ChannelPlay; 0 on failure.
    static Handle StreamCreate(std::uint32_t freq, std::uint32_t chans, std::uint32_t flags, StreamProc proc,
                               void* user);
    static bool ChannelPlay(Handle handle, bool restart);
    static bool StreamFree(Handle handle);
};
