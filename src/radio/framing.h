#pragma once
// Cutting the radio's answers out of the received bytes. Pure functions over
// a small state, so the whole receive path can be tested without a port.

#include <QByteArray>
#include <QList>
#include <functional>

namespace framing {

// Markers of the frames the poll and the identification query produce.
extern const QByteArray PollStart;      // "PS1;"
extern const QByteArray IdentStart;     // "PS1"
extern const QByteArray RadioOffStart;  // "PS0"
const QList<QByteArray>& pollFrameEnds();    // ";EX1410;" .. ";EX1414;"
const QList<QByteArray>& identFrameEnds();   // ";ID0670;", ";ID0570;"
const QList<QByteArray>& semicolonEnd();     // ";"
const QList<QByteArray>& semicolonNulEnd();  // ";" NUL

// Above this much unframed text the buffer keeps only its last KeepBytes.
constexpr qsizetype MaxUnframedBytes = 16 * 1024;
constexpr qsizetype KeepBytes = 4 * 1024;

// First index at or after start where sub occurs in s, -1 when none.
qsizetype PosFrom(const QByteArray& sub, const QByteArray& s, qsizetype start);

enum class StartRule {
    Anywhere,
    // Only at the very start of the buffer or right after ";" or NUL: a
    // radio-off answer never sits inside another answer's text.
    AnswerBoundary,
};

// Cuts the first frame that begins with `start` and ends with the first of
// `ends` (in list order) found at or after it; the frame is removed from the
// buffer. Returns false, leaving buffer untouched and frame empty, when the
// start or every end is missing.
bool CutFrame(QByteArray& buffer, const QByteArray& start, const QList<QByteArray>& ends,
              QByteArray& frame, StartRule rule = StartRule::Anywhere);

// Appends one arrival to rxBuffer (the receive accumulator) and tries the
// four cuts in order (poll frame when the radio has named itself, radio-off
// with NUL, radio-off, identification), each on what the earlier ones left
// of a working copy. Every frame empties rxBuffer and is
// handed to onFrame before the next cut is tried; when onFrame throws, the
// remaining cuts are skipped and the exception propagates.
// radioNamed is asked right before the poll cut.
void cutPollArrival(QByteArray& rxBuffer, const QByteArray& arrival,
                    const std::function<bool()>& radioNamed,
                    const std::function<void(const QByteArray& frame)>& onFrame);

// The C4FM window's branch: appends the arrival and, when the radio has
// named itself and "SPR" with at least eight further bytes is there, takes
// those nine bytes as sprReply and empties the buffer. Returns true when a
// reply was cut.
bool cutMemoryReplyArrival(QByteArray& rxBuffer, QByteArray& sprReply, const QByteArray& arrival,
                           bool radioNamed);

// Applies the bound on unframed text.
void boundBuffer(QByteArray& buffer);

// The head an answer to `command` begins with: its letters and the item
// or memory address it names ("EX119" for "EX119;", "MG" for "MG;", "SPR"
// and the two address bytes for a memory read), "A;" for a memory write
// (its acknowledgement). Empty for an empty command.
QByteArray answerHead(const QByteArray& command);

// The size of the frame `rest` begins with: a memory read's 9-byte reply
// (cut by length: its bytes may be anything, ";" included) or text up to
// ";"; 0 while the frame has not arrived whole.
qsizetype frameSize(QByteArrayView rest);

// Whether a whole frame answers `command`: it begins with the command's
// head, and it is a memory reply exactly when the command is a memory read.
bool frameAnswers(const QByteArray& command, QByteArrayView frame);

// The commands one write carried, each whole: memory reads (7 bytes) and
// writes (9 bytes) by length, everything else up to ";".
QList<QByteArray> splitCommands(const QByteArray& written);

// The answer to one query, looked for in what has arrived since the query
// was written. Only a whole frame that answers the query (frameAnswers)
// counts; frames before it, such as a late answer to an earlier query, are
// passed over. A refusal "?;" ends the search, except for the first
// `strayRefusals` of them: that many commands written before the query may
// still be refused, and the radio answers in order, so such a "?;" may be
// theirs and the query's own answer may follow it.
struct QueryAnswer
{
    enum class State {
        Arriving, // nothing that ends the wait yet
        Answered, // `answer` holds the frame
        Refused,  // "?;"
        Garbled,  // a frame with the right head but not the answer's form
    };
    State state = State::Arriving;
    QByteArray answer;
    // The "?;" passed over as possibly an earlier command's.
    int passedRefusals = 0;
};
QueryAnswer findAnswer(const QByteArray& query, const QByteArray& received, int strayRefusals = 0);

} // namespace framing
