/*
 * Records a sound source with parec spawned directly and read on a thread of its own, stamping
 * each read with steady-clock time so a Take can map sample indices to moments and back. The
 * constructor spawns parec and starts the reader; take() and seconds() work under the mutex the
 * reader holds while appending. The destructor ends parec, which closes the pipe so the reader can
 * finish before it is joined. holes() and markers() scan recorded samples, and BusyCores loads the
 * machine while a test runs.
 */
#include "support/stream_compare.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace streamcompare {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Take::timeOf(std::size_t index) const
{
    // The pieces that arrived within a quarter of a second of this sample;
    // each says the sample was recorded no later than its arrival less what
    // came after it. The earliest of those is the closest. (Not further
    // out: the sound server's virtual devices run per cents off the wall
    // clock on a busy machine.)
    double best = 1e300;
    // Arrivals are in ascending count, so those at or before index are skipped and the loop stops
    // past Rate/4 = 11025 samples. Arrival (8820, 10.0) and index 8000: 820 samples later, so 10.0
    // − 820/44100 ≈ 9.9814 s. 1e300 comes back when no arrival is in reach.
    for (const auto& [count, at] : arrivals) {
        if (count <= index)
            continue;
        if (count - index > std::size_t(Rate / 4))
            break;
        const double recorded = at - double(count - index) / Rate;
        best = std::min(best, recorded);
    }
    return best;
}

std::size_t Take::indexAt(double seconds) const
{
    std::size_t before = 0;
    // Gives the sample count before the first arrival at or after `seconds`: 0 when that is the
    // first arrival, every sample when none is.
    for (const auto& [count, at] : arrivals) {
        if (at >= seconds)
            return before;
        before = count;
    }
    return before;
}

TimedRecording::TimedRecording(const QStringList& source)
{
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of parec except its stdout, since the dup2 copy does not
    // carry close-on-exec.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<QByteArray> args = {"parec", "--raw", "--format=float32le", "--rate=44100", "--channels=1",
                                    "--latency-msec=10"};
    for (const QString& a : source)
        args.push_back(a.toLocal8Bit());
    // argv points into the QByteArrays in args, which must live until posix_spawnp returns.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, "parec", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        return;
    }
    m_pid = pid;
    // The reader thread owns the read end and closes it when it stops.
    m_reader = std::thread([this, fd = fds[0]] { read(fd); });
}

TimedRecording::~TimedRecording()
{
    // parec is ended and reaped before the join, because the reader returns only when the pipe
    // closes.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_reader.joinable())
        m_reader.join();
}

void TimedRecording::read(int fd)
{
    std::vector<char> piece(1 << 14);
    std::vector<char> partial;
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // The time is taken as soon as read returns and stands for the whole piece.
        const double at = now();
        partial.insert(partial.end(), piece.begin(), piece.begin() + got);
        // Bytes that do not yet make a whole float stay in partial for the next read.
        const std::size_t whole = partial.size() / sizeof(float);
        std::lock_guard lock(m_mutex);
        const std::size_t old = m_take.samples.size();
        m_take.samples.resize(old + whole);
        std::memcpy(m_take.samples.data() + old, partial.data(), whole * sizeof(float));
        partial.erase(partial.begin(), partial.begin() + std::ptrdiff_t(whole * sizeof(float)));
        m_take.arrivals.emplace_back(m_take.samples.size(), at);
    }
    ::close(fd);
}

double TimedRecording::seconds() const
{
    std::lock_guard lock(m_mutex);
    return double(m_take.samples.size()) / Rate;
}

Take TimedRecording::take() const
{
    std::lock_guard lock(m_mutex);
    return m_take;
}

std::vector<Run> holes(const std::vector<float>& samples, std::size_t from, std::size_t to, double minMs, float quiet)
{
    std::vector<Run> found;
    // Ms truncates to 44 samples; a tail shorter than one Ms block before `to` is not examined.
    constexpr std::size_t Ms = Rate / 1000;
    to = std::min(to, samples.size());
    std::size_t start = to;
    bool inHole = false;
    for (std::size_t i = from; i + Ms <= to; i += Ms) {
        float peak = 0;
        for (std::size_t k = 0; k < Ms; ++k)
            peak = std::max(peak, std::abs(samples[i + k]));
        const bool isQuiet = peak < quiet;
        if (isQuiet && !inHole) {
            start = i;
            inHole = true;
        } else if (!isQuiet && inHole) {
            inHole = false;
            // minMs = 50 needs 2200 samples.
            if (double(i - start) >= minMs * Ms)
                found.push_back({start, i});
        }
    }
    // A hole still open at `to` is closed there.
    if (inHole && double(to - start) >= minMs * Ms)
        found.push_back({start, to});
    return found;
}

std::vector<std::size_t> markers(const std::vector<float>& samples, std::size_t from, double frequency, double level,
                                 double spacingMs)
{
    std::vector<std::size_t> found;
    // 88 samples, about 2 ms, stepped by 22, so neighbouring windows overlap by three quarters.
    constexpr int Window = Rate / 500;
    const double w = 2.0 * M_PI * frequency / Rate;
    const double c = 2.0 * std::cos(w);
    bool inMarker = false;
    for (std::size_t i = from; i + Window <= samples.size(); i += Window / 4) {
        double s1 = 0, s2 = 0;
        for (int k = 0; k < Window; ++k) {
            const double s0 = samples[i + std::size_t(k)] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double amplitude = 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / Window;
        // Hysteresis: a marker starts above level and ends only below a quarter of it; a start
        // within spacingMs of the last (500 ms is 22050 samples) still sets inMarker but is not
        // counted.
        if (!inMarker && amplitude > level) {
            if (found.empty() || double(i - found.back()) >= spacingMs * Rate / 1000.0)
                found.push_back(i);
            inMarker = true;
        } else if (inMarker && amplitude < level / 4) {
            inMarker = false;
        }
    }
    return found;
}

BusyCores::BusyCores(int count)
{
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back([this] {
            // volatile keeps the compiler from removing the loop, so each thread keeps a core busy
            // until m_stop is set.
            volatile unsigned long spin = 0;
            while (!m_stop.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
}

BusyCores::~BusyCores()
{
    m_stop = true;
    for (std::thread& t : m_threads)
        t.join();
}

} // namespace streamcompare
