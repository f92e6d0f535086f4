#include "sim/radio_sim.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace radiosim {

namespace {

struct SpeedName {
    int baud;
    speed_t speed;
};

constexpr SpeedName kSpeeds[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600},   {115200, B115200},
};

speed_t toSpeed(int baud)
{
    for (const SpeedName& s : kSpeeds)
        if (s.baud == baud)
            return s.speed;
    return B38400;
}

int fromSpeed(speed_t speed)
{
    for (const SpeedName& s : kSpeeds)
        if (s.speed == speed)
            return s.baud;
    return 0;
}

bool isMemoryFrame(const QByteArray& command)
{
    return command.startsWith("SPR") || command.startsWith("SPW");
}

}  // namespace

RadioSim::RadioSim()
{
    clock_.start();
}

RadioSim::~RadioSim()
{
    stop();
}

QString RadioSim::start(const QString& linkPath)
{
    std::lock_guard fdLock(fdMutex_);
    std::lock_guard lock(mutex_);
    if (running_)
        return slavePath_;
    error_.clear();
    linkPath_ = linkPath;
    QString error;
    if (!openPty(&error)) {
        error_ = error;
        return QString();
    }
    if (!linkPath_.isEmpty() && !updateLink(&error)) {
        closePty();
        error_ = error;
        return QString();
    }
    clock_.restart();
    stopping_ = false;
    running_ = true;
    thread_ = std::thread(&RadioSim::run, this);
    return slavePath_;
}

void RadioSim::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        stopping_ = true;
        wake_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    std::lock_guard fdLock(fdMutex_);
    std::lock_guard lock(mutex_);
    removeLink();
    closePty();
    running_ = false;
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
    advanceTime(copy, clock_.elapsed());
    return copy;
}

void RadioSim::withState(const std::function<void(RadioState&)>& change)
{
    std::lock_guard lock(mutex_);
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

void RadioSim::setAnswerDelayMs(int ms)
{
    std::lock_guard lock(mutex_);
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
    random_.seed(seed);
}

void RadioSim::pullCable()
{
    std::lock_guard fdLock(fdMutex_);
    std::lock_guard lock(mutex_);
    removeLink();
    closePty();
}

QString RadioSim::plugCable()
{
    std::lock_guard fdLock(fdMutex_);
    std::lock_guard lock(mutex_);
    if (masterFd_ >= 0)
        return slavePath_;
    QString error;
    if (!openPty(&error)) {
        error_ = error;
        return QString();
    }
    if (!linkPath_.isEmpty() && !updateLink(&error)) {
        error_ = error;  // the radio is there, only the link is missing
    }
    return slavePath_;
}

bool RadioSim::cablePlugged() const
{
    std::lock_guard lock(mutex_);
    return masterFd_ >= 0;
}

// ------------------------------------------------------------ the thread

void RadioSim::run()
{
    char buffer[4096];
    for (;;) {
        int fd = -1;
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        std::unique_lock fdLock(fdMutex_);
        {
            std::lock_guard lock(mutex_);
            fd = masterFd_;
            generation = generation_;
        }
        if (fd < 0) {
            fdLock.unlock();
            sleepInterruptible(20, generation);
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 20);
        if (ready <= 0)
            continue;
        if (p.revents & POLLIN) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                // The speed the port was opened with, as the line would carry it.
                termios tio{};
                const int portBaud = ::tcgetattr(fd, &tio) == 0 ? fromSpeed(cfgetispeed(&tio)) : 0;
                fdLock.unlock();
                process(fd, QByteArray(buffer, int(n)), generation, portBaud);
                continue;
            }
            if (n < 0 && errno == EAGAIN)
                continue;
        }
        // No slave open (EIO / hang-up): wait for the next opener without spinning.
        fdLock.unlock();
        sleepInterruptible(20, generation);
    }
}

