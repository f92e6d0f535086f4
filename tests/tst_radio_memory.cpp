// The radio-memory protocol: check bytes, replies and acknowledgements,
// and reads and writes against the simulated radio.

#include "radio/delay.h"
#include "radio/port_handover.h"
#include "radio/radio_memory.h"
#include "radio/radio_port.h"
#include "sim/radio_sim.h"

#include <QTest>

using namespace radiomem;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RadioMemoryError& e) {
        return e.message();
    }
    return QString();
}

// A query, how to change what the radio answers to it, and the answer (a
// memory reply's first seven bytes).
struct Asked
{
    QByteArray query;
    std::function<void(radiosim::RadioState&, int)> set;
    std::function<QByteArray(int)> answer;
};

Asked askedFor(const QString& name)
{
    if (name == QLatin1String("frequency"))
        return {"FA;", [](radiosim::RadioState& s, int v) { s.vfoA.frequency = 14000000 + v * 1000; },
                [](int v) { return "FA0" + QByteArray::number(14000000 + v * 1000) + ';'; }};
    if (name == QLatin1String("menu item"))
        return {"EX119;",
                [](radiosim::RadioState& s, int v) { s.menu[119] = QByteArray::number(v).rightJustified(2, '0'); },
                [](int v) { return "EX119" + QByteArray::number(v).rightJustified(2, '0') + ';'; }};
    const quint16 address = 0x01AB;
    return {memoryReadRequest(address),
            [](radiosim::RadioState& s, int v) {
                s.memoryImage[0x01AB] = char(v);
                s.memoryImage[0x01AC] = char(v + 1);
            },
            [](int v) {
                QByteArray r("SPR\x01\xAB", 5);
                r += char(v);
                r += char(v + 1);
                return r;
            }};
}

} // namespace

class TestRadioMemory : public QObject
{
    Q_OBJECT

    radiosim::RadioSim* radio = nullptr;
    RadioPort* port = nullptr;

    QList<QByteArray> memoryCommands() const
    {
        QList<QByteArray> out;
        for (const QByteArray& c : radio->loggedCommands())
            if (c.startsWith("SP"))
                out << c;
        return out;
    }

private slots:
    void init()
    {
        radio = new radiosim::RadioSim;
        const QString path = radio->start();
        QVERIFY2(!path.isEmpty(), qPrintable(radio->errorString()));
        port = new RadioPort;
        port->setDevice(path);
        port->setBaudRate(radio->state().catBaud);
        QVERIFY2(port->open(), qPrintable(port->errorString()));
    }

    void cleanup()
    {
        delete port;
        port = nullptr;
        delete radio;
        radio = nullptr;
    }

