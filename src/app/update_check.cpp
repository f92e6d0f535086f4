#include "app/update_check.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>

#include "app/app_links.h"

namespace update {

bool isVersionNumber(QStringView text)
{
    int dots = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.')) {
            if (++dots > 1)
                return false;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

bool isNewer(QStringView version, QStringView programVersion)
{
    return version.compare(programVersion, Qt::CaseSensitive) > 0;
}

QStringList replyLines(const QByteArray& reply)
{
    if (reply.isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = QString::fromUtf8(reply).split(lineBreak);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<Notice> evaluate(const QByteArray& reply, QStringView programVersion)
{
    const QStringList lines = replyLines(reply);
    if (lines.isEmpty())
        return std::nullopt;
    const QString version = lines.first();
    if (!isVersionNumber(version) || !isNewer(version, programVersion))
        return std::nullopt;
    Notice notice{version, QString()};
    for (qsizetype i = 1; i < lines.size(); ++i)
        notice.text += lines[i] + QStringLiteral("\r\n");
    return notice;
}

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

std::optional<QUrl> endpoint()
{
    const QString text = qEnvironmentVariableIsSet(links::UpdateEndpointVariable)
        ? qEnvironmentVariable(links::UpdateEndpointVariable)
        : QString::fromLatin1(links::UpdateEndpoint);
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(url))
        return std::nullopt;
    return url;
}

namespace {

QString& requestProgramPath()
{
    static QString path;
    return path;
}

} // namespace

void setRequestProgram(const QString& path) { requestProgramPath() = path; }

QString requestProgram()
{
    return requestProgramPath().isEmpty() ? QCoreApplication::applicationFilePath() : requestProgramPath();
}

std::optional<int> runRequestProcess(int argc, char* argv[])
{
    if (argc < 2 || std::strcmp(argv[1], RequestProcessOption) != 0)
        return std::nullopt;
    if (argc != 4)
        return 1;
    QCoreApplication app(argc, argv);
    const QUrl url(QString::fromLocal8Bit(argv[2]), QUrl::StrictMode);
    bool numeric = false;
    const int timeoutMs = QByteArray(argv[3]).toInt(&numeric);
    if (!numeric || timeoutMs <= 0)
        return 1;
    Fetch fetch;
    QObject::connect(&fetch, &Fetch::finished, &app, [](bool ok, const QByteArray& body) {
        if (ok && std::fwrite(body.constData(), 1, size_t(body.size()), stdout) != size_t(body.size()))
            ok = false;
        if (std::fflush(stdout) != 0)
            ok = false;
        QCoreApplication::exit(ok ? 0 : 1);
    });
    if (!fetch.start(url, timeoutMs))
        return 1;
    return QCoreApplication::exec();
}

Fetch::~Fetch()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool Fetch::start(const QUrl& url, int transferTimeoutMs)
{
    if (m_reply || !isWebAddress(url))
        return false;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    // Never from https down to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Corvane/3.04"));
    m_tooLarge = false;
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &Fetch::onDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &Fetch::onReplyFinished);
    return true;
}

void Fetch::onDownloadProgress(qint64 received, qint64 total)
{
    if (!m_reply || (received <= MaxReplyBytes && total <= MaxReplyBytes))
        return;
    m_tooLarge = true;
    m_reply->abort();
}

void Fetch::onReplyFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || reply != sender())
        return;
    m_reply = nullptr;
    reply->disconnect(this);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool ok = !m_tooLarge && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    QByteArray body;
    if (ok) {
        body = reply->read(MaxReplyBytes + 1);
        if (body.size() > MaxReplyBytes) {
            ok = false;
            body.clear();
        }
    }
    reply->deleteLater();
    QMetaObject::invokeMethod(this, [this, ok, body] { emit finished(ok, body); }, Qt::QueuedConnection);
}

} // namespace update

UpdateCheck::UpdateCheck(QObject* parent) : QObject(parent)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &UpdateCheck::abort);
}

UpdateCheck::~UpdateCheck()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

bool UpdateCheck::start(const QUrl& url)
{
    if (m_pending || !update::isWebAddress(url))
        return false;
    auto* process = new QProcess(this);
    m_process = process;
    m_pending = true;
    m_tooLarge = false;
    m_body.clear();
    process->setProgram(update::requestProgram());
    process->setArguments({QLatin1String(update::RequestProcessOption), url.toString(QUrl::FullyEncoded),
                           QString::number(m_timeoutMs)});
    process->setStandardInputFile(QProcess::nullDevice());
    // Its complaints (no network, a TLS failure) are no concern of the user's.
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, &UpdateCheck::onOutput);
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (process == m_process)
            onProcessEnded(status == QProcess::NormalExit && code == 0);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A process that never started sends no finished().
        if (process == m_process && error == QProcess::FailedToStart)
            onProcessEnded(false);
    });
    m_limit.start(update::RequestProcessLimitMs);
    process->start();
    return true;
}

void UpdateCheck::abort()
{
    if (m_process)
        m_process->kill(); // finished() follows, as a failure
}

void UpdateCheck::onOutput()
{
    if (!m_process || m_tooLarge)
        return;
    m_body += m_process->read(update::MaxReplyBytes + 1 - m_body.size());
    if (m_body.size() > update::MaxReplyBytes) {
        m_tooLarge = true;
        m_process->kill();
    }
}

void UpdateCheck::onProcessEnded(bool ok)
{
    onOutput();
    m_limit.stop();
    QProcess* process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    process->deleteLater();
    ok = ok && !m_tooLarge;
    report(ok, ok ? m_body : QByteArray());
    m_body.clear();
}

void UpdateCheck::report(bool ok, const QByteArray& body)
{
    // From the event loop: whoever waits for the reply may open a window,
    // which should not happen inside the process's own signal.
    QMetaObject::invokeMethod(
        this,
        [this, ok, body] {
            m_pending = false;
            emit finished(ok, body);
        },
        Qt::QueuedConnection);
}
