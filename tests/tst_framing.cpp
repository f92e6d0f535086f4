// Cutting the radio's answers out of the received bytes, and the wait that
// keeps the window alive.

#include "memory/channel_answers.h"
#include "radio/delay.h"
#include "radio/line_ledger.h"
#include "radio/framing.h"
#include "radio/query_order.h"
#include "radio/radio_memory.h"

#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace framing;

namespace {

const QByteArray Poll =
    "PS1;FA014074000;SM0000;PC100;AG0040;RG0255;SC0;IF001014074000+000000200000;LK0;"
    "MT00114507400000+000000004000000        ;CN01000;CN00000;NA00;RM5000;RM4000;RM8194;RM6000;"
    "BY00;AG0040;RG0255;MX0;RM5000;RM4000;RM8194;RM6000;TX0;RA00;PA00;BC00;CO010100;CO00000;"
    "NR00;BP01010;BP00000;RL001;IS0+0000;SH008;AC000;SQ0000;NB00;GT004;EX1410;";

QByteArray nul(const char* text, qsizetype n) { return QByteArray(text, n); }

// The text as a paced line hands it over: a few bytes at a time.
QList<QByteArray> pieces(const QByteArray& text, qsizetype size)
{
    QList<QByteArray> out;
    for (qsizetype at = 0; at < text.size(); at += size)
        out << text.mid(at, size);
    return out;
}

struct Result
{
    QList<QByteArray> frames;
    QByteArray rest;
};

Result feed(const QList<QByteArray>& arrivals, bool named, QByteArray start = {})
{
    QByteArray buffer = start;
    Result r;
    for (const QByteArray& a : arrivals)
        cutPollArrival(buffer, a, [named] { return named; }, [&](const QByteArray& f) { r.frames << f; });
    r.rest = buffer;
    return r;
}

} // namespace

class TestFraming : public QObject
{
    Q_OBJECT
private slots:
    void posFromAndCutFrame()
    {
        QCOMPARE(PosFrom("AB", "xxABxAB", 0), 2);
        QCOMPARE(PosFrom("AB", "xxABxAB", 3), 5);
        QCOMPARE(PosFrom("AB", "xxABxAB", 6), -1);
        QCOMPARE(PosFrom("", "xx", 0), -1);

        // The end markers are tried in list order, not by position.
        QByteArray buf = "noisePS1;A;EX1411;B;EX1410;tail";
        QByteArray frame;
        QVERIFY(CutFrame(buf, "PS1;", pollFrameEnds(), frame));
        QCOMPARE(frame, QByteArray("PS1;A;EX1411;B;EX1410;"));
        QCOMPARE(buf, QByteArray("noisetail"));

        // Start without an end: nothing changes.
        buf = "PS1;FA014074000;";
        QVERIFY(!CutFrame(buf, "PS1;", pollFrameEnds(), frame));
        QVERIFY(frame.isEmpty());
        QCOMPARE(buf, QByteArray("PS1;FA014074000;"));
    }

