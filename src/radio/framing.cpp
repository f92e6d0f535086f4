/*
 * Cuts the radio's answers out of the bytes the port delivers and matches a query to its own
 * answer. For polling, each arrival is added to an rx buffer, and CutFrame is tried on a copy for
 * a poll frame, a radio-off answer and an identification frame; any cut hands that frame on and
 * clears the buffer. Memory replies are cut by their fixed length. For a single query, findAnswer
 * walks the received bytes frame by frame, with frameSize setting each frame's length and
 * frameAnswers comparing it against answerHead, and passes over the given number of "?;" refusals
 * first.
 */
#include "radio/framing.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace framing {

const QByteArray PollStart = QByteArrayLiteral("PS1;");
const QByteArray IdentStart = QByteArrayLiteral("PS1");
const QByteArray RadioOffStart = QByteArrayLiteral("PS0");

const QList<QByteArray>& pollFrameEnds()
{
    // A poll frame ends with the EX141 answer, whose last digit is 0 to 4.
    static const QList<QByteArray> ends{";EX1410;", ";EX1411;", ";EX1412;", ";EX1413;", ";EX1414;"};
    return ends;
}

const QList<QByteArray>& identFrameEnds()
{
    static const QList<QByteArray> ends{";ID0670;", ";ID0570;"};
    return ends;
}

const QList<QByteArray>& semicolonEnd()
{
    static const QList<QByteArray> ends{";"};
    return ends;
}

const QList<QByteArray>& semicolonNulEnd()
{
    // The length 2 keeps the NUL byte; built from the literal alone, the array would stop after
    // ';'.
    static const QList<QByteArray> ends{QByteArray(";\0", 2)};
    return ends;
}

qsizetype PosFrom(const QByteArray& sub, const QByteArray& s, qsizetype start)
{
    // An empty `sub` or a `start` outside 0..size gives -1 and not a match.
    if (sub.isEmpty() || start < 0 || start > s.size())
        return -1;
    return s.indexOf(sub, start);
}

namespace {

qsizetype findStart(const QByteArray& buffer, const QByteArray& start, StartRule rule)
{
    qsizetype p = buffer.indexOf(start);
    if (rule == StartRule::Anywhere)
        return p;
    // With AnswerBoundary a start counts only at the buffer's head or right after ';' or NUL.
    // "PS0" lying inside another answer's bytes is skipped, and the search goes on after it.
    while (p >= 0) {
        if (p == 0 || buffer.at(p - 1) == ';' || buffer.at(p - 1) == '\0')
            return p;
        p = buffer.indexOf(start, p + 1);
    }
    return -1;
}

// Every cut of cutPollArrival needs one of these in the buffer: a poll end,
// an identification end or a radio-off answer. Looking for them spares the
// four cuts to the many arrivals that end no frame.
bool mayEndAFrame(const QByteArray& buffer)
{
    const auto holds = [&buffer](std::string_view marker) {
        return ::memmem(buffer.constData(), size_t(buffer.size()), marker.data(), marker.size()) != nullptr;
    };
    return holds(";EX141") || holds("PS0") || holds(";ID0");
}

} // namespace

bool CutFrame(QByteArray& buffer, const QByteArray& start, const QList<QByteArray>& ends,
              QByteArray& frame, StartRule rule)
{
    frame.clear();
    if (start.isEmpty() || ends.isEmpty())
        return false;
    const qsizetype p = findStart(buffer, start, rule);
    if (p < 0)
        return false;
    // Ends are tried in list order, and the first one found after the start wins even if another
    // end lies nearer. The frame includes its end and is removed from `buffer`.
    for (const QByteArray& m : ends) {
        const qsizetype q = PosFrom(m, buffer, p);
        if (q >= 0) {
            const qsizetype len = q + m.size() - p;
            frame = buffer.mid(p, len);
            buffer.remove(p, len);
            return true;
        }
    }
    return false;
}

void boundBuffer(QByteArray& buffer)
{
    // Only the last KeepBytes are kept once MaxUnframedBytes is exceeded, so unframed noise cannot
    // grow the buffer without limit.
    if (buffer.size() > MaxUnframedBytes)
        buffer = buffer.right(KeepBytes);
}

void cutPollArrival(QByteArray& rxBuffer, const QByteArray& arrival,
                    const std::function<bool()>& radioNamed,
                    const std::function<void(const QByteArray& frame)>& onFrame)
{
    rxBuffer.append(arrival);
    if (!mayEndAFrame(rxBuffer)) {
        boundBuffer(rxBuffer);
        return;
    }
    // Cuts work on a copy, and each one removes its frame so the next cut does not see it. Any
    // delivery clears all of rxBuffer, and bytes still left in `work` are dropped with it.
    QByteArray work = rxBuffer;
    QByteArray frame;

    auto deliver = [&] {
        rxBuffer.clear();
        onFrame(frame);
    };

    if (radioNamed() && CutFrame(work, PollStart, pollFrameEnds(), frame))
        deliver();
    // The NUL-ended radio-off answer is tried before the plain one, so its trailing NUL goes out
    // with the frame.
    if (CutFrame(work, RadioOffStart, semicolonNulEnd(), frame, StartRule::AnswerBoundary))
        deliver();
    if (CutFrame(work, RadioOffStart, semicolonEnd(), frame, StartRule::AnswerBoundary))
        deliver();
    if (CutFrame(work, IdentStart, identFrameEnds(), frame))
        deliver();

    boundBuffer(rxBuffer);
}

