/*
 * Runs a simulated radio on the master side of a pseudo-terminal: a worker thread reads what the
 * program writes to the slave, cuts it into ";"-ended commands, runs each command when its last
 * byte would have arrived, and queues the answers to be written as they fall due. All shared state
 * sits under mutex_, and the thread lets go of it only to call the observer and to sleep in ppoll;
 * setters end that sleep through an eventfd. Every time the pty opens or closes, a generation
 * counter goes up, so a poll result for a descriptor that changed during the sleep is thrown away.
 * Fault settings and rules act between running a command and queueing its answer, and pulling the
 * cable is handed to the thread so that no descriptor is closed under its poll.
 */
#include "sim/radio_sim.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace radiosim {

namespace {

// Pairs a rate in bits per second with the termios constant that the pty's line settings use.
struct SpeedName {
    int baud;
    speed_t speed;
};

constexpr SpeedName kSpeeds[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600},   {115200, B115200},
};

// Falls back to B38400 for a rate missing from kSpeeds, so openPty always gets a valid termios
// speed; for example, 4000 opens at 38400.
speed_t toSpeed(int baud)
{
    for (const SpeedName& s : kSpeeds)
        if (s.baud == baud)
            return s.speed;
    return B38400;
}

// Returns 0 for a termios speed missing from kSpeeds, and receive() then compares that 0 with the
// CAT rate.
int fromSpeed(speed_t speed)
{
    for (const SpeedName& s : kSpeeds)
        if (s.speed == speed)
            return s.baud;
    return 0;
}

// Answers to commands starting with SPR or SPW are never garbled by setGarbleDigits.
bool isMemoryFrame(const QByteArray& command)
{
    return command.startsWith("SPR") || command.startsWith("SPW");
}

// A paced line hands its bytes to the computer in pieces of about this much
// line time, as a USB serial bridge does, not one wake-up per byte.
constexpr qint64 kLineTickUs = 5000;
// Answers the program never reads are not kept without end.
constexpr qsizetype kMaxQueuedBytes = 1 << 16;
// Noise that never reaches a ";" is not kept without end either.
constexpr qsizetype kMaxInputBytes = 4096;

}  // namespace

RadioSim::RadioSim()
{
    clock_.start();
    // wakeThread adds to this counter and run() drains it; because it is nonblocking, draining
    // never stalls the thread.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Reports IN_OPEN on the slave's path, so the thread can sleep until the program opens the
    // slave.
    notifyFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

RadioSim::~RadioSim()
{
    stopReceivedAudio();
    stop();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    if (notifyFd_ >= 0)
        ::close(notifyFd_);
}

QString RadioSim::start(const QString& linkPath)
{
    std::lock_guard lock(mutex_);
    // A second start while running returns the same slave path and leaves the thread as it is.
    if (running_)
        return slavePath_;
    error_.clear();
    // If the constructor failed to create either descriptor, it is reported only here, as a
    // refused start.
    if (wakeFd_ < 0 || notifyFd_ < 0) {
        error_ = QStringLiteral("cannot create the radio's wake-up descriptors");
        return QString();
    }
    linkPath_ = linkPath;
    QString error;
    if (!openPty(&error)) {
        error_ = error;
        return QString();
    }
    // A link failure closes the new pty again, so a failed start leaves no descriptor open.
    if (!linkPath_.isEmpty() && !updateLink(&error)) {
        closePty();
        error_ = error;
        return QString();
    }
    // The clock restarts so that log times and due times count from this start. lastWriteUs_ at
    // -kLineTickUs lets the first paced write go out at time 0 without waiting a tick.
    clock_.restart();
    lineInFreeUs_ = lineOutFreeUs_ = lastDueUs_ = 0;
    lastWriteUs_ = -kLineTickUs;
    holdUntilUs_ = 0;
    stopping_ = false;
    pullRequested_ = false;
    running_ = true;
    // The thread starts only after every field has been set, and run() takes mutex_ before it
    // reads any of them.
    thread_ = std::thread(&RadioSim::run, this);
    return slavePath_;
}

void RadioSim::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        // The join below happens outside the lock because run() needs mutex_ to see stopping_ and
        // return.
        stopping_ = true;
        wakeThread();
    }
    if (thread_.joinable())
        thread_.join();
    // Once the thread has been joined, no poll holds the master, so it is closed here; notify_all
    // releases a pullCable that waits and now sees running_ false.
    std::lock_guard lock(mutex_);
    removeLink();
    closePty();
    running_ = false;
    pullRequested_ = false;
    changed_.notify_all();
}