    void cutting_data()
    {
        QTest::addColumn<QList<QByteArray>>("arrivals");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QByteArray>("rest");

        using L = QList<QByteArray>;
        QTest::newRow("identification") << L{"PS1;ID0670;"} << false << L{"PS1;ID0670;"} << QByteArray();
        QTest::newRow("identification FT-991") << L{"PS1;", "ID0570;"} << false << L{"PS1;ID0570;"}
                                               << QByteArray();
        QTest::newRow("radio off") << L{"PS0;"} << true << L{"PS0;"} << QByteArray();
        QTest::newRow("radio off with NUL") << L{nul("PS0;\0", 5)} << true << L{nul("PS0;\0", 5)}
                                            << QByteArray();
        QTest::newRow("poll in two pieces") << L{Poll.left(100), Poll.mid(100)} << true << L{Poll}
                                            << QByteArray();
        // Every marker split somewhere across the arrivals.
        for (const qsizetype size : {1, 3, 5, 7})
            QTest::addRow("poll in pieces of %d", int(size)) << pieces(Poll, size) << true << L{Poll}
                                                             << QByteArray();
        QTest::newRow("radio off split") << L{"P", "S", "0", ";"} << true << L{"PS0;"} << QByteArray();
        QTest::newRow("identification split in its end") << L{"PS1;ID06", "70;"} << false << L{"PS1;ID0670;"}
                                                          << QByteArray();
        QTest::newRow("two polls in one arrival") << L{Poll + Poll} << true << L{Poll} << QByteArray();
        QTest::newRow("poll before the radio named itself") << L{Poll} << false << L{} << Poll;
        QTest::newRow("noise stays") << L{"xyz;", "FA;"} << true << L{} << QByteArray("xyz;FA;");
        QTest::newRow("noise before a frame is dropped") << L{"junk;PS1;ID0670;"} << false
                                                         << L{"PS1;ID0670;"} << QByteArray();
        // A channel name holding "PS0" is no radio-off answer.
        QTest::newRow("PS0 inside a channel name")
            << L{"PS1;FA014074000;MT00114507400000+000000004000000GPS0        ;", "CN01000;EX1412;"} << true
            << L{"PS1;FA014074000;MT00114507400000+000000004000000GPS0        ;CN01000;EX1412;"}
            << QByteArray();
        QTest::newRow("radio off after a NUL") << L{nul("\0PS0;", 5)} << true << L{"PS0;"} << QByteArray();
        QTest::newRow("radio off then identification")
            << L{"PS0;PS1;ID0670;"} << false << L{"PS0;", "PS1;ID0670;"} << QByteArray();
    }

