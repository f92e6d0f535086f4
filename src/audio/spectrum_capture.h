#pragma once
// The spectrum's capture: AudioLib calls RecordFftProc on its capture thread
// with every captured block while audio is on.

#include <cstdint>

#include "platform/audio_lib.h"

namespace audio {

// Returns true so that the capture goes on.
bool RecordFftProc(AudioLib::Handle handle, const void* buffer, std::uint32_t length, void* user);

} // namespace audio
