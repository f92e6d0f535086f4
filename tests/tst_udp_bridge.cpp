// The UDP command bridge: its grammar, and a local program reading and
// setting frequency, mode and PTT through it against the simulated radio.

#include <QLineEdit>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "radio/com_port_window.h"
#include "radio/port_handover.h"
#include "support/free_port.h"
#include "support/sim_fixture.h"
#include "tools/udp_bridge.h"
#include "widgets/speed_button.h"

using udpbridge::Verb;

// Tests the UDP command bridge at two levels: its pure functions (parse, modeAnswer,
// listenAddress, listenPort) against data tables, and a running program whose bridge is driven by
// a local QUdpSocket peer. The live tests start a SimFixture, start the bridge through its panel,
// send datagrams, and then check three things: the answers, the simulated radio's command log and
// state, and the panel buttons. The helpers send, nextAnswer, ask and unanswered rely on answers
// arriving in the order their questions were sent. The mark helper records the log length so that
// later checks count only commands logged after it. cleanup runs after every test and also checks
// that the radio is left unkeyed.
Q_DECLARE_METATYPE(udpbridge::Verb)

class TestUdpBridge : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;
    // The test's own socket, bound to an ephemeral loopback port; it is created per test and
    // destroyed in cleanup.
    std::unique_ptr<QUdpSocket> peer;
    // The port the bridge listens on; send always targets it on the loopback address.
    quint16 bridgePort = 0;

    // Returns false at the first step that fails, so the caller's QVERIFY fails without a timeout
    // cascade.
    bool startBridge()
    {
        fx = std::make_unique<SimFixture>();
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        if (!fx->connectAndIdentify())
            return false;
        // Later reads expect "FA014074000;", so the bridge must not start before the panel shows
        // that frequency.
        if (!QTest::qWaitFor([] { return Form1->displayedFrequency() == QLatin1String("014074000"); }, 4000))
            return false;
        bridgePort = freePort();
        Form8->Edit3->setText(QString::number(bridgePort));
        // Writing the port into Edit3 and then clicking SpeedButton6 is the same path a user takes
        // to start the bridge.
        Form8->SpeedButton6Click();
        peer = std::make_unique<QUdpSocket>();
        return Form8->SpeedButton6->isOn() && peer->bind(QHostAddress::LocalHost, 0);
    }

    void send(const QByteArray& datagram)
    {
        peer->writeDatagram(datagram, QHostAddress::LocalHost, bridgePort);
    }

    // The next answer, or an empty array after a generous wait.
    QByteArray nextAnswer()
    {
        // An empty array means no datagram came within 4 s; callers use that to assert that
        // nothing was answered.
        if (!QTest::qWaitFor([this] { return peer->hasPendingDatagrams(); }, 4000))
            return {};
        // Only one datagram is taken per call; any others stay queued for the next call, which
        // keeps answers paired with questions.
        return peer->receiveDatagram().data();
    }

    QByteArray ask(const QByteArray& datagram)
    {
        send(datagram);
        return nextAnswer();
    }

    // Datagrams are answered in order: when the ID question sent after it is
    // the next answer, the command got none.
    bool unanswered(const QByteArray& datagram)
    {
        send(datagram);
        send("ID;");
        // If the first datagram had been answered, its reply would be read here instead and would
        // not start with "ID". No command used with this helper answers with that prefix.
        return nextAnswer().startsWith("ID");
    }

    // The current length of the radio's log, used as the start index for mid() and waitForCommand.
    int mark() const { return int(fx->radio.log().size()); }

