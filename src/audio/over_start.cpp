#include "audio/over_start.h"

#include <algorithm>

namespace recording {

namespace {

double meanSquare(const float* s, std::size_t n)
{
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += double(s[i]) * double(s[i]);
    return n ? sum / double(n) : 0.0;
}

} // namespace

std::optional<std::size_t> overStart(const float* samples, std::size_t count, int rate)
{
    const std::size_t chunk = std::size_t(std::max(1, rate / 200)); // 5 ms
    const std::size_t quietPart = 4 * chunk;                        // 20 ms
    if (!samples || count < quietPart + chunk)
        return std::nullopt;
    // 12 dB above the quiet, and never below -60 dBFS: digital silence
    // before the over must not make a click or dither its start.
    constexpr double Louder = 16.0;
    constexpr double Audible = 1e-6;
    const double threshold = std::max(Louder * meanSquare(samples, quietPart), Audible);
    for (std::size_t at = quietPart; at + chunk <= count; at += chunk) {
        if (meanSquare(samples + at, chunk) > threshold) {
            const std::size_t lead = std::size_t(rate) * OnsetLeadMs / 1000;
            return at > lead ? at - lead : 0;
        }
    }
    return std::nullopt;
}

void BusyReports::report(bool busy, bool turnsBusy, std::uint64_t taken)
{
    if (busy && turnsBusy)
        m_turn = Turn{m_quietSince, taken};
    else if (!busy)
        m_quietSince = m_frameBefore.value_or(0);
    m_frameBefore = taken;
}

} // namespace recording