bool RadioSim::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

QString RadioSim::slavePath() const
{
    std::lock_guard lock(mutex_);
    return slavePath_;
}

QString RadioSim::linkPath() const
{
    std::lock_guard lock(mutex_);
    return linkPath_;
}

QString RadioSim::errorString() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

RadioState RadioSim::state() const
{
    std::lock_guard lock(mutex_);
    RadioState copy = state_;
    // Only the copy is advanced to the current time, and state_ itself is left as it was.
    advanceTime(copy, clock_.elapsed());
    return copy;
}

void RadioSim::withState(const std::function<void(RadioState&)>& change)
{
    std::lock_guard lock(mutex_);
    // state_ is advanced to the current time before the change, so the change applies on top of
    // the present state.
    advanceTime(state_, clock_.elapsed());
    change(state_);
}

void RadioSim::setModel(const QByteArray& model)
{
    withState([&](RadioState& s) { s.model = model; });
}

void RadioSim::setPower(bool on)
{
    withState([&](RadioState& s) {
        s.power = on;
        // powerOnAtMs is reset on and off alike. Switching off clears every transmit flag and
        // turns a tuner value of 2 into 1.
        s.powerOnAtMs = -1;
        if (!on) {
            s.catTx = s.mox = s.radioTx = false;
            if (s.tuner == 2)
                s.tuner = 1;
        }
    });
}

void RadioSim::setBaud(int baud)
{
    withState([&](RadioState& s) { s.catBaud = baud; });
}

void RadioSim::setConnection(Connection connection)
{
    withState([&](RadioState& s) { s.connection = connection; });
}

std::vector<LogEntry> RadioSim::log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

QList<QByteArray> RadioSim::loggedCommands() const
{
    std::lock_guard lock(mutex_);
    QList<QByteArray> out;
    for (const LogEntry& e : log_)
        out.append(e.command);
    return out;
}

void RadioSim::clearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

qint64 RadioSim::msSinceStart() const
{
    std::lock_guard lock(mutex_);
    return clock_.elapsed();
}

