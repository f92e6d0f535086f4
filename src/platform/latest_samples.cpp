#include "platform/latest_samples.h"

#include <algorithm>
#include <bit>
#include <thread>

namespace {

// A reader that keeps losing the race to the writer gives up after this
// many tries and waits for the writer's next block by yielding.
constexpr int QuickTries = 3;

} // namespace

LatestSamples::LatestSamples(std::size_t keep)
    : m_keep(keep), m_mask(std::bit_ceil(2 * std::max<std::size_t>(keep, 1)) - 1),
      m_store(new std::atomic<float>[m_mask + 1])
{
    for (std::size_t i = 0; i <= m_mask; ++i)
        m_store[i].store(0.0f, std::memory_order_relaxed);
}

void LatestSamples::push(const float* samples, std::size_t count) noexcept
{
    const std::uint64_t from = m_written.load(std::memory_order_relaxed);
    // Announced before the first sample lands: a reader that sees any of
    // them also sees this.
    m_writing.store(from + count, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < count; ++i)
        m_store[(from + i) & m_mask].store(samples ? samples[i] : 0.0f, std::memory_order_relaxed);
    m_written.store(from + count, std::memory_order_release);
}

bool LatestSamples::copyLatest(float* out) const
{
    for (int attempt = 0;; ++attempt) {
        const std::uint64_t end = m_written.load(std::memory_order_acquire);
        if (end < m_keep)
            return false;
        const std::uint64_t begin = end - m_keep;
        for (std::size_t i = 0; i < m_keep; ++i)
            out[i] = m_store[(begin + i) & m_mask].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // The oldest sample copied is overwritten once the writer passes
        // begin + the store's size.
        if (m_writing.load(std::memory_order_relaxed) <= begin + m_mask + 1)
            return true;
        if (attempt >= QuickTries)
            std::this_thread::yield();
    }
}
