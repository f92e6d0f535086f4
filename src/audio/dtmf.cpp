/*
 * Maps keypad keys to their low and high tone frequencies and fills one sine table per tone.
 * AudioLib's stream procedure then plays the two tables summed, looping from where its previous
 * call stopped.
 */
#include "audio/dtmf.h"

#include <cmath>
#include <numbers>

namespace dtmf {

std::optional<TonePair> tonesOf(QChar key)
{
    static constexpr float Low[4] = {697, 770, 852, 941};
    static constexpr float High[4] = {1209, 1336, 1477, 1633};
    static const char* const Rows[4] = {"123A", "456B", "789C", "*0#D"};
    // The search is row by row and exact, so a lowercase 'a' returns nullopt.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (key == QLatin1Char(Rows[r][c]))
                return TonePair{Low[r], High[c]};
    return std::nullopt;
}

void build(Tables& t, int durationMs, float low, float high)
{
    // A 200 ms tone gives 200 × 22050 / 1000 = 4410 samples; a negative duration gives 0.
    t.length = std::max(0, durationMs) * SampleRate / 1000;
    t.wave1.assign(std::size_t(t.length), 0.0f);
    t.wave2.assign(std::size_t(t.length), 0.0f);
    const double step = 2.0 * std::numbers::pi / SampleRate;
    for (int i = 0; i < t.length; ++i) {
        t.wave1[std::size_t(i)] = float(std::sin(step * low * i));
        t.wave2[std::size_t(i)] = float(std::sin(step * high * i));
    }
    t.position = 0;
}

std::uint32_t streamProc(AudioLib::Handle, void* buffer, std::uint32_t length, void* user)
{
    auto* t = static_cast<Tables*>(user);
    auto* out = static_cast<float*>(buffer);
    // The length is in bytes and each float sample takes 4, so 4096 bytes is 1024 samples.
    const std::uint32_t count = length / 4;
    if (!t || t->length <= 0) {
        std::fill_n(out, count, 0.0f);
        return length;
    }
    const std::size_t n = std::size_t(t->length);
    std::size_t k = t->position % n;
    for (std::uint32_t i = 0; i < count; ++i) {
        // At 0.5 each, the two tones summed never exceed ±1.
        out[i] = ToneLevel * (t->wave1[k] + t->wave2[k]);
        if (++k == n)
            k = 0;
    }
    t->position = k;
    return length;
}

} // namespace dtmf
