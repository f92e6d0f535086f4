#include "platform/sound_server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>

namespace soundserver {

namespace {

QString pactlProgram()
{
    static const QString found = [] {
        const QString p = QStandardPaths::findExecutable(QStringLiteral("pactl"));
        return p.isEmpty() ? QStringLiteral("/usr/bin/pactl") : p;
    }();
    return found;
}

// Runs pactl to its end within the time limit; its output when it succeeded.
std::optional<QByteArray> runPactl(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(pactlProgram(), arguments, QIODevice::ReadOnly);
    if (!p.waitForStarted(CallTimeoutMs))
        return std::nullopt;
    const int left = std::max(1, CallTimeoutMs - int(clock.elapsed()));
    if (!p.waitForFinished(left)) {
        p.kill();
        p.waitForFinished(200);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

bool isSafeListedName(const QString& name, const QList<Device>& listed)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')))
        return false;
    return std::any_of(listed.begin(), listed.end(), [&](const Device& d) { return d.name == name; });
}

bool setDefault(const char* verb, const QString& name, const QList<Device>& listed)
{
    if (!isSafeListedName(name, listed))
        return false;
    return QProcess::startDetached(pactlProgram(), {QLatin1String(verb), name});
}

QString percentArgument(int percent) { return QString::number(percent) + QLatin1Char('%'); }

} // namespace

QList<Device> parseDeviceList(const QByteArray& json)
{
    QList<Device> devices;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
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
    d.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
    return d + QStringLiteral(" (") + device.name + QLatin1Char(')');
}

std::optional<QString> entryServerName(const QString& entryText)
{
    QString text = entryText;
    const int gap = text.indexOf(QStringLiteral(" )"));
    if (gap >= 0)
        text.replace(gap, 2, QStringLiteral(")"));
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || open > close)
        return std::nullopt;
    return text.mid(open + 1, close - open - 1);
}

bool setDefaultSink(const QString& name) { return setDefault("set-default-sink", name, listSinks()); }

bool setDefaultSource(const QString& name) { return setDefault("set-default-source", name, listSources()); }

std::optional<int> parseVolumePercent(const QString& text)
{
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
    return percent ? *percent / 100.0 : -1.0;
}

CaptureVolume::CaptureVolume(QObject* parent) : QObject(parent) {}

CaptureVolume::~CaptureVolume()
{
    // A volume the user asked for is not dropped because the program closes.
    flush();
}

void CaptureVolume::set(double level)
{
    if (!std::isfinite(level))
        return;
    m_pending = int(std::nearbyint(std::max(0.0, level) * 100.0));
    if (!m_running)
        startNext();
}

void CaptureVolume::startNext()
{
    if (!m_pending)
        return;
    const int percent = *m_pending;
    m_pending.reset();
    auto* p = new QProcess(this);
    m_running = p;
    connect(p, &QProcess::finished, this, [this] { finished(); });
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart && m_running == p)
            finished();
    });
    // A call that hangs is ended, so later levels are not stuck behind it.
    QTimer::singleShot(CallTimeoutMs, p, [p] {
        if (p->state() != QProcess::NotRunning)
            p->kill();
    });
    p->start(pactlProgram(), {QStringLiteral("set-source-volume"), QStringLiteral("@DEFAULT_SOURCE@"),
                              percentArgument(percent)});
}

void CaptureVolume::finished()
{
    if (m_running) {
        m_running->deleteLater();
        m_running = nullptr;
    }
    startNext();
}

void CaptureVolume::flush()
{
    // Each round finishes one call (and starts the next pending one); the
    // number of rounds is bounded because only one level is ever pending.
    for (int round = 0; round < 3 && m_running; ++round) {
        QProcess* p = m_running;
        if (!p->waitForFinished(CallTimeoutMs)) {
            p->kill();
            p->waitForFinished(200);
        }
        if (m_running == p)
            finished();
    }
}

} // namespace soundserver
