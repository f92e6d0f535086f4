/*
 * Runs a private pulseaudio server as a child process and drives it with the pactl, pacat and
 * parec tools, each started as a QProcess that inherits PULSE_SERVER once start() has set it.
 * start() must come before the rest: it builds the server's environment and sink arguments, polls
 * until the server answers, sets the default devices, starts any keep-alive players and plays one
 * warm-up clip per sink. Players are held as Process, a unique_ptr whose deleter ends the process,
 * so dropping one stops it. The constructor saves PULSE_SERVER and the destructor restores it
 * after ending the keep-alive players and the server.
 */
#include "support/sound_server_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <csignal>
#include <cstring>

namespace {

// One null sink for start() to create: its sink_name and the device description shown for it.
struct SinkRow
{
    const char* name;
    const char* description;
};
// start() creates these in this order and picks rates and the default sink by the names "rx" and
// "spk".
constexpr SinkRow Sinks[] = {{"rx", "Radio-RX"}, {"spk", "Speaker"}, {"trx", "Radio-TX"}};

// pacat or parec arguments for raw mono float32 little-endian at Rate on one device; direction is
// "--playback" or "--record".
QStringList rawFloatArguments(const char* direction, const QString& device, int latencyMs = 20)
{
    return {QLatin1String(direction), QStringLiteral("--raw"), QStringLiteral("--format=float32le"),
            QStringLiteral("--rate=%1").arg(SoundServerFixture::Rate), QStringLiteral("--channels=1"),
            QStringLiteral("--latency-msec=%1").arg(latencyMs), QStringLiteral("-d"), device};
}

// Ends a process with SIGTERM through terminate() first and allows it 2 s, then kill() with
// another bounded wait; a process that never started or has already exited returns at once.
void stopProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}

} // namespace

// Deleter for Process, so a player dropped mid-clip is ended before its QProcess is deleted.
void SoundServerFixture::ProcessEnder::operator()(QProcess* p) const
{
    stopProcess(*p);
    delete p;
}

// Notes whether PULSE_SERVER was set at all, not only its value, so the destructor can tell an
// empty variable from an absent one.
SoundServerFixture::SoundServerFixture()
{
    m_hadPulseServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    m_oldPulseServer = qgetenv("PULSE_SERVER");
}

SoundServerFixture::~SoundServerFixture()
{
    // The keep-alive players are ended first, while their server still runs, then the server
    // itself.
    m_keepAlive.clear();
    stopProcess(m_server);
    if (m_hadPulseServer)
        qputenv("PULSE_SERVER", m_oldPulseServer);
    else
        qunsetenv("PULSE_SERVER");
}

// Sends the chosen signal itself rather than calling terminate(), so a test can pick SIGKILL or
// SIGTERM; waits up to 10 s, then kills. m_started is cleared so a later start() builds a new
// server instead of returning true at once.
void SoundServerFixture::endServer(int signalNumber)
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_server.processId()), signalNumber);
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    // Their server has gone: the keep-alive players end with it.
    m_keepAlive.clear();
    m_started = false;
}

// Freezes the server for this object's lifetime; the pid is taken here, so the destructor's
// SIGCONT resumes the same process.
SoundServerFixture::Stopped::Stopped(const SoundServerFixture& server) : m_pid(server.serverPid())
{
    ::kill(pid_t(m_pid), SIGSTOP);
}

SoundServerFixture::Stopped::~Stopped() { ::kill(pid_t(m_pid), SIGCONT); }

// Only looks pulseaudio up on PATH; whether it can run is found out by start().
bool SoundServerFixture::installed() { return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty(); }

QString SoundServerFixture::address() const { return QStringLiteral("unix:") + m_dir.path() + QStringLiteral("/native"); }

