#pragma once
// A tiny HTTP server on 127.0.0.1 (a port of the system's choice) for the
// map's tiles and the geolocation reply, so that no test reaches out:
//
//     HttpTestServer server;                       // listening once made
//     server.setJson(R"({"loc":"52.2,21.0"})");    // GET /json
//     qputenv("CORVANE_TILE_URL", server.tileTemplate());
//
// "/z/x/y.png" answers a generated 256 x 256 PNG tile, "/json" the body set,
// "/moved" a redirect to "/json". Every request's path is logged. The mode
// makes it answer 404, garbage (not HTTP at all), or nothing (the
// connection stays open, unanswered); or send its answers in chunks, whole
// or broken, or cut short of their Content-Length; or trickle them, a byte
// every 100 ms.

#include <QByteArray>
#include <QList>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

class HttpTestServer : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Normal,
        NotFound,
        Garbage,
        Silent,
        Chunked,       // the body in chunks, properly ended
        CutShort,      // closes before the Content-Length is reached
        BadChunk,      // a chunk size that is no hexadecimal number
        ChunksUnended, // closes after the data, without the last (empty) chunk
        Trickle,       // a head promising 1000 bytes, then one of them every 100 ms
    };

    HttpTestServer();
    ~HttpTestServer() override;

    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const;          // "http://127.0.0.1:N"
    QString jsonUrl() const;          // baseUrl + "/json"
    QString movedUrl() const;         // baseUrl + "/moved"
    QString tileTemplate() const;     // baseUrl + "/{z}/{x}/{y}.png"

    void setMode(Mode mode) { m_mode = mode; }
    void setJson(const QByteArray& body) { m_json = body; }
    // The colour every generated tile is filled with.
    static QRgb tileColour() { return 0xFF3366CCu; }

    QStringList requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }
    // Connections that neither side has closed yet.
    int openConnections() const;

private:
    void incoming();
    void readRequest(QTcpSocket* socket);
    void trickle(QTcpSocket* socket);

    QTcpServer m_server;
    Mode m_mode = Mode::Normal;
    QByteArray m_json;
    QStringList m_requests;
    QList<QTcpSocket*> m_held;
};