void RadioSim::setCommandObserver(std::function<void(const LogEntry&)> observer)
{
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void RadioSim::setPaced(bool on)
{
    std::lock_guard lock(mutex_);
    // The thread is woken so it works out a new timeout and poll set under the new setting.
    paced_ = on;
    wakeThread();
}

void RadioSim::setStalled(bool stalled)
{
    std::lock_guard lock(mutex_);
    stalled_ = stalled;
    wakeThread();
}

bool RadioSim::paced() const
{
    std::lock_guard lock(mutex_);
    return paced_;
}

void RadioSim::setAnswerDelayMs(int ms)
{
    std::lock_guard lock(mutex_);
    // A negative delay is clamped to 0.
    answerDelayMs_ = ms < 0 ? 0 : ms;
}

void RadioSim::setDropAnswers(bool drop)
{
    std::lock_guard lock(mutex_);
    dropAnswers_ = drop;
}

void RadioSim::setFragmentAnswers(bool on)
{
    std::lock_guard lock(mutex_);
    fragmentAnswers_ = on;
}

void RadioSim::setAnswerError(bool on)
{
    std::lock_guard lock(mutex_);
    answerError_ = on;
}

void RadioSim::setGarbleDigits(bool on)
{
    std::lock_guard lock(mutex_);
    garbleDigits_ = on;
}

void RadioSim::setRandomSeed(quint32 seed)
{
    std::lock_guard lock(mutex_);
    // The same seed replays the same noise replies, fragment sizes and garbled digits.
    random_.seed(seed);
}

void RadioSim::addFaultRule(const FaultRule& rule)
{
    std::lock_guard lock(mutex_);
    // seen starts at 0, so nth counts matching commands from this call onward.
    rules_.push_back({rule, 0});
}

void RadioSim::clearFaultRules()
{
    std::lock_guard lock(mutex_);
    rules_.clear();
}

bool RadioSim::startReceivedAudio(const ReceivedAudioOptions& options)
{
    std::lock_guard audioLock(audioMutex_);
    audio_.reset();
    // The audio thread calls this and takes mutex_. Locks are taken in the order audioMutex_ then
    // mutex_, and nothing here takes them the other way round.
    auto audio = std::make_unique<ReceivedAudio>([this] {
        std::lock_guard lock(mutex_);
        return !state_.transmitting() && receiverBusy(state_, clock_.elapsed());
    });
    QString error;
    if (!audio->start(options, &error)) {
        std::lock_guard lock(mutex_);
        error_ = error;
        return false;
    }
    audio_ = std::move(audio);
    return true;
}

void RadioSim::stopReceivedAudio()
{
    std::lock_guard audioLock(audioMutex_);
    audio_.reset();
}

bool RadioSim::receivedAudioRunning() const
{
    std::lock_guard audioLock(audioMutex_);
    return audio_ && audio_->running();
}

void RadioSim::pullCable()
{
    std::unique_lock lock(mutex_);
    // When called from the radio thread itself (for example from an observer, which runs unlocked
    // on that thread), or with no thread running, no poll can hold the descriptor, so it is closed
    // directly.
    if (!running_ || onRadioThread()) {
        removeLink();
        closePty();
        return;
    }
    // The radio's thread may be polling the descriptor: it closes it itself.
    pullRequested_ = true;
    wakeThread();
    // Waits until handlePullRequest clears the flag, or until stop() ends the thread first.
    changed_.wait(lock, [&] { return !pullRequested_ || !running_; });
}

QString RadioSim::plugCable()
{
    std::lock_guard lock(mutex_);
    // An open master means the cable is already in, and its path is returned as it is.
    if (masterFd_ >= 0)
        return slavePath_;
    QString error;
    if (!openPty(&error)) {
        error_ = error;
        return QString();
    }
    if (!linkPath_.isEmpty() && !updateLink(&error)) {
        // A link failure here does not undo the new pty.
        error_ = error;  // the radio is there, only the link is missing
    }
    // openPty bumped generation_, and waking the thread makes it poll the new master.
    wakeThread();
    return slavePath_;
}

bool RadioSim::cablePlugged() const
{
    std::lock_guard lock(mutex_);
    return masterFd_ >= 0;
}

// ------------------------------------------------------------ the thread

qint64 RadioSim::nowUs() const
{
    return clock_.nsecsElapsed() / 1000;
}

void RadioSim::wakeThread()
{
    const std::uint64_t one = 1;
    // eventfd adds 1 to its counter, so several wakes before the thread reads become one wake-up.
    if (wakeFd_ >= 0)
        (void)!::write(wakeFd_, &one, sizeof one);
}

bool RadioSim::onRadioThread() const
{
    // With no thread started, the default id never equals a running thread's id.
    return thread_.get_id() == std::this_thread::get_id();
}

// For example, at 38400 baud a byte takes 10,000,000 / 38400 = 260 µs. The result is 0 when
// unpaced or when catBaud is not positive.
qint64 RadioSim::byteTimeUs() const
{
    // Start bit, eight data bits, stop bit.
    return paced_ && state_.catBaud > 0 ? 10'000'000 / state_.catBaud : 0;
}

void RadioSim::handlePullRequest()
{
    if (!pullRequested_)
        return;
    removeLink();
    closePty();
    pullRequested_ = false;
    changed_.notify_all();
}

void RadioSim::run()
{
    // Log entries are collected under the lock and handed to the observer after it is released.
    std::vector<LogEntry> entries;
    for (;;) {
        std::function<void(const LogEntry&)> observer;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            handlePullRequest();
            // While stalled, commands stay in incoming_ and none of them runs.
            if (!stalled_)
                runDueCommands(nowUs(), entries);
            // A copy of the observer is called, so setCommandObserver can replace it meanwhile
            // without affecting this round.
            observer = observer_;
        }
        // Outside the lock: an observer may call back into the radio.
        if (observer)
            for (const LogEntry& e : entries)
                observer(e);
        entries.clear();

        // fds[0] is always the eventfd. fds[1] stays -1, and ppoll leaves it out, while there is
        // no master or the radio is stalled.
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
        timespec timeout{};
        bool sleepForever = true;
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            handlePullRequest();
            const qint64 now = nowUs();
            // Paced, what is due leaves once a line tick however often the
            // thread wakes for commands coming in.
            const bool tick = byteTimeUs() == 0 || now >= lastWriteUs_ + kLineTickUs;
            // Paced, writes happen at most once per 5 ms line tick; at 260 µs a byte, that is
            // about 19 bytes per write. Nothing is written while no slave is open or while the
            // last write came back short.
            if (masterFd_ >= 0 && !slaveGone_ && !lineFull_ && tick && !stalled_)
                writeDue(now);
            if (masterFd_ >= 0 && !stalled_) {
                // With no slave open, the inotify descriptor is watched instead of the master,
                // which would keep reporting hang-up. POLLOUT is asked for only after a short
                // write, to learn when the program has read.
                if (slaveGone_)
                    fds[1] = {notifyFd_, POLLIN, 0};
                else
                    fds[1] = {masterFd_, short(POLLIN | (lineFull_ ? POLLOUT : 0)), 0};
            }
            // Stalled, there is no timeout: only a wakeThread ends the sleep.
            const qint64 wake = stalled_ ? -1 : nextWakeUs();
            if (wake >= 0) {
                // A wake time already in the past gives a zero timeout.
                const qint64 wait = std::max<qint64>(0, wake - now);
                timeout.tv_sec = time_t(wait / 1'000'000);
                timeout.tv_nsec = long(wait % 1'000'000) * 1000;
                sleepForever = false;
            }
            generation = generation_;
        }

        // Sleeps without the lock. A timeout or an interrupted call loops back, and the next round
        // runs what has become due.
        const int ready = ::ppoll(fds, fds[1].fd >= 0 ? 2 : 1, sleepForever ? nullptr : &timeout, nullptr);
        if (ready <= 0)
            continue;

        std::lock_guard lock(mutex_);
        if (fds[0].revents & POLLIN) {
            // Drains the counter so the next ppoll sleeps again.
            std::uint64_t count = 0;
            (void)!::read(wakeFd_, &count, sizeof count);
        }
        // A changed generation means the pty was replaced or closed during the sleep, so these
        // revents belong to an old descriptor and are ignored.
        if (generation != generation_ || stalled_ || fds[1].fd < 0 || fds[1].revents == 0)
            continue;
        if (fds[1].fd == notifyFd_) {
            // Someone opened a slave: look at the master again.
            char events[4096];
            // Drains every pending open event. Clearing slaveGone_ makes the next round poll the
            // master again.
            while (::read(notifyFd_, events, sizeof events) > 0) {
            }
            slaveGone_ = false;
            continue;
        }
        // The program has read something, so writes may resume.
        if (fds[1].revents & POLLOUT)
            lineFull_ = false;
        if (fds[1].revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::read(masterFd_, buffer, sizeof buffer);
            if (n > 0) {
                // The speed the port was opened with, as the line would carry it.
                termios tio{};
                // The speed the program set on the slave is read back from the master's termios;
                // an unknown speed becomes 0.
                const int portBaud =
                    ::tcgetattr(masterFd_, &tio) == 0 ? fromSpeed(cfgetispeed(&tio)) : 0;
                receive(QByteArray(buffer, int(n)), portBaud, entries);
                continue;
            }
            // EAGAIN or EINTR means nothing was read. A read of 0 or any other error falls through
            // and is treated as the slave being gone.
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
        } else if (!(fds[1].revents & (POLLHUP | POLLERR))) {
            // Only POLLOUT was reported, and it was handled above.
            continue;
        }
        // No slave open (EIO / hang-up): what the radio sends meanwhile is
        // lost, as on a line with nothing at its end; sleep until an opener.
        slaveGone_ = true;
        lineFull_ = false;
        outgoing_.clear();
        streamBytes_ = 0;
    }
}

