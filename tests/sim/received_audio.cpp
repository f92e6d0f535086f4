/*
 * Plays the simulated receiver's audio by starting pacat with its standard input on a pipe and
 * feeding that pipe from a thread of its own. start() first stops any earlier run, then makes the
 * pipe, spawns pacat, makes the write end non-blocking and starts run(). stop() wakes the thread
 * through the eventfd, joins it, closes the pipe so pacat drains and exits, and then reaps pacat.
 * stopping_ and feeding_ are the only state both threads touch.
 */
#include "sim/received_audio.h"

#include <QByteArray>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace radiosim {

namespace {

constexpr char kPacat[] = "/usr/bin/pacat";
constexpr int kRate = 44100;
// 44100 / 100 gives 441 samples a block, which is 1764 bytes of float32le.
constexpr int kBlock = kRate / 100;  // 10 ms

}  // namespace

ReceivedAudio::ReceivedAudio(std::function<bool()> busy) : busy_(std::move(busy)) {}

ReceivedAudio::~ReceivedAudio()
{
    stop();
}

bool ReceivedAudio::start(const ReceivedAudioOptions& options, QString* error)
{
    // Stopping first means a second start() never leaves an earlier thread or pacat behind, and
    // options_ is only written once the thread that reads it has been joined.
    stop();
    options_ = options;
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A small pipe keeps what is written close to what is heard.
    ::fcntl(fds[1], F_SETPIPE_SZ, 4096);

    QList<QByteArray> args = {kPacat, "--playback", "--raw", "--format=float32le",
                              "--rate=" + QByteArray::number(kRate), "--channels=1", "--latency-msec=40",
                              "--client-name=corvane-radio-sim", "--stream-name=received audio"};
    if (!options.sink.isEmpty())
        args.append("--device=" + options.sink.toLocal8Bit());
    if (!options.server.isEmpty())
        args.append("--server=" + options.server.toLocal8Bit());
    // argv points into the byte arrays of args, so args must stay alive until posix_spawn has
    // returned.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The dup2 copy does not carry O_CLOEXEC, so only pacat's standard input survives the exec.
    // The write end closes at exec, so pacat sees end of input once this side closes it.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, kPacat, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // posix_spawn returns the error number rather than setting errno, which is why strerror takes
    // spawned.
    if (spawned != 0) {
        ::close(fds[1]);
        *error = QStringLiteral("cannot start %1: %2")
                     .arg(QString::fromLatin1(kPacat), QString::fromLocal8Bit(std::strerror(spawned)));
        return false;
    }
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    // With a non-blocking write end, run() gets EAGAIN when the pipe is full and waits in poll,
    // where the eventfd can also wake it.
    pipeFd_ = fds[1];
    pid_ = pid;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    stopping_ = false;
    // feeding_ is set before the thread starts, so running() is already true when start() returns
    // true.
    feeding_ = true;
    thread_ = std::thread(&ReceivedAudio::run, this);
    return true;
}

void ReceivedAudio::stop()
{
    if (thread_.joinable()) {
        // The flag is set before the eventfd is written, so the woken thread sees it when its
        // loops test stopping_.
        stopping_ = true;
        const std::uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (pipeFd_ >= 0)
        ::close(pipeFd_);  // pacat plays what it has and ends
    pipeFd_ = -1;
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    wakeFd_ = -1;
    // Polls up to 50 times, 20 ms apart (about 1 s), for pacat to exit after its input closes. If
    // it is still running after that, it gets SIGTERM and a blocking wait.
    if (pid_ > 0) {
        int status = 0;
        for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            ::usleep(20000);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status, 0);
        }
    }
    pid_ = -1;
    feeding_ = false;
}

void ReceivedAudio::run()
{
    // A pacat that has gone makes writes fail with EPIPE instead of ending us.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    QList<double> tones = options_.tonesHz;
    QList<double> levels(tones.size(), options_.toneLevel);
    // The CTCSS tone is added as one more tone with its own level.
    if (options_.ctcssHz > 0) {
        tones.append(options_.ctcssHz);
        levels.append(options_.ctcssLevel);
    }
    std::vector<double> phase(size_t(tones.size()), 0.0);
    std::vector<float> block(kBlock);
    while (!stopping_) {
        // busy_ is asked once per block, so a change takes effect at the next 10 ms boundary.
        const bool on = busy_();
        for (float& sample : block) {
            double v = 0;
            for (qsizetype k = 0; k < tones.size(); ++k) {
                // Phases advance during silence too, so a tone comes back without a jump. At 1000
                // Hz the phase grows about 0.1425 rad a sample, and fmod keeps it within [0, 2π).
                if (on)
                    v += levels[k] * std::sin(phase[size_t(k)]);
                phase[size_t(k)] = std::fmod(phase[size_t(k)] + 2 * std::numbers::pi * tones[k] / kRate,
                                             2 * std::numbers::pi);
            }
            // Tone peaks add up unclamped: the default 1000 Hz at 0.25 plus a CTCSS tone at 0.1
            // peak at 0.35.
            sample = float(v);
        }
        const char* data = reinterpret_cast<const char*>(block.data());
        size_t left = block.size() * sizeof(float);
        // Partial writes advance data, and the rest of the block is written on the next pass.
        while (left > 0 && !stopping_) {
            const ssize_t n = ::write(pipeFd_, data, left);
            if (n > 0) {
                data += n;
                left -= size_t(n);
                continue;
            }
            // EAGAIN and EINTR lead to a retry after poll. Any other error, EPIPE included, ends
            // the feed for good.
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                feeding_ = false;  // pacat has ended
                return;
            }
            // The pipe is full: pacat takes a block as the sink plays it.
            pollfd fds[2] = {{pipeFd_, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
            ::poll(fds, 2, -1);
        }
    }
}

}  // namespace radiosim
