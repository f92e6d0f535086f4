/*
 * Fetches the capture's latest FFT frame and publishes it only when a full frame's bytes arrive.
 */
#include "audio/spectrum_capture.h"

#include "audio/spectrum_drawing.h"

namespace audio {

void takeSpectrumFrame(AudioLib::Handle capture)
{
    static spectrum::Frame fetched{};
    if (AudioLib::ChannelGetData(capture, fetched.data(), AudioLib::DataFft8192) == int(sizeof(fetched)))
        spectrum::publishFrame(fetched.data());
}

} // namespace audio
