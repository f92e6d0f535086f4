#include "audio/monitor_feed.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace audio {

namespace {

// The control loop averages the level over about a second (as the output
// finds it: it reads at an even pace, where the input's blocks come
// bunched and would see the level mostly low), takes a
// deviation from the target out by the ratio over about two seconds, and
// learns the steady difference between the two clocks in an integral over
// some eight. Tuned on a model of bunched blocks with clocks up to 3.5 %
// apart (what the sound server's virtual devices showed on a loaded
// machine) and late blocks: once settled, the ratio wavers by a few
// hundredths of a per cent, far below what an ear takes for a change of
// pitch.
constexpr double AveragingS = 1.0;
constexpr double CorrectionS = 2.0;
constexpr double IntegralS = 8.0;
// Beyond this the clocks are not just apart: something is wrong, and a
// larger change of pitch would be heard.
constexpr double MostDeviation = 0.08;
// Above the target by more than this, the input has come bunched after a
// stall: the oldest is let go down to the target. The usual bunches (two or
// three blocks at once, after a gap as long) stay well below it.
constexpr double LetGoAboveS = 0.1;
// Room for the target, a bunch above it and a stalled output's share.
constexpr std::size_t CapacityTargets = 8;

} // namespace

MonitorFeed::MonitorFeed(double rate, std::size_t targetFrames)
    : m_rate(rate), m_target(std::max<std::size_t>(targetFrames, 1)),
      m_mask(std::bit_ceil(CapacityTargets * m_target) - 1), m_store(std::make_unique<float[]>(m_mask + 1)),
      m_averageLevel(double(m_target)), m_heard(double(m_target))
{
}

void MonitorFeed::write(const float* input, std::size_t frames) noexcept
{
    const std::uint64_t w = m_written.load(std::memory_order_relaxed);
    const std::size_t level = std::size_t(w - m_read.load(std::memory_order_acquire));
    steer(frames);
    const std::size_t room = (m_mask + 1) - level;
    const auto at = [input](std::ptrdiff_t i) { return input ? input[i] : 0.0f; };
    const double end = double(frames) - 1.0;
    double p = m_position;
    std::size_t n = 0;
    // Linear interpolation: the ratio stays within a few per cent of 1, and
    // the received audio is a voice channel far below the Nyquist limit.
    while (p < end) {
        const double whole = std::floor(p);
        const auto i = std::ptrdiff_t(whole);
        const float x0 = i < 0 ? m_previous : at(i);
        const float x1 = at(i + 1);
        if (n < room)
            m_store[(w + n) & m_mask] = x0 + float(p - whole) * (x1 - x0);
        ++n;
        p += m_ratio;
    }
    m_position = std::max(p - double(frames), -1.0);
    m_previous = frames > 0 ? at(std::ptrdiff_t(frames) - 1) : m_previous;
    // What does not fit while the output stands still is lost, the newest.
    if (n > room)
        m_lost += n - room;
    m_written.store(w + std::min(n, room), std::memory_order_release);
}

void MonitorFeed::read(float* out, std::size_t frames) noexcept
{
    std::uint64_t r = m_read.load(std::memory_order_relaxed);
    const std::uint64_t w = m_written.load(std::memory_order_acquire);
    std::size_t level = std::size_t(w - r);
    // It plays once the target is first reached, so that the first late
    // block finds its cushion; after that it plays whatever there is.
    if (!m_playing && level < m_target) {
        std::fill_n(out, frames, 0.0f);
        return;
    }
    m_playing = true;
    if (double(level) > double(m_target) + LetGoAboveS * m_rate) {
        m_skipped.fetch_add(level - m_target, std::memory_order_relaxed);
        r = w - m_target;
        level = m_target;
    }
    m_heard += std::min(1.0, double(frames) / (m_rate * AveragingS)) * (double(level) - m_heard);
    m_averageLevel.store(m_heard, std::memory_order_relaxed);
    const std::size_t n = std::min(frames, level);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = m_store[(r + i) & m_mask];
    if (n < frames) {
        std::fill(out + n, out + frames, 0.0f);
        m_underruns.fetch_add(1, std::memory_order_relaxed);
    }
    m_read.store(r + n, std::memory_order_release);
}

void MonitorFeed::steer(std::size_t frames) noexcept
{
    const double seconds = double(frames) / m_rate;
    const double error = (m_averageLevel.load(std::memory_order_relaxed) - double(m_target)) / m_rate;
    // The integral alone never asks for more than the most deviation.
    const double most = MostDeviation * CorrectionS * IntegralS;
    m_integral = std::clamp(m_integral + error * seconds, -most, most);
    const double deviation = error / CorrectionS + m_integral / (CorrectionS * IntegralS);
    m_ratio = 1.0 + std::clamp(deviation, -MostDeviation, MostDeviation);
}

} // namespace audio
