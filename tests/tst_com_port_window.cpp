// The COM Port window: the connection-type test, the raw terminal, the baud
// menu, the port hand-over they use, and the serial devices list.

#include "app/forms.h"
#include "app/util.h"
#include "platform/window_finder.h"
#include "radio/connection.h"
#include "radio/connection_type.h"
#include "radio/poll_pause.h"
#include "radio/port_handover.h"
#include "radio/radio_memory.h"
#include "radio/radio_port.h"
#include "radio/serial_devices_window.h"
#include "support/program_writes.h"
#include "support/sim_fixture.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// A window finder that answers false to every query about a digimode window, so the connection
// code under test never sees one open.
class NoDigimode : public platform::WindowFinder
{
public:
    bool digimodeWindowVisible() override { return false; }
};

} // namespace

// Tests of the COM Port window against the simulated radio; each test gets a fresh fixture from
// init and drops it in cleanup.
class TestComPortWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    // Starts the program with the last baud rate set to 38400, the simulated radio's speed, then
    // connects; the result is only whether the radio identified itself.
    bool startConnected()
    {
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        return fx->connectAndIdentify();
    }

    // Connected, with the test that follows every Connect finished.
    bool startConnectedAndTested()
    {
        // A failed connect returns at once, so the caller's QVERIFY fails without waiting out the
        // 5 s below.
        if (!startConnected())
            return false;
        // All three must hold together: a connection type was found, the test timer has stopped,
        // and the port is back with the poll; any one alone can be true while the test is still
        // running.
        return QTest::qWaitFor([] {
            return !Form1->ConnectionType.isEmpty() && !Form8->Timer_test_RS->isActive()
                   && !PortHandOver::leased();
        }, 5000);
    }

