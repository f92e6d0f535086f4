#include "app/http_reply.h"

#include <algorithm>
#include <optional>

namespace http {

namespace {

// No line of a reply comes near this; a server that sends one is not
// answering the request.
constexpr qsizetype MaxLineBytes = 8 * 1024;
// The status line, the headers and the trailers together.
constexpr qint64 MaxHeadBytes = 64 * 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Digits only (in the given base), and few enough to fit without overflow.
std::optional<qint64> strictNumber(QByteArrayView text, int base)
{
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    for (char c : text) {
        if (!(base == 16 ? isHexDigit(c) : isDigit(c)))
            return std::nullopt;
    }
    return text.toLongLong(nullptr, base);
}

} // namespace

ReplyReader::State ReplyReader::feed(QByteArrayView bytes)
{
    if (m_state != State::Reading)
        return m_state;
    m_pending.append(bytes);
    while (m_state == State::Reading) {
        QByteArray line;
        switch (m_step) {
        case Step::StatusLine:
            if (!takeLine(line))
                return m_state;
            if (!readStatusLine(line))
                fail();
            break;
        case Step::HeaderLines:
            if (!takeLine(line))
                return m_state;
            if (line.isEmpty())
                headEnded();
            else if (!readHeaderLine(line))
                fail();
            break;
        case Step::FixedBody:
        case Step::ChunkData:
            if (m_pending.isEmpty())
                return m_state;
            takeBody(m_remaining);
            if (m_remaining == 0) {
                if (m_step == Step::FixedBody)
                    m_state = State::Done;
                else
                    m_step = Step::ChunkEnd;
            }
            break;
        case Step::BodyToClose:
            if (m_pending.isEmpty())
                return m_state;
            takeBody(m_pending.size());
            if (m_body.size() > m_maxBody)
                fail();
            break;
        case Step::ChunkSize:
            if (!takeLine(line))
                return m_state;
            if (!readChunkSize(line))
                fail();
            break;
        case Step::ChunkEnd:
            // The data must end exactly where its size said.
            if (!takeLine(line))
                return m_state;
            if (line.isEmpty())
                m_step = Step::ChunkSize;
            else
                fail();
            break;
        case Step::Trailers:
            if (!takeLine(line))
                return m_state;
            if (line.isEmpty())
                m_state = State::Done;
            break;
        }
    }
    return m_state;
}

ReplyReader::State ReplyReader::closed()
{
    if (m_state == State::Reading) {
        if (m_step == Step::BodyToClose)
            m_state = State::Done;
        else
            fail();
    }
    return m_state;
}

QByteArray ReplyReader::header(QByteArrayView name) const { return values(name).value_or(QByteArray()); }

// Present with an empty value is not absent: an empty Content-Length is no
// length at all.
std::optional<QByteArray> ReplyReader::values(QByteArrayView name) const
{
    std::optional<QByteArray> joined;
    for (const auto& [key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (joined)
            *joined += ", " + value;
        else
            joined = value;
    }
    return joined;
}

// A line ends with CR LF, or with LF alone as some servers send it.
bool ReplyReader::takeLine(QByteArray& line)
{
    const bool inHead = m_step == Step::StatusLine || m_step == Step::HeaderLines || m_step == Step::Trailers;
    const qsizetype end = m_pending.indexOf('\n');
    const qsizetype length = end < 0 ? m_pending.size() : end + 1;
    if (length > MaxLineBytes || (inHead && m_headBytes + length > MaxHeadBytes)) {
        fail();
        return false;
    }
    if (end < 0)
        return false;
    if (inHead)
        m_headBytes += length;
    line = m_pending.left(end);
    m_pending.remove(0, length);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

void ReplyReader::takeBody(qint64 limit)
{
    const qsizetype n = qsizetype(std::min<qint64>(limit, m_pending.size()));
    m_body.append(m_pending.constData(), n);
    m_pending.remove(0, n);
    m_remaining -= n;
}

// "HTTP/1.1 200 OK"; the reason may be missing.
bool ReplyReader::readStatusLine(const QByteArray& line)
{
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigit(line[7]) || line[8] != ' ')
        return false;
    const QByteArrayView code = QByteArrayView(line).sliced(9, 3);
    if (!std::all_of(code.begin(), code.end(), isDigit) || (line.size() > 12 && line[12] != ' '))
        return false;
    m_status = int(code.toInt());
    m_headers.clear();
    m_step = Step::HeaderLines;
    return m_status >= 100;
}

bool ReplyReader::readHeaderLine(const QByteArray& line)
{
    // A folded line (starting with a blank) is obsolete; no server we ask sends one.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || line[0] == ' ' || line[0] == '\t')
        return false;
    const QByteArray name = line.left(colon);
    if (name.contains(' ') || name.contains('\t'))
        return false;
    m_headers.append({name.toLower(), line.mid(colon + 1).trimmed()});
    return true;
}

void ReplyReader::headEnded()
{
    if (m_status < 200) {
        // An interim reply ("100 Continue"); the real one follows. A switch
        // of protocols was never asked for.
        if (m_status == 101)
            fail();
        m_step = Step::StatusLine;
        return;
    }
    if (m_status == 204 || m_status == 304) {
        m_state = State::Done;
        return;
    }
    // Transfer-Encoding wins over Content-Length. Only chunked is ours to
    // read: the request asks for no other coding.
    if (const auto transferEncoding = values("transfer-encoding")) {
        if (transferEncoding->compare("chunked", Qt::CaseInsensitive) == 0)
            m_step = Step::ChunkSize;
        else
            fail();
        return;
    }
    const auto contentLength = values("content-length");
    if (!contentLength) {
        m_step = Step::BodyToClose;
        return;
    }
    // Repeated, every value must be the same.
    std::optional<qint64> length;
    for (const QByteArray& value : contentLength->split(',')) {
        const auto n = strictNumber(value.trimmed(), 10);
        if (!n || (length && *length != *n)) {
            fail();
            return;
        }
        length = n;
    }
    if (*length > m_maxBody) {
        fail();
        return;
    }
    m_remaining = *length;
    if (m_remaining == 0)
        m_state = State::Done;
    else
        m_step = Step::FixedBody;
}

// "1a" or "1a;name=value"; a zero size is the last chunk, trailers follow.
bool ReplyReader::readChunkSize(const QByteArray& line)
{
    const qsizetype semicolon = line.indexOf(';');
    const auto size = strictNumber(QByteArrayView(line).first(semicolon < 0 ? line.size() : semicolon).trimmed(), 16);
    if (!size || *size > m_maxBody - m_body.size())
        return false;
    m_remaining = *size;
    m_step = *size == 0 ? Step::Trailers : Step::ChunkData;
    return true;
}

} // namespace http
