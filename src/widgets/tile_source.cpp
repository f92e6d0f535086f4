/*
 * Downloads map tiles over HTTP or HTTPS by filling {z}, {x} and {y} into a URL template, with at
 * most MaxDownloads requests running at once. fetch records each key in m_asked and queues it.
 * startNext turns queued keys into running replies, tracked in m_running. finished turns each
 * reply into an image, emits tileArrived and starts the next download. A key stays in m_asked from
 * fetch until its answer, so a second request for a tile that is still waiting is ignored.
 */
#include "widgets/tile_source.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
constexpr const char* TileUrlVariable = "CORVANE_TILE_URL";
constexpr const char* OsmTiles = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
} // namespace

QString HttpTileSource::defaultTemplate()
{
    // A variable that is set but empty still wins here, giving an empty template whose URLs then
    // fail the validity check in startNext.
    if (qEnvironmentVariableIsSet(TileUrlVariable))
        return qEnvironmentVariable(TileUrlVariable);
    return QString::fromLatin1(OsmTiles);
}

HttpTileSource::HttpTileSource(const QString& urlTemplate, QObject* parent)
    : TileSource(parent), m_template(urlTemplate)
{
}

HttpTileSource::~HttpTileSource()
{
    // Disconnecting first stops the finished signal that abort raises from reaching finished()
    // while this object is being destroyed.
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
}

QString HttpTileSource::origin() const { return QUrl(m_template).host(); }

void HttpTileSource::fetch(const TileKey& key)
{
    // A key that is already queued or downloading is not asked for again; its single tileArrived
    // answers both requests.
    if (m_asked.contains(key))
        return;
    m_asked.insert(key);
    m_queue.enqueue(key);
    startNext();
}

void HttpTileSource::dropQueued()
{
    // Only queued keys are forgotten; keys being downloaded stay in m_asked, so fetching them
    // again still does nothing until they finish.
    for (const TileKey& k : std::as_const(m_queue))
        m_asked.remove(k);
    m_queue.clear();
}

void HttpTileSource::startNext()
{
    while (m_running.size() < MaxDownloads && !m_queue.isEmpty()) {
        const TileKey key = m_queue.dequeue();
        QString text = m_template;
        text.replace(QLatin1String("{z}"), QString::number(key.zoom));
        text.replace(QLatin1String("{x}"), QString::number(key.x));
        text.replace(QLatin1String("{y}"), QString::number(key.y));
        const QUrl url(text);
        // A template that yields no valid http or https URL gets a null image instead of a
        // request. Queuing the signal keeps tileArrived from being emitted inside fetch itself.
        if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
            m_asked.remove(key);
            QMetaObject::invokeMethod(this, [this, key] { emit tileArrived(key, QImage()); }, Qt::QueuedConnection);
            continue;
        }
        // The manager is made on first use, so a source whose URLs are never usable never creates
        // one.
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        QNetworkRequest request(url);
        request.setTransferTimeout(TransferTimeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // The tile servers' usage policy asks every program to name itself.
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Corvane/3.04"));
        QNetworkReply* reply = m_network->get(request);
        m_running.insert(reply, key);
        // Aborts once either the bytes received or the announced total passes MaxTileBytes.
        connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
            if (received > MaxTileBytes || total > MaxTileBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    }
}

void HttpTileSource::finished(QNetworkReply* reply)
{
    const TileKey key = m_running.take(reply);
    // Cleared before the signal, so a receiver may fetch the same key again, for example after
    // getting a null image.
    m_asked.remove(key);
    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        // Reading one byte past the limit tells an oversized body apart from one exactly
        // MaxTileBytes long; an oversized body leaves the image null.
        const QByteArray body = reply->read(MaxTileBytes + 1);
        if (body.size() <= MaxTileBytes)
            image.loadFromData(body);
    }
    reply->deleteLater();
    emit tileArrived(key, image);
    startNext();
}
