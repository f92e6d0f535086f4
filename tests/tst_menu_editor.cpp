// The "Menu" window against the simulated radio: reading all items,
// writing one and reading it back, and menu files.

#include "app/forms.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "sim/radio_menu.h"
#include "support/menu_window_fixture.h"
#include "support/program_writes.h"
#include "support/sim_fixture.h"
#include "tools/menu_coding.h"
#include "tools/menu_window.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace menuwindow;

namespace {

// Builds the answer the simulated radio would give for an item from its current state. This is the
// raw text the window is expected to store for that item.
QByteArray simAnswer(const radiosim::RadioState& s, int item)
{
    return "EX" + menu::itemText(item).toLatin1() + radiosim::menuValue(s, item) + ';';
}

// The menu writes among the commands the radio got ("EX" + item + value).
QList<QByteArray> menuWrites(const QList<QByteArray>& log)
{
    QList<QByteArray> out;
    // A read is "EX", three digits and ';', six bytes, so the size test keeps only commands that
    // carry a value.
    for (const QByteArray& c : log)
        if (c.startsWith("EX") && c.size() > 6)
            out << c;
    return out;
}

// The main form's polling counts as running again only when its Listen timer is active, reply
// parsing is on and the port is not leased.
bool pollRuns()
{
    return Form1->Listen->isActive() && Form1->RxParsingEnabled == 1 && !PortHandOver::leased();
}

} // namespace

// Each test gets a fresh fixture from init, dropped in cleanup, so radio state and the command log
// never carry over.
class TestMenuEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<MenuWindowFixture> fx;

