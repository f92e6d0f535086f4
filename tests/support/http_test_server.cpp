/*
 * Serves canned HTTP answers on a loopback port for tests of the program's web requests.
 * incoming() adopts each connection and calls readRequest() on readyRead. readRequest() answers
 * only the first request line, records its path, frames the answer through response() according to
 * m_mode, and then closes the connection. Silent and Trickle sockets are kept in m_held so the
 * destructor can abort them, and their destroyed signal removes them again.
 */
#include "support/http_test_server.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The answer as the mode frames it: whole with its Content-Length, in
// chunks (the body split in two), or broken in one of the ways a
// connection or a server can break it.
QByteArray response(HttpTestServer::Mode mode, const QByteArray& status, const QByteArray& type,
                    const QByteArray& body, const QByteArray& moreHeaders = {})
{
    using Mode = HttpTestServer::Mode;
    // moreHeaders must end with CRLF itself. Every answer says the connection closes after it.
    const QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\n" + moreHeaders
        + "Connection: close\r\n";
    // An empty chunk would be the last one: a short body gives one chunk.
    const auto chunk = [](const QByteArray& data) {
        // Sizes are hex: a 10-byte half gives "a\r\n". For a 1-byte body the first half is empty,
        // so only one chunk is sent.
        return data.isEmpty() ? QByteArray() : QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    };
    // The first half rounds down: "moved" splits into "mo" and "ved".
    const QByteArray first = body.left(body.size() / 2);
    const QByteArray second = body.mid(first.size());
    switch (mode) {
    case Mode::Chunked:
        return head + "Transfer-Encoding: chunked\r\n\r\n" + chunk(first) + chunk(second) + "0\r\n\r\n";
    case Mode::BadChunk:
        // The second chunk's size line is "zz", which is not hex.
        return head + "Transfer-Encoding: chunked\r\n\r\n" + chunk(first) + "zz\r\n" + second + "\r\n0\r\n\r\n";
    case Mode::ChunksUnended:
        // The terminating zero-size chunk is left out.
        return head + "Transfer-Encoding: chunked\r\n\r\n" + chunk(first) + chunk(second);
    case Mode::CutShort:
        // 10 more bytes are announced than are sent, so the connection closes before the body is
        // complete.
        return head + "Content-Length: " + QByteArray::number(body.size() + 10) + "\r\n\r\n" + body;
    default:
        return head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
}

QByteArray tilePng()
{
    // A fresh 256×256 PNG in tileColour() is encoded for each tile request.
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(HttpTestServer::tileColour());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

HttpTestServer::HttpTestServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::incoming);
    // Port 0 lets the system choose a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
}

HttpTestServer::~HttpTestServer()
{
    for (QTcpSocket* s : std::as_const(m_held))
        s->abort();
    m_server.close();
}

QString HttpTestServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString HttpTestServer::jsonUrl() const { return baseUrl() + QStringLiteral("/json"); }

QString HttpTestServer::movedUrl() const { return baseUrl() + QStringLiteral("/moved"); }

int HttpTestServer::openConnections() const
{
    int open = 0;
    // Held sockets are counted too. A socket that has disconnected stops counting once it is
    // destroyed.
    for (const QTcpSocket* s : findChildren<QTcpSocket*>())
        open += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return open;
}

QString HttpTestServer::tileTemplate() const { return baseUrl() + QStringLiteral("/{z}/{x}/{y}.png"); }

void HttpTestServer::incoming()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Parenting the socket to the server lets findChildren() see it and deletes it with the
        // server at the latest.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Without this, the destructor would abort a socket that is already deleted.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_held.removeAll(socket); });
    }
}

void HttpTestServer::readRequest(QTcpSocket* socket)
{
    // readyRead can fire again as more of the request arrives. The property makes sure only the
    // first complete line is answered.
    if (!socket->canReadLine() || socket->property("answered").toBool())
        return;
    const QList<QByteArray> line = socket->readLine().trimmed().split(' ');
    // Headers and any body are read and discarded.
    socket->readAll();
    socket->setProperty("answered", true);
    const QString path = line.size() >= 2 ? QString::fromLatin1(line[1]) : QString();
    m_requests << path;

    switch (m_mode) {
    case Mode::Silent:
        m_held << socket;
        return;
    case Mode::Trickle:
        m_held << socket;
        trickle(socket);
        return;
    case Mode::Garbage:
        socket->write("\x01\x02 this is no HTTP \xff\xfe\r\n\r\n");
        break;
    case Mode::NotFound:
        socket->write(response(m_mode, "404 Not Found", "text/plain", "not here"));
        break;
    default: {
        // This matches paths such as /3/4/2.png.
        static const QRegularExpression tile(QStringLiteral("^/\\d+/\\d+/\\d+\\.png$"));
        if (path == QLatin1String("/json"))
            socket->write(response(m_mode, "200 OK", "application/json", m_json));
        else if (path == QLatin1String("/moved"))
            socket->write(response(m_mode, "302 Found", "text/plain", "moved", "Location: /json\r\n"));
        else if (tile.match(path).hasMatch())
            socket->write(response(m_mode, "200 OK", "image/png", tilePng()));
        else
            socket->write(response(m_mode, "404 Not Found", "text/plain", "not here"));
        break;
    }
    }
    // Data already written is sent before the connection closes.
    socket->disconnectFromHost();
}

// Never silent for long, never done: only a bound on the whole transfer
// ends it early. It ends by itself after the 1000 bytes (100 s).
void HttpTestServer::trickle(QTcpSocket* socket)
{
    // Content-Length is 1000 bytes, sent one byte every 100 ms, which takes 100 s in all.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n");
    // The timer is the socket's child, so it goes away with the socket.
    auto* timer = new QTimer(socket);
    // sent is this lambda's own counter, so each trickled connection counts separately.
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent = 0]() mutable {
        socket->write(sent == 0 ? "3" : "x");
        if (++sent == 1000) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(100);
}
