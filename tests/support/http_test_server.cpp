#include "support/http_test_server.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {

QByteArray response(const QByteArray& status, const QByteArray& type, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray tilePng()
{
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

QString HttpTestServer::tileTemplate() const { return baseUrl() + QStringLiteral("/{z}/{x}/{y}.png"); }

void HttpTestServer::incoming()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_held.removeAll(socket); });
    }
}

void HttpTestServer::readRequest(QTcpSocket* socket)
{
    if (!socket->canReadLine() || socket->property("answered").toBool())
        return;
    const QList<QByteArray> line = socket->readLine().trimmed().split(' ');
    socket->readAll();
    socket->setProperty("answered", true);
    const QString path = line.size() >= 2 ? QString::fromLatin1(line[1]) : QString();
    m_requests << path;

    switch (m_mode) {
    case Mode::Silent:
        m_held << socket;
        return;
    case Mode::Garbage:
        socket->write("\x01\x02 this is no HTTP \xff\xfe\r\n\r\n");
        break;
    case Mode::NotFound:
        socket->write(response("404 Not Found", "text/plain", "not here"));
        break;
    case Mode::Normal: {
        static const QRegularExpression tile(QStringLiteral("^/\\d+/\\d+/\\d+\\.png$"));
        if (path == QLatin1String("/json"))
            socket->write(response("200 OK", "application/json", m_json));
        else if (tile.match(path).hasMatch())
            socket->write(response("200 OK", "image/png", tilePng()));
        else
            socket->write(response("404 Not Found", "text/plain", "not here"));
        break;
    }
    }
    socket->disconnectFromHost();
}
