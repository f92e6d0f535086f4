/*
 * Records captured audio to a mono 32-bit float WAV file. On the audio thread, feed copies blocks
 * into a ring at the head while armed, and the writer thread that start launches drains from the
 * tail to the file every 20 ms. The tail may begin back in the kept audio and move forward to an
 * onset that recording::overStart finds. stop fixes the file's end at the current head and joins
 * the writer after its last drain, then either deletes a too-short file or patches the header's
 * sizes. Head and tail are running sample counts.
 */
#include "audio/wav_recorder.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace audio {

namespace {

// Head and tail count samples without wrapping, and masking with this gives the ring index, which
// is why the ring's size must be a power of two.
constexpr std::size_t RingMask = WavRecorder::RingSamples - 1;
static_assert((WavRecorder::RingSamples & RingMask) == 0, "the ring's size is a power of two");
constexpr auto WriterPeriod = std::chrono::milliseconds(20);
constexpr std::uint64_t NoEnd = std::numeric_limits<std::uint64_t>::max();

void putU16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void putU32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// pwrite leaves the file offset alone, so patching the header does not move the position where
// samples are appended.
bool writeU32At(int fd, off_t offset, std::uint32_t v)
{
    unsigned char b[4];
    putU32(b, v);
    return ::pwrite(fd, b, 4, offset) == 4;
}

} // namespace

WavRecorder::WavRecorder() : m_ring(new float[RingSamples]) {}

// Disarming first stops new copies; the loop then waits for a feed call already inside to leave
// before the members are destroyed.
WavRecorder::~WavRecorder()
{
    m_armed.store(false);
    stop();
    while (m_feeding.load() != 0)
        std::this_thread::yield();
}

void WavRecorder::setArmed(bool armed)
{
    // A block being copied as the arming happens lands after this count:
    // everything from it on is this arming's.
    if (!m_armed.exchange(armed) && armed)
        m_keptFrom = m_head.load();
}

std::uint64_t WavRecorder::oldestKept(std::uint64_t head) const
{
    // Kept audio reaches at most KeptSamples back and never before the arming: with head 1000,
    // KeptSamples 300 and keptFrom 200, the result is max(200, 700) = 700.
    return std::max(m_keptFrom, head > KeptSamples ? head - KeptSamples : 0);
}

WavRecorder::Beginning WavRecorder::overBeginning(const recording::BusyReports::Turn& turn) const
{
    const std::uint64_t head = taken();
    // A turn whose busy moment lies before the previous file's end is already in that file, so
    // recording starts now and no onset is searched for.
    if (turn.busySeen < m_lastFileEnd)
        return {head, head};
    // Goes back to the quiet moment, limited to the kept audio, and searches for the onset up to
    // OnsetLateMs after busy was seen, but never before from.
    const std::uint64_t from = std::clamp(turn.quietSince, oldestKept(head), head);
    const std::uint64_t lateSamples = std::uint64_t(SampleRate) * recording::OnsetLateMs / 1000;
    return {from, std::max(turn.busySeen + lateSamples, from)};
}

// Writes a 44-byte header for 1 channel at SampleRate Hz with 4 bytes a frame; start passes zero
// sizes, and stop patches them later.
void WavRecorder::fillHeader(unsigned char* h, std::uint32_t riffSize, std::uint32_t dataSize)
{
    std::memcpy(h, "RIFF", 4);
    putU32(h + 4, riffSize);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putU32(h + 16, 16);
    putU16(h + 20, 3); // IEEE float
    putU16(h + 22, 1);
    putU32(h + 24, SampleRate);
    putU32(h + 28, SampleRate * 4);
    putU16(h + 32, 4);
    putU16(h + 34, 32);
    std::memcpy(h + 36, "data", 4);
    putU32(h + 40, dataSize);
}

WavRecorder::Beginning WavRecorder::overBeginning() const
{
    const auto turn = m_reports.lastTurn();
    const std::uint64_t head = taken();
    // With no reported turn, recording starts at the current head and does no search.
    return turn ? overBeginning(*turn) : Beginning{head, head};
}

