#pragma once
// Comparing a stream that went out with the one that came in, over time.
//
// TimedRecording records a sound server source with parec (float mono at
// 44,100 Hz) and notes when each piece of it arrived, so that two
// recordings made side by side can be put on one clock: the moment a
// sample was recorded is taken as the earliest its piece could have been
// (the least-delayed arrival near it), which a busy machine's late reads do
// not move. The functions below find holes (the tone gone silent) and
// markers (short bursts of a second tone) in what was recorded.

#include <QStringList>

#include <atomic>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace streamcompare {

constexpr int Rate = 44100;

struct Take
{
    std::vector<float> samples;
    // (samples recorded so far, steady-clock seconds) at each arrival.
    std::vector<std::pair<std::size_t, double>> arrivals;

    // When sample `index` was recorded, in steady-clock seconds.
    double timeOf(std::size_t index) const;
    // The first sample recorded at or after `seconds`.
    std::size_t indexAt(double seconds) const;
};

class TimedRecording
{
public:
    // `source` is parec's: {"-d", "spk.monitor"} or {"--monitor-stream=12"}.
    explicit TimedRecording(const QStringList& source);
    ~TimedRecording();
    TimedRecording(const TimedRecording&) = delete;
    TimedRecording& operator=(const TimedRecording&) = delete;

    bool started() const { return m_pid > 0; }
    // Seconds recorded so far.
    double seconds() const;
    // A copy of everything so far.
    Take take() const;

private:
    void read(int fd);

    pid_t m_pid = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    Take m_take;
};

// Steady-clock seconds now, on the recordings' clock.
double now();

// A stretch of samples [first, end).
struct Run
{
    std::size_t first;
    std::size_t end;
};

// Stretches of at least `minMs` within [from, to) where the signal stays
// below `quiet` (its peak over each millisecond).
std::vector<Run> holes(const std::vector<float>& samples, std::size_t from, std::size_t to, double minMs,
                       float quiet = 0.02f);

// Where bursts of `frequency` (at least `level` in amplitude, 2 ms
// windows) begin, at or after `from`; one that begins within `spacingMs`
// of the last (an echo of it) is not counted.
std::vector<std::size_t> markers(const std::vector<float>& samples, std::size_t from, double frequency,
                                 double level, double spacingMs = 500);

// Busy loops on `count` threads for as long as this lives: a machine with
// other work to do.
class BusyCores
{
public:
    explicit BusyCores(int count);
    ~BusyCores();
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace streamcompare
