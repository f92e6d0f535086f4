// The "Menu" window when things go wrong or change under it: bad files and
// refused values, the CAT RATE change, closing at awkward moments, a pulled
// cable, another model.

#include "app/forms.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "sim/radio_menu.h"
#include "support/menu_window_fixture.h"
#include "support/sim_fixture.h"
#include "tools/menu_coding.h"
#include "tools/menu_window.h"
#include "widgets/speed_button.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace menuwindow;


// Each test gets a new MenuWindowFixture: init builds it before every test function and cleanup
// destroys it after, so no radio state, recorded messages or command log carry over from one test
// to the next.
class TestMenuEditorLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<MenuWindowFixture> fx;

private slots:
    void init() { fx = std::make_unique<MenuWindowFixture>(); }
    void cleanup() { fx.reset(); }

    void badFiles()
    {
        // QVERIFY returns from the test at once if the fixture cannot connect, so nothing below
        // runs against a radio that is not there.
        QVERIFY(fx->startConnected());
        // Item 005 in two digits fits its range, but the radio wants one.
        QByteArray lines = "0670\r\n0500\r\n0300;PS0\r\n\r\n\r\n03\r\n";
        for (int n = 6; n <= 153; ++n)
            lines += (n == 31 ? "1" : n == 87 ? "ABCDE" : "") + QByteArray("\r\n");
        const QString bad = fx->writeFile(QStringLiteral("bad.F9A"), lines);
        // The other file starts with a different model line, the empty file has no bytes, and the
        // huge one has 70000 digits after a correct model line; each must be refused before
        // anything is sent.
        const QString other = fx->writeFile(QStringLiteral("other.F9B"), "0570\r\n0300\r\n");
        const QString empty = fx->writeFile(QStringLiteral("empty.F9A"), QByteArray());
        const QString huge = fx->writeFile(QStringLiteral("huge.F9A"), "0670\r\n" + QByteArray(70000, '0'));
        QVERIFY(run([&] {
            // Commands are compared only from this log position on, so traffic from connecting
            // does not count.
            const int from = int(fx->radio.log().size());
            for (const QString& refused : {other, empty, huge}) {
                fx->recorder.shown.clear();
                // The queued path is the answer the load click receives when it asks for a file.
                fx->recorder.fileAnswers << refused;
                Form5->SpeedButton5Click();
                QCOMPARE(fx->recorder.shown.size(), 1);
                // Only the huge file's message is left unchecked; the other two must give the
                // model warning word for word.
                if (refused != huge)
                    QCOMPARE(fx->recorder.shown.first(),
                             QStringLiteral("This is not a valid file for this radio model. Please load a correct settings file."));
                QVERIFY(!Form5->SpeedButton4->isEnabled());
                QVERIFY(Form5->SpeedButton2->isEnabled() && Form5->SpeedButton5->isEnabled());
                QVERIFY(!Form5->Zapis_TRX->isActive());
            }
            fx->recorder.shown.clear();
            fx->recorder.fileAnswers << bad;
            Form5->SpeedButton5Click();
            // Loading a good file starts writing to the radio, so the test waits up to 20 s for
            // the window to be idle before checking the result.
            QVERIFY(QTest::qWaitFor(idle, 20000));
            QCOMPARE(fx->recorder.shown, QStringList({"These lines of the file were not taken:\nline 3 (item 002): 0300;PS0",
                                                      "The radio refused items 005."}));
            QCOMPARE(commandsFrom(*fx, from), (QList<QByteArray>{"EX0010500;", "EX00503;"}));
            QCOMPARE(fx->radio.state().catBaud, 38400);
            QVERIFY(fx->radio.state().power);
        }));
        // A failed QVERIFY inside the lambda only leaves the lambda, so this check makes the
        // failure end the test.
        QVERIFY(!QTest::currentTestFailed());
    }

    void refusedWrites()
    {
        QVERIFY(fx->startConnected());
        QVERIFY(run([&] {
            const int from = int(fx->radio.log().size());
            // Never read: no width to write with.
            seed(1, QStringLiteral("EX0010300;"));
            // Row 0 of MenuSnapshot is item 001; emptying its column 4 after seeding leaves
            // nothing to write with, so the write below must give "Read the menu first".
            Form5->MenuSnapshot[0][4].clear();
            Form5->Edit2Change();
            select(1);
            Form5->Edit1->setText(QStringLiteral("500"));
            Form5->SpeedButton3Click();
            QCOMPARE(fx->recorder.shown, QStringList({"Read the menu first"}));
            // Seeding again restores the item, so the three writes below are refused for their
            // values rather than for a missing width.
            seed(1, QStringLiteral("EX0010300;"));
            select(1);
            for (const char* text : {"5000", "10", "-"}) {
                Form5->Edit1->setText(QLatin1String(text));
                Form5->SpeedButton3Click();
            }
            // One message per refused value: the earlier "Read the menu first" plus one each for
            // "5000", "10" and "-".
            QCOMPARE(fx->recorder.shown.size(), 4);
            // A pasted letter never reaches the field.
            Form5->Edit1->clear();
            // The semicolon is dropped as well as the letter, leaving only the digits.
            QTest::keyClicks(Form5->Edit1, QStringLiteral("1a;2"));
            QCOMPARE(Form5->Edit1->text(), QStringLiteral("12"));
            // Item 087 is shown, never written.
            seed(87, QStringLiteral("EX087F0K3X;"));
            select(87);
            QVERIFY(Form5->SpeedButton3->isHidden());
            QVERIFY(Form5->Edit1->isReadOnly());
            QTest::keyClick(Form5->Edit1, Qt::Key_Return);
            // Waiting 300 ms gives anything queued by the Return key time to reach the log; the
            // log must still be empty from the start of this check, so none of the refused writes
            // sent anything either.
            QTest::qWait(300);
            QCOMPARE(commandsFrom(*fx, from), QList<QByteArray>{});
        }));
        QVERIFY(!QTest::currentTestFailed());
    }

    // 38400 to 9600 baud; closing the window while the port is closed for the
    // change still lets the port come back at the new rate.
    void catRateChange_data()
    {
        // The flag picks whether the window session ends at once after the write or stays open to
        // watch the re-read.
        QTest::addColumn<bool>("closeAtOnce");
        QTest::newRow("window open") << false;
        QTest::newRow("closed during the change") << true;
    }

    void catRateChange()
    {
        QFETCH(bool, closeAtOnce);
        QVERIFY(fx->startConnected());
        int from = 0;
        QVERIFY(run([&] {
            seed(31, QStringLiteral("EX0313;"));
            select(31);
            QCOMPARE(Form5->ComboBox1->currentText(), QStringLiteral("38400bps"));
            // Index 1 is the 9600bps entry; the checks after the click show the radio and the
            // program both moved to 9600.
            Form5->ComboBox1->setCurrentIndex(1);
            from = int(fx->radio.log().size());
            // By the time the click returns, the write has gone out at the old rate, the radio and
            // Form1 use the new rate with a 535 ms poll interval, and the port is closed while the
            // change runs.
            QTest::mouseClick(Form5->SpeedButton3, Qt::LeftButton);
            QCOMPARE(fx->radio.state().catBaud, 9600);
            QCOMPARE(Form1->BaudRate, 9600);
            QCOMPARE(Form1->PollIntervalMs, 535);
            QVERIFY(!Form1->Comport2a->isOpen());
            QVERIFY(Form5->busy());
            // In this case the session ends with the port still closed and the window busy; the
            // checks after run show the port still comes back.
            if (closeAtOnce)
                return;
            // Refused while the change runs.
            Form5->SpeedButton2Click();
            QVERIFY(!Form5->Menu_timer->isActive());
            QTRY_VERIFY_WITH_TIMEOUT(Form1->Comport2a->isOpen(), 3000);
            QCOMPARE(Form1->Comport2a->baudRate(), 9600);
            QVERIFY(Form1->COMSeeker->isActive());
            // The re-read of item 031 must come after the write, which sits at position from in
            // the log.
            QVERIFY(fx->waitForCommand("EX031;", from + 1) > 0);
            QTRY_COMPARE(shown(31), QStringLiteral("9600bps"));
            QVERIFY(!Form5->busy());
            // At the new rate exactly two commands are sent from the write on: the write and the
            // single re-read.
            QCOMPARE(commandsFrom(*fx, from), (QList<QByteArray>{"EX0311;", "EX031;"}));
        }));
        QVERIFY(!QTest::currentTestFailed());
        // For both cases the port reopens at 9600 within 3 s and COMSeeker runs again.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Comport2a->isOpen(), 3000);
        QCOMPARE(Form1->Comport2a->baudRate(), 9600);
        QVERIFY(Form1->COMSeeker->isActive());
        QVERIFY(panelFollowsTheRadio(*fx));
        if (closeAtOnce)
            QVERIFY(!commandsFrom(*fx, from).contains("EX031;"));
        Form1->writeSettings();
        // The new rate is what gets saved, under this key and in this form.
        QCOMPARE(fx->storedValue("Last BaudRate"), QStringLiteral("br__9600"));
    }

    void closeDuringReadAll()
    {
        QVERIFY(fx->startConnected());
        int closedAt = 0;
        QVERIFY(run([&] {
            const int from = int(fx->radio.log().size());
            // The hook runs when item 010 is asked for and closes the window in the middle of the
            // read started below; closedAt marks the log from that moment.
            whenLogged(*fx, "EX010;", from, [&] {
                Form5->SpeedButton1Click();
                closedAt = int(fx->radio.log().size());
            });
            Form5->SpeedButton2Click();
            // Closing is checked by waiting up to 10 s for the window to be hidden.
            QTRY_VERIFY_WITH_TIMEOUT(!Form5->isVisible(), 10000);
        }));
        QVERIFY(!QTest::currentTestFailed());
        // What was read is shown; nothing more is asked for.
        QCOMPARE(shown(1), QStringLiteral("300ms"));
        // Item 001, read before the close, keeps its value, while item 030, which would come after
        // item 010, is never stored.
        QVERIFY(stored(30).isEmpty());
        QTest::qWait(300);
        // After the close, the only command starting with EX0 that the check allows is EX141;.
        for (const QByteArray& c : commandsFrom(*fx, closedAt))
            QVERIFY2(!c.startsWith("EX0") || c == "EX141;", c.constData());
        QVERIFY(panelFollowsTheRadio(*fx));
    }

    // A re-read pending when the window closes, even if it is opened again
    // at once, must not take the port from the poll.
    void closeJustAfterWrite()
    {
        QVERIFY(fx->startConnected());
        int closedAt = 0;
        QVERIFY(run([&] {
            seed(1, QStringLiteral("EX0010300;"));
            select(1);
            Form5->Edit1->setText(QStringLiteral("500"));
            // Writing item 001 queues a re-read, and the window is closed straight after, before
            // that re-read goes out.
            Form5->SpeedButton3Click();
            Form5->SpeedButton1Click();
            closedAt = int(fx->radio.log().size());
        }));
        // The second session waits 300 ms, long enough for a pending re-read to show up in the log
        // if one were still queued.
        QVERIFY(run([] { QTest::qWait(300); }));
        QVERIFY(!QTest::currentTestFailed());
        // The write itself reached the radio even though the window closed.
        QCOMPARE(fx->radio.state().menu.at(1), QByteArray("0500"));
        QVERIFY(!commandsFrom(*fx, closedAt).contains("EX001;"));
        QVERIFY(panelFollowsTheRadio(*fx));
    }

    void cablePulledDuringReadAll()
    {
        QVERIFY(fx->startConnected());
        QVERIFY(run([&] {
            const int from = int(fx->radio.log().size());
            // The cable is pulled when item 058 is asked for, so reading breaks off partway
            // through the list.
            whenLogged(*fx, "EX058;", from, [this] { fx->radio.pullCable(); });
            QVERIFY(readAll());
            // One message is shown; only its start is checked, because the item it names depends
            // on where reading stopped.
            QCOMPARE(fx->recorder.shown.size(), 1);
            QVERIFY2(fx->recorder.shown.first().startsWith(QStringLiteral("Reading stopped at item 0")),
                     qPrintable(fx->recorder.shown.first()));
            // Item 040 was read before the cable was pulled, so its value stays on show, and the
            // progress bar is hidden again.
            QCOMPARE(shown(40), QStringLiteral("RX"));
            QVERIFY(Form5->Menu_progress->isHidden());
        }));
        QVERIFY(!QTest::currentTestFailed());
        // Plugging the cable back in must report something, and the port must reopen within 5 s.
        QVERIFY(!fx->radio.plugCable().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Comport2a->isOpen(), 5000);
        QVERIFY(panelFollowsTheRadio(*fx));
    }

    // An answer that comes too late for its read is no value: the item
    // shows nothing (not what an earlier read found), the window names it,
    // and the late answer lands on no other item.
    void lateAnswers()
    {
        using A = radiosim::FaultRule::Action;
        QVERIFY(fx->startConnected());
        QVERIFY(run([&] {
            QVERIFY(readAll());
            const QString before152 = shown(152);
            QVERIFY(!shown(153).isEmpty() && !before152.isEmpty());
            // The rule delays the answer to EX153; by 2000, so that read gives up before its
            // answer comes.
            fx->radio.addFaultRule({"EX153;", 1, A::Delay, 2000, 1});
            QVERIFY(readAll());
            QCOMPARE(shown(153), QString());
            QCOMPARE(stored(153), QString());
            // Item 152, read just before, is unchanged, which shows the late answer for 153 was
            // not put onto it.
            QCOMPARE(shown(152), before152);
            QCOMPARE(fx->recorder.shown, QStringList{"Could not read items 153."});

            // The read after a write likewise.
            fx->radio.addFaultRule({"EX001;", 1, A::Delay, 2000, 1});
            select(1);
            Form5->Edit1->setText(QStringLiteral("500"));
            QTest::mouseClick(Form5->SpeedButton3, Qt::LeftButton);
            // A second message must appear, this time for the re-read after the write.
            QTRY_COMPARE(fx->recorder.shown.size(), 2);
            QCOMPARE(fx->recorder.shown.last(), QStringLiteral("Could not read item 001."));
            QCOMPARE(shown(1), QString());
            // Only the re-read failed: the radio still took the new value 0500.
            QCOMPARE(fx->radio.state().menu.at(1), QByteArray("0500"));
        }));
        QVERIFY(!QTest::currentTestFailed());
    }

    // Values read from one model are not shown, saved or written for another.
    void otherModelClearsTheGrid()
    {
        QVERIFY(fx->startConnected());
        const QString file = fx->writeFile(QStringLiteral("one.F9A"), "0670\r\n0300\r\n");
        QVERIFY(run([&] {
            // Closed before the loaded value is written: it stays in the grid.
            fx->recorder.fileAnswers << file;
            Form5->SpeedButton5Click();
            QCOMPARE(shown(1), QStringLiteral("300ms"));
        }));
        // A second session on the same model still shows the loaded value.
        QVERIFY(run([] { QCOMPARE(shown(1), QStringLiteral("300ms")); }));
        // Both the radio and Form1 switch to model 0570 before the window is used again.
        fx->radio.setModel("0570");
        Form1->RadioId = QStringLiteral("0570");
        QVERIFY(run([] {
            // The grid now follows model 0570: 153 rows, and row 115 carries that model's item
            // name.
            QCOMPARE(Form5->MenuSnapshot.size(), 153);
            QCOMPARE(Form5->MenuSnapshot[115][1], QStringLiteral("SCP START CYCLE"));
            QVERIFY(shown(1).isEmpty() && stored(1).isEmpty());
            // With the old values gone, the button that is disabled after the refused files above
            // is disabled here too.
            QVERIFY(!Form5->SpeedButton4->isEnabled());
        }));
        QVERIFY(!QTest::currentTestFailed());
    }
};

// QTEST_MAIN builds the test program around this class, and the moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMenuEditorLink)
#include "tst_menu_editor_link.moc"
