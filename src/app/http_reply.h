#pragma once
// One HTTP/1.x reply read from the raw bytes of its connection.
//
// It exists because a body counts only when it is known to be whole. A
// connection that closes before the Content-Length is reached or before a
// chunked body's last (zero-size) chunk, and a chunked body whose framing is
// broken (a size that is no hexadecimal number, data that does not end where
// its size says), make a failed reply, never a shorter body. Qt's own HTTP
// client lets several of these through as a success (a chunk size it cannot
// read counts as the last chunk; a close inside the body is noticed or not
// depending on how the bytes and the close arrive).
//
//     http::ReplyReader reader(64 * 1024);
//     reader.feed(socket.readAll());   // as often as bytes arrive
//     reader.closed();                 // when the connection has closed
//     if (reader.state() == http::ReplyReader::State::Done) ... reader.body()
//
// Interim (1xx) replies are skipped. Bytes after the reply are ignored: the
// request asks the server to close the connection.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <optional>

namespace http {

class ReplyReader
{
public:
    enum class State { Reading, Done, Failed };

    // A body larger than maxBodyBytes fails the reply, as soon as that is
    // known (a Content-Length says so, or the bytes have come).
    explicit ReplyReader(qint64 maxBodyBytes) : m_maxBody(maxBodyBytes) {}

    State feed(QByteArrayView bytes);
    // The connection has closed: this ends only a body that has neither a
    // Content-Length nor chunks, and fails any other unfinished reply.
    State closed();

    State state() const { return m_state; }
    // The final reply's status code (0 until its status line is read).
    int status() const { return m_status; }
    // The header's values joined by ", " (names are case-insensitive);
    // empty when it is absent.
    QByteArray header(QByteArrayView name) const;
    // The body once state() is Done (whatever has come before that).
    const QByteArray& body() const { return m_body; }

private:
    enum class Step { StatusLine, HeaderLines, FixedBody, BodyToClose, ChunkSize, ChunkData, ChunkEnd, Trailers };

    std::optional<QByteArray> values(QByteArrayView name) const;
    bool takeLine(QByteArray& line);
    void takeBody(qint64 limit);
    bool readStatusLine(const QByteArray& line);
    bool readHeaderLine(const QByteArray& line);
    void headEnded();
    bool readChunkSize(const QByteArray& line);
    void fail() { m_state = State::Failed; }

    qint64 m_maxBody;
    State m_state = State::Reading;
    Step m_step = Step::StatusLine;
    QByteArray m_pending; // bytes not read yet
    qint64 m_headBytes = 0;
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers; // lower-case name, value
    qint64 m_remaining = 0;                          // of the body or the chunk being read
    QByteArray m_body;
};

} // namespace http
