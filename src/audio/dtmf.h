#pragma once
// DTMF tones: the key matrix, the tone tables and the stream procedure that
// plays a pair of tones from them.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio_lib.h"

namespace dtmf {

inline constexpr int SampleRate = 22050;
inline constexpr int ToneMs = 200;
// Silence between two tones played back to back.
inline constexpr int GapMs = 100;
// Each of the two tones: together they stay within full scale.
inline constexpr float ToneLevel = 0.5f;

struct TonePair
{
    float low;
    float high;
};

// The tone pair of a key ("0".."9", "*", "#", "A".."D").
std::optional<TonePair> tonesOf(QChar key);

// One tone pair over its whole duration, and where the playing stream is in
// it. The stream's thread owns `position` while the stream exists; the
// tables are never changed under a stream.
struct Tables
{
    std::vector<float> wave1; // the low tone
    std::vector<float> wave2; // the high tone
    int length = 0;
    std::size_t position = 0;
};

// length = duration × 22050 div 1000; sin(2π f i / 22050) each.
void build(Tables& tables, int durationMs, float low, float high);

// AudioLib's stream procedure; `user` is the Tables. Loops over the tables
// from where the previous call ended.
std::uint32_t streamProc(AudioLib::Handle handle, void* buffer, std::uint32_t length, void* user);

} // namespace dtmf
