/*
 * Drives pactl as a child process to list sinks and sources, read and set the defaults, and read
 * and set the default source's volume. Each run is bounded by CallTimeoutMs and cut short once
 * g_ending is set. runInBackground runs work on QThreads kept in a never-freed list, which the
 * application object's destruction waits on after setting g_ending. CaptureVolume merges level
 * changes so that one background thread sends only the latest level, and its reader waits for that
 * sending before reading the level back.
 */
#include "platform/sound_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace soundserver {

namespace {

// Set once the program is ending: no call starts, and those running end.
std::atomic<bool> g_ending{false};

// How often a running call looks whether the program is ending.
constexpr int EndingCheckMs = 100;

QString pactlProgram()
{
    // Searched once per run; when pactl is not on PATH the fixed path is used, and a start that
    // fails there returns nothing.
    static const QString found = [] {
        const QString p = QStandardPaths::findExecutable(QStringLiteral("pactl"));
        return p.isEmpty() ? QStringLiteral("/usr/bin/pactl") : p;
    }();
    return found;
}

// Runs pactl to its end within the time limit; its output when it succeeded.
// The child is killed when the thread that starts it ends, which is the
// program's death at the latest, since this thread waits for the child.
std::optional<QByteArray> runPactl(const QStringList& arguments)
{
    if (g_ending.load())
        return std::nullopt;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const pid_t program = ::getpid();
    // Runs in the child between fork and exec; exit code 127 makes the run count as failed below.
    p.setChildProcessModifier([program] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program may have died before the line above took effect.
        if (::getppid() != program)
            ::_exit(127);
    });
    const QDeadlineTimer deadline(CallTimeoutMs);
    p.start(pactlProgram(), arguments, QIODevice::ReadOnly);
    // The wait for the start is given what is left of the deadline, at least 1 ms.
    if (!p.waitForStarted(int(std::max<qint64>(1, deadline.remainingTime()))))
        return std::nullopt;
    while (p.state() != QProcess::NotRunning) {
        if (deadline.hasExpired() || g_ending.load()) {
            p.kill();
            p.waitForFinished(200);
            return std::nullopt;
        }
        // Waits in slices of at most EndingCheckMs so that g_ending is seen within about 100 ms:
        // 350 ms left waits 100, 100, 100, then 50.
        p.waitForFinished(int(std::clamp<qint64>(deadline.remainingTime(), 1, EndingCheckMs)));
    }
    // A crash or a non-zero exit both count as failure; standard error is never read.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// The threads of runInBackground not yet waited for (the window thread's).
// Never destroyed: a thread that did not end at the program's end stays
// reachable to the very end.
std::vector<QThread*>& backgroundThreads()
{
    // Allocated and never deleted, so the list outlives the static destructors.
    static auto* const threads = new std::vector<QThread*>;
    return *threads;
}

void deleteFinished()
{
    auto& threads = backgroundThreads();
    threads.erase(std::remove_if(threads.begin(), threads.end(),
                                 [](QThread* t) {
                                     // Only finished threads are waited for and deleted; running
                                     // ones stay in the list.
                                     if (!t->isFinished())
                                         return false;
                                     t->wait();
                                     delete t;
                                     return true;
                                 }),
                  threads.end());
}

// At the program's normal end (the application object's destruction): the
// calls still running are ended, and their threads with them.
void endBackgroundWork()
{
    // Set first, so running calls kill their child within EndingCheckMs and new ones return at
    // once; each thread is then waited for up to CallTimeoutMs.
    g_ending.store(true);
    auto& threads = backgroundThreads();
    for (QThread* t : threads)
        t->wait(QDeadlineTimer(CallTimeoutMs));
    deleteFinished();
}

bool isSafeListedName(const QString& name, const QList<Device>& listed)
{
    // A name starting with '-' would be read by pactl as an option; the name must also equal one
    // listed just now, which costs one more pactl run per change.
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')))
        return false;
    return std::any_of(listed.begin(), listed.end(), [&](const Device& d) { return d.name == name; });
}

bool setDefault(const char* verb, const QString& name, const QList<Device>& listed)
{
    if (!isSafeListedName(name, listed))
        return false;
    return runPactl({QLatin1String(verb), name}).has_value();
}

QString percentArgument(int percent) { return QString::number(percent) + QLatin1Char('%'); }

} // namespace

void runInBackground(std::function<void()> work, QObject* context, std::function<void()> then)
{
    // Registers endBackgroundWork once, to run when the application object is destroyed.
    [[maybe_unused]] static const bool endsWithTheApplication = [] {
        qAddPostRoutine(endBackgroundWork);
        return true;
    }();
    // Finished threads are pruned before each new one, so the list grows only with threads still
    // running.
    deleteFinished();
    QThread* thread = QThread::create([work = std::move(work)] {
        try {
            work();
        } catch (...) {
        }
    });
    // `then` runs in context's thread once the thread has finished, and is dropped if context is
    // destroyed first.
    if (context && then)
        QObject::connect(thread, &QThread::finished, context, std::move(then));
    backgroundThreads().push_back(thread);
    thread->start();
}