void RadioSim::process(int, const QByteArray& bytes, std::uint64_t generation, int portBaud)
{
    QByteArray replies;
    std::vector<LogEntry> entries;
    std::function<void(const LogEntry&)> observer;
    int delay = 0;
    bool fragment = false;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_)
            return;
        const qint64 now = clock_.elapsed();
        observer = observer_;
        if (portBaud != state_.catBaud) {
            // At the wrong speed the radio hears noise and the program hears noise back.
            entries.push_back({bytes, now, true});
            input_.clear();
            std::uniform_int_distribution<int> noise(0x80, 0xFF);
            const int count = bytes.size() / 2 + 1;
            for (int i = 0; i < count; ++i)
                replies += static_cast<char>(noise(random_));
        } else {
            input_ += bytes;
            int length = 0;
            while ((length = commandLength(input_)) > 0) {
                const QByteArray command = input_.left(length);
                input_.remove(0, length);
                entries.push_back({command, now, false});
                std::optional<QByteArray> reply;
                if (answerError_ && state_.power)
                    reply = QByteArray("?;");
                else
                    reply = executeCommand(state_, command, now);
                if (reply && garbleDigits_ && !isMemoryFrame(command))
                    reply = garble(*reply);
                if (reply && !dropAnswers_)
                    replies += *reply;
            }
            // Noise that never reaches a ";" is not kept forever.
            if (input_.size() > 4096)
                input_.clear();
            delay = answerDelayMs_;
            fragment = fragmentAnswers_;
        }
        log_.insert(log_.end(), entries.begin(), entries.end());
    }
    if (observer)
        for (const LogEntry& e : entries)
            observer(e);
    if (replies.isEmpty())
        return;
    if (delay > 0 && !sleepInterruptible(delay, generation))
        return;
    if (!fragment) {
        writeAll(replies, generation);
        return;
    }
    int offset = 0;
    while (offset < replies.size()) {
        int size = 0;
        int pause = 0;
        {
            std::lock_guard lock(mutex_);
            std::uniform_int_distribution<int> piece(1, std::max(1, int(replies.size()) / 3));
            std::uniform_int_distribution<int> gap(2, 10);
            size = std::min(piece(random_), int(replies.size()) - offset);
            pause = gap(random_);
        }
        if (!writeAll(replies.mid(offset, size), generation))
            return;
        offset += size;
        if (offset < replies.size() && !sleepInterruptible(pause, generation))
            return;
    }
}

bool RadioSim::writeAll(const QByteArray& bytes, std::uint64_t generation)
{
    int offset = 0;
    int waited = 0;
    while (offset < bytes.size()) {
        ssize_t n = -1;
        {
            std::lock_guard fdLock(fdMutex_);
            int fd = -1;
            {
                std::lock_guard lock(mutex_);
                if (generation != generation_ || stopping_)
                    return false;
                fd = masterFd_;
            }
            if (fd < 0)
                return false;
            n = ::write(fd, bytes.constData() + offset, size_t(bytes.size() - offset));
        }
        if (n > 0) {
            offset += int(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // Nobody reads the slave: give up after a while rather than block forever.
        if (waited >= 2000 || !sleepInterruptible(5, generation))
            return false;
        waited += 5;
    }
    return true;
}

bool RadioSim::sleepInterruptible(int ms, std::uint64_t generation)
{
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms),
                   [&] { return stopping_ || generation != generation_; });
    return !stopping_ && generation == generation_;
}

QByteArray RadioSim::garble(const QByteArray& answer)
{
    if (answer.startsWith("PS") || answer.startsWith("ID"))
        return answer;
    QList<int> digits;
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
    input_.clear();
    ++generation_;
    wake_.notify_all();
    return true;
}

void RadioSim::closePty()
{
    if (masterFd_ >= 0)
        ::close(masterFd_);
    masterFd_ = -1;
    input_.clear();
    ++generation_;
    wake_.notify_all();
}

bool RadioSim::updateLink(QString* error)
{
    const QByteArray link = QFile::encodeName(linkPath_);
    struct stat st {};
    if (::lstat(link.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        // Only our own kind of file is ever replaced.
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath_);
        return false;
    }
    const QByteArray target = QFile::encodeName(slavePath_);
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
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    // Leave alone whatever someone else has put there since.
    if (n > 0 && QFile::decodeName(QByteArray(target, int(n))) == slavePath_)
        ::unlink(link.constData());
}

}  // namespace radiosim
