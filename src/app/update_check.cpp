#include "app/update_check.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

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

} // namespace update

UpdateCheck::UpdateCheck(QObject* parent) : QObject(parent) {}

UpdateCheck::~UpdateCheck()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool UpdateCheck::start(const QUrl& url)
{
    if (m_pending || !update::isWebAddress(url))
        return false;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    // Never from https down to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Corvane/3.04"));
    m_pending = true;
    m_tooLarge = false;
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateCheck::onDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &UpdateCheck::onReplyFinished);
    return true;
}

void UpdateCheck::abort()
{
    if (m_reply)
        m_reply->abort(); // finished() follows, as a failure
}

void UpdateCheck::onDownloadProgress(qint64 received, qint64 total)
{
    if (!m_reply || (received <= update::MaxReplyBytes && total <= update::MaxReplyBytes))
        return;
    m_tooLarge = true;
    m_reply->abort();
}

void UpdateCheck::onReplyFinished()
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
        body = reply->read(update::MaxReplyBytes + 1);
        if (body.size() > update::MaxReplyBytes) {
            ok = false;
            body.clear();
        }
    }
    reply->deleteLater();
    report(ok, body);
}

void UpdateCheck::report(bool ok, const QByteArray& body)
{
    // From the event loop: whoever waits for the reply may open a window,
    // which should not happen inside the network code's own signal.
    QMetaObject::invokeMethod(
        this,
        [this, ok, body] {
            m_pending = false;
            emit finished(ok, body);
        },
        Qt::QueuedConnection);
}