private slots:
    // Both hooks are installed before the fixture exists, so a program exit requested during
    // startup calls a lambda that ignores its code instead of ending the test process.
    void init()
    {
        connection::setWindowFinder(std::make_unique<NoDigimode>());
        connection::setProgramExit([](int) {});
        fx = std::make_unique<SimFixture>();
    }

    // The fixture goes first, while the hooks it may still call are in place; only then are they
    // set back to nullptr.
    void cleanup()
    {
        fx.reset();
        connection::setWindowFinder(nullptr);
        connection::setProgramExit(nullptr);
    }

    // One row per radio behaviour: the simulated connection, whether it answers at all, how late
    // the memory read's reply comes, and the label text and connection type expected.
    void connectionType_data()
    {
        QTest::addColumn<int>("connection");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<int>("lateMs"); // the memory read's reply
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("type");
        QTest::newRow("USB") << int(radiosim::Connection::Usb) << true << 0 << "USB" << "USB";
        QTest::newRow("RS-232") << int(radiosim::Connection::Rs232) << true << 0 << "RS232" << "RS232";
        // The label carries a leading space and lower case, while the stored type is capitalised;
        // both are checked exactly.
        QTest::newRow("silent") << int(radiosim::Connection::Usb) << false << 0 << " invalid port" << "Invalid port";
        // The reply comes after the next query: it answers neither.
        QTest::newRow("USB, reply 2 s late") << int(radiosim::Connection::Usb) << true << 2000 << " invalid port"
                                             << "Invalid port";
    }

    // Reruns the connection test after the first one has finished, with the simulator changed
    // beforehand, so the result comes only from the rerun.
    void connectionType()
    {
        QFETCH(int, connection);
        QFETCH(bool, answers);
        QFETCH(int, lateMs);
        QFETCH(QString, label);
        QFETCH(QString, type);
        QVERIFY(startConnectedAndTested());
        fx->radio.setConnection(radiosim::Connection(connection));
        if (!answers)
            fx->radio.setDropAnswers(true);
        // A fault rule makes an SPR answer lateMs late, so only the memory read's reply is held
        // back and the other answers keep their timing.
        if (lateMs > 0)
            fx->radio.addFaultRule({"SPR", 1, radiosim::FaultRule::Action::Delay, lateMs, 1});
        // Cleared so the wait below cannot pass on the type the first test left.
        Form1->ConnectionType.clear();
        Form8->Timer_test_RS->start();
        QTRY_COMPARE_WITH_TIMEOUT(Form1->ConnectionType, type, 5000);
        // The label may appear after the type is stored, so it gets its own wait before its text
        // is compared.
        QTRY_VERIFY_WITH_TIMEOUT(Form8->Label64->isVisibleTo(Form8), 2000);
        QCOMPARE(Form8->Label64->text(), label);
        // The poll has its port back.
        QVERIFY(!PortHandOver::leased());
        QCOMPARE(Form1->RxParsingEnabled, 1);
        QVERIFY(Form1->Listen->isActive());
        QVERIFY(!Form8->Timer_test_RS->isActive());
    }

    // Only CAT text counts as an answer; garbled bytes from a wrong baud
    // rate are no answer at all.
    void answersThatCount_data()
    {
        // Each row is the raw answer to the memory read and the type it yields; an empty type
        // means no answer was recognised.
        QTest::addColumn<QByteArray>("readAnswer");
        QTest::addColumn<QString>("type");
        // A 9-byte reply counts even with ';' and binary bytes inside it; the rows below show that
        // 8 bytes, or 9 followed by noise, do not.
        QTest::newRow("memory reply, ';' and binary inside") << QByteArray("SPR\x32\x49;\xFF\x00;", 9) << "USB";
        QTest::newRow("RS-232 refusal") << QByteArray("?;") << "RS232";
        QTest::newRow("other CAT text") << QByteArray("PS1;") << "USB";
        // No bytes and noise give an empty string here, not "Invalid port".
        QTest::newRow("nothing") << QByteArray() << "";
        QTest::newRow("noise") << QByteArray("\xA3\xF0\x9C\x81") << "";
        QTest::newRow("noise ending in ';'") << QByteArray("\xA3\xF0;") << "";
        QTest::newRow("refusal with noise") << QByteArray("?;\x85") << "";
        QTest::newRow("reply one byte short") << QByteArray("SPR\x32\x49\x00\x01;", 8) << "";
        QTest::newRow("reply with noise after it") << QByteArray("SPR\x32\x49\x00\x01\x02;\x85", 10) << "";
        QTest::newRow("text not ending in ';'") << QByteArray("?;PS") << "";
    }
    // Besides the table, checks power-off detection: "PS0;" counts alone or followed by a single
    // NUL, and any other byte before or after it, a wrong terminator, or an empty answer does not.
    void answersThatCount()
    {
        QFETCH(QByteArray, readAnswer);
        QFETCH(QString, type);
        QCOMPARE(conntype::fromMemoryReadAnswer(readAnswer), type);

        QVERIFY(conntype::isPowerOffAnswer("PS0;"));
        QVERIFY(conntype::isPowerOffAnswer(QByteArray("PS0;\0", 5)));
        // QVERIFY2 prints the failing answer in hex, since these cases hold unprintable bytes.
        for (const QByteArray& no : {QByteArray("PS1;"), QByteArray("PS0\x85"), QByteArray("PS0;\x85"),
                                     QByteArray("\x85PS0;"), QByteArray()})
            QVERIFY2(!conntype::isPowerOffAnswer(no), no.toHex().constData());
    }

    // The program runs at 19200 baud while the radio stays at 38400, so every answer arrives
    // garbled.
    void wrongBaudRateIsNoConnection()
    {
        // The radio is at 38400 baud, the program at 19200.
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_19200\n"));
        // Connect needs a known port, so the test waits until the port list has filled.
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->KnownPortList.isEmpty(), 3000);
        Form1->Button5Click();
        QVERIFY(Form1->Comport2a->isOpen());
        // Up to 6 s, as the test must first give up on the garbled answers.
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->ConnectionType.isEmpty(), 6000);
        QCOMPARE(Form1->ConnectionType, QStringLiteral("Invalid port"));
        QTRY_VERIFY_WITH_TIMEOUT(Form8->Label64->isVisibleTo(Form8), 2000);
        QCOMPARE(Form8->Label64->text(), QStringLiteral(" invalid port"));
        // The radio never named itself: the panel stays as it was.
        QCOMPARE(Form1->RadioId, QStringLiteral("1"));
    }

    // While another owner holds the port, the connection test does not run but keeps retrying, and
    // it finishes once the port is free.
    void connectionTestWaitsForAnotherOwner()
    {
        QVERIFY(startConnectedAndTested());
        Form1->ConnectionType.clear();
        Form8->Timer_test_RS->start();
        {
            // The lease lives only in this block; its end gives the port back and lets the
            // retrying test through.
            PortHandOver lease;
            QVERIFY(lease.held());
            QTest::qWait(1300);
            // The test found the port taken and will try again.
            QVERIFY(Form8->Timer_test_RS->isActive());
            QCOMPARE(Form1->ConnectionType, QString());
        }
        QTRY_COMPARE_WITH_TIMEOUT(Form1->ConnectionType, QStringLiteral("USB"), 4000);
    }

    // Disconnecting must cancel a test still waiting on its timer, so nothing is written to the
    // panel afterwards.
    void disconnectStopsThePendingTest()
    {
        QVERIFY(startConnectedAndTested());
        // As right after Connect: the test is due in a second.
        Form8->Timer_test_RS->start();
        Form1->Button4Click();
        QVERIFY(!Form8->Timer_test_RS->isActive());
        // Waits past the moment the cancelled test would have run.
        QTest::qWait(1300);
        QCOMPARE(Form1->ConnectionType, QString());
        QCOMPARE(Form8->Label64->text(), QString());
    }

    // The terminal sends the typed command, logs both sides in the memo, and gives the port back
    // to the poll.
    void terminalShowsTheExchange()
    {
        QVERIFY(startConnectedAndTested());
        QVERIFY(Form1->Listen->isActive());
        Form8->Edit4->clear();
        // Typed in lower case, shown in upper case, and sent that way.
        QTest::keyClicks(Form8->Edit4, QStringLiteral("fa;"));
        QCOMPARE(Form8->Edit4->text(), QStringLiteral("FA;"));
        QTest::mouseClick(Form8->SpeedButton8, Qt::LeftButton);
        QCOMPARE(Form8->Memo1->toPlainText(), QStringLiteral("Tx: FA;\nRx: FA014074000;"));
        QCOMPARE(Form1->RxParsingEnabled, 1);
        QVERIFY(Form1->Listen->isActive());
        QVERIFY(!PortHandOver::leased());
        // Enter does the same.
        Form8->Memo1->clear();
        // Return in the edit field sends the same command as the button.
        QTest::keyClick(Form8->Edit4, Qt::Key_Return);
        QCOMPARE(Form8->Memo1->toPlainText(), QStringLiteral("Tx: FA;\nRx: FA014074000;"));
    }

    // A second press of the terminal inside its own exchange or inside the
    // connection test, answers 60 ms late: "Send" and the edit are
    // disabled, nothing typed goes out inside the other's wait, and the
    // first exchange's result stands.
    void pressDuringExchange_data()
    {
        // Each row names the exchange to interrupt and the command whose writing triggers the
        // second press.
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QByteArray>("at");
        QTest::newRow("terminal, at its query") << "terminal" << QByteArray("ID;");
        QTest::newRow("connection test, at its memory read") << "test"
                                                             << radiomem::memoryReadRequest(radiomem::ChannelBlockAddress);
        QTest::newRow("connection test, at its PS") << "test" << QByteArray("PS;");
    }
    // The second press is made from the whenWritten callback, inside the other exchange's wait for
    // its answer.
    void pressDuringExchange()
    {
        QFETCH(QString, sequence);
        QFETCH(QByteArray, at);
        QVERIFY(startConnectedAndTested());
        Form8->show();
        // 60 ms late answers keep each exchange waiting long enough for the second press to land
        // inside it.
        fx->radio.setAnswerDelayMs(60);
        // A query the poll never asks.
        Form8->Edit4->setText(QStringLiteral("ID;"));
        const int from = int(fx->radio.log().size());
        bool pressed = false;
        bool enabled = true;
        // The callback's lifetime is tied to row, so a hook that never fires is dropped when the
        // test ends.
        QObject row; // a press not made ends with the row
        // Records whether either control was enabled at that moment, then tries both ways of
        // sending, button and Return.
        const auto secondPress = [&] {
            enabled = Form8->SpeedButton8->isEnabled() || Form8->Edit4->isEnabled();
            QTest::mouseClick(Form8->SpeedButton8, Qt::LeftButton);
            QTest::keyClick(Form8->Edit4, Qt::Key_Return);
            pressed = true;
        };
        if (sequence == QLatin1String("terminal")) {
            whenWritten(Form1->Comport2a, &row, at, secondPress);
            QTest::mouseClick(Form8->SpeedButton8, Qt::LeftButton);
            QCOMPARE(Form8->Memo1->toPlainText(), QStringLiteral("Tx: ID;\nRx: ID0670;"));
        } else {
            Form1->ConnectionType.clear();
            // The test's PS comes after its memory read; the poll asks PS too.
            const QByteArray read = radiomem::memoryReadRequest(radiomem::ChannelBlockAddress);
            // The PS hook is armed only after the test's memory read is written, so a PS from the
            // poll cannot trigger it early.
            if (at == read)
                whenWritten(Form1->Comport2a, &row, at, secondPress);
            else
                whenWritten(Form1->Comport2a, &row, read, [&] { whenWritten(Form1->Comport2a, &row, at, secondPress); });
            Form8->Timer_test_RS->start();
            QTRY_COMPARE_WITH_TIMEOUT(Form1->ConnectionType, QStringLiteral("USB"), 5000);
        }
        QVERIFY(pressed);
        QVERIFY(!enabled);
        // After both exchanges the port must be back with the poll and the poll running again.
        QTRY_VERIFY(!PortHandOver::leased() && Form1->Listen->isActive());
        QVERIFY(fx->waitForPolls(2));
        // The terminal run sends its own ID; once and the test run sends none, so the second press
        // never reached the radio.
        QCOMPARE(fx->radio.loggedCommands().mid(from).count("ID;"), sequence == QLatin1String("terminal") ? 1 : 0);
        Form8->close();
    }

    // With the port leased elsewhere the terminal changes nothing: the memo keeps its text and no
    // ID; is written.
    void terminalIsRefusedWhileThePortIsTaken()
    {
        QVERIFY(startConnectedAndTested());
        PortHandOver lease;
        QVERIFY(lease.held());
        const int from = int(fx->radio.log().size());
        Form8->Edit4->setText(QStringLiteral("ID;"));
        Form8->Memo1->setPlainText(QStringLiteral("before"));
        Form8->SpeedButton8Click();
        QCOMPARE(Form8->Memo1->toPlainText(), QStringLiteral("before"));
        QTest::qWait(100);
        QVERIFY(!fx->radio.loggedCommands().mid(from).contains("ID;"));
    }

    // The lease's destructor must give the port back even when the holder leaves by an exception,
    // and giving it back must not restart a poll that Disconnect stopped.
    void leaseIsGivenBackOnEveryPath()
    {
        QVERIFY(startConnectedAndTested());
        try {
            PortHandOver lease;
            QVERIFY(lease.ready());
            // While the lease is held, reply parsing is off and the poll timer is stopped.
            QCOMPARE(Form1->RxParsingEnabled, 0);
            QVERIFY(!Form1->Listen->isActive());
            QVERIFY(Form1->portLeased());
            // A second lease is refused and changes nothing.
            PortHandOver second;
            QVERIFY(!second.held());
            // Unwinding out of the try runs the lease's destructor, which the checks below rely
            // on.
            throw std::runtime_error("the tool failed");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!Form1->portLeased());
        QCOMPARE(Form1->RxParsingEnabled, 1);
        QVERIFY(Form1->Listen->isActive());

        // Given back after the connection was closed: the poll stays off.
        {
            // Here the connection closes while the lease is held, and the lease ends afterwards.
            PortHandOver lease;
            QVERIFY(lease.ready());
            Form1->Button4Click();
        }
        QVERIFY(!Form1->Listen->isActive());
        QVERIFY(!Form1->portLeased());
    }

    // When a panel handler has paused the poll, a lease that ends turns parsing back on but leaves
    // the poll timer off until the pause ends.
    void leaseInsideAPanelHandlerLeavesThePollToIt()
    {
        QVERIFY(startConnectedAndTested());
        {
            // A panel handler waiting between its writes, and the port taken
            // by a tool meanwhile.
            panel::PollPause pause(Form1);
            QVERIFY(!Form1->Listen->isActive());
            {
                // waitMs 0 takes the lease without a fixed wait first.
                PortHandOver::Options o;
                o.waitMs = 0;
                PortHandOver lease(o);
                QVERIFY(lease.ready());
            }
            // Parsing is back but Listen stays off, because the pause still holds it.
            QCOMPARE(Form1->RxParsingEnabled, 1);
            QVERIFY(!Form1->Listen->isActive());
        }
        // The pause ending is what restarts the poll.
        QVERIFY(Form1->Listen->isActive());
    }

    // A lease taken while a poll answer is still arriving must drain that answer's tail before its
    // own exchange, or the tail would be read as the reply.
    void leaseDrainsTheTailOfASlowAnswer()
    {
        QVERIFY(startConnectedAndTested());
        // A slow line: each answer starts late and arrives in pieces. The
        // late start stays well inside the lease's quiet time: a simulator
        // thread woken late on a loaded machine must not open a silence
        // that the real line would not have.
        fx->radio.setAnswerDelayMs(20);
        // Fragmented answers reach the port piece by piece, so part of the poll's answer is still
        // on its way when the lease is taken.
        fx->radio.setFragmentAnswers(true);
        const int from = int(fx->radio.log().size());
        // Waits for the poll's EX141; to be written, so its answer is in flight from here on.
        QVERIFY(fx->waitForCommand("EX141;", from, 3000) >= 0);
        // Taken while that poll's answer is still to come, with no fixed wait.
        PortHandOver::Options o;
        o.waitMs = 0;
        PortHandOver lease(o);
        QVERIFY(lease.ready());
        fx->radio.setAnswerDelayMs(0);
        fx->radio.setFragmentAnswers(false);
        // An exact match shows that no piece of the EX141; answer came before ID0670;.
        QCOMPARE(lease.exchange("ID;", 150, queryAnswerArriving), QByteArray("ID0670;"));
    }

    // The 38400 menu item is checked on show, and picking another item moves the speed, the main
    // window's menu, the poll interval and the port together.
    void baudMenuAndShow()
    {
        QVERIFY(startConnected());
        Form8->show();
        // The checked item matches the 38400 rate startConnected set.
        QVERIFY(Form8->MenuItem5->isChecked());
        QCOMPARE(Form8->MenuItem5->text(), QStringLiteral("br_38400 (FPS: 8)"));
        QCOMPARE(Form8->Label56->text(), QStringLiteral("38400bps"));
        QCOMPARE(Form8->Edit1->text(), fx->portPath());
        QVERIFY(!Form8->Button5->isEnabled());
        QVERIFY(Form8->Button4->isEnabled());
        QCOMPARE(Form8->ListBox1->currentItem()->text(), fx->portPath());
        QVERIFY(Form8->Label57->text().startsWith(QStringLiteral("The highest port speed is recommended")));
        // The light theme colours the window's labels too.
        QCOMPARE(Form8->Label57->fontColour(), util::bgr(0x9E5A00));
        QCOMPARE(Form8->Label64->fontColour(), util::bgr(0x9E5A00));

        // Choosing 9600 has to carry through to the main window and to the open port.
        Form8->MenuItem3->trigger();
        QVERIFY(Form8->MenuItem3->isChecked() && !Form8->MenuItem5->isChecked());
        QCOMPARE(Form8->Label56->text(), QStringLiteral("9600bps"));
        QVERIFY(Form1->MenuItem3->isChecked());
        QCOMPARE(Form1->Listen->interval(), 535);
        QCOMPARE(Form1->Comport2a->baudRate(), 9600);
        Form8->hide();
    }

    // A port name is used exactly as typed or picked, without any case change, and the hint box
    // exists only while a name is shown.
    void portChoiceKeepsTheCaseOfTheName()
    {
        fx->startProgram();
        QTRY_VERIFY_WITH_TIMEOUT(Form1->ListBox1->count() > 0, 3000);
        Form8->show();
        // A typed character is appended and the existing text keeps its case.
        Form8->Edit1->setText(QStringLiteral("/dev/ttyACM0"));
        QTest::keyClicks(Form8->Edit1, QStringLiteral("x"));
        QCOMPARE(Form8->Edit1->text(), QStringLiteral("/dev/ttyACM0x"));
        const auto items = Form8->ListBox1->findItems(fx->portPath(), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        Form8->ListBox1->setCurrentItem(items.first());
        // Clicking the list copies the item's exact text into both windows' edit fields.
        Form8->ListBox1Click();
        QCOMPARE(Form8->Edit1->text(), fx->portPath());
        QCOMPARE(Form1->Edit1->text(), fx->portPath());
        // A pseudo-terminal has no device name: no hint box, not an empty one.
        QVERIFY(!Form8->portHint());
        const QString name = QStringLiteral("CP2105 Dual USB to UART Bridge (ttyUSB0)");
        // Showing a hint creates a visible label holding the whole name given.
        Form8->ShowPortHint(name, QPoint(10, 10));
        QVERIFY(Form8->portHint() && Form8->portHint()->isVisible());
        QCOMPARE(Form8->portHint()->text(), name);
        // The hide timer's handler removes the hint, not just hides it, so portHint() becomes
        // null.
        Form8->Timer_HideHintTimer();
        QVERIFY(!Form8->portHint());
        Form8->hide();
    }

    // Connect opens whatever path is typed, even one missing from the list, and reports a path
    // that cannot be opened.
    void connectOpensTheTypedPath()
    {
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QTRY_VERIFY_WITH_TIMEOUT(Form8->ListBox1->count() > 0, 3000);
        Form8->FormShow();
        // The simulator's terminal itself, which no port list shows.
        const QString typed = fx->radio.slavePath();
        // Checks the path is absent from the list, so only the typed text can lead to it.
        QVERIFY(Form8->ListBox1->findItems(typed, Qt::MatchExactly).isEmpty());
        Form8->Edit1->clear();
        QTest::keyClicks(Form8->Edit1, typed);
        // Typing enables Connect.
        QVERIFY(Form8->Button5->isEnabled());
        Form8->Button5->click();
        QCOMPARE(Form1->Comport2a->device(), typed);
        QVERIFY(Form1->Comport2a->isOpen());
        // The radio answering with its ID shows the typed path is the one in use.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->RadioId, QStringLiteral("0670"), 3000);
        // The port watch takes the typed path for present.
        Form1->COMSeekerTimer();
        // After the port watch runs, the typed port is still open, so the watch did not treat it
        // as gone.
        QVERIFY(Form1->Comport2a->isOpen());

        Form1->Button4Click();
        // Edit1 is disabled while connected, so the test waits until Disconnect enables it again.
        QTRY_VERIFY_WITH_TIMEOUT(Form8->Edit1->isEnabled(), 2000);
        Form8->Edit1->setText(QStringLiteral("/dev/ttyNoSuchPort0"));
        Form8->Button5->click();
        QCOMPARE(Form1->Comport2a->device(), QStringLiteral("/dev/ttyNoSuchPort0"));
        // A path that cannot be opened shows one message and leaves the port closed, while the
        // device name keeps the typed path.
        QCOMPARE(fx->recorder.shown.size(), 1);
        QVERIFY(fx->recorder.shown[0].startsWith(QStringLiteral("Could not connect to the selected COM port.")));
        QVERIFY(!Form1->Comport2a->isOpen());
    }

    // The device table lists the fixture's port; the loop keeps the last matching row, and column
    // 4 of that row must read "yes".
    void serialDevicesAreListed()
    {
        SerialDevicesWindow w;
        QTableWidget* t = w.table();
        int row = -1;
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == fx->portPath())
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(t->item(row, 4)->text(), QStringLiteral("yes"));
    }
};

// Builds a main function that runs every private slot of the test class.
QTEST_MAIN(TestComPortWindow)
#include "tst_com_port_window.moc"