bool cutMemoryReplyArrival(QByteArray& rxBuffer, QByteArray& sprReply, const QByteArray& arrival,
                           bool radioNamed)
{
    rxBuffer.append(arrival);
    bool cut = false;
    if (radioNamed) {
        const qsizetype p = rxBuffer.indexOf("SPR");
        // A reply counts only once the 9 bytes from "SPR" onward have all come; the whole buffer
        // is then cleared.
        if (p >= 0 && rxBuffer.size() - p >= 9) {
            sprReply = rxBuffer.mid(p, 9);
            rxBuffer.clear();
            cut = true;
        }
    }
    boundBuffer(rxBuffer);
    return cut;
}

namespace {
constexpr qsizetype MemoryReadRequestSize = 7;
constexpr qsizetype MemoryWriteRequestSize = 9;
constexpr qsizetype MemoryReplySize = 9;
} // namespace

QByteArray answerHead(const QByteArray& command)
{
    // A memory write is answered by "A;". A memory read is matched on its first five bytes, and
    // any other command on its text without the final ';', e.g. "FA;" is matched by "FA".
    if (command.startsWith("SPW"))
        return QByteArrayLiteral("A;");
    if (command.startsWith("SPR"))
        return command.left(5);
    return command.endsWith(';') ? command.chopped(1) : command;
}

qsizetype frameSize(QByteArrayView rest)
{
    // 0 means the frame has not all come yet; a memory reply is 9 bytes whatever they hold.
    if (rest.startsWith("SPR"))
        return rest.size() >= MemoryReplySize ? MemoryReplySize : 0;
    const qsizetype end = rest.indexOf(';');
    return end < 0 ? 0 : end + 1;
}

bool frameAnswers(const QByteArray& command, QByteArrayView frame)
{
    const QByteArray head = answerHead(command);
    // A memory reply is cut by length; whatever its first letters, it never
    // answers a query of another kind.
    return !head.isEmpty() && frame.startsWith(head) && frame.startsWith("SPR") == command.startsWith("SPR");
}

QList<QByteArray> splitCommands(const QByteArray& written)
{
    QList<QByteArray> commands;
    qsizetype p = 0;
    while (p < written.size()) {
        const QByteArrayView rest = QByteArrayView(written).sliced(p);
        qsizetype size = 0;
        // Memory requests are cut by their fixed sizes (7 for read, 9 for write) and the rest at
        // ';'. A tail without ';' is taken whole as the last command.
        if (rest.startsWith("SPR"))
            size = std::min(rest.size(), MemoryReadRequestSize);
        else if (rest.startsWith("SPW"))
            size = std::min(rest.size(), MemoryWriteRequestSize);
        else if (const qsizetype end = rest.indexOf(';'); end >= 0)
            size = end + 1;
        else
            size = rest.size();
        commands << rest.first(size).toByteArray();
        p += size;
    }
    return commands;
}

QueryAnswer findAnswer(const QByteArray& query, const QByteArray& received, int strayRefusals)
{
    const bool memoryRead = query.startsWith("SPR");
    const QByteArrayView all(received);
    QueryAnswer found;
    qsizetype p = 0;
    while (p < all.size()) {
        const QByteArrayView rest = all.sliced(p);
        if (rest.startsWith("?;")) {
            // The first `strayRefusals` "?;" are counted as earlier commands' refusals and passed
            // over, and the next one refuses this query. With strayRefusals 1, "?;?;" gives
            // Refused with passedRefusals 1.
            if (found.passedRefusals >= strayRefusals)
                return {QueryAnswer::State::Refused, QByteArrayLiteral("?;"), found.passedRefusals};
            ++found.passedRefusals;
            p += 2;
            continue;
        }
        const qsizetype size = frameSize(rest);
        // A frame that is still incomplete ends the walk and returns what was found so far, with
        // the refusals passed.
        if (size == 0)
            return found;
        const QByteArrayView frame = rest.first(size);
        if (frameAnswers(query, frame)) {
            // A memory read's 9 bytes that do not end in ';' are reported as Garbled rather than
            // returned as an answer.
            if (memoryRead && frame.back() != ';')
                return {QueryAnswer::State::Garbled, {}, found.passedRefusals};
            return {QueryAnswer::State::Answered, frame.toByteArray(), found.passedRefusals};
        }
        // Frames that answer other commands are stepped over.
        p += size;
    }
    return found;
}

} // namespace framing