WavRecorder::StartResult WavRecorder::start(const QString& path, std::optional<Beginning> beginning)
{
    // Starting while a file is open finishes that file first.
    if (m_open.load())
        stop();
    const QByteArray native = QFile::encodeName(path);
    // With O_EXCL, an existing file is refused and reported as Exists instead of being
    // overwritten.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? StartResult::Exists : StartResult::Failed;
    m_fd = fd;
    m_path = path;
    unsigned char header[HeaderBytes];
    fillHeader(header, 0, 0);
    if (!writeAll(reinterpret_cast<const char*>(header), sizeof header)) {
        ::close(fd);
        ::unlink(native.constData());
        m_fd = -1;
        return StartResult::Failed;
    }
    m_dataBytes = 0;
    m_ended.store(false);
    // The kept audio lies well inside the ring, so a block the audio thread
    // copies while it does not yet leave room for the writer cannot reach
    // it.
    const std::uint64_t head = m_head.load();
    const Beginning b = beginning.value_or(Beginning{head, head});
    const std::uint64_t from = std::clamp(b.from, oldestKept(head), head);
    m_tail.store(from);
    // A searchTo at or below the tail means drain does no onset search.
    m_searchTo = std::max(b.searchTo, from);
    m_fileEnd.store(NoEnd);
    m_writing.store(true);
    m_stopWriter = false;
    m_writer = std::thread([this] { writerLoop(); });
    m_open.store(true);
    return StartResult::Started;
}

void WavRecorder::feed(const float* samples, unsigned long frames) noexcept
{
    m_feeding.fetch_add(1);
    if (m_armed.load() && frames > 0) {
        const std::uint64_t head = m_head.load(std::memory_order_relaxed);
        // While nothing is written, the oldest kept audio is simply
        // overwritten. start() sets the tail before it raises m_writing,
        // both sequentially consistent: a call that sees it raised sees
        // the tail.
        const bool writing = m_writing.load();
        const std::uint64_t tail = writing ? m_tail.load(std::memory_order_acquire) : head;
        // The free room is RingSamples minus the unwritten span. A block that does not fit whole
        // is dropped, and it is counted as lost only while a file is open.
        if (frames > RingSamples - (head - tail)) {
            if (m_open.load())
                m_lost.fetch_add(1, std::memory_order_relaxed);
        } else {
            const std::size_t at = std::size_t(head & RingMask);
            // The block is split at the ring's end: if at is three slots before the end and the
            // block has 5 frames, 3 go at the end and 2 at index 0.
            const std::size_t first = std::min<std::size_t>(frames, RingSamples - at);
            if (samples) {
                std::memcpy(&m_ring[at], samples, first * sizeof(float));
                std::memcpy(&m_ring[0], samples + first, (frames - first) * sizeof(float));
            } else {
                std::fill_n(&m_ring[at], first, 0.0f);
                std::fill_n(&m_ring[0], frames - first, 0.0f);
            }
            // This release pairs with the writer's acquire, so the copied samples are visible once
            // the head covers them.
            m_head.store(head + frames, std::memory_order_release);
        }
    }
    m_feeding.fetch_sub(1);
}