private slots:
    void init() { fx = std::make_unique<MenuWindowFixture>(); }
    void cleanup() { fx.reset(); }

    // Every item of the model read, shown and written with its own coding;
    // on the FT-991 every answer arrives 70 ms late, one item after the next
    // read has begun.
    void readAndWrite_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<int>("lateMs");
        QTest::newRow("FT-991A") << QByteArray("0670") << 0;
        QTest::newRow("FT-991, late answers") << QByteArray("0570") << 70;
    }

    // While the window runs, the poll is stopped and SpeedButton42 stays on. The answer delay is
    // set only around Read all and cleared before the writes, so only reads face late answers.
    void readAndWrite()
    {
        QFETCH(QByteArray, model);
        QFETCH(int, lateMs);
        QVERIFY(fx->startConnected(model));
        const bool a = model == "0670";
        QVERIFY(!Form5); // made at its first opening
        QVERIFY(run([&] {
            QVERIFY(!Form1->Listen->isActive());
            QVERIFY(Form1->SpeedButton42->isOn());
            fx->radio.setAnswerDelayMs(lateMs);
            const int from = int(fx->radio.log().size());
            QVERIFY(readAll());
            fx->radio.setAnswerDelayMs(0);

            // Exactly the 153 reads, in order, with no poll between them.
            QList<QByteArray> reads;
            for (int n = 1; n <= 153; ++n)
                reads << menu::readCommand(n);
            QCOMPARE(commandsFrom(*fx, from), reads);
            const radiosim::RadioState state = fx->radio.state();
            // The grid stores each raw answer unchanged, so the stored text equals what the radio
            // would send now.
            for (int n = 1; n <= 153; ++n)
                QCOMPARE(stored(n), QString::fromLatin1(simAnswer(state, n)));
            QCOMPARE(shown(1), QStringLiteral("300ms"));
            QCOMPARE(shown(27), QStringLiteral("UTC+00:00"));
            QCOMPARE(shown(31), QStringLiteral("38400bps"));
            QCOMPARE(shown(87), QStringLiteral("F0K3X"));
            // Items 116 and 118 differ between the models, so the expected text follows the model.
            QCOMPARE(shown(116), a ? QStringLiteral("100kHz") : QStringLiteral("OFF"));
            QCOMPARE(shown(118), a ? QStringLiteral("MULTI") : QStringLiteral("100kHz"));
            QVERIFY(Form5->SpeedButton4->isEnabled() && Form5->Edit2->isEnabled());
            // The Write button stays hidden until an item is chosen.
            QVERIFY(Form5->SpeedButton3->isHidden());

            struct Case
            {
                int item;
                QString choose;   // chooser entry, or the edit text for numbers
                QByteArray command;
                QString shownAfter;
            };
            QList<Case> cases;
            // Each case either picks a chooser entry, for Option and Table items, or types into
            // the edit, for numbers. It then expects the write, a re-read of the item after it,
            // and the new shown text. On B, choosing 5s for item 116 writes 2.
            if (a) {
                cases << Case{116, "200kHz", "EX11605;", "200kHz"} << Case{27, "-05:30", "EX027-0530;", "UTC-05:30"}
                      << Case{15, "10s", "EX015010;", "10s"} << Case{43, "OFF", "EX04300;", "OFF"}
                      << Case{35, "-5", "EX035-05;", "-5kHz"} << Case{1, "500", "EX0010500;", "500ms"};
            } else {
                cases << Case{118, "50kHz", "EX11803;", "50kHz"} << Case{116, "5s", "EX1162;", "5s"};
            }
            for (const Case& c : cases) {
                select(c.item);
                QCOMPARE(Form5->currentItem(), c.item);
                QVERIFY(!Form5->SpeedButton3->isHidden());
                if (Form5->ComboBox1->isVisible())
                    Form5->ComboBox1->setCurrentIndex(Form5->ComboBox1->findText(c.choose));
                else
                    Form5->Edit1->setText(c.choose);
                const int before = int(fx->radio.log().size());
                QTest::mouseClick(Form5->SpeedButton3, Qt::LeftButton);
                // waitForCommand gives the log index of the write, so the re-read must appear
                // after that index.
                const int at = fx->waitForCommand(c.command, before);
                QVERIFY2(at >= 0, c.command.constData());
                QVERIFY(fx->waitForCommand(menu::readCommand(c.item), at) > at);
                QTRY_COMPARE(shown(c.item), c.shownAfter);
                // After the re-read, the stored answer equals the command written, value and all.
                QCOMPARE(stored(c.item), QString::fromLatin1(c.command));
            }
            // The search shows what the grid shows; "PC-USB" finds the CAT items.
            Form5->Edit2->setText(QStringLiteral("SPAN"));
            // SPAN leaves one row, and its value column shows what was just written.
            QCOMPARE(Form5->StringGrid1->rowCount(), 1);
            QCOMPARE(Form5->StringGrid1->item(0, 3)->text(), a ? QStringLiteral("200kHz") : QStringLiteral("50kHz"));
            // Clicking Label64 fills the search with "CAT " and leaves three rows. The third is
            // item 33, copied in the Pos/Name/Range/Value form.
            QTest::mouseClick(Form5->findChild<Label*>(QStringLiteral("Label64")), Qt::LeftButton);
            QCOMPARE(Form5->Edit2->text(), QStringLiteral("CAT "));
            QCOMPARE(Form5->StringGrid1->rowCount(), 3);
            // A right click makes the row current for "Copy to clipboard".
            const QRect cell = Form5->StringGrid1->visualItemRect(Form5->StringGrid1->item(2, 1));
            QTest::mousePress(Form5->StringGrid1->viewport(), Qt::RightButton, {}, cell.center());
            Form5->MenuItem16Click();
            QCOMPARE(QGuiApplication::clipboard()->text(),
                     QStringLiteral("Pos: [033] Name: [CAT RTS] Range: [DISABLE; ENABLE] Value: [ENABLE]"));
            QTest::mouseRelease(Form5->StringGrid1->viewport(), Qt::RightButton, {}, cell.center());
            // The poll stays off for as long as the window runs. Only after run returns is
            // SpeedButton42 off and the panel following the radio again.
            QVERIFY(!Form1->Listen->isActive());
        }));
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!Form1->SpeedButton42->isOn());
        QVERIFY(panelFollowsTheRadio(*fx));
    }

    // A second press inside each of the window's sequences (Read all, a
    // write with its re-read, a file's writes), at two points of each: once
    // the program has written a given command. The button pressed is
    // disabled; no other read or write starts, nothing is written but what
    // the sequence writes, and the grid shows what the radio holds.
    void pressDuringSequence_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QByteArray>("at");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QList<QByteArray>>("written");
        const QList<QByteArray> file{"EX0010500;", "EX0021500;", "EX0033000;"};
        QTest::newRow("read all, Read file") << "read all" << QByteArray("EX010;") << "SpeedButton5"
                                             << QList<QByteArray>();
        QTest::newRow("read all, Write") << "read all" << QByteArray("EX100;") << "SpeedButton3"
                                         << QList<QByteArray>();
        QTest::newRow("write, Read all at the write") << "write" << QByteArray("EX11605;") << "SpeedButton2"
                                                      << QList<QByteArray>{"EX11605;"};
        QTest::newRow("write, Read all at the re-read") << "write" << QByteArray("EX116;") << "SpeedButton2"
                                                        << QList<QByteArray>{"EX11605;"};
        QTest::newRow("file, Read all at its first write") << "file" << QByteArray("EX0010500;") << "SpeedButton2"
                                                           << file;
        QTest::newRow("file, Write at its second write") << "file" << QByteArray("EX0021500;") << "SpeedButton3"
                                                         << file;
    }
    void pressDuringSequence()
    {
        QFETCH(QString, sequence);
        QFETCH(QByteArray, at);
        QFETCH(QString, second);
        QFETCH(QList<QByteArray>, written);
        QVERIFY(fx->startConnected());
        // The file holds new values for items 1..3, which gives the three writes listed in the
        // data.
        const QString path = fx->writeFile(QStringLiteral("some.F9A"), "0670\r\n0500\r\n1500\r\n3000\r\n");
        int from = 0;
        bool pressed = false;
        bool enabled = true;
        // The hook set on Comport2a is tied to this object's lifetime, so a hook that never fired
        // goes away when the row ends.
        QObject row; // a press not made ends with the row
        QVERIFY(run([&] {
            if (sequence != QLatin1String("read all"))
                QVERIFY(readAll());
            // A 60 ms answer delay keeps the sequence under way when the hook fires.
            fx->radio.setAnswerDelayMs(60);
            from = int(fx->radio.log().size());
            // When the program writes the command at, the hook records whether the second button
            // is enabled and queues a file answer in case a dialog is asked for. It then clicks
            // the button.
            whenWritten(Form1->Comport2a, &row, at, [&] {
                // The Write button shows once an item is chosen.
                if (second == QLatin1String("SpeedButton3"))
                    select(116);
                auto* button = Form5->findChild<SpeedButton*>(second);
                enabled = button->isEnabled();
                fx->recorder.fileAnswers << path;
                QTest::mouseClick(button, Qt::LeftButton);
                pressed = true;
            });
            if (sequence == QLatin1String("read all")) {
                QTest::mouseClick(Form5->SpeedButton2, Qt::LeftButton);
            } else if (sequence == QLatin1String("write")) {
                select(116);
                Form5->ComboBox1->setCurrentIndex(Form5->ComboBox1->findText(QStringLiteral("200kHz")));
                QTest::mouseClick(Form5->SpeedButton3, Qt::LeftButton);
            } else {
                fx->recorder.fileAnswers << path;
                QTest::mouseClick(Form5->SpeedButton5, Qt::LeftButton);
            }
            // Waits up to 30 s for the press and for the window to go idle. The pressed button
            // must have been disabled.
            QVERIFY(QTest::qWaitFor([&] { return pressed && idle(); }, 30000));
            QVERIFY(!enabled);
            // Only the sequence's own file dialog was asked for.
            QCOMPARE(fx->recorder.fileRequests.size(), sequence == QLatin1String("file") ? 1 : 0);
            for (const QByteArray& c : written)
                QVERIFY(fx->waitForCommand(c, from) >= 0);
            const radiosim::RadioState state = fx->radio.state();
            for (int n = 1; n <= 153; ++n)
                if (!stored(n).isEmpty() && (sequence == QLatin1String("read all") || n == 116 || n <= 3))
                    QCOMPARE(stored(n), QString::fromLatin1(simAnswer(state, n)));
            if (sequence == QLatin1String("write"))
                QCOMPARE(shown(116), QStringLiteral("200kHz"));
        }));
        QVERIFY(!QTest::currentTestFailed());
        // After run the poll must resume and make three rounds, so the log covers the whole time
        // after the sequence.
        QTRY_VERIFY_WITH_TIMEOUT(pollRuns(), 3000);
        QVERIFY(fx->waitForPolls(3));
        const QList<QByteArray> log = commandsFrom(*fx, from);
        QCOMPARE(menuWrites(log), written);
        // Until the poll's first query: each item asked once by Read all,
        // the written one once by its re-read, nothing else.
        const QList<QByteArray> own = log.mid(0, log.indexOf("PS;"));
        for (int n = 1; n <= 153; ++n) {
            // The bool converts to 1 or 0, the number of reads expected for the item.
            const int asked = sequence == QLatin1String("read all") || (sequence == QLatin1String("write") && n == 116);
            QVERIFY2(own.count(menu::readCommand(n)) == asked, menu::readCommand(n).constData());
        }
    }

    void fileRoundTrip()
    {
        QVERIFY(fx->startConnected());
        const QString path = fx->filePath(QStringLiteral("menu"));
        QVERIFY(run([&] {
            QVERIFY(readAll());
            // A bare name gets the model's extension.
            fx->recorder.fileAnswers << path;
            // Saving under a bare name adds .F9A. The file starts with the model line and the
            // first values read.
            Form5->SpeedButton4Click();
            QFile saved(path + QStringLiteral(".F9A"));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            const QByteArray text = saved.readAll();
            QVERIFY(text.startsWith("0670\r\n0300\r\n1000\r\n3000\r\n0\r\n"));
            QCOMPARE(text.count("\r\n"), 154);
            QVERIFY(text.endsWith("\r\n"));

            // The radio changes; the file puts it back.
            fx->radio.withState([](radiosim::RadioState& s) {
                s.menu[1] = "0500";
                s.menu[43] = "05";
                s.menu[120] = "-10";
            });
            fx->recorder.fileAnswers << saved.fileName();
            const int from = int(fx->radio.log().size());
            Form5->SpeedButton5Click();
            QVERIFY(QTest::qWaitFor(idle, 20000));
            // Nothing is shown through the recorder during the load, and neither CAT rate nor
            // radio id is ever written.
            QCOMPARE(fx->recorder.shown, QStringList());
            const auto written = commandsFrom(*fx, from);
            QVERIFY(written.contains("EX0010300;"));
            QVERIFY(written.contains("EX04300;"));
            QVERIFY(written.contains("EX120+05;"));
            for (const QByteArray& c : written)
                QVERIFY2(!c.startsWith("EX031") && !c.startsWith("EX087"), c.constData());
            const auto menu = fx->radio.state().menu;
            QCOMPARE(menu.at(1), QByteArray("0300"));
            // High cut comes back as 00, its OFF value, and item 120 as +05.
            QCOMPARE(menu.at(43), QByteArray("00"));
            QCOMPARE(menu.at(120), QByteArray("+05"));
        }));
        QVERIFY(!QTest::currentTestFailed());
    }
};

QTEST_MAIN(TestMenuEditor)
#include "tst_menu_editor.moc"
