#pragma once
// The WAV recorder behind REC: a file of 32-bit float mono samples at
// 44,100 Hz with a 44-byte header whose two size fields stay 0 until the
// recording is finished.
//
// The monitor's audio thread hands every input block to feed(), which only
// copies it into a preallocated ring: no lock, no wait, no allocation, no
// disk I/O. A writer thread of the recording appends the ring to the file.
// The window thread starts and stops recordings; stopping closes the gate
// for new blocks, waits for a block being copied at that moment, lets the
// writer drain what was taken, then measures, patches the header through
// the still-open file and closes it (or deletes a recording too short to
// keep).

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace audio {

class WavRecorder
{
public:
    static constexpr int SampleRate = 44100;
    static constexpr std::int64_t HeaderBytes = 44;
    // A recording of less than this (about 1.16 s) is deleted at its stop.
    static constexpr std::int64_t MinKeptBytes = 204800;
    // The header's size fields are 32 bits: a file is finished before it
    // passes this.
    static constexpr std::int64_t DefaultMaxFileBytes = 4'000'000'000;
    // About six seconds of audio: the writer falls that far behind only
    // when the disk stalls.
    static constexpr std::size_t RingSamples = std::size_t(1) << 18;

    WavRecorder();
    ~WavRecorder();
    WavRecorder(const WavRecorder&) = delete;
    WavRecorder& operator=(const WavRecorder&) = delete;

    enum class StartResult { Started, Exists, Failed };
    // Creates a new file (never opens an existing one), writes the header
    // and begins to take blocks. Window thread.
    StartResult start(const QString& path);

    enum class StopResult { NotOpen, Deleted, Kept, SizesNotWritten };
    // Finishes the open recording. Window thread.
    StopResult stop();

    bool isOpen() const { return m_open.load(); }
    // The open file reached its size limit or a write failed: it takes no
    // more samples and should be finished.
    bool ended() const { return m_ended.load(); }
    // Blocks are taken only while armed (REC mode) and a file is open.
    void setArmed(bool armed) { m_armed.store(armed); }

    // The audio thread's part: copies a block (nullptr: silence) into the
    // ring, or counts it lost when the ring has no room for it.
    void feed(const float* samples, unsigned long frames) noexcept;

    std::uint64_t lostBlocks() const { return m_lost.load(); }
    void setMaxFileBytes(std::int64_t bytes) { m_maxFileBytes = bytes; }

    // The header of a file holding dataBytes of samples (sizes 0 while recording).
    static void fillHeader(unsigned char* header, std::uint32_t riffSize, std::uint32_t dataSize);

private:
    void writerLoop();
    // Appends what the ring holds; the writer thread's, or the stopper's
    // once the writer has ended.
    void drain();
    bool writeAll(const char* data, std::size_t bytes);

    std::unique_ptr<float[]> m_ring;
    std::atomic<std::size_t> m_head{0}; // written by feed()
    std::atomic<std::size_t> m_tail{0}; // written by the writer
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_open{false};
    std::atomic<int> m_feeding{0};      // feed() calls inside the gate
    std::atomic<bool> m_ended{false};
    std::atomic<std::uint64_t> m_lost{0};

    int m_fd = -1;
    QString m_path;
    std::int64_t m_dataBytes = 0;
    std::int64_t m_maxFileBytes = DefaultMaxFileBytes;
    std::thread m_writer;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stopWriter = false;
};

// The recorder the monitor feeds.
WavRecorder& recorder();

} // namespace audio