bool WavRecorder::writeAll(const char* data, std::size_t bytes)
{
    while (bytes > 0) {
        const ssize_t n = ::write(m_fd, data, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        bytes -= std::size_t(n);
    }
    return true;
}

bool WavRecorder::findBeginning(std::uint64_t to)
{
    // The audio thread writes the ring only past the head, and while this
    // runs it leaves the tail's samples alone.
    const std::uint64_t from = m_tail.load(std::memory_order_relaxed);
    // Copies the unwritten span into one contiguous buffer across the ring's wrap for the onset
    // search.
    std::vector<float> audio(std::size_t(to - from));
    for (std::uint64_t i = from; i < to;) {
        const std::size_t at = std::size_t(i & RingMask);
        const std::size_t n = std::size_t(std::min<std::uint64_t>(to - i, RingSamples - at));
        std::memcpy(audio.data() + (i - from), &m_ring[at], n * sizeof(float));
        i += n;
    }
    const auto found = recording::overStart(audio.data(), audio.size(), SampleRate);
    // When an onset is found, the audio before it is skipped; otherwise the tail stays where it
    // was.
    if (found)
        m_tail.store(from + *found, std::memory_order_release);
    return found.has_value();
}

void WavRecorder::drain()
{
    const std::uint64_t fileEnd = m_fileEnd.load();
    // After stop, samples fed past the file's end are not written.
    const std::uint64_t head = std::min(m_head.load(std::memory_order_acquire), fileEnd);
    if (m_searchTo > m_tail.load(std::memory_order_relaxed)) {
        // The search gives up once its whole window is present or the file has ended; until then,
        // a miss waits for the next pass.
        const bool searchEnds = head >= m_searchTo || fileEnd != NoEnd;
        if (!findBeginning(std::min(m_searchTo, head)) && !searchEnds)
            return; // the over's first sound may still be on its way
        m_searchTo = 0;
    }
    std::uint64_t tail = m_tail.load(std::memory_order_relaxed);
    while (tail < head) {
        const std::size_t at = std::size_t(tail & RingMask);
        std::size_t count = std::size_t(std::min<std::uint64_t>(head - tail, RingSamples - at));
        if (!m_ended.load()) {
            // Room is counted in samples under m_maxFileBytes; for example, room 100 with count
            // 256 writes 100 samples and ends the file.
            const std::int64_t room = (m_maxFileBytes - HeaderBytes - m_dataBytes) / 4;
            if (std::int64_t(count) >= room) {
                count = std::size_t(std::max<std::int64_t>(room, 0));
                m_ended.store(true);
            }
            if (count > 0) {
                if (writeAll(reinterpret_cast<const char*>(&m_ring[at]), count * sizeof(float))) {
                    m_dataBytes += std::int64_t(count * sizeof(float));
                } else {
                    // Whole samples only: a torn last one is cut off again.
                    m_ended.store(true);
                    // Cuts the file back to the header plus the whole samples counted, and appends
                    // from the new end.
                    if (::ftruncate(m_fd, off_t(HeaderBytes + m_dataBytes)) == 0)
                        ::lseek(m_fd, 0, SEEK_END);
                }
            }
        }
        if (m_ended.load()) {
            // The file is finished: what arrives until the stop is let go.
            m_tail.store(head, std::memory_order_release);
            return;
        }
        tail += count;
        m_tail.store(tail, std::memory_order_release);
    }
}

void WavRecorder::writerLoop()
{
    std::unique_lock lock(m_wakeMutex);
    while (!m_stopWriter) {
        lock.unlock();
        drain();
        lock.lock();
        m_wake.wait_for(lock, WriterPeriod, [this] { return m_stopWriter; });
    }
    lock.unlock();
    drain();
}

WavRecorder::StopResult WavRecorder::stop()
{
    if (!m_open.load())
        return StopResult::NotOpen;
    // The file ends with the last block taken; one being copied now is not
    // in it.
    m_lastFileEnd = m_head.load();
    m_fileEnd.store(m_lastFileEnd);
    m_open.store(false);
    {
        std::lock_guard lock(m_wakeMutex);
        m_stopWriter = true;
    }
    m_wake.notify_one();
    if (m_writer.joinable())
        m_writer.join();
    m_writing.store(false);

    const int fd = std::exchange(m_fd, -1);
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {};
    // If fstat fails, the size is taken as the header plus the bytes counted.
    const std::int64_t size = ::fstat(fd, &st) == 0 ? std::int64_t(st.st_size) : HeaderBytes + m_dataBytes;
    if (size < MinKeptBytes) {
        ::close(fd);
        ::unlink(native.constData());
        return StopResult::Deleted;
    }
    // The RIFF size leaves out its first 8 bytes and the data size leaves out the 44-byte header,
    // so a 1044-byte file gets 1036 and 1000.
    const bool patched = writeU32At(fd, 4, std::uint32_t(size - 8)) && writeU32At(fd, 40, std::uint32_t(size - 44));
    ::close(fd);
    return patched ? StopResult::Kept : StopResult::SizesNotWritten;
}

WavRecorder& recorder()
{
    static WavRecorder instance;
    return instance;
}

} // namespace audio
