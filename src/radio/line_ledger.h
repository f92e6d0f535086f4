#pragma once
// What the line to the radio may still bring. The radio answers its
// commands in order and names no command in its answers, so an answer that
// comes after its query gave up looks just like the answer to the next
// query with the same letters, and a late "?;" like the refusal of whatever
// was asked next. A ledger, one per port, keeps the commands written whose
// answers have not been seen, takes note of the frames read, and tells the
// exchanges (delay.h):
//  - whether a query that went unanswered may still be answered: the line
//    is then unsettled, and the next exchange first waits (bounded) until
//    that answer has come and been dropped, or until it counts as lost;
//  - how many "?;" ahead of a query's answer may belong to commands written
//    before it (a set command the radio takes says nothing, so its refusal
//    may still be on its way).
// An answer counts as lost LateAnswerBoundMs after its command. Once a
// command's answer has come, every command written before it has been
// answered or never will be: the radio keeps their order.

#include <QByteArray>
#include <QObject>

#include <deque>

class RadioPort;

class LineLedger : public QObject
{
    Q_OBJECT
public:
    // How long after its command an answer may still come; what comes
    // later is taken for lost. Answers 600 to 900 ms late arrive within
    // about 130 ms of their due time, on a loaded machine and on a 4800
    // baud line too (bench: late_answers): the bound leaves half a second
    // beyond the latest of them.
    static constexpr int LateAnswerBoundMs = 1500;
    // After a "?;" that may refuse an earlier command, how long the query's
    // own answer is still waited for past the read-on: the radio sends it
    // right behind the "?;" (at most 36 ms behind on a 4800 baud line,
    // bench: late_answers), so when nothing follows, the "?;" was the
    // query's.
    static constexpr int RefusalFollowMs = 150;
    // A frame begun before a wait is waited for until it is whole, or until
    // the line has been quiet this long.
    static constexpr int QuietMs = 50;

    // The port's ledger, made on first use; it lives as long as the port.
    static LineLedger* of(RadioPort* port);

    // The number the next command written will be known by.
    quint64 nextSeq() const { return m_nextSeq; }
    // Commands written before `seq` whose answer or refusal may still come.
    int pendingBefore(quint64 seq);
    // The command `seq` is a query that went unanswered: its answer is owed
    // until it comes or counts as lost.
    void expectAnswer(quint64 seq);
    // Commands written earlier that ask what `query` asks (the same answer
    // head: a refresh's read still on its way) and have had no answer yet:
    // their answers are owed, as they would come first with the same
    // letters. A set command with more letters is not one of them.
    void expectAnswersLike(const QByteArray& query);
    // Whether an owed answer may still come, and whether the frames read so
    // far end inside one.
    bool owesAnswer();
    bool midFrame() const { return !m_carry.isEmpty(); }
    // Everything read from the port, by whoever read it, in order.
    void take(const QByteArray& bytes);
    // Forgets a frame's beginning whose rest never came.
    void dropCarry() { m_carry.clear(); }
    // The line has been drained until quiet with nothing of one's own on
    // it (the port's hand-over): every command written so far has had its
    // answer, except the owed ones, whose answers may still come.
    void forgetAllButOwed();

    // What a write carried (connected to RadioPort::commandWritten); public
    // for tests that feed a ledger without a port.
    void noteWritten(const QByteArray& bytes);

    explicit LineLedger(QObject* parent = nullptr);

private:
    struct Written
    {
        quint64 seq = 0;
        qint64 atMs = 0;
        QByteArray command;
        bool owed = false;
    };
    void prune();
    void frameRead(QByteArrayView frame);

    std::deque<Written> m_written;
    quint64 m_nextSeq = 0;
    QByteArray m_carry;
};

// A monotonic millisecond clock shared by the ledger and its users.
qint64 lineClockMs();
