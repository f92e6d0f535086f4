#pragma once
// The latest samples of a stream, kept for whoever looks at them now and
// then: one thread pushes blocks (an audio callback, which must never wait)
// and any thread copies the latest `keep` samples out, without either side
// taking a lock.
//
// The store holds twice what is kept. A copy reads the newest `keep`
// samples and then checks that the writer did not reach them meanwhile; if
// it did (a reader held up for a whole stretch of audio), it copies again.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class LatestSamples
{
public:
    explicit LatestSamples(std::size_t keep);

    std::size_t keep() const { return m_keep; }
    // The writer's part: appends a block (nullptr: that many samples of
    // silence). Never waits, never allocates. One writer at a time.
    void push(const float* samples, std::size_t count) noexcept;
    // Samples pushed so far.
    std::uint64_t received() const { return m_written.load(std::memory_order_acquire); }
    // Copies the latest keep() samples into out, oldest first. False (and
    // out untouched) while fewer have arrived.
    bool copyLatest(float* out) const;

private:
    std::size_t m_keep;
    std::size_t m_mask;
    std::unique_ptr<std::atomic<float>[]> m_store;
    // Samples up to m_written are in the store; those up to m_writing may be
    // being written. A reader checks m_writing after its copy.
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::uint64_t> m_writing{0};
};
