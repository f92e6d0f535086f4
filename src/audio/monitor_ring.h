#pragma once
// The samples between the monitor's input and output streams. The two
// devices run on clocks of their own, which never quite agree: the ring
// absorbs the difference at the edges of blocks. The reader waits until
// `prime` samples are there before it plays (at the start and whenever it
// ran dry, inserting silence meanwhile), and when more than `most` wait it
// drops the oldest down to `prime`, so the delay never grows past `most`.
//
// One writer (the input stream's callback) and one reader (the output
// stream's); neither ever waits, takes a lock or allocates.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace audio {

class MonitorRing
{
public:
    MonitorRing(std::size_t prime, std::size_t most);

    // Appends a block (nullptr: that many samples of silence). What does not
    // fit while the reader stands still is dropped.
    void write(const float* samples, std::size_t count) noexcept;
    // Fills `out` with the next `count` samples, or silence where there are none.
    void read(float* out, std::size_t count) noexcept;
    // Samples written and not yet read or dropped.
    std::size_t waiting() const noexcept;

private:
    std::size_t m_prime;
    std::size_t m_most;
    std::size_t m_mask;
    std::unique_ptr<float[]> m_store;
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::uint64_t> m_read{0};
    bool m_priming = true; // the reader's
};

} // namespace audio
