#pragma once
// The received audio between the monitor's input and output streams.
//
// The two streams run on devices with clocks of their own: a radio's sound
// card and the speakers never quite agree, and the sound server's virtual
// devices drift apart by per cents on a busy machine. Their blocks also
// come unevenly: the input's two or three at once, either side late now
// and then on a busy machine. So the samples wait in a ring, whose level
// (what the input has written and the output not yet read) is held at a
// target: the cushion that takes up a late or bunched block. The input
// resamples each block by a ratio a little above or below 1, which a slow
// control loop sets from the level (averaged over time by the output, since
// it swings with every block), so that over time the input writes exactly
// what the output reads.
// After a stall: where what was held up comes bunched far above the
// target, the oldest is let go down to it at once, not played late (a
// little above, the ratio takes it out); where the ring has run dry, the
// output plays silence, then whatever comes, and the ratio raises the
// level again.
//
// One writer (the input's callback) and one reader (the output's); neither
// ever waits, takes a lock or allocates. Each side reads the other's index
// once and its own, so the level it sees is never negative.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace audio {

class MonitorFeed
{
public:
    // `targetFrames`: the level to hold the ring at.
    MonitorFeed(double rate, std::size_t targetFrames);

    // Input side: one block (`input` nullptr: that much silence).
    void write(const float* input, std::size_t frames) noexcept;
    // Output side: the next `frames` samples, silence where there are none
    // (and before the level first reached the target).
    void read(float* out, std::size_t frames) noexcept;

    // Input frames per output frame now (input side).
    double ratio() const { return m_ratio; }
    // Times the output found the ring dry, and frames let go to bring the
    // level down (output side); frames that did not fit (input side).
    unsigned underruns() const { return m_underruns.load(std::memory_order_relaxed); }
    std::size_t framesSkipped() const { return m_skipped.load(std::memory_order_relaxed); }
    std::size_t framesLost() const { return m_lost; }

private:
    void steer(std::size_t frames) noexcept;

    double m_rate;
    std::size_t m_target;
    std::size_t m_mask;
    std::unique_ptr<float[]> m_store;
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::uint64_t> m_read{0};
    // The level averaged over time, as the output finds it.
    std::atomic<double> m_averageLevel;
    // The output's.
    bool m_playing = false;
    double m_heard;
    std::atomic<unsigned> m_underruns{0};
    std::atomic<std::size_t> m_skipped{0};
    // The input's: the resampler's position of the next output sample, in
    // input frames from the start of the current block (the previous
    // block's last frame is at -1), and the control loop.
    double m_position = -1.0;
    float m_previous = 0.0f;
    double m_integral = 0.0;
    double m_ratio = 1.0;
    std::size_t m_lost = 0;
};

} // namespace audio
