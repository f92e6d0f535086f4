#include "app/update_check.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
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

Fetch::Fetch(QObject* parent) : QObject(parent)
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] { finish(false); });
}

Fetch::~Fetch() { dropSocket(); }

bool Fetch::start(const QUrl& url, int transferTimeoutMs)
{
    if (m_running || !isWebAddress(url))
        return false;
    m_running = true;
    m_redirects = 0;
    m_silence.setInterval(transferTimeoutMs);
    ask(url);
    return true;
}

void Fetch::ask(const QUrl& url)
{
    dropSocket();
    m_url = url;
    m_reader.emplace(MaxReplyBytes);
    const bool https = url.scheme() == QLatin1String("https");
    QTcpSocket* socket = https ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    const QString host = url.host(QUrl::FullyEncoded);
    const QString query = url.hasQuery() ? QLatin1Char('?') + url.query(QUrl::FullyEncoded) : QString();
    const QString path = url.path(QUrl::FullyEncoded).isEmpty() ? QStringLiteral("/") : url.path(QUrl::FullyEncoded);
    // Only identity coding, so the bytes that come are the body itself; and
    // the server closes when done, so one reply is all that comes.
    const QByteArray request = "GET " + (path + query).toLatin1() + " HTTP/1.1\r\nHost: "
        + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1()
        + "\r\nUser-Agent: Corvane/3.04\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n";
    const auto send = [this, socket, request] {
        m_silence.start();
        socket->write(request);
    };
    connect(socket, &QTcpSocket::readyRead, this, &Fetch::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &Fetch::onClosed);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A close shows as disconnected() as well, where what has come is judged.
        if (error != QAbstractSocket::RemoteHostClosedError)
            finish(false);
    });
    m_silence.start();
    if (https) {
        // TLS errors are never ignored: a certificate that does not verify
        // ends the handshake, and with it the request.
        auto* tls = static_cast<QSslSocket*>(socket);
        connect(tls, &QSslSocket::encrypted, this, send);
        tls->connectToHostEncrypted(host, quint16(url.port(443)));
    } else {
        connect(socket, &QTcpSocket::connected, this, send);
        socket->connectToHost(host, quint16(url.port(80)));
    }
}

void Fetch::onReadyRead()
{
    if (!m_socket || !m_reader)
        return;
    m_silence.start();
    switch (m_reader->feed(m_socket->readAll())) {
    case http::ReplyReader::State::Reading:
        break;
    case http::ReplyReader::State::Done:
        onReplyRead();
        break;
    case http::ReplyReader::State::Failed:
        finish(false);
        break;
    }
}

void Fetch::onClosed()
{
    const QTcpSocket* socket = m_socket;
    if (!socket || !m_reader)
        return;
    onReadyRead();
    // What was still buffered may have ended the reply, or led elsewhere.
    if (m_socket != socket || !m_reader || m_reader->state() != http::ReplyReader::State::Reading)
        return;
    if (m_reader->closed() == http::ReplyReader::State::Done)
        onReplyRead();
    else
        finish(false);
}

void Fetch::onReplyRead()
{
    const int status = m_reader->status();
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
        const auto target = redirectTarget(m_url, m_reader->header("location"));
        if (!target || ++m_redirects > MaxRedirects)
            finish(false);
        else
            ask(*target);
        return;
    }
    const QByteArray coding = m_reader->header("content-encoding");
    const bool ok = status >= 200 && status < 300
        && (coding.isEmpty() || coding.compare("identity", Qt::CaseInsensitive) == 0);
    finish(ok, ok ? m_reader->body() : QByteArray());
}

void Fetch::finish(bool ok, const QByteArray& body)
{
    if (!m_running)
        return;
    m_running = false;
    m_silence.stop();
    dropSocket();
    QMetaObject::invokeMethod(this, [this, ok, body] { emit finished(ok, body); }, Qt::QueuedConnection);
}

void Fetch::dropSocket()
{
    m_reader.reset();
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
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