void RadioSim::receive(const QByteArray& bytes, int portBaud, std::vector<LogEntry>& entries)
{
    const qint64 now = nowUs();
    // At a wrong speed, the whole chunk is logged as one garbled entry and any partial command is
    // discarded. The reply is random bytes 0x80..0xFF, half as many as were received plus one; for
    // example, 6 bytes in gives 4 bytes back.
    if (portBaud != state_.catBaud) {
        // At the wrong speed the radio hears noise and the program hears noise back.
        const LogEntry entry{bytes, now / 1000, true};
        log_.push_back(entry);
        entries.push_back(entry);
        input_.clear();
        std::uniform_int_distribution<int> noise(0x80, 0xFF);
        const int count = int(bytes.size()) / 2 + 1;
        QByteArray reply;
        for (int i = 0; i < count; ++i)
            reply += static_cast<char>(noise(random_));
        queueAnswer(reply, now);
        return;
    }
    // Each byte arrives one byte time after the one before it, once the line
    // is free; unpaced, all of them arrive now.
    const qint64 byteUs = byteTimeUs();
    // Paced at 260 µs, "PS;ID;" arriving at 1000 µs on an idle line gives "PS;" at 1000+3*260 =
    // 1780 and "ID;" at 1000+6*260 = 2560. The line stays busy until 2560.
    const qint64 first = byteUs > 0 ? std::max(now, lineInFreeUs_) : now;
    lineInFreeUs_ = first + bytes.size() * byteUs;
    const qsizetype before = input_.size();
    input_ += bytes;
    qsizetype cut = 0;
    int length = 0;
    while ((length = commandLength(input_)) > 0) {
        const qsizetype last = cut + length - 1;  // index of its last byte in before + bytes
        // last counts from the start of input_ as it stood before this loop, and before is where
        // this chunk begins within it.
        const qint64 at = last >= before ? first + (last - before + 1) * byteUs : now;
        incoming_.push_back({input_.left(length), at});
        input_.remove(0, length);
        cut += length;
    }
    // More than 4096 bytes without a complete command are thrown away.
    if (input_.size() > kMaxInputBytes)
        input_.clear();
}