    void cutting()
    {
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(bool, named);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QByteArray, rest);
        const Result r = feed(arrivals, named);
        QCOMPARE(r.frames, frames);
        QCOMPARE(r.rest, rest);
    }

    void decodeErrorSkipsTheRemainingCuts()
    {
        QByteArray buffer;
        int calls = 0;
        try {
            cutPollArrival(buffer, Poll + "PS0;", [] { return true; }, [&](const QByteArray&) {
                ++calls;
                throw std::runtime_error("bad slot");
            });
            QFAIL("the error must reach the caller");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(calls, 1);
        QVERIFY(buffer.isEmpty());
        // The next arrival is handled normally.
        QList<QByteArray> frames;
        cutPollArrival(buffer, "PS0;", [] { return true; }, [&](const QByteArray& f) { frames << f; });
        QCOMPARE(frames, QList<QByteArray>{"PS0;"});
    }

    void unframedTextIsBounded()
    {
        QByteArray buffer;
        QByteArray noise;
        for (int i = 0; i < 17 * 1024; ++i)
            noise.append(char('a' + i % 26));
        cutPollArrival(buffer, noise, [] { return true; }, [](const QByteArray&) {});
        QCOMPARE(buffer.size(), KeepBytes);
        QCOMPARE(buffer, noise.right(KeepBytes));
        // Below the bound everything is kept, so a slow frame still completes.
        QByteArray small;
        cutPollArrival(small, noise.left(MaxUnframedBytes), [] { return true; }, [](const QByteArray&) {});
        QCOMPARE(small.size(), MaxUnframedBytes);
    }

    void memoryReplyForTheC4fmWindow()
    {
        // Address, data and check byte may be ";" or NUL: the reply is cut
        // by length, never by its ";".
        const QByteArray reply = nul("SPR;\0;\0;;", 9);
        QByteArray buffer, spr;
        QVERIFY(!cutMemoryReplyArrival(buffer, spr, reply.left(6), true));
        QVERIFY(cutMemoryReplyArrival(buffer, spr, reply.mid(6) + "PS1;", true));
        QCOMPARE(spr, reply);
        QVERIFY(buffer.isEmpty());
        // Not before the radio has named itself.
        QByteArray unnamed, none;
        QVERIFY(!cutMemoryReplyArrival(unnamed, none, reply, false));
        QCOMPARE(unnamed, reply);
        QVERIFY(none.isEmpty());
    }

    void framesAreMatchedToTheirQueries()
    {
        polling::QueryOrder order;
        QCOMPARE(order.answered(0), quint64(0)); // nothing asked yet
        QCOMPARE(order.sent(0), quint64(1));
        QCOMPARE(order.sent(140), quint64(2));
        QCOMPARE(order.answered(150), quint64(1));
        QCOMPARE(order.sent(280), quint64(3));
        QCOMPARE(order.answered(300), quint64(2));
        QCOMPARE(order.answered(400), quint64(3));
        QCOMPARE(order.answered(410), quint64(0)); // an answer nobody asked for
        // An answer that never comes is given up, so later frames are not
        // taken for older queries than they answer.
        order.sent(1000);                         // 4, lost
        order.sent(1000 + polling::QueryOrder::LifetimeMs); // 5
        QCOMPARE(order.answered(1001 + polling::QueryOrder::LifetimeMs), quint64(5));
        QCOMPARE(order.lastSent(), quint64(5));
    }

    // Only a whole frame that starts with the query's head answers it; what
    // came before it (a late answer to an earlier query) is passed over.
    void answersMatchTheirQuery_data()
    {
        using S = QueryAnswer::State;
        const QByteArray call = radiomem::memoryReadRequest(0x013E);
        // The reply to 0x013E with ";" and "?" among its bytes.
        QByteArray odd("SPR\x01\x3E;?", 7);
        odd += char(radiomem::MemoryChecksum(odd));
        odd += ';';
        QByteArray other("SPR\x01\x40" "AB", 7);
        other += char(radiomem::MemoryChecksum(other));
        other += ';';
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("prompt") << QByteArray("MG;") << QByteArray("MG042;") << int(S::Answered) << QByteArray("MG042;");
        QTest::newRow("after a late one") << QByteArray("PL;") << QByteArray("MG042;PL077;") << int(S::Answered)
                                          << QByteArray("PL077;");
        QTest::newRow("only a late one") << QByteArray("PR1;") << QByteArray("PR01;") << int(S::Arriving)
                                         << QByteArray();
        QTest::newRow("item of another") << QByteArray("EX119;") << QByteArray("EX120-05;") << int(S::Arriving)
                                         << QByteArray();
        QTest::newRow("item") << QByteArray("EX119;") << QByteArray("EX120-05;EX11903;") << int(S::Answered)
                              << QByteArray("EX11903;");
        QTest::newRow("half") << QByteArray("MG;") << QByteArray("MG04") << int(S::Arriving) << QByteArray();
        QTest::newRow("refused") << QByteArray("MG;") << QByteArray("EX120-05;?;") << int(S::Refused)
                                 << QByteArray("?;");
        QTest::newRow("memory after another address")
            << call << other + odd << int(S::Answered) << odd;
        QTest::newRow("memory, another address") << call << other << int(S::Arriving) << QByteArray();
        // ";?;" inside the reply's bytes is no refusal.
        QTest::newRow("memory, 8 of 9 bytes") << call << odd.chopped(1) << int(S::Arriving) << QByteArray();
        QTest::newRow("memory, no end") << call << odd.chopped(1) + 'x' << int(S::Garbled) << QByteArray();
        QTest::newRow("memory after text") << call << QByteArray("FA014074000;") + odd << int(S::Answered) << odd;
        const QByteArray write = radiomem::memoryWriteRequest(0x013E, 'D', 'L');
        QTest::newRow("acknowledgement after a late reply") << write << other + "A;" << int(S::Answered)
                                                            << QByteArray("A;");
        QTest::newRow("no acknowledgement") << write << QByteArray("AG0040;") << int(S::Arriving) << QByteArray();
        QTest::newRow("write refused") << write << QByteArray("?;") << int(S::Refused) << QByteArray("?;");
        // A memory reply is cut by length and answers only a memory read,
        // whatever letters its cut leaves at the front.
        QTest::newRow("query against a memory reply") << QByteArray("S;") << other << int(S::Arriving)
                                                      << QByteArray();
        QTest::newRow("query after a memory reply") << QByteArray("S;") << other + "FA014074000;" << int(S::Arriving)
                                                    << QByteArray();
    }
    void answersMatchTheirQuery()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, received);
        QFETCH(int, state);
        QFETCH(QByteArray, answer);
        const QueryAnswer found = findAnswer(query, received);
        QCOMPARE(int(found.state), state);
        QCOMPARE(found.answer, answer);
    }

    // A "?;" ahead of the answer may refuse a command written before the
    // query (as many as may still be refused): it is passed over, and only
    // one beyond them is the query's refusal.
    void refusalsOfEarlierCommands_data()
    {
        using S = QueryAnswer::State;
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("stray");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("passed");
        QTest::newRow("answer behind an earlier refusal") << QByteArray("?;FA014074000;") << 1 << int(S::Answered)
                                                         << 1;
        QTest::newRow("refusal, answer still to come") << QByteArray("?;") << 1 << int(S::Arriving) << 1;
        QTest::newRow("nothing may be stray") << QByteArray("?;FA014074000;") << 0 << int(S::Refused) << 0;
        QTest::newRow("one more than may be stray") << QByteArray("?;?;") << 1 << int(S::Refused) << 1;
        QTest::newRow("behind two") << QByteArray("?;AG0040;?;FA021074000;") << 3 << int(S::Answered) << 2;
    }
    void refusalsOfEarlierCommands()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, stray);
        QFETCH(int, state);
        QFETCH(int, passed);
        const QueryAnswer found = findAnswer("FA;", received, stray);
        QCOMPARE(int(found.state), state);
        QCOMPARE(found.passedRefusals, passed);
        if (found.state == QueryAnswer::State::Answered)
            QVERIFY(found.answer.startsWith("FA0"));
    }

    // A channel answer is whole only with its ";" in its place: 41 bytes
    // without it are a noise byte shifting the fields, not a channel.
    void channelAnswers_data()
    {
        using A = chanxfer::Answer;
        const QByteArray whole = "MT005" + QByteArray(35, '0') + ';';
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("judged");
        QTest::newRow("whole") << whole << int(A::Whole);
        QTest::newRow("empty channel") << QByteArray("?;") << int(A::Whole);
        QTest::newRow("arriving") << whole.left(30) << int(A::Arriving);
        QTest::newRow("40 bytes, no ;") << whole.left(40) << int(A::Arriving);
        QTest::newRow("41 bytes, no ;") << whole.left(40) + 'X' << int(A::Wrong);
        QTest::newRow("; early") << whole.left(39) + ";;" << int(A::Wrong);
        QTest::newRow("too long") << whole + 'X' << int(A::Wrong);
        QTest::newRow("another channel") << "MT006" + whole.mid(5) << int(A::Wrong);
    }
    void channelAnswers()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, judged);
        QCOMPARE(int(chanxfer::judgeChannelAnswer(received, 5)), judged);
    }

    // The ledger of a line: what was written and not yet answered, how a
    // frame read settles the commands before it, and a "?;" one of them.
    void lineLedger()
    {
        LineLedger ledger;
        ledger.noteWritten("AG0100;");
        ledger.noteWritten(QByteArray("FA;") + radiomem::memoryReadRequest(0x013E));
        QCOMPARE(ledger.nextSeq(), quint64(3));
        QCOMPARE(ledger.pendingBefore(3), 3);
        QCOMPARE(ledger.pendingBefore(1), 1);
        // The memory read gave up: its reply is owed.
        ledger.expectAnswer(2);
        QVERIFY(ledger.owesAnswer());
        // The set's refusal, then the frequency in two pieces.
        ledger.take("?;FA0140");
        QVERIFY(ledger.midFrame());
        QCOMPARE(ledger.pendingBefore(3), 2);
        ledger.take("74000;");
        QVERIFY(!ledger.midFrame());
        QCOMPARE(ledger.pendingBefore(3), 1);
        QVERIFY(ledger.owesAnswer());
        // Another address's reply is no answer to it; its own is.
        QByteArray other("SPR\x01\x40" "AB", 7);
        other += char(radiomem::MemoryChecksum(other)) + QByteArray(";");
        ledger.take(other);
        QVERIFY(ledger.owesAnswer());
        QByteArray own("SPR\x01\x3E" "DL", 7);
        own += char(radiomem::MemoryChecksum(own)) + QByteArray(";");
        ledger.take(own);
        QVERIFY(!ledger.owesAnswer());
        QCOMPARE(ledger.pendingBefore(3), 0);
        // A drained line forgets what was answered, not what is owed.
        ledger.noteWritten("MG;");
        ledger.noteWritten("PL;");
        ledger.expectAnswer(4);
        ledger.forgetAllButOwed();
        QCOMPARE(ledger.pendingBefore(5), 1);
        QVERIFY(ledger.owesAnswer());
        // A query that waits for its answer takes the frame before an
        // earlier command that the same frame could answer (its answer read
        // by someone else, or a set command that answers nothing).
        ledger.noteWritten("PL077;");
        ledger.noteWritten("PL;");
        ledger.expectAnswer(6);
        ledger.take("PL077;");
        QVERIFY(ledger.owesAnswer());
        ledger.take("PL077;");
        QVERIFY(!ledger.owesAnswer());
        // Asked again, a query owes the answer of the same query still on
        // its way (a refresh's read nobody waited on), not a set command's.
        ledger.noteWritten("EX031;EX0311;");
        QVERIFY(!ledger.owesAnswer());
        ledger.expectAnswersLike("EX031;");
        QVERIFY(ledger.owesAnswer());
        ledger.take("EX0311;");
        QVERIFY(!ledger.owesAnswer());
        QCOMPARE(ledger.pendingBefore(ledger.nextSeq()), 1);
    }

    void delayPumpsAtItsInterval_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("minPumps");
        QTest::addColumn<int>("maxPumps");
        QTest::newRow("main window, 50 ms: none") << 50 << MainPumpMs << 0 << 0;
        QTest::newRow("main window, 550 ms") << 550 << MainPumpMs << 4 << 6;
        QTest::newRow("tool window, 10 ms: none") << 10 << ToolPumpMs << 0 << 0;
        QTest::newRow("tool window, 210 ms") << 210 << ToolPumpMs << 8 << 11;
    }

    void delayPumpsAtItsInterval()
    {
        QFETCH(int, ms);
        QFETCH(int, interval);
        QFETCH(int, minPumps);
        QFETCH(int, maxPumps);
        // A 1 ms timer fires at most once per pass of the event queue, so its
        // count is the number of times the wait processed messages.
        QTimer probe;
        probe.setInterval(1);
        int ticks = 0;
        connect(&probe, &QTimer::timeout, this, [&] { ++ticks; });
        // A busy machine can stop the test for longer than a pump interval,
        // which moves, drops or adds a pump and ends the wait late (never
        // early): a disturbed wait is measured again, and one of a few must
        // keep to the figures.
        bool kept = false;
        for (int attempt = 0; attempt < 5 && !kept; ++attempt) {
            ticks = 0;
            probe.start();
            QElapsedTimer t;
            t.start();
            QVERIFY(DelayWithMessages(ms, interval));
            const qint64 took = t.elapsed();
            probe.stop();
            QVERIFY(took >= ms);
            kept = ticks >= minPumps && ticks <= maxPumps && took < ms + 60;
        }
        QVERIFY2(kept, qPrintable(QString::number(ticks)));
    }

    void delayReturnsAtOnceWhenAborted()
    {
        setDelaysAborted(true);
        QElapsedTimer t;
        t.start();
        const bool full = DelayWithMessages(2000);
        setDelaysAborted(false);
        QVERIFY(!full);
        QVERIFY(t.elapsed() < 100);
        // And a wait that is aborted from inside (the close begins while it runs).
        QTimer::singleShot(150, this, [] { setDelaysAborted(true); });
        t.restart();
        QVERIFY(!DelayWithMessages(3000, ToolPumpMs));
        setDelaysAborted(false);
        QVERIFY(t.elapsed() < 1000);
    }
};

QTEST_MAIN(TestFraming)
#include "tst_framing.moc"