    void requests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("read $3249") << memoryReadRequest(0x3249) << bytes({'S', 'P', 'R', 0x32, 0x49, 0x70, ';'});
        QTest::newRow("read $80A0") << memoryReadRequest(0x80A0) << bytes({'S', 'P', 'R', 0x80, 0xA0, 0x15, ';'});
        QTest::newRow("read $FFFF") << memoryReadRequest(0xFFFF) << bytes({'S', 'P', 'R', 0xFF, 0xFF, 0xF3, ';'});
        QTest::newRow("write $3229 FE 81") << memoryWriteRequest(0x3229, 0xFE, 0x81)
                                          << bytes({'S', 'P', 'W', 0x32, 0x29, 0xFE, 0x81, 0xD4, ';'});
        QTest::newRow("write $0000 3B 00") << memoryWriteRequest(0x0000, ';', 0x00)
                                          << bytes({'S', 'P', 'W', 0x00, 0x00, ';', 0x00, 0x35, ';'});
    }

    void requests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expected);
        QCOMPARE(request, expected);
    }

    void acknowledgements_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("A;") << QByteArray("A;") << QString();
        QTest::newRow("nothing") << QByteArray() << QString(IncompleteResponse);
        QTest::newRow("A") << QByteArray("A") << QString(IncompleteResponse);
        QTest::newRow("A;A;") << QByteArray("A;A;") << QString(IncompleteResponse);
        QTest::newRow("?;") << QByteArray("?;") << QString(NegativeAck);
        QTest::newRow("AX") << QByteArray("AX") << QString(BadResponseFormat);
    }

    void acknowledgements()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QCOMPARE(errorOf([&] { checkWriteAck(reply); }), error);
    }

    void readReplies()
    {
        QVERIFY(isMemoryReadReply(QByteArray("SPR\x32\x29\x01;\x00;", 9)));
        QVERIFY(!isMemoryReadReply("?;"));
        QVERIFY(!isMemoryReadReply("FA14074000"));           // 10 bytes
        QVERIFY(!isMemoryReadReply("FA0140740"));            // 9 bytes, no SPR
        QVERIFY(!isMemoryReadReply(QByteArray("SPR\x32\x29\x01\x02\x03X", 9)));
    }

    void channelBits_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("bit");
        QTest::newRow("1") << 1 << 0x3229 << 0;
        QTest::newRow("8") << 8 << 0x3229 << 7;
        QTest::newRow("9") << 9 << 0x322A << 0;
        QTest::newRow("100") << 100 << 0x3235 << 3;
    }

    void channelBits()
    {
        QFETCH(int, channel);
        QFETCH(int, address);
        QFETCH(int, bit);
        const ChannelBit where = channelBit(channel);
        QCOMPARE(int(where.address), address);
        QCOMPARE(where.bit, bit);
    }

    void writeChangesTwoBytes()
    {
        QCOMPARE(errorOf([&] { WriteRadioMemory(port, 0x013E, QByteArray(1, 'S'), QByteArray(1, char(0xE9)), 20); }),
                 QString());
        const QByteArray image = radio->state().memoryImage;
        QCOMPARE(image.at(0x013E), 'S');
        QCOMPARE(quint8(image.at(0x013F)), quint8(0xE9));
    }

    void writeFailuresAreReported()
    {
        QCOMPARE(errorOf([&] { WriteRadioMemory(port, 32768, "a", "b", 20); }), QString(InvalidAddress));
        QCOMPARE(errorOf([&] { WriteRadioMemory(port, -1, "a", "b", 20); }), QString(InvalidAddress));
        QCOMPARE(errorOf([&] { WriteRadioMemory(port, 10, "ab", "b", 20); }), QString(DataNotSingle));
        QCOMPARE(errorOf([&] { WriteRadioMemory(port, 10, "a", "", 20); }), QString(DataNextNotSingle));
        QTest::qWait(100);
        QVERIFY(memoryCommands().isEmpty());

        radio->setAnswerError(true);
        QCOMPARE(errorOf([&] { WriteRadioMemory(port, 10, "a", "b", 20); }), QString(NegativeAck));
        radio->setAnswerError(false);
        // Without an acknowledgement the write is read back; with no
        // answer at all, its outcome stays unknown.
        radio->setDropAnswers(true);
        QCOMPARE(errorOf([&] { WriteRadioMemory(port, 10, "a", "b", 20); }), QString(UnknownReadBack));
    }

    void clearChannelBit()
    {
        radio->withState([](radiosim::RadioState& s) {
            for (int c = 1; c <= 100; ++c)
                s.setChannelInUse(c, true);
        });
        QCOMPARE(errorOf([&] { ClearChannelBit(port, 9, 20); }), QString());
        QCOMPARE(errorOf([&] { ClearChannelBit(port, 100, 20); }), QString());
        const radiosim::RadioState s = radio->state();
        for (int c = 1; c <= 100; ++c)
            QCOMPARE(s.channelInUse(c), c != 9 && c != 100);
        QCOMPARE(errorOf([&] { ClearChannelBit(port, 0, 20); }), QString(InvalidChannel));
        QCOMPARE(errorOf([&] { ClearChannelBit(port, 101, 20); }), QString(InvalidChannel));
    }

    void clearChannelBitWritesNothingWithoutAProperReply()
    {
        // The radio's RS-232 port answers "?;" to a read.
        radio->setConnection(radiosim::Connection::Rs232);
        QCOMPARE(errorOf([&] { ClearChannelBit(port, 9, 20); }), QString(InvalidResponseLength));
        radio->setConnection(radiosim::Connection::Usb);
        for (const QByteArray& c : memoryCommands())
            QVERIFY2(!c.startsWith("SPW"), c.toHex().constData());
    }

    // A query whose answer comes 600, 700 or 900 ms late (past the half
    // second it is read on for) reads nothing or what the radio held when
    // it was asked; the same query asked again after the radio's value has
    // changed takes its own answer, never the late one.
    void lateAnswerIsNoLaterQuerysAnswer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("late");
        for (const char* kind : {"frequency", "menu item", "memory read"})
            for (int late : {600, 700, 900})
                QTest::addRow("%s, %d ms late", kind, late) << QString::fromLatin1(kind) << late;
    }
    void lateAnswerIsNoLaterQuerysAnswer()
    {
        QFETCH(QString, kind);
        QFETCH(int, late);
        const Asked asked = askedFor(kind);
        const QByteArray head = asked.query.startsWith("SPR") ? asked.query.left(5) : asked.query.chopped(1);
        radio->withState([&](radiosim::RadioState& s) { asked.set(s, 3); });
        radio->addFaultRule({head, 1, radiosim::FaultRule::Action::Delay, late, 1});
        const QByteArray first = AskRadio(port, asked.query, 50, 20);
        QVERIFY2(first.isEmpty() || first.startsWith(asked.answer(3)), first.toHex().constData());
        radio->withState([&](radiosim::RadioState& s) { asked.set(s, 6); });
        const QByteArray second = AskRadio(port, asked.query, 50, 20);
        QVERIFY2(second.startsWith(asked.answer(6)), second.toHex().constData());
    }

    // The frequency read gave up (its answer 700 ms late), then the
    // frequency was set: the read-back shows the set one.
    void readBackAfterALateAnswer()
    {
        radio->addFaultRule({"FA", 1, radiosim::FaultRule::Action::Delay, 700, 1});
        QCOMPARE(AskRadio(port, "FA;", 50, 20), QByteArray());
        port->writeCommand("FA021074000;");
        QCOMPARE(AskRadio(port, "FA;", 50, 20), QByteArray("FA021074000;"));
        QCOMPARE(radio->state().vfoA.frequency, 21074000);
    }

    // A "?;" that refuses a set command 150 ms late is not the refusal of
    // the query written after it, whichever way the set went out; a query
    // refused itself still reads as refused.
    void lateRefusalOfASetCommand()
    {
        radio->addFaultRule({"AG0100", 1, radiosim::FaultRule::Action::Refuse, 0, 0});
        radio->addFaultRule({"AG0100", 1, radiosim::FaultRule::Action::Delay, 150, 0});
        port->writeCommand("AG0100;");
        QCOMPARE(AskRadio(port, "FA;", 50, 20), QByteArray("FA014074000;"));
        QCOMPARE(TimedExchange(port, "AG0100;", 50, 20, setAnswerArriving), QByteArray());
        QCOMPARE(AskRadio(port, "FA;", 50, 20), QByteArray("FA014074000;"));
        QCOMPARE(radio->state().afGain, 40);

        radio->addFaultRule({"PL", 1, radiosim::FaultRule::Action::Refuse, 0, 1});
        port->writeCommand("AG0050;");
        QCOMPARE(AskRadio(port, "PL;", 50, 20), QByteArray("?;"));
        QCOMPARE(radio->state().afGain, 50);
    }

    // A write whose acknowledgement comes 700 ms late is found done by
    // reading it back; the next write is confirmed by its own
    // acknowledgement or reading, never by the late one: lost on the way
    // in, it fails, and the radio keeps the bytes of the first.
    void lateAcknowledgementConfirmsNoLaterWrite_data()
    {
        QTest::addColumn<int>("second"); // the second write's fault
        QTest::addColumn<QString>("error");
        QTest::newRow("second answered") << -1 << QString();
        QTest::newRow("second's acknowledgement lost") << int(radiosim::FaultRule::Action::Drop) << QString();
        QTest::newRow("second lost") << int(radiosim::FaultRule::Action::Ignore) << QString(NotWrittenReadBack);
    }
    void lateAcknowledgementConfirmsNoLaterWrite()
    {
        QFETCH(int, second);
        QFETCH(QString, error);
        radio->addFaultRule({"SPW", 1, radiosim::FaultRule::Action::Delay, 700, 1});
        if (second >= 0)
            radio->addFaultRule({"SPW", 2, radiosim::FaultRule::Action(second), 0, 1});
        // A loaded machine may still read the late acknowledgement in time.
        WriteConfirmed how = WriteConfirmed::Acknowledged;
        QCOMPARE(errorOf([&] { how = WriteRadioMemory(port, 0x013E, "D", "L", 20); }), QString());
        QCOMPARE(errorOf([&] { how = WriteRadioMemory(port, 0x013E, "X", "Y", 20); }), error);
        if (error.isEmpty())
            QCOMPARE(how, second < 0 ? WriteConfirmed::Acknowledged : WriteConfirmed::ReadBack);
        QCOMPARE(radio->state().memoryImage.mid(0x013E, 2), QByteArray(error.isEmpty() ? "XY" : "DL"));
    }

    // Delete's clear, its acknowledgement 600 ms late: the channel's bit is
    // read back and found clear (or, on a loaded machine, the late
    // acknowledgement read in time). Lost on the way in: the bit is still set.
    void clearChannelBitReadsBack()
    {
        radio->withState([](radiosim::RadioState& s) {
            for (int c = 1; c <= 10; ++c)
                s.setChannelInUse(c, true);
        });
        radio->addFaultRule({"SPW", 1, radiosim::FaultRule::Action::Delay, 600, 1});
        QCOMPARE(errorOf([&] { ClearChannelBit(port, 5, 20); }), QString());
        QVERIFY(!radio->state().channelInUse(5));
        radio->addFaultRule({"SPW", 1, radiosim::FaultRule::Action::Ignore, 0, 1});
        QCOMPARE(errorOf([&] { ClearChannelBit(port, 6, 20); }), QString(ChannelStillInUse));
        const radiosim::RadioState s = radio->state();
        for (int c = 1; c <= 10; ++c)
            QCOMPARE(s.channelInUse(c), c != 5);
    }

    // Answers to earlier queries still on their way (a poll answer of nine
    // bytes, another address's reply) are passed over: the clear takes its
    // own address's bytes, and the channels beside channel 9 stay as they are.
    void clearChannelBitTakesItsOwnReplyOnly()
    {
        radio->withState([](radiosim::RadioState& s) {
            for (int c = 1; c <= 100; ++c)
                s.setChannelInUse(c, c < 50);
        });
        port->writeCommand("FA;");
        port->writeCommand(memoryReadRequest(channelBit(60).address));
        QCOMPARE(errorOf([&] { ClearChannelBit(port, 9, 20); }), QString());
        const radiosim::RadioState s = radio->state();
        for (int c = 1; c <= 100; ++c)
            QCOMPARE(s.channelInUse(c), c < 50 && c != 9);
    }
};

QTEST_MAIN(TestRadioMemory)
#include "tst_radio_memory.moc"