private slots:
    void cleanup()
    {
        peer.reset();
        if (fx) {
            fx->stop();
            // A test that leaves the radio transmitting fails here, even if all its own checks
            // passed.
            QVERIFY(!fx->radio.state().catTx);
        }
        fx.reset();
    }

    // The meaning of detail depends on the verb: the frequency digits for a write, the mode letter
    // for SetMode, and "1" or "0" for Ptt. For every other verb it is empty.
    void grammar_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<Verb>("verb");
        QTest::addColumn<QByteArray>("detail");
        QTest::newRow("FA;") << QByteArray("FA;") << Verb::ReadFrequency << QByteArray();
        QTest::newRow("fa; lower case") << QByteArray("fa;") << Verb::ReadFrequency << QByteArray();
        QTest::newRow("MD0;") << QByteArray("MD0;") << Verb::ReadMode << QByteArray();
        QTest::newRow("md1c;") << QByteArray("md1c;") << Verb::SetMode << QByteArray("C");
        QTest::newRow("MD1E;") << QByteArray("MD1E;") << Verb::SetMode << QByteArray("E");
        // "16" is not a known mode code, so the whole datagram is rejected rather than partly
        // read.
        QTest::newRow("MD16; no such mode") << QByteArray("MD16;") << Verb::None << QByteArray();
        // A set-mode command with no mode character after "MD1" is rejected.
        QTest::newRow("MD1;") << QByteArray("MD1;") << Verb::None << QByteArray();
        QTest::newRow("ID;") << QByteArray("ID;") << Verb::ReadId << QByteArray();
        QTest::newRow("PS;") << QByteArray("PS;") << Verb::ReadPower << QByteArray();
        QTest::newRow("TX1;") << QByteArray("TX1;") << Verb::Ptt << QByteArray("1");
        QTest::newRow("tx0;") << QByteArray("tx0;") << Verb::Ptt << QByteArray("0");
        QTest::newRow("TX2;") << QByteArray("TX2;") << Verb::None << QByteArray();
        QTest::newRow("frequency write") << QByteArray("FA014074000;") << Verb::WriteFrequency
                                         << QByteArray("014074000");
        QTest::newRow("fa lower case write") << QByteArray("fa145525000;") << Verb::WriteFrequency
                                             << QByteArray("145525000");
        // This is twelve bytes, like a frequency write, but has a ';' inside the digit field, so
        // it parses to nothing instead of two commands.
        QTest::newRow("command inside a write") << QByteArray("FA01407;TX1;") << Verb::None << QByteArray();
        QTest::newRow("sign in a write") << QByteArray("FA-14074000;") << Verb::None << QByteArray();
        // A datagram of write length must end in ';'; a final digit makes it invalid.
        QTest::newRow("write without ;") << QByteArray("FA0140740001") << Verb::None << QByteArray();
        // One digit too many: a 13-byte write is refused rather than truncated.
        QTest::newRow("13 bytes") << QByteArray("FA0140740000;") << Verb::None << QByteArray();
        // No trailing whitespace is allowed, so "FA;\n" is not read as "FA;".
        QTest::newRow("trailing newline") << QByteArray("FA;\n") << Verb::None << QByteArray();
        QTest::newRow("NUL inside") << QByteArray("FA;\0", 4) << Verb::None << QByteArray();
        QTest::newRow("byte over 0x7E") << QByteArray("FA\xC3\xA9;") << Verb::None << QByteArray();
        QTest::newRow("two commands") << QByteArray("FA;MD0;") << Verb::None << QByteArray();
        QTest::newRow("empty") << QByteArray() << Verb::None << QByteArray();
    }

    void grammar()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(Verb, verb);
        QFETCH(QByteArray, detail);
        // parse is called directly, with no network or radio involved.
        const udpbridge::Command c = udpbridge::parse(datagram);
        QCOMPARE(c.verb, verb);
        if (verb == Verb::WriteFrequency)
            QCOMPARE(c.digits, detail);
        if (verb == Verb::SetMode)
            QCOMPARE(QByteArray(1, udpbridge::modeCode(*c.mode)), detail);
        if (verb == Verb::Ptt)
            QCOMPARE(c.keyed, detail == "1");
    }

    void modeAnswerTakesTheLastHighlighted()
    {
        using udpbridge::modeAnswer;
        // With no button lit, the answer falls back to '1'.
        QCOMPARE(modeAnswer([](const char*) { return false; }), '1');
        // SpeedButton24 alone maps to 'C'; readsAndPresses sees that same button light after mode
        // C is set.
        QCOMPARE(modeAnswer([](const char* b) { return qstrcmp(b, "SpeedButton24") == 0; }), 'C');
        // USB and CW-U both lit: CW-U comes later in the order looked at.
        QCOMPARE(modeAnswer([](const char* b) {
                     return qstrcmp(b, "SpeedButton6") == 0 || qstrcmp(b, "SpeedButton60") == 0;
                 }),
                 '3');
    }

    // A row is accepted only if the address is numeric and on loopback and the port lies in 1 to
    // 65535. Each rejected row breaks exactly one of these.
    void listenAddressAndPort_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("default") << "127.0.0.1" << "50001" << true;
        QTest::newRow("loopback net") << "127.1.2.3" << "1" << true;
        QTest::newRow("IPv6 loopback") << "::1" << "65535" << true;
        QTest::newRow("any address") << "0.0.0.0" << "50001" << false;
        QTest::newRow("LAN address") << "192.168.1.10" << "50001" << false;
        QTest::newRow("name") << "localhost.example" << "50001" << false;
        QTest::newRow("port 0") << "127.0.0.1" << "0" << false;
        QTest::newRow("port too high") << "127.0.0.1" << "65536" << false;
        QTest::newRow("no port") << "127.0.0.1" << "" << false;
    }

    void listenAddressAndPort()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(bool, accepted);
        QCOMPARE(udpbridge::listenAddress(address).has_value() && udpbridge::listenPort(port).has_value(), accepted);
    }

    // Covers a refused address, a port already taken, a successful start and stop, and the help
    // text, all without connecting the radio.
    void startRefusesAndStops()
    {
        fx = std::make_unique<SimFixture>();
        fx->startProgram();
        TForm8* w = Form8;
        // These are the values the panel shows before any edit.
        QCOMPARE(w->Edit2->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(w->Edit3->text(), QStringLiteral("50001"));

        w->Edit2->setText(QStringLiteral("192.168.1.10"));
        w->SpeedButton6Click();
        // A refused address shows exactly one message and never opens the socket.
        QCOMPARE(fx->recorder.shown, QStringList{QLatin1String(udpbridge::AddressRefusedMessage)});
        QVERIFY(!w->SpeedButton6->isOn());
        QCOMPARE(w->LUDPComponent1->state(), QAbstractSocket::UnconnectedState);

        // Someone else has the port already.
        QUdpSocket other;
        QVERIFY(other.bind(QHostAddress::LocalHost, 0));
        w->Edit2->setText(QStringLiteral("127.0.0.1"));
        w->Edit3->setText(QString::number(other.localPort()));
        w->SpeedButton6Click();
        // The bind failure adds a second message, and the port field stays editable so the user
        // can retry.
        QCOMPARE(fx->recorder.shown.size(), 2);
        QVERIFY(fx->recorder.shown.last().startsWith(QLatin1String(udpbridge::BindFailedMessage)));
        QVERIFY(!w->SpeedButton6->isOn());
        QVERIFY(w->Edit3->isEnabled());

        w->Edit3->setText(QString::number(freePort()));
        w->SpeedButton6Click();
        QVERIFY(w->SpeedButton6->isOn());
        QCOMPARE(w->SpeedButton6->text(), QStringLiteral("Stop UDP"));
        // While the bridge runs, both fields are locked.
        QVERIFY(!w->Edit2->isEnabled() && !w->Edit3->isEnabled());
        // Answers come from the panel; with no port open the radio counts as off.
        peer = std::make_unique<QUdpSocket>();
        QVERIFY(peer->bind(QHostAddress::LocalHost, 0));
        // The port is read back from the field, since this test does not go through startBridge.
        bridgePort = quint16(w->Edit3->text().toInt());
        QCOMPARE(ask("ID;"), QByteArray("ID1;"));
        QCOMPARE(ask("PS;"), QByteArray("PS0;"));
        // Keying needs an open radio port, so "TX1;" is dropped, not answered.
        QVERIFY(unanswered("TX1;"));

        w->SpeedButton6Click();
        QVERIFY(!w->SpeedButton6->isOn());
        QCOMPARE(w->SpeedButton6->text(), QStringLiteral("Start UDP"));
        QVERIFY(w->Edit2->isEnabled() && w->Edit3->isEnabled());
        // The bridge is stopped, so nextAnswer waits the full 4 s and returns empty.
        send("ID;");
        QVERIFY(nextAnswer().isEmpty());

        // SpeedButton7 shows the command list as one message of 38 lines.
        w->SpeedButton7Click();
        const QStringList info = fx->recorder.shown.last().split(QLatin1Char('\n'));
        QCOMPARE(info.size(), 38);
        QCOMPARE(info.first(), QStringLiteral("Available commands:"));
        QCOMPARE(info.last(), QStringLiteral("TX1; - PTT is on"));
    }

    void readsAndPresses()
    {
        QVERIFY(startBridge());
        QCOMPARE(ask("fa;"), QByteArray("FA014074000;"));
        QCOMPARE(ask("MD0;"), QByteArray("MD02;"));
        QCOMPARE(ask("ID;"), QByteArray("ID0670;"));
        QCOMPARE(ask("PS;"), QByteArray("PS1;"));

        int from = mark();
        // The set-mode request is echoed at once; the radio then receives it as "MD0C;".
        QCOMPARE(ask("MD1C;"), QByteArray("MD1C;"));
        QVERIFY(fx->waitForCommand("MD0C;", from) >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(fx->radio.state().vfoA.mode, 'C', 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton24->isOn(), 3000);
        QCOMPARE(ask("MD0;"), QByteArray("MD0C;"));
        QVERIFY(unanswered("MD16;"));

        from = mark();
        QCOMPARE(ask("TX1;"), QByteArray("TX1;"));
        // The press happens before the answer is sent, so the button is checked without waiting;
        // the radio follows later.
        QVERIFY(Form1->SpeedButton43->isOn());
        QTRY_VERIFY_WITH_TIMEOUT(fx->radio.state().catTx, 3000);
        // Already keyed: answered, not pressed again (a press would release).
        QCOMPARE(ask("TX1;"), QByteArray("TX1;"));
        // Waiting for the next "EX141;" after a fresh mark gives the program time to send anything
        // the second "TX1;" might have caused.
        QVERIFY(fx->waitForCommand("EX141;", mark()) >= 0);
        QVERIFY(fx->radio.state().catTx);
        QCOMPARE(fx->radio.loggedCommands().mid(from).count("TX1;"), 1);
        QCOMPARE(ask("TX0;"), QByteArray("TX0;"));
        QTRY_VERIFY_WITH_TIMEOUT(!fx->radio.state().catTx, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->SpeedButton43->isOn(), 3000);
        // A release while already released is echoed without sending a second "TX0;".
        QCOMPARE(ask("TX0;"), QByteArray("TX0;"));
        QCOMPARE(fx->radio.loggedCommands().mid(from).count("TX0;"), 1);

        // Nothing of an over-long datagram reaches the radio.
        from = mark();
        // Both datagrams parse to nothing, the second because it is 16 bytes long.
        QVERIFY(unanswered("FA01407;TX1;"));
        QVERIFY(unanswered("FA014074000;TX1;"));
        // Any stray command would be logged by the next "EX141;", so the log is checked only after
        // that.
        QVERIFY(fx->waitForCommand("EX141;", mark()) >= 0);
        const QList<QByteArray> after = fx->radio.loggedCommands().mid(from);
        QVERIFY(!after.contains("TX1;"));
        QVERIFY(!after.contains("FA01407;"));
        QVERIFY(!fx->radio.state().catTx);
    }

    void frequencyWrite_data()
    {
        QTest::addColumn<bool>("memoryScan");
        QTest::newRow("VFO") << false;
        QTest::newRow("memory channel, scanning") << true;
    }

    void frequencyWrite()
    {
        QFETCH(bool, memoryScan);
        QVERIFY(startBridge());
        if (memoryScan) {
            // This puts the simulator on memory channel 1 at 145.5 MHz and scanning. The test then
            // waits until Button7 and Button2 show that state on the panel.
            fx->radio.withState([](radiosim::RadioState& s) {
                s.setChannelInUse(1, true);
                s.channels[0].frequency = 145500000;
                s.channels[0].mode = '4';
                s.memoryChannel = 1;
                s.memoryMode = radiosim::MemoryMode::Memory;
                s.scan = 1;
            });
            QTRY_VERIFY_WITH_TIMEOUT(Form1->Button7->isOn() && Form1->Button2->isOn(), 4000);
        }
        const int from = mark();
        QCOMPARE(ask("FA007074000;"), QByteArray("FA007074000;"));
        const int written = fx->waitForCommand("FA007074000;", from);
        QVERIFY(written >= 0);
        QList<QByteArray> expected;
        if (memoryScan)
            expected << "SC0;" << "VM;";
        expected << "FA007074000;";
        // The expected commands must be the last ones ending at the write. For example, if written
        // is 10 and three commands are expected, mid(8, 3) checks log entries 8, 9 and 10.
        QCOMPARE(fx->radio.loggedCommands().mid(written - expected.size() + 1, expected.size()), expected);
        if (written - expected.size() + 1 > from)
            QCOMPARE(fx->radio.loggedCommands().mid(from, written - expected.size() + 1 - from).count("VM;"), 0);
        const radiosim::RadioState s = fx->radio.state();
        QCOMPARE(s.memoryMode, radiosim::MemoryMode::Vfo);
        QCOMPARE(s.scan, 0);
        QCOMPARE(s.vfoA.frequency, qint64(7074000));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("007074000"), 4000);
        // The read reports the new frequency from the panel.
        QCOMPARE(ask("FA;"), QByteArray("FA007074000;"));
    }

    // A peer keys and releases within one poll interval: the answers are
    // what was written, and the release reaches the radio last.
    void quickKeyAndRelease()
    {
        QVERIFY(startBridge());
        // The gaps are 0, 20 and 80 ms, and each pass starts from its own mark.
        for (const int gapMs : {0, 20, 80}) {
            const int from = mark();
            send("TX1;");
            // peer is the context object, so the timer is dropped if the socket is destroyed
            // first.
            QTimer::singleShot(gapMs, peer.get(), [this] { send("TX0;"); });
            QCOMPARE(nextAnswer(), QByteArray("TX1;"));
            QCOMPARE(nextAnswer(), QByteArray("TX0;"));
            QVERIFY(fx->waitForCommand("TX0;", from) >= 0);
            // Waiting three polls leaves room for a delayed "TX1;" to appear and break the
            // ordering checks below.
            QVERIFY(fx->waitForPolls(3, 3000));
            const QList<QByteArray> log = fx->radio.loggedCommands().mid(from);
            QCOMPARE(log.count("TX1;"), 1);
            QCOMPARE(log.count("TX0;"), 1);
            QVERIFY(log.indexOf("TX0;") > log.indexOf("TX1;"));
            QVERIFY(!fx->radio.state().catTx);
            QVERIFY(!Form1->SpeedButton43->isOn());
        }
    }

    // A peer asks for the keying that a press with Split is still holding
    // in its pause: its answer waits until "TX1;" has been written, while a
    // question asked right after it is answered at once.
    void answerWaitsForSplitsPause()
    {
        QVERIFY(startBridge());
        Form1->Edit6->setText(QStringLiteral("014080000"));
        // SpeedButton49 must be on so that the press goes through the pause that the comment above
        // describes.
        Form1->SpeedButton49->click();
        QVERIFY(Form1->SpeedButton49->isOn());
        const int from = mark();
        // The click is queued so that it runs inside the event loop that nextAnswer spins, while
        // the peer's datagrams arrive 50 ms later.
        QTimer::singleShot(0, Form1, [] { QTest::mouseClick(Form1->SpeedButton43, Qt::LeftButton); });
        QTimer::singleShot(50, peer.get(), [this] {
            send("TX1;");
            send("ID;");
        });
        // "ID;" was sent after "TX1;" but is answered first; this is the one case where answers
        // leave send order.
        QCOMPARE(nextAnswer(), QByteArray("ID0670;"));
        QCOMPARE(nextAnswer(), QByteArray("TX1;"));
        QVERIFY(fx->waitForCommand("TX1;", from) >= 0);
        QCOMPARE(ask("TX0;"), QByteArray("TX0;"));
        QVERIFY(fx->waitForCommand("TX0;", from) >= 0);
        // The click and the peer's request together produce a single "TX1;" on the radio.
        QCOMPARE(fx->radio.loggedCommands().mid(from).count("TX1;"), 1);
    }

    // A peer releases while a keying with Split (a click's or its own
    // request) still waits in the pause: the keying is called off, as a
    // second click would, and both requests are answered "not keyed".
    void releaseInsideSplitsPauseCancelsTheKeying_data()
    {
        QTest::addColumn<bool>("keyedByPeer");
        QTest::newRow("keyed by a click") << false;
        QTest::newRow("keyed by the peer") << true;
    }
    void releaseInsideSplitsPauseCancelsTheKeying()
    {
        QFETCH(bool, keyedByPeer);
        QVERIFY(startBridge());
        Form1->Edit6->setText(QStringLiteral("014080000"));
        // The button is clicked only when it is off, so it always ends on.
        if (!Form1->SpeedButton49->isOn())
            Form1->SpeedButton49->click();
        QVERIFY(Form1->SpeedButton49->isOn());
        const int from = mark();
        if (keyedByPeer)
            send("TX1;");
        else
            QTimer::singleShot(0, Form1, [] { QTest::mouseClick(Form1->SpeedButton43, Qt::LeftButton); });
        QTimer::singleShot(50, peer.get(), [this] { send("TX0;"); });
        // With the peer keying, its own "TX1;" request is also answered "TX0;", so two answers are
        // read.
        QCOMPARE(nextAnswer(), QByteArray("TX0;"));
        if (keyedByPeer)
            QCOMPARE(nextAnswer(), QByteArray("TX0;"));
        QVERIFY(fx->waitForPolls(3, 3000));
        // The keying was called off before anything reached the radio.
        QCOMPARE(fx->radio.loggedCommands().mid(from).count("TX1;"), 0);
        QVERIFY(!fx->radio.state().catTx);
        QVERIFY(!Form1->SpeedButton43->isOn());
    }

    void nothingWhileAToolHoldsThePort()
    {
        QVERIFY(startBridge());
        {
            // The bridge must neither answer nor act on commands while lease is alive and ready.
            PortHandOver lease;
            QVERIFY(lease.ready());
            const int from = mark();
            QVERIFY(unanswered("TX1;"));
            QVERIFY(unanswered("MD11;"));
            QVERIFY(unanswered("FA007074000;"));
            // Reading goes on: it asks the panel, not the radio.
            QCOMPARE(ask("FA;"), QByteArray("FA014074000;"));
            // The read is answered, but nothing at all was logged by the radio during the lease.
            QCOMPARE(mark(), from);
            QVERIFY(!fx->radio.state().catTx);
        }
        // The port is back: the bridge acts again.
        QCOMPARE(ask("MD11;"), QByteArray("MD11;"));
        QTRY_COMPARE_WITH_TIMEOUT(fx->radio.state().vfoA.mode, '1', 3000);
    }
};

QTEST_MAIN(TestUdpBridge)
#include "tst_udp_bridge.moc"