QList<Device> parseDeviceList(const QByteArray& json)
{
    QList<Device> devices;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Anything but a JSON array yields an empty list; entries without a name are skipped, and an
    // empty description is replaced by the name.
    if (!doc.isArray())
        return devices;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QLatin1String("name")).toString();
        if (name.isEmpty())
            continue;
        QString description = o.value(QLatin1String("description")).toString();
        if (description.isEmpty())
            description = name;
        devices.append({name, description});
    }
    return devices;
}

QList<Device> listSinks()
{
    const auto out = runPactl({QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"),
                               QStringLiteral("sinks")});
    return out ? parseDeviceList(*out) : QList<Device>{};
}

QList<Device> listSources()
{
    const auto out = runPactl({QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"),
                               QStringLiteral("sources")});
    return out ? parseDeviceList(*out) : QList<Device>{};
}

QString entryText(const Device& device)
{
    QString d = device.description;
    // Brackets replace the description's parentheses, so the first '(' and ')' of the entry
    // enclose the server name: "Mic (USB)" named "src1" gives "Mic [USB] (src1)".
    d.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
    return d + QStringLiteral(" (") + device.name + QLatin1Char(')');
}

std::optional<QString> entryServerName(const QString& entryText)
{
    QString text = entryText;
    // A space before the closing parenthesis is dropped: "Mic (src1 )" gives "src1"; text without
    // both parentheses in order gives nothing.
    const int gap = text.indexOf(QStringLiteral(" )"));
    if (gap >= 0)
        text.replace(gap, 2, QStringLiteral(")"));
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || open > close)
        return std::nullopt;
    return text.mid(open + 1, close - open - 1);
}

namespace {

std::optional<QString> defaultName(const char* verb)
{
    const auto out = runPactl({QLatin1String(verb)});
    if (!out)
        return std::nullopt;
    const QString name = QString::fromUtf8(*out).trimmed();
    // Output of only whitespace counts as no default.
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

} // namespace

std::optional<QString> defaultSinkName() { return defaultName("get-default-sink"); }

std::optional<QString> defaultSourceName() { return defaultName("get-default-source"); }

bool setDefaultSink(const QString& name) { return setDefault("set-default-sink", name, listSinks()); }

bool setDefaultSource(const QString& name) { return setDefault("set-default-source", name, listSources()); }

std::optional<int> parseVolumePercent(const QString& text)
{
    // The first "N%" in the text counts, one to five digits.
    static const QRegularExpression percent(QStringLiteral("(\\d{1,5})%"));
    const QRegularExpressionMatch m = percent.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

double readCaptureVolume()
{
    const auto out = runPactl({QStringLiteral("get-source-volume"), QStringLiteral("@DEFAULT_SOURCE@")});
    if (!out)
        return -1.0;
    const auto percent = parseVolumePercent(QString::fromUtf8(*out));
    // -1.0 marks failure; there is no upper limit, so "150%" gives 1.5.
    return percent ? *percent / 100.0 : -1.0;
}

struct CaptureVolume::Sender
{
    std::mutex mutex;
    std::condition_variable sent;
    std::optional<int> pending;
    bool sending = false;

    // The sending thread: the latest level each time, until none waits.
    void sendAll()
    {
        std::unique_lock lock(mutex);
        // Only the latest pending level is sent; levels set() overwrote meanwhile are skipped. The
        // lock is released around runPactl so set() can store a new level while pactl runs.
        while (pending) {
            const int percent = *std::exchange(pending, std::nullopt);
            lock.unlock();
            runPactl({QStringLiteral("set-source-volume"), QStringLiteral("@DEFAULT_SOURCE@"),
                      percentArgument(percent)});
            lock.lock();
        }
        // Cleared under the lock only once nothing is pending, so a set() after this point sees
        // sending false and starts a new thread.
        sending = false;
        sent.notify_all();
    }

    bool waitSent(int ms)
    {
        std::unique_lock lock(mutex);
        // False when the sending has not ended within ms.
        return sent.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !sending; });
    }
};

CaptureVolume::CaptureVolume(QObject* parent) : QObject(parent), m_sender(std::make_shared<Sender>()) {}

void CaptureVolume::set(double level)
{
    // NaN and infinite levels are ignored.
    if (!std::isfinite(level))
        return;
    {
        std::lock_guard lock(m_sender->mutex);
        // Negative levels become 0, with no upper limit; 0.347 gives 35.
        m_sender->pending = int(std::nearbyint(std::max(0.0, level) * 100.0));
        // A thread already sending will pick up this new level, so no second one is started.
        if (std::exchange(m_sender->sending, true))
            return;
    }
    // The thread holds its own reference to the Sender, which keeps it alive if the CaptureVolume
    // is destroyed first.
    runInBackground([sender = m_sender] { sender->sendAll(); });
}

bool CaptureVolume::flush(int ms) { return m_sender->waitSent(ms); }

bool CaptureVolume::busy() const
{
    std::lock_guard lock(m_sender->mutex);
    return m_sender->sending;
}

std::function<double()> CaptureVolume::reader() const
{
    return [sender = m_sender] {
        // Waits up to CallTimeoutMs for pending sends so the read sees the last level set; it
        // reads even when that wait ran out.
        sender->waitSent(CallTimeoutMs);
        return readCaptureVolume();
    };
}

} // namespace soundserver
