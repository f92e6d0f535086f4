/*
 * A one-writer, one-reader ring of samples. The writer adds what fits and drops the rest. The
 * reader plays silence until `prime` samples wait, lets the oldest go down to `prime` once more
 * than `most` wait, and primes again after running short. Both indexes are running counts masked
 * into a power-of-two store, so their difference is the level.
 */
#include "audio/monitor_ring.h"

#include <algorithm>
#include <bit>

namespace audio {

namespace {

// Room for what may wait, and as much again that a writer can add before
// the reader next drops: a stalled reader loses the newest, not the store.
std::size_t capacityFor(std::size_t most) { return std::bit_ceil(std::max<std::size_t>(4 * most, 2)); }

} // namespace

// m_most is never below prime; a `most` of 1024 gives a store of 4096 samples (mask 4095).
MonitorRing::MonitorRing(std::size_t prime, std::size_t most)
    : m_prime(prime), m_most(std::max(prime, most)), m_mask(capacityFor(m_most) - 1),
      m_store(std::make_unique<float[]>(m_mask + 1))
{
}

void MonitorRing::write(const float* samples, std::size_t count) noexcept
{
    const std::uint64_t w = m_written.load(std::memory_order_relaxed);
    const std::uint64_t r = m_read.load(std::memory_order_acquire);
    // w - r never exceeds the capacity, because the writer adds only what fits.
    const std::size_t room = (m_mask + 1) - std::size_t(w - r);
    const std::size_t n = std::min(count, room);
    for (std::size_t i = 0; i < n; ++i)
        m_store[(w + i) & m_mask] = samples ? samples[i] : 0.0f;
    m_written.store(w + n, std::memory_order_release);
}

void MonitorRing::read(float* out, std::size_t count) noexcept
{
    std::uint64_t r = m_read.load(std::memory_order_relaxed);
    const std::uint64_t w = m_written.load(std::memory_order_acquire);
    std::size_t available = std::size_t(w - r);
    // A prime of zero still waits for one sample.
    if (m_priming && available < std::max(m_prime, std::size_t(1))) {
        std::fill_n(out, count, 0.0f);
        return;
    }
    m_priming = false;
    // With prime 100, most 300 and 350 waiting, the reader skips 250 and plays from the newest
    // 100.
    if (available > m_most) {
        r = w - m_prime;
        available = m_prime;
    }
    const std::size_t n = std::min(count, available);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = m_store[(r + i) & m_mask];
    if (n < count) {
        std::fill(out + n, out + count, 0.0f);
        // Playback resumes only once prime samples wait again.
        m_priming = true;
    }
    m_read.store(r + n, std::memory_order_release);
}

std::size_t MonitorRing::waiting() const noexcept
{
    return std::size_t(m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire));
}

} // namespace audio
