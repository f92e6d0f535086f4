#pragma once
// Where the map's tiles come from. The map asks for the tiles it shows and
// draws each one when it arrives; a source that cannot deliver one answers
// with a null image, and the map leaves that square plain.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

struct TileKey
{
    int zoom = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey&) const = default;
};
inline size_t qHash(const TileKey& k, size_t seed = 0)
{
    return ::qHash((quint64(k.zoom) << 48) ^ (quint64(quint32(k.x)) << 24) ^ quint64(quint32(k.y)), seed);
}

class TileSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Asks for a tile; tileArrived follows later, from the event loop.
    virtual void fetch(const TileKey& key) = 0;
    // Forgets what was asked but not yet started: the view moved on.
    virtual void dropQueued() {}
    // Where the tiles come from, as a person would name it (a host name);
    // empty when there is nothing to name.
    virtual QString origin() const { return {}; }

signals:
    // A null image: the tile could not be had.
    void tileArrived(const TileKey& key, const QImage& image);
};

// Tiles over HTTP from a URL template with {z}, {x} and {y}, at most
// MaxDownloads at a time, the rest queued.
class HttpTileSource : public TileSource
{
    Q_OBJECT
public:
    static constexpr int MaxDownloads = 4;
    static constexpr qint64 MaxTileBytes = 1024 * 1024;
    static constexpr int TransferTimeoutMs = 15000;

    // The OpenStreetMap standard tiles, or CORVANE_TILE_URL when it is set.
    static QString defaultTemplate();

    explicit HttpTileSource(const QString& urlTemplate = defaultTemplate(), QObject* parent = nullptr);
    ~HttpTileSource() override;

    void fetch(const TileKey& key) override;
    void dropQueued() override;
    QString origin() const override;
    int downloadsRunning() const { return int(m_running.size()); }

private:
    void startNext();
    void finished(QNetworkReply* reply);

    QString m_template;
    QNetworkAccessManager* m_network = nullptr;
    QQueue<TileKey> m_queue;
    QSet<TileKey> m_asked;
    QHash<QNetworkReply*, TileKey> m_running;
};
