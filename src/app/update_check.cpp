#include "app/update_check.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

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

std::optional<QUrl> redirectTarget(const QUrl& url, const QByteArray& location)
{
    if (location.isEmpty())
        return std::nullopt;
    const QUrl target = url.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
    if (!isWebAddress(target)
        || (url.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")))
        return std::nullopt;
    return target;
}

namespace {

QString& requestProgramPath()
{
    static QString path;
    return path;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The one length every Content-Length line of the reply names, or nothing
// when they name none, or several, or something that is no whole number.
// Qt reads the body by the first line alone and may hand the lines on
// joined by ", ": each line's every part must name the same length, or the
// reply cannot say where its body ends.
std::optional<qint64> announcedLength(const QNetworkReply& reply)
{
    std::optional<qint64> length;
    for (const QNetworkReply::RawHeaderPair& header : reply.rawHeaderPairs()) {
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& part : header.second.split(',')) {
            const QByteArray digits = part.trimmed();
            if (digits.isEmpty() || digits.size() > 18
                || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            const qint64 n = digits.toLongLong();
            if (length && *length != n)
                return std::nullopt;
            length = n;
        }
    }
    return length;
}

// Whether the body Qt delivered is the whole body the server sent. Qt fails
// a reply closed before its Content-Length, but it takes a chunk size it
// cannot read for the last chunk, and it misses a close inside a chunk when
// the close comes with the data: a chunked body is never known to be whole,
// so it never counts. The body is asked for uncoded, so a coded one is not
// the text asked for.
bool isWholeBody(const QNetworkReply& reply, qint64 bodyBytes)
{
    const QByteArray coding = reply.rawHeader("Content-Encoding");
    if (!coding.isEmpty() && coding.compare("identity", Qt::CaseInsensitive) != 0)
        return false;
    if (reply.hasRawHeader("Transfer-Encoding"))
        return false;
    if (!reply.hasRawHeader("Content-Length"))
        return true; // the body ran to the close
    // Present but unreadable ("2a"), or lines that disagree, is no length.
    const auto length = announcedLength(reply);
    return length && *length == bodyBytes;
}

std::optional<int> positiveNumber(const char* text)
{
    bool ok = false;
    const int n = QByteArray(text).toInt(&ok);
    return ok && n > 0 ? std::optional<int>(n) : std::nullopt;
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
    // Killed when the program that started it dies. The signal comes when
    // the thread that started this process ends: the program starts it from
    // its window thread, which lives as long as the program does.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 6)
        return 1;
    const auto timeoutMs = positiveNumber(argv[3]);
    const auto deadlineMs = positiveNumber(argv[4]);
    const auto parent = positiveNumber(argv[5]);
    // The program may have died before the line above: then this process
    // has another parent already, and nobody waits for its answer.
    if (!timeoutMs || !deadlineMs || !parent || ::getppid() != pid_t(*parent))
        return 1;
    QCoreApplication app(argc, argv);
    const QUrl url(QString::fromLocal8Bit(argv[2]), QUrl::StrictMode);
    Fetch fetch;
    QObject::connect(&fetch, &Fetch::finished, &app, [](bool ok, const QByteArray& body) {
        if (ok && std::fwrite(body.constData(), 1, size_t(body.size()), stdout) != size_t(body.size()))
            ok = false;
        if (std::fflush(stdout) != 0)
            ok = false;
        QCoreApplication::exit(ok ? 0 : 1);
    });
    const int rc = fetch.start(url, *timeoutMs, *deadlineMs) ? QCoreApplication::exec() : 1;
    // Nothing here needs tidying, and the exit-time handlers would wait for
    // a host name look-up still in flight (some 20 s on a silent name
    // server), past the deadline.
    std::_Exit(rc);
}

Fetch::Fetch(QObject* parent) : QObject(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false); });
}

Fetch::~Fetch() { dropReply(); }

bool Fetch::start(const QUrl& url, int transferTimeoutMs, int deadlineMs)
{
    if (m_running || !isWebAddress(url))
        return false;
    m_running = true;
    m_redirects = 0;
    m_transferTimeoutMs = transferTimeoutMs;
    m_deadline.start(deadlineMs);
    ask(url);
    return true;
}

void Fetch::ask(const QUrl& url)
{
    dropReply();
    m_url = url;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_transferTimeoutMs);
    // Redirects are judged here, by redirectTarget().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Corvane/3.04"));
    // The body as it is, so that its bytes can be held against its length.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &Fetch::onDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &Fetch::onReplyFinished);
}

void Fetch::onDownloadProgress(qint64 received, qint64 total)
{
    if (received > MaxReplyBytes || total > MaxReplyBytes)
        finish(false);
}

void Fetch::onReplyFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || reply != sender())
        return;
    // Qt's errors cover a failed connection or TLS handshake, silence past
    // the transfer time-out, a close before the Content-Length, and 4xx/5xx.
    if (reply->error() != QNetworkReply::NoError) {
        finish(false);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (isRedirect(status)) {
        const auto target = redirectTarget(m_url, reply->rawHeader("Location"));
        if (!target || ++m_redirects > MaxRedirects)
            finish(false);
        else
            ask(*target);
        return;
    }
    const QByteArray body = reply->read(MaxReplyBytes + 1);
    const bool ok = status >= 200 && status < 300 && body.size() <= MaxReplyBytes
        && isWholeBody(*reply, body.size());
    finish(ok, ok ? body : QByteArray());
}

void Fetch::finish(bool ok, const QByteArray& body)
{
    if (!m_running)
        return;
    m_running = false;
    m_deadline.stop();
    dropReply();
    QMetaObject::invokeMethod(this, [this, ok, body] { emit finished(ok, body); }, Qt::QueuedConnection);
}

void Fetch::dropReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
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
                           QString::number(m_timeoutMs), QString::number(update::RequestDeadlineMs),
                           QString::number(QCoreApplication::applicationPid())});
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
