#pragma once
// The WAV recorder behind REC: a file of 32-bit float mono samples at
// 44,100 Hz with a 44-byte header whose two size fields stay 0 until the
// recording is finished.
//
// The monitor's audio thread hands every input block to feed(), which only
// copies it into a preallocated ring: no lock, no wait, no allocation, no
// disk I/O. While REC is armed the ring always holds the last seconds of
// input, so that a file can begin before the moment it is started (the
// over's beginning, see over_start.h). A writer thread of the recording
// appends the ring to the file from the chosen sample on, and while it
// does, feed() leaves what it has not written yet alone. The window thread
// starts and stops recordings; stopping marks the last sample taken as the
// file's end, lets the writer drain up to it, then measures, patches the
// header through the still-open file and closes it (or deletes a recording
// too short to keep).
//
// Samples are counted from the recorder's creation ("taken"); positions in
// the ring and in the kept audio are such counts.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "audio/over_start.h"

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
    // About twelve seconds of audio: the kept audio and the search for an
    // over's beginning past it, and room for the writer to fall behind
    // when the disk stalls.
    static constexpr std::size_t RingSamples = std::size_t(1) << 19;
    // How far back a file may begin: the slowest poll (4800 baud, about a
    // second between answers, two of them to bound the over's start) plus
    // the recorder's 0.75 s and the sound server's way.
    static constexpr std::uint64_t KeptSamples = 4 * SampleRate;
    // What a file's writer may hold back while it looks for the over's
    // beginning, with a second to spare between the audio thread's writing
    // and what is read.
    static_assert(KeptSamples + std::uint64_t(SampleRate) * (recording::OnsetLateMs + 1000) / 1000 < RingSamples);

    WavRecorder();
    ~WavRecorder();
    WavRecorder(const WavRecorder&) = delete;
    WavRecorder& operator=(const WavRecorder&) = delete;

    // Where a file begins: at the over's first sound when it is found in
    // the samples [from, searchTo) (see over_start.h), else at `from`.
    struct Beginning
    {
        std::uint64_t from;
        std::uint64_t searchTo;
    };

    enum class StartResult { Started, Exists, Failed };
    // Creates a new file (never opens an existing one), writes the header
    // and then the samples from the beginning on (by default the next
    // block; never before the oldest one kept). The search waits, on the
    // writer thread, until its samples have come or the file is stopped,
    // so an over that reaches the audio after the start is found as well.
    // Window thread.
    StartResult start(const QString& path, std::optional<Beginning> beginning = {});

    // Samples taken so far while armed (any thread).
    std::uint64_t taken() const { return m_head.load(std::memory_order_acquire); }
    // The busy report of each poll frame, as it is decoded; `turnsBusy`:
    // the receiver was shown quiet before it. Window thread.
    void noteBusyReport(bool busy, bool turnsBusy) { m_reports.report(busy, turnsBusy, taken()); }
    // Where to look for the beginning of the over that `turn` reported: from
    // the quiet before it up to OnsetLateMs of audio past its report. An
    // over reported before the last file ended (the same busy stretch,
    // whose file was finished at its size limit) begins with the next
    // block. Window thread.
    Beginning overBeginning(const recording::BusyReports::Turn& turn) const;
    // The same for the over last reported; the next block before any.
    Beginning overBeginning() const;

    enum class StopResult { NotOpen, Deleted, Kept, SizesNotWritten };
    // Finishes the open recording. Window thread.
    StopResult stop();

    bool isOpen() const { return m_open.load(); }
    // The open file reached its size limit or a write failed: it takes no
    // more samples and should be finished.
    bool ended() const { return m_ended.load(); }
    // Blocks are taken only while armed (REC mode): kept in the ring, and
    // written while a file is open. What was taken before the arming is
    // not kept.
    void setArmed(bool armed);

    // The audio thread's part: copies a block (nullptr: silence) into the
    // ring, or counts it lost when the file's writer has not made room.
    void feed(const float* samples, unsigned long frames) noexcept;

    std::uint64_t lostBlocks() const { return m_lost.load(); }
    void setMaxFileBytes(std::int64_t bytes) { m_maxFileBytes = bytes; }

    // The header of a file holding dataBytes of samples (sizes 0 while recording).
    static void fillHeader(unsigned char* header, std::uint32_t riffSize, std::uint32_t dataSize);

private:
    void writerLoop();
    // Appends what the ring holds up to the file's end; the writer thread's.
    // First finds where the file begins: the over's first sound, once it
    // has come, or the search's start when its end has come (or the file
    // is finished) without one.
    void drain();
    // Looks for the over's first sound in the samples from the tail to
    // `to`; when found, moves the tail to where the file begins.
    bool findBeginning(std::uint64_t to);
    // The oldest sample still kept, with `head` taken.
    std::uint64_t oldestKept(std::uint64_t head) const;
    bool writeAll(const char* data, std::size_t bytes);

    std::unique_ptr<float[]> m_ring;
    std::atomic<std::uint64_t> m_head{0}; // written by feed()
    std::atomic<std::uint64_t> m_tail{0}; // written by the writer
    // The last sample of the file being finished; none while it is open.
    std::atomic<std::uint64_t> m_fileEnd{0};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_open{false};
    // From start() until the writer has ended: feed() must not overwrite
    // what the writer has not written yet.
    std::atomic<bool> m_writing{false};
    std::atomic<int> m_feeding{0};      // feed() calls under way
    std::atomic<bool> m_ended{false};
    std::atomic<std::uint64_t> m_lost{0};

    // Window thread: where the kept audio begins (the arming), where the
    // last file ended, and the poll's busy reports.
    std::uint64_t m_keptFrom = 0;
    std::uint64_t m_lastFileEnd = 0;
    recording::BusyReports m_reports;

    // Where the beginning's search ends; the tail is its start meanwhile.
    // Set by start(), then the writer's alone.
    std::uint64_t m_searchTo = 0;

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