// True at once when already started, false without a warning when pulseaudio is missing, false
// with a warning on every other failure; a failure partway leaves m_started false, so a later call
// tries again.
bool SoundServerFixture::start(Arrangement arrangement, int radioRate, int speakerRate)
{
    const auto fail = [](const QString& reason) {
        qWarning("The test sound server: %s", qPrintable(reason));
        return false;
    };
    if (m_started)
        return true;
    if (!installed())
        return false;
    if (!m_dir.isValid())
        return fail(QStringLiteral("no private folder"));
    // The server's runtime folder gets owner-only access (read, write, search).
    const QString runtime = m_dir.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The server keeps its own files in the private folder, away from the
    // session's server and the user's home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_server.setProcessEnvironment(env);
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.setStandardErrorFile(m_dir.path() + QStringLiteral("/pulseaudio.log"));
    // Only the modules loaded here exist, idle exit is turned off so the server stays up between
    // tests, and the native socket sits in the private folder, open without authentication.
    QStringList args = {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_dir.path()
                            + QStringLiteral("/native")};
    for (const SinkRow& s : Sinks) {
        const QLatin1String name(s.name);
        // "rx" takes radioRate, "spk" takes speakerRate, "trx" always Rate: start(TwoDevices,
        // 48000) gives rx 48000 and spk and trx 44100.
        const int rate = name == QLatin1String("rx") ? radioRate : name == QLatin1String("spk") ? speakerRate : Rate;
        // arg(name, description) fills %1 and %2, the lowest markers, and the later arg(rate)
        // fills %3.
        args << QStringLiteral("--load=module-null-sink sink_name=%1 rate=%3 sink_properties=device.description=%2")
                    .arg(name, QLatin1String(s.description))
                    .arg(rate);
    }
    m_server.start(QStringLiteral("pulseaudio"), args);
    if (!m_server.waitForStarted(5000))
        return fail(QStringLiteral("pulseaudio did not start"));

    // Set in this process's environment, so each pactl, pacat and parec started afterwards, and
    // the program under test, reaches this server.
    qputenv("PULSE_SERVER", address().toLocal8Bit());
    QDeadlineTimer deadline(15000);
    // Polls "pactl info" every 50 ms for up to 15 s; a server that has exited ends the wait early.
    while (!pactl({QStringLiteral("info")})) {
        if (deadline.hasExpired() || m_server.state() == QProcess::NotRunning)
            return fail(QStringLiteral("pulseaudio does not answer"));
        QThread::msleep(50);
    }
    // SharedSink makes "rx" the default sink as well as, through its monitor, the default source.
    const QString sink = arrangement == Arrangement::SharedSink ? QStringLiteral("rx") : QStringLiteral("spk");
    if (!pactl({QStringLiteral("set-default-sink"), sink})
        || !pactl({QStringLiteral("set-default-source"), QStringLiteral("rx.monitor")}))
        return fail(QStringLiteral("the default devices cannot be set"));

    // A silent stream on every sink, for as long as the server runs.
    for (const SinkRow& s : Sinks) {
        // Only the KeepAlive arrangement plays them; the others leave every sink silent, as at a
        // station.
        if (arrangement != Arrangement::KeepAlive)
            continue;
        // /dev/zero never ends, so this pacat plays zero s16le samples until its Process is
        // dropped or the server goes.
        auto p = startPacat({QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                             QStringLiteral("--rate=%1").arg(Rate), QStringLiteral("--channels=1"),
                             QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), QLatin1String(s.name)},
                            QStringLiteral("/dev/zero"));
        if (!p)
            return fail(QStringLiteral("pacat did not start"));
        m_keepAlive.push_back(std::move(p));
    }
    // A fresh null sink stalls its first streams for a second or two; one
    // short clip played to its end takes that wait here, not in a test.
    for (const SinkRow& s : Sinks) {
        // No tones: 200 ms of zeros, 8820 samples at Rate; waiting for it to finish proves the
        // sink passes audio.
        auto clip = play(QLatin1String(s.name), {}, 200);
        if (!clip || !clip->waitForFinished(10000))
            return fail(QStringLiteral("the warm-up clip did not play"));
    }
    m_started = true;
    return true;
}

