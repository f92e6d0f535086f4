#pragma once
// The spectrum's capture: AudioLib keeps the latest captured samples, and
// the spectrum tick takes its frame of FFT magnitudes from them when it
// draws, so the transform runs once a picture rather than once a captured
// block, and never on an audio thread.

#include "platform/audio_lib.h"

namespace audio {

// The capture's latest frame becomes the published one (spectrum_drawing.h).
void takeSpectrumFrame(AudioLib::Handle capture);

} // namespace audio