void RadioSim::runDueCommands(qint64 nowUs, std::vector<LogEntry>& entries)
{
    // incoming_ is in arrival order, so the loop stops at the first command that is not yet due.
    while (!incoming_.empty() && incoming_.front().atUs <= nowUs) {
        const Incoming in = incoming_.front();
        incoming_.pop_front();
        // The log time is when the command's last byte arrived, not when the thread got to it.
        const qint64 atMs = in.atUs / 1000;
        const LogEntry entry{in.command, atMs, false};
        log_.push_back(entry);
        entries.push_back(entry);
        const Strike fault = strike(in.command);
        // A pull ends the loop: answers already due are written, and closePty then drops the
        // commands still waiting.
        if (fault.pull) {
            // What is already on the line gets through; the rest is lost.
            if (masterFd_ >= 0 && !slaveGone_ && !lineFull_)
                writeDue(nowUs);
            removeLink();
            closePty();  // also forgets the commands behind this one
            return;
        }
        // An ignored command has already been logged above and gets no answer.
        if (fault.ignore)
            continue;
        std::optional<QByteArray> reply;
        // A refusing rule answers "?;" even with the power off, whereas setAnswerError acts only
        // while the power is on.
        if (fault.refuse || (answerError_ && state_.power))
            reply = QByteArray("?;");
        else
            reply = executeCommand(state_, in.command, atMs);
        if (reply && garbleDigits_ && !isMemoryFrame(in.command))
            reply = garble(*reply);
        // Noise is applied after garbling. A noiseAt past the end of the reply leaves it
        // untouched.
        if (reply && fault.noiseAt >= 0 && fault.noiseAt < reply->size())
            (*reply)[fault.noiseAt] = fault.noiseByte;
        if (reply && !dropAnswers_ && !fault.drop) {
            // For example, a command that arrived at 2560 µs, with a 20 ms answer delay and a 100
            // ms rule delay, is ready at 2560+20000+100000 µs.
            const qint64 readyUs = in.atUs + qint64(answerDelayMs_) * 1000 + fault.delayUs;
            // With splitAt 4, a 12-byte answer leaves 4 bytes at readyUs and 8 more splitDelayUs
            // later. A splitAt of 0 or at least the answer's length sends the answer whole.
            if (fault.splitAt > 0 && fault.splitAt < reply->size()) {
                queueAnswer(reply->left(fault.splitAt), readyUs);
                queueAnswer(reply->mid(fault.splitAt), readyUs + fault.splitDelayUs);
            } else {
                queueAnswer(*reply, readyUs);
            }
        }
    }
}

