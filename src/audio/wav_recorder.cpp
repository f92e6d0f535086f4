#include "audio/wav_recorder.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace audio {

namespace {

constexpr std::size_t RingMask = WavRecorder::RingSamples - 1;
static_assert((WavRecorder::RingSamples & RingMask) == 0, "the ring's size is a power of two");
constexpr auto WriterPeriod = std::chrono::milliseconds(20);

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

bool writeU32At(int fd, off_t offset, std::uint32_t v)
{
    unsigned char b[4];
    putU32(b, v);
    return ::pwrite(fd, b, 4, offset) == 4;
}

} // namespace

WavRecorder::WavRecorder() : m_ring(new float[RingSamples]) {}

WavRecorder::~WavRecorder()
{
    m_armed.store(false);
    stop();
}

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

WavRecorder::StartResult WavRecorder::start(const QString& path)
{
    if (m_open.load())
        stop();
    const QByteArray native = QFile::encodeName(path);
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
    // Nobody feeds while the gate is shut, so the ring can start afresh.
    m_head.store(0);
    m_tail.store(0);
    m_stopWriter = false;
    m_writer = std::thread([this] { writerLoop(); });
    m_open.store(true);
    return StartResult::Started;
}

void WavRecorder::feed(const float* samples, unsigned long frames) noexcept
{
    // The gate: stop() shuts m_open and then waits until no call is inside.
    // Both sides use sequentially consistent operations, so either this call
    // sees the gate shut or stop() sees it inside.
    m_feeding.fetch_add(1);
    if (m_armed.load() && m_open.load() && frames > 0) {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        if (frames > RingSamples - (head - tail)) {
            m_lost.fetch_add(1, std::memory_order_relaxed);
        } else {
            std::size_t at = head & RingMask;
            const std::size_t first = std::min<std::size_t>(frames, RingSamples - at);
            if (samples) {
                std::memcpy(&m_ring[at], samples, first * sizeof(float));
                std::memcpy(&m_ring[0], samples + first, (frames - first) * sizeof(float));
            } else {
                std::fill_n(&m_ring[at], first, 0.0f);
                std::fill_n(&m_ring[0], frames - first, 0.0f);
            }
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

void WavRecorder::drain()
{
    const std::size_t head = m_head.load(std::memory_order_acquire);
    std::size_t tail = m_tail.load(std::memory_order_relaxed);
    while (tail != head) {
        const std::size_t at = tail & RingMask;
        std::size_t count = std::min(head - tail, RingSamples - at);
        if (!m_ended.load()) {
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
    m_open.store(false);
    while (m_feeding.load() != 0)
        std::this_thread::yield();
    {
        std::lock_guard lock(m_wakeMutex);
        m_stopWriter = true;
    }
    m_wake.notify_one();
    if (m_writer.joinable())
        m_writer.join();

    const int fd = std::exchange(m_fd, -1);
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {};
    const std::int64_t size = ::fstat(fd, &st) == 0 ? std::int64_t(st.st_size) : HeaderBytes + m_dataBytes;
    if (size < MinKeptBytes) {
        ::close(fd);
        ::unlink(native.constData());
        return StopResult::Deleted;
    }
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