// Bounded to 5 s, then killed; a crash or non-zero exit gives nothing, success gives standard
// output, which may be empty.
std::optional<QByteArray> SoundServerFixture::pactl(const QStringList& arguments) const
{
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

QString SoundServerFixture::defaultSink() const
{
    // An empty string when pactl fails.
    const auto out = pactl({QStringLiteral("get-default-sink")});
    return out ? QString::fromUtf8(*out).trimmed() : QString();
}

int SoundServerFixture::loadNullSink(const QString& name, const QString& description) const
{
    const auto out = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                            QStringLiteral("sink_name=") + name,
                            QStringLiteral("sink_properties=device.description=") + description});
    bool ok = false;
    // pactl prints the new module's index: "27\n" gives 27, and output that is not a number gives
    // -1.
    const int index = out ? QString::fromUtf8(*out).trimmed().toInt(&ok) : -1;
    return ok ? index : -1;
}

SoundServerFixture::Process SoundServerFixture::startPacat(const QStringList& arguments,
                                                           const QString& inputFile) const
{
    // A process that is never started is deleted by ProcessEnder at once, as stopProcess returns
    // for NotRunning.
    Process p(new QProcess);
    p->setStandardInputFile(inputFile);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(QStringLiteral("pacat"), arguments);
    if (!p->waitForStarted(5000))
        return nullptr;
    return p;
}

SoundServerFixture::Process SoundServerFixture::play(const QString& sink, const QList<Tone>& tones, int durationMs) const
{
    // The count truncates: 200 ms gives 8820 samples, 10 ms gives 441.
    const qsizetype count = qsizetype(Rate) * durationMs / 1000;
    std::vector<float> samples(std::size_t(count), 0.0f);
    for (const Tone& t : tones)
        for (qsizetype i = 0; i < count; ++i)
            samples[std::size_t(i)] += float(t.amplitude * std::sin(2.0 * M_PI * t.frequency * double(i) / Rate));
    return playSamples(sink, samples);
}

SoundServerFixture::Process SoundServerFixture::playSamples(const QString& sink, const std::vector<float>& samples,
                                                            int latencyMs) const
{
    // The counter gives every clip its own file, so a clip still playing is never overwritten;
    // m_clips is mutable because play is const. The files stay until m_dir is removed.
    const QString path = m_dir.path() + QStringLiteral("/clip%1.raw").arg(++m_clips);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(float)));
    file.close();
    return startPacat(rawFloatArguments("--playback", sink, latencyMs), path);
}

SoundServerFixture::Recording::Recording(const QString& source)
{
    m_parec.setStandardErrorFile(QProcess::nullDevice());
    // Recording begins on construction; samples() later drains what parec has written to its
    // standard output.
    m_parec.start(QStringLiteral("parec"), rawFloatArguments("--record", source));
    m_parec.waitForStarted(5000);
}

SoundServerFixture::Recording::~Recording() { stopProcess(m_parec); }

const std::vector<float>& SoundServerFixture::Recording::samples()
{
    // Reads arrive in any byte count; only whole floats move to m_samples and the rest waits: 10
    // bytes give 2 samples and leave 2 bytes.
    m_partial += m_parec.readAllStandardOutput();
    const qsizetype whole = m_partial.size() / qsizetype(sizeof(float));
    const std::size_t old = m_samples.size();
    m_samples.resize(old + std::size_t(whole));
    if (whole > 0)
        std::memcpy(m_samples.data() + old, m_partial.constData(), std::size_t(whole) * sizeof(float));
    m_partial.remove(0, whole * qsizetype(sizeof(float)));
    return m_samples;
}

double SoundServerFixture::Recording::levelAt(double frequency, int ms)
{
    const std::vector<float>& s = samples();
    // ms = 100 gives n = 4410, so the level is taken over the last 4410 samples.
    const std::size_t n = std::size_t(Rate) * std::size_t(ms) / 1000;
    if (n == 0 || s.size() < n)
        return 0.0;
    return level(s.data() + (s.size() - n), int(n), frequency);
}

// Goertzel recurrence over Hann-weighted samples; the window sums to about count/2 and a sine of
// amplitude A gives magnitude about A·windowSum/2, so 2·sqrt(power)/windowSum reads A.
double SoundServerFixture::level(const float* samples, int count, double frequency, int rate)
{
    if (count <= 0)
        return 0.0;
    const double w = 2.0 * M_PI * frequency / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
    for (int i = 0; i < count; ++i) {
        const double win = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / count);
        windowSum += win;
        const double s0 = samples[i] * win + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // max with 0 keeps rounding from producing the square root of a negative value.
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / windowSum;
}
