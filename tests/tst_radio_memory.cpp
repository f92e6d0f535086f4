// The radio-memory protocol: check bytes, replies and acknowledgements,
// and reads and writes against the simulated radio.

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
        radio->setDropAnswers(true);
        QCOMPARE(errorOf([&] { WriteRadioMemory(port, 10, "a", "b", 20); }), QString(IncompleteResponse));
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
