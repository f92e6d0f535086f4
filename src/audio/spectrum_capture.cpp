#include "audio/spectrum_capture.h"

#include "audio/spectrum_drawing.h"

namespace audio {

bool RecordFftProc(AudioLib::Handle handle, const void*, std::uint32_t, void*)
{
    // Only one capture runs at a time, and only its thread calls this: the
    // buffer is filled outside the lock, so the window thread's copy never
    // waits for an FFT.
    static spectrum::Frame fetched{};
    if (AudioLib::ChannelGetData(handle, fetched.data(), AudioLib::DataFft8192) == int(sizeof(fetched)))
        spectrum::publishFrame(fetched.data());
    return true;
}

} // namespace audio