RadioSim::Strike RadioSim::strike(const QByteArray& command)
{
    Strike out;
    for (ActiveRule& r : rules_) {
        if (!command.startsWith(r.rule.prefix))
            continue;
        // seen grows on every prefix match, whether or not the rule strikes this time.
        ++r.seen;
        const int from = std::max(1, r.rule.nth);
        // For example, nth 3 with times 2 strikes the 3rd and 4th matches; times 0 strikes every
        // match from the nth on.
        if (r.seen < from || (r.rule.times > 0 && r.seen >= from + r.rule.times))
            continue;
        switch (r.rule.action) {
        // Delays of several rules add up. For Noise and Split, the last matching rule in the list
        // wins.
        case FaultRule::Action::Delay: out.delayUs += qint64(std::max(0, r.rule.delayMs)) * 1000; break;
        case FaultRule::Action::Drop: out.drop = true; break;
        case FaultRule::Action::Refuse: out.refuse = true; break;
        case FaultRule::Action::PullCable: out.pull = true; break;
        case FaultRule::Action::Ignore: out.ignore = true; break;
        case FaultRule::Action::Noise:
            out.noiseAt = r.rule.noiseAt;
            out.noiseByte = r.rule.noiseByte;
            break;
        case FaultRule::Action::Split:
            out.splitAt = r.rule.splitAt;
            out.splitDelayUs = qint64(std::max(0, r.rule.delayMs)) * 1000;
            break;
        }
    }
    return out;
}

void RadioSim::queueAnswer(const QByteArray& answer, qint64 readyUs)
{
    // With no pty or no slave open, the answer is lost.
    if (answer.isEmpty() || masterFd_ < 0 || slaveGone_)
        return;
    qsizetype queued = 0;
    for (const Outgoing& o : outgoing_)
        queued += o.bytes.size() - o.sent;
    // When the unsent bytes plus this answer would exceed 65536, the new answer is dropped whole.
    if (queued + answer.size() > kMaxQueuedBytes)
        return;
    const qint64 byteUs = byteTimeUs();
    // Taking the later of readyUs and lastDueUs_ keeps answers in order, so one delayed answer
    // holds back all the answers behind it.
    Outgoing out{answer, std::max(readyUs, lastDueUs_), byteUs, 0};
    if (byteUs > 0) {
        // The first byte is due one byte time after the line frees up. For example, ready at 10000
        // with the line free at 9000 and a 5-byte answer at 260 µs gives firstDueUs 10260 and
        // leaves the line busy until 11300.
        const qint64 begin = std::max(out.firstDueUs, lineOutFreeUs_);
        out.firstDueUs = begin + byteUs;
        lineOutFreeUs_ = begin + answer.size() * byteUs;
        lastDueUs_ = lineOutFreeUs_;
    } else {
        lastDueUs_ = out.firstDueUs;
    }
    outgoing_.push_back(out);
}

void RadioSim::writeDue(qint64 nowUs)
{
    // An empty queue marks the start of a new run of answers for fragment sizing.
    if (outgoing_.empty())
        streamBytes_ = 0;
    // Everything due goes out in one write, as one burst on the line.
    QByteArray burst;
    for (const Outgoing& o : outgoing_) {
        qsizetype due = 0;
        // For example, with firstDueUs 10260, perByteUs 260 and now 10800, (540 / 260) + 1 = 3
        // bytes are due.
        if (nowUs >= o.firstDueUs) {
            due = o.bytes.size();
            if (o.perByteUs > 0)
                due = std::min<qsizetype>(due, (nowUs - o.firstDueUs) / o.perByteUs + 1);
        }
        // The loop stops at the first answer with nothing new due, or at one that is due only in
        // part, so later answers never overtake it.
        if (due <= o.sent)
            break;
        burst += o.bytes.mid(o.sent, due - o.sent);
        if (due < o.bytes.size())
            break;
    }
    // A fragment's gap has not yet passed, so nothing is written.
    if (burst.isEmpty() || nowUs < holdUntilUs_)
        return;
    if (fragmentAnswers_) {
        // A random piece of what is due, the rest after a short gap; pieces
        // are sized by the whole run of answers, not by what is left of it.
        std::uniform_int_distribution<int> piece(1, std::max(1, int(streamBytes_ + burst.size()) / 3));
        std::uniform_int_distribution<int> gap(2, 10);
        // For example, with 30 bytes in the run so far, a piece is 1..10 bytes; the next piece
        // waits 2..10 ms.
        burst.truncate(piece(random_));
        holdUntilUs_ = nowUs + qint64(gap(random_)) * 1000;
    }
    // masterFd_ is nonblocking, so a slave that is not being read gives EAGAIN instead of stalling
    // the thread under the lock.
    const ssize_t n = ::write(masterFd_, burst.constData(), size_t(burst.size()));
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR)
            lineFull_ = true;
        else
            outgoing_.clear();  // no slave: the bytes are lost
        return;
    }
    // The written bytes are credited to the answers front to back, and finished answers are popped
    // from the queue.
    lastWriteUs_ = nowUs;
    streamBytes_ += n;
    qsizetype written = n;
    while (written > 0 && !outgoing_.empty()) {
        Outgoing& o = outgoing_.front();
        const qsizetype take = std::min<qsizetype>(written, o.bytes.size() - o.sent);
        o.sent += int(take);
        written -= take;
        if (o.sent == o.bytes.size())
            outgoing_.pop_front();
    }
    // A short write means the slave's buffer is full, so run() waits for POLLOUT before writing
    // again.
    if (n < burst.size())
        lineFull_ = true;
}

// Returns the earliest of the next command's arrival and the next outgoing byte's due time. The
// outgoing side counts only while a write could happen.
qint64 RadioSim::nextWakeUs() const
{
    qint64 wake = -1;
    const auto consider = [&](qint64 t) {
        if (wake < 0 || t < wake)
            wake = t;
    };
    if (!incoming_.empty())
        consider(incoming_.front().atUs);
    if (!outgoing_.empty() && masterFd_ >= 0 && !slaveGone_ && !lineFull_) {
        const Outgoing& o = outgoing_.front();
        // This is the due time of the first unsent byte of the front answer. Paced, it is never
        // earlier than the next line tick or the end of a fragment gap.
        qint64 due = o.firstDueUs + qint64(o.sent) * o.perByteUs;
        if (o.perByteUs > 0)
            due = std::max(due, lastWriteUs_ + kLineTickUs);
        consider(std::max(due, holdUntilUs_));
    }
    return wake;
}

QByteArray RadioSim::garble(const QByteArray& answer)
{
    // Answers beginning PS or ID are never garbled.
    if (answer.startsWith("PS") || answer.startsWith("ID"))
        return answer;
    QList<int> digits;
    // Scanning starts at index 2, so the first two bytes never change; one random digit after them
    // becomes a random uppercase letter.
    for (int i = 2; i < answer.size(); ++i)
        if (answer.at(i) >= '0' && answer.at(i) <= '9')
            digits.append(i);
    if (digits.isEmpty())
        return answer;
    std::uniform_int_distribution<int> pick(0, int(digits.size()) - 1);
    std::uniform_int_distribution<int> letter(0, 25);
    QByteArray out = answer;
    out[digits.at(pick(random_))] = char('A' + letter(random_));
    return out;
}

// ------------------------------------------------------------- the pty

bool RadioSim::openPty(QString* error)
{
    // Raw mode, with CLOCAL and CREAD set, at the CAT rate (38400 for a rate toSpeed does not
    // list), so the master reports that speed until the program sets its own.
    termios tio{};
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, toSpeed(state_.catBaud));
    ::cfsetospeed(&tio, toSpeed(state_.catBaud));
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, &tio, nullptr) != 0) {
        *error = QStringLiteral("openpty failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    char name[256] = {};
    const int nameError = ::ttyname_r(slave, name, sizeof name);
    // The slave is left to the program: with no opener the master reads EIO.
    ::close(slave);
    if (nameError != 0) {
        ::close(master);
        *error = QStringLiteral("no name for the pseudo-terminal");
        return false;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    masterFd_ = master;
    slavePath_ = QString::fromLocal8Bit(name);
    // The thread sleeps while nobody has the slave open; the opener wakes it.
    watch_ = ::inotify_add_watch(notifyFd_, name, IN_OPEN);
    // Any poll result for the old descriptor is now recognised as stale.
    ++generation_;
    return true;
}

// Discards everything queued to or from the old pty and resets the line flags, so a later
// plugCable starts with an empty line.
void RadioSim::closePty()
{
    if (watch_ >= 0)
        ::inotify_rm_watch(notifyFd_, watch_);
    watch_ = -1;
    if (masterFd_ >= 0)
        ::close(masterFd_);
    masterFd_ = -1;
    input_.clear();
    incoming_.clear();
    outgoing_.clear();
    streamBytes_ = 0;
    slaveGone_ = false;
    lineFull_ = false;
    ++generation_;
}

bool RadioSim::updateLink(QString* error)
{
    const QByteArray link = QFile::encodeName(linkPath_);
    struct stat st {};
    // lstat examines the link itself, not its target. An existing file that is not a symlink is
    // never replaced.
    if (::lstat(link.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        // Only our own kind of file is ever replaced.
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath_);
        return false;
    }
    const QByteArray target = QFile::encodeName(slavePath_);
    // The symlink is made under a temporary name and then renamed over the old one, so at every
    // moment the path either exists or points at a slave.
    const QByteArray temp = link + ".new." + QByteArray::number(qint64(::getpid()));
    ::unlink(temp.constData());
    if (::symlink(target.constData(), temp.constData()) != 0
        || ::rename(temp.constData(), link.constData()) != 0) {
        *error = QStringLiteral("cannot create the link %1: %2")
                     .arg(linkPath_, QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

void RadioSim::removeLink()
{
    if (linkPath_.isEmpty())
        return;
    const QByteArray link = QFile::encodeName(linkPath_);
    char target[512] = {};
    // readlink does not add a terminator, so only the n bytes it returns are compared. The link is
    // removed only if it still points at the current slave.
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    // Leave alone whatever someone else has put there since.
    if (n > 0 && QFile::decodeName(QByteArray(target, int(n))) == slavePath_)
        ::unlink(link.constData());
}

}  // namespace radiosim
