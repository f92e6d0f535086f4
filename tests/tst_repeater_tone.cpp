// Repeater shift, Semi-REV, the repeater offsets and the tone dialog: what
// each writes to the radio, when it refuses, and what it keeps.

#include <QtTest>

#include <QLineEdit>
#include <QListWidget>
#include <memory>
#include <optional>

#include "app/forms.h"
#include "app/main_window.h"
#include "app/zoom.h"
#include "panel/repeater_offset_window.h"
#include "panel/repeater_tone.h"
#include "panel/tone_dialog.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "support/sim_fixture.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace {

// 3,600,000 ms. It becomes the poll timer's interval in initTestCase, so a handler that restarts
// the poll leaves it active for the isActive checks without it firing during a test.
constexpr int HourMs = 3600 * 1000;
using Commands = QList<QByteArray>;
using OptCommand = std::optional<QByteArray>;

} // namespace

// These declarations let QTest::addColumn and QFETCH carry an optional command and a shift value
// through data rows.
Q_DECLARE_METATYPE(OptCommand)
Q_DECLARE_METATYPE(repeater::Shift)

// ---------------------------------------------------------------------------
// The command builders.

class TestRepeaterToneCommands : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the nine-digit displayed frequency in Hz, the channel's shift, the 2m and
    // 70cm offsets, and the expected FA command. For example, 145600000 minus 600000 gives
    // FA145000000, and 431400000 plus the 1600000 70cm offset gives FA433000000. The 10m and 6m
    // rows move by 600000 Hz whatever offsets are passed: 29620000 to 29020000, and 51000000 to
    // 51600000.
    void semiRev_data()
    {
        QTest::addColumn<QString>("displayed");
        QTest::addColumn<repeater::Shift>("shift");
        QTest::addColumn<qlonglong>("offset2m");
        QTest::addColumn<qlonglong>("offset70cm");
        QTest::addColumn<OptCommand>("command");
        using S = repeater::Shift;
        const OptCommand none;
        QTest::newRow("2m minus") << "145600000" << S::Minus << 600000LL << 7600000LL << OptCommand("FA145000000;");
        QTest::newRow("2m plus, own offset") << "145600000" << S::Plus << 1000000LL << 7600000LL
                                             << OptCommand("FA146600000;");
        QTest::newRow("70cm minus") << "439000000" << S::Minus << 600000LL << 7600000LL << OptCommand("FA431400000;");
        QTest::newRow("70cm plus") << "431400000" << S::Plus << 600000LL << 1600000LL << OptCommand("FA433000000;");
        QTest::newRow("10m: fixed offset") << "029620000" << S::Minus << 1000000LL << 5000000LL
                                           << OptCommand("FA029020000;");
        QTest::newRow("6m plus: fixed offset") << "051000000" << S::Plus << 1000000LL << 5000000LL
                                               << OptCommand("FA051600000;");
        QTest::newRow("simplex") << "145600000" << S::Simplex << 600000LL << 7600000LL << none;
        // A frequency that cannot be written as nine digits is not sent.
        QTest::newRow("below zero") << "000300000" << S::Minus << 600000LL << 7600000LL << none;
        // 999900000 plus 600000 is 1000500000, which has ten digits. The next row's 145600000 plus
        // 900000000 is 1045600000, which is also too long.
        QTest::newRow("beyond nine digits") << "999900000" << S::Plus << 600000LL << 7600000LL << none;
        QTest::newRow("offset from a damaged settings file") << "145600000" << S::Plus << 900000000LL << 0LL
                                                             << none;
        QTest::newRow("display not digits") << "14560000;" << S::Minus << 600000LL << 7600000LL << none;
        // Eight characters, one short of the nine the builder needs.
        QTest::newRow("display too short") << "45600000" << S::Minus << 600000LL << 7600000LL << none;
    }
    // An empty expected optional means the builder must refuse, so nothing would be sent.
    void semiRev()
    {
        QFETCH(QString, displayed);
        QFETCH(repeater::Shift, shift);
        QFETCH(qlonglong, offset2m);
        QFETCH(qlonglong, offset70cm);
        QFETCH(OptCommand, command);
        QCOMPARE(repeater::semiRevCommand(displayed, shift, offset2m, offset70cm), command);
    }

    // The accepted offsets are one to seven ASCII digits, leading zeros included, so 9999999 is
    // the largest. An empty string, eight digits, a sign, a blank, an exponent or a command
    // separator each give no value.
    void offsets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<long long>>("value");
        const std::optional<long long> none;
        QTest::newRow("0.6 MHz") << "600000" << std::optional<long long>(600000);
        QTest::newRow("zero") << "0" << std::optional<long long>(0);
        QTest::newRow("seven digits") << "9999999" << std::optional<long long>(9999999);
        QTest::newRow("leading zeros") << "0600000" << std::optional<long long>(600000);
        QTest::newRow("empty") << "" << none;
        QTest::newRow("eight digits") << "12345678" << none;
        QTest::newRow("sign") << "+600000" << none;
        QTest::newRow("minus") << "-600000" << none;
        QTest::newRow("blank inside") << "600 000" << none;
        QTest::newRow("letters") << "6e5" << none;
        QTest::newRow("command separator") << "600;" << none;
    }
    void offsets()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<long long>, value);
        QCOMPARE(repeater::parseOffset(text), value);
    }

    // A CTCSS index 0 to 49 becomes CN00 plus three digits, and a DCS index 0 to 103 becomes CN01
    // plus three digits. A tone mode 0 to 4 becomes CT plus two digits. Anything outside those
    // ranges gives no command.
    void toneNumbers()
    {
        QCOMPARE(repeater::ctcssToneCommand(0), OptCommand("CN00000;"));
        QCOMPARE(repeater::ctcssToneCommand(12), OptCommand("CN00012;"));
        QCOMPARE(repeater::ctcssToneCommand(49), OptCommand("CN00049;"));
        QCOMPARE(repeater::dcsCodeCommand(0), OptCommand("CN01000;"));
        QCOMPARE(repeater::dcsCodeCommand(103), OptCommand("CN01103;"));
        for (int bad : {-1, 50, 1000})
            QCOMPARE(repeater::ctcssToneCommand(bad), OptCommand());
        for (int bad : {-1, 104, 1000})
            QCOMPARE(repeater::dcsCodeCommand(bad), OptCommand());
        QCOMPARE(repeater::toneModeCommand(0), OptCommand("CT00;"));
        QCOMPARE(repeater::toneModeCommand(4), OptCommand("CT04;"));
        QCOMPARE(repeater::toneModeCommand(5), OptCommand());
        QCOMPARE(repeater::toneModeCommand(-1), OptCommand());
    }
};

// ---------------------------------------------------------------------------
// Against the simulated radio. The poll is stopped for good (a restart by a
// handler keeps an hour's interval), so the radio's log holds nothing but
// the handlers' commands. The looks the handlers read (shift, memory mode,
// transmit, tone mode) are set here as the decoder would set them.

class TestRepeaterToneRadio : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    // This is the simulated radio's log of commands received since the last clearLog, which init
    // calls before each test.
    Commands commands() const { return fx->radio.loggedCommands(); }

    // Turns on exactly one of the three shift buttons, as the decoder would after reading the
    // radio. The shiftButtons rows show 27 as simplex, 28 as minus and 29 as plus.
    static void showShift(SpeedButton* on)
    {
        for (SpeedButton* b : {Form1->SpeedButton27, Form1->SpeedButton28, Form1->SpeedButton29})
            b->setOn(b == on);
    }
    // Button2 and Button6 are always shown opposite each other. The semiRevRefused rows treat
    // memory false as VFO mode.
    static void showMemoryMode(bool memory)
    {
        Form1->Button2->setOn(memory);
        Form1->Button6->setOn(!memory);
    }
    // Turns on only the listed buttons among the dialog's six and turns the rest off.
    static void showToneButtons(std::initializer_list<SpeedButton*> on)
    {
        for (SpeedButton* b : {Form2->SpeedButton1, Form2->SpeedButton2, Form2->SpeedButton3, Form2->SpeedButton4,
                               Form2->SpeedButton5, Form2->SpeedButton6})
            b->setOn(std::find(on.begin(), on.end(), b) != on.end());
    }
    // Everything written so far has reached the radio: a marker command
    // written last is in the log.
    void settle()
    {
        // The marker goes through the same port, so it arrives after anything written before it.
        // Seeing it last therefore means the earlier writes have all landed, or the check fails
        // after 3 s.
        Form1->Comport2a->writeCommand("ID;");
        // isEmpty is tested first because last() on an empty list is not allowed.
        QTRY_VERIFY_WITH_TIMEOUT(!commands().isEmpty() && commands().last() == "ID;", 3000);
    }
    // The marker itself is dropped, so comparisons see only what the handlers wrote since the last
    // clearLog.
    Commands writtenBeforeMarker()
    {
        settle();
        Commands c = commands();
        c.removeLast();
        return c;
    }

private slots:
    // Starts the program with a settings text holding the baud rate, then connects and waits until
    // the connection type is known.
    void initTestCase()
    {
        fx = std::make_unique<SimFixture>();
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(fx->connectAndIdentify());
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->ConnectionType.isEmpty(), 5000);
        // The port must be the program's own, not handed to another holder, or the handlers would
        // write nothing.
        QVERIFY(!Form1->portLeased());
        // The poll stops here and gets the long interval, so the log holds only the handlers'
        // commands and the marker.
        Form1->Listen->stop();
        Form1->Listen->setInterval(HourMs);
        Form1->RxParsingEnabled = 0;
        // Flushes whatever startup wrote, so init's clearLog starts every test from an empty log.
        settle();
    }

    // Tests share Form1 and run in order, so every look and setting the handlers read is put back
    // here. That means simplex shown, memory mode, Semi-REV off, no transmit colour, hold-off 3,
    // the default offsets and a 2m display.
    void init()
    {
        // The previous test's handler may have restarted the poll, and each test checks that its
        // own handler restarts it.
        Form1->Listen->stop();
        fx->radio.clearLog();
        fx->recorder.shown.clear();
        showShift(Form1->SpeedButton27);
        showMemoryMode(true);
        Form1->SpeedButton36->setOn(false);
        Form1->SpeedButton43->setFontColour(QColor());
        // A successful Semi-REV sets this to 0, and a refusal leaves it at 3, as semiRevOnAndBack
        // and semiRevRefused check.
        Form1->SemiRevHoldOff = 3;
        Form1->RepeaterOffset2m = 600000;
        Form1->RepeaterOffset70cm = 7600000;
        Form1->setDisplayedFrequency(QStringLiteral("145600000"));
    }

    // Destroys the fixture while main's QApplication still exists.
    void cleanupTestCase() { fx.reset(); }

    // ---------------------------------------------------------------- shift

    void shiftButtons_data()
    {
        // Minus writes OS02 and plus writes OS01. The radio stores the same digit as its shift.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<char>("shift");
        QTest::newRow("Simplex") << "SpeedButton27" << QByteArray("OS00;") << '0';
        QTest::newRow("Minus") << "SpeedButton28" << QByteArray("OS02;") << '2';
        QTest::newRow("Plus") << "SpeedButton29" << QByteArray("OS01;") << '1';
    }
    void shiftButtons()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, command);
        QFETCH(char, shift);
        // Seeding 'x' proves the stored shift came from this click and not from an earlier test.
        fx->radio.withState([](radiosim::RadioState& s) { s.current().shift = 'x'; });
        auto* b = Form1->findChild<SpeedButton*>(name);
        QVERIFY(b);
        // A real mouse click exercises the button's connection to its handler, not just the
        // handler.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(writtenBeforeMarker(), Commands{command});
        QCOMPARE(fx->radio.state().current().shift, shift);
        // Each shift handler restarts the poll after writing, so the next poll can bring the
        // radio's new state.
        QVERIFY(Form1->Listen->isActive());
        // The look is the decoder's to change.
        QVERIFY(Form1->SpeedButton27->isOn());
    }

    // A red font on SpeedButton43 shows CAT transmit. While it is red the minus handler writes
    // nothing but still restarts the poll; once the colour is cleared, the same call writes OS02.
    void noShiftWhileCatTransmitShown()
    {
        Form1->SpeedButton43->setFontColour(Qt::red);
        Form1->SpeedButton28Click();
        QCOMPARE(writtenBeforeMarker(), Commands{});
        QVERIFY(Form1->Listen->isActive());
        Form1->SpeedButton43->setFontColour(QColor());
        // Clears the first marker, so the second comparison holds only the second call's write.
        fx->radio.clearLog();
        Form1->SpeedButton28Click();
        QCOMPARE(writtenBeforeMarker(), Commands{"OS02;"});
    }

    // ------------------------------------------------------------- Semi-REV

    void semiRevOnAndBack_data()
    {
        // The 10m row moves up by 600000 Hz: 29620000 + 600000 = 30220000.
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("2m minus") << "145600000" << "SpeedButton28" << QByteArray("FA145000000;");
        QTest::newRow("70cm minus") << "439000000" << "SpeedButton28" << QByteArray("FA431400000;");
        QTest::newRow("10m plus") << "029620000" << "SpeedButton29" << QByteArray("FA030220000;");
    }
    // The first click turns Semi-REV on and sets the hold-off to 0, but leaves the display
    // unchanged. The second click turns it off, so the log then holds the FA command from the
    // first click followed by VM; from the second.
    void semiRevOnAndBack()
    {
        QFETCH(QString, frequency);
        QFETCH(QString, shift);
        QFETCH(QByteArray, command);
        Form1->setDisplayedFrequency(frequency);
        showShift(Form1->findChild<SpeedButton*>(shift));
        QTest::mouseClick(Form1->SpeedButton36, Qt::LeftButton);
        QVERIFY(Form1->SpeedButton36->isOn());
        QCOMPARE(Form1->SemiRevHoldOff, 0);
        QVERIFY(Form1->Listen->isActive());
        // The panel shows the radio's frequency: the next poll brings it.
        QCOMPARE(Form1->displayedFrequency(), frequency);

        // Stopping the poll again lets the check after the second click prove that the turn-off
        // handler restarts it.
        Form1->Listen->stop();
        QTest::mouseClick(Form1->SpeedButton36, Qt::LeftButton);
        QVERIFY(!Form1->SpeedButton36->isOn());
        QCOMPARE(writtenBeforeMarker(), (Commands{command, "VM;"}));
        QVERIFY(Form1->Listen->isActive());
    }

    // These rows are refused because the radio is in VFO mode, because simplex is shown, or
    // because 300000 minus the 600000 2m offset falls below zero.
    void semiRevRefused_data()
    {
        QTest::addColumn<bool>("memory");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("shift");
        QTest::newRow("VFO mode") << false << "145600000" << "SpeedButton28";
        QTest::newRow("simplex channel") << true << "145600000" << "SpeedButton27";
        QTest::newRow("input below 0 Hz") << true << "000300000" << "SpeedButton28";
    }
    // A refusal writes nothing, leaves the button off and the hold-off at 3, yet still restarts
    // the poll.
    void semiRevRefused()
    {
        QFETCH(bool, memory);
        QFETCH(QString, frequency);
        QFETCH(QString, shift);
        showMemoryMode(memory);
        Form1->setDisplayedFrequency(frequency);
        showShift(Form1->findChild<SpeedButton*>(shift));
        Form1->SpeedButton36Click();
        QVERIFY(!Form1->SpeedButton36->isOn());
        QCOMPARE(Form1->SemiRevHoldOff, 3);
        QVERIFY(Form1->Listen->isActive());
        QCOMPARE(writtenBeforeMarker(), Commands{});
    }

    // ---------------------------------------------------------- tone dialog

    void toneLists()
    {
        // The dialog must be visible so the lists have geometry for clicks to land on.
        Form2->show();
        QTRY_VERIFY(Form2->isVisible());
        // ListBox1 rows 0 and 49 and ListBox2 rows 0 and 103 give the first four commands:
        // CN00000, CN00049, CN01000 and CN01103.
        QListWidget* lists[] = {Form2->ListBox1, Form2->ListBox1, Form2->ListBox2, Form2->ListBox2};
        const int rows[] = {0, 49, 0, 103};
        for (int i = 0; i < 4; ++i) {
            QListWidgetItem* item = lists[i]->item(rows[i]);
            // Scrolling first puts the row on screen, so the centre of its rectangle is a point
            // inside the viewport.
            lists[i]->scrollToItem(item);
            QTest::mouseClick(lists[i]->viewport(), Qt::LeftButton, {},
                              lists[i]->visualItemRect(item).center());
        }
        // No tone chosen: nothing to send.
        Form2->ListBox1->setCurrentRow(-1);
        // With no current row, the click handler has nothing to send.
        Form2->ListBox1Click();
        // Keys choose as the mouse does; a key that moves nothing writes
        // nothing, and neither does a selection the program makes.
        Form2->ListBox1->setCurrentRow(10);
        // From row 10, Down writes CN00011 and Up writes CN00010. setCurrentRow(10) itself wrote
        // nothing.
        QTest::keyClick(Form2->ListBox1, Qt::Key_Down);
        QTest::keyClick(Form2->ListBox1, Qt::Key_Up);
        // ListBox2 already sits on row 103 from the last click, so End moves nothing and writes
        // nothing. Home then writes CN01000.
        QTest::keyClick(Form2->ListBox2, Qt::Key_End);
        QTest::keyClick(Form2->ListBox2, Qt::Key_Home);
        QCOMPARE(writtenBeforeMarker(), (Commands{"CN00000;", "CN00049;", "CN01000;", "CN01103;", "CN00011;",
                                                  "CN00010;", "CN01000;"}));
        // The radio ends on the last tone of each kind that was written: CTCSS 10 and DCS 0.
        QCOMPARE(fx->radio.state().current().ctcss, 10);
        QCOMPARE(fx->radio.state().current().dcs, 0);
        QVERIFY(Form1->Listen->isActive());
        Form2->Button1Click();
        QVERIFY(!Form2->isVisible());
    }

    // SpeedButton1 and SpeedButton2 toggle: they write CT00 when their tone is already shown on.
    // The other four each write one mode digit (3 gives 2, 4 gives 1, 5 gives 3, 6 gives 4).
    // Buttons 4 and 6 write nothing when their pair is already on.
    void toneModeButtons_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("shownOn");
        QTest::addColumn<Commands>("written");
        const QStringList off;
        const QStringList ctcssTxRx{"SpeedButton1", "SpeedButton4"};
        const QStringList dcsTx{"SpeedButton2", "SpeedButton6"};
        QTest::newRow("CTCSS from off") << "SpeedButton1" << off << Commands{"CT02;"};
        QTest::newRow("CTCSS while on") << "SpeedButton1" << ctcssTxRx << Commands{"CT00;"};
        QTest::newRow("DCS from off") << "SpeedButton2" << off << Commands{"CT04;"};
        QTest::newRow("DCS while on") << "SpeedButton2" << dcsTx << Commands{"CT00;"};
        QTest::newRow("DCS from CTCSS") << "SpeedButton2" << ctcssTxRx << Commands{"CT04;"};
        QTest::newRow("CTCSS TX") << "SpeedButton3" << ctcssTxRx << Commands{"CT02;"};
        QTest::newRow("CTCSS TX/RX") << "SpeedButton4" << off << Commands{"CT01;"};
        QTest::newRow("CTCSS TX/RX while on") << "SpeedButton4" << ctcssTxRx << Commands{};
        QTest::newRow("DCS TX/RX") << "SpeedButton5" << dcsTx << Commands{"CT03;"};
        QTest::newRow("DCS TX") << "SpeedButton6" << off << Commands{"CT04;"};
        QTest::newRow("DCS TX while on") << "SpeedButton6" << dcsTx << Commands{};
    }
    void toneModeButtons()
    {
        QFETCH(QString, pressed);
        QFETCH(QStringList, shownOn);
        QFETCH(Commands, written);
        // Every dialog button's look is set by name, so each row starts from exactly its listed
        // buttons.
        for (SpeedButton* b : Form2->findChildren<SpeedButton*>())
            b->setOn(shownOn.contains(b->objectName()));
        auto* b = Form2->findChild<SpeedButton*>(pressed);
        QVERIFY(b);
        // The dialog is shown only for the click and hidden before the log is read.
        Form2->show();
        QTest::mouseClick(b, Qt::LeftButton);
        Form2->hide();
        QCOMPARE(writtenBeforeMarker(), written);
        if (!written.isEmpty()) {
            // at(3) is the mode digit of "CTxy;"; for "CT02;" it is '2', which the radio should
            // now store.
            QCOMPARE(fx->radio.state().current().toneMode, written.first().at(3));
            QVERIFY(Form1->Listen->isActive());
        }
    }

    // The click returns only after the queued timer has run, so opening the dialog runs its own
    // event loop. The timer counts whether the dialog was visible, then closes it so the click can
    // return.
    void toneDialogOpensFromThePanel()
    {
        int shown = 0;
        const auto closeLater = [&shown] {
            QTimer::singleShot(0, Form2, [&shown] {
                shown += Form2->isVisible() ? 1 : 0;
                Form2->Button1Click();
            });
        };
        closeLater();
        QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
        QCOMPARE(shown, 1);
        // A tone label with text opens the dialog just as the panel's button does.
        Form1->Label15->setText(QStringLiteral("88.5"));
        closeLater();
        Form1->Label15Click();
        QCOMPARE(shown, 2);
        // An empty tone label, or a disabled panel, opens nothing.
        Form1->Label16->setText(QString());
        Form1->Label16Click();
        Form1->SpeedButton1->setEnabled(false);
        Form1->Label15Click();
        Form1->Label15MouseEnter();
        QCOMPARE(Form1->Label15->toolTip(), QString());
        Form1->SpeedButton1->setEnabled(true);
        Form1->Label15MouseEnter();
        QCOMPARE(Form1->Label15->toolTip(), QStringLiteral("Click to change encoder settings."));
        QCOMPARE(shown, 2);
        QCOMPARE(writtenBeforeMarker(), Commands{});
    }

    // -------------------------------------------------------------- offsets

    void offsetsWindow_data()
    {
        QTest::addColumn<QString>("preset");   // pressed first, if any
        QTest::addColumn<QString>("edit1");    // then typed over, if not null
        QTest::addColumn<QString>("edit2");
        QTest::addColumn<qlonglong>("offset2m");
        QTest::addColumn<qlonglong>("offset70cm");
        // The count of messages the recorder saw, one for each rejected entry.
        QTest::addColumn<int>("messages");
        QTest::newRow("unchanged") << QString() << QString() << QString() << 600000LL << 7600000LL << 0;
        QTest::newRow("2m preset 0.5MHz") << "SpeedButton8" << QString() << QString() << 500000LL << 7600000LL << 0;
        QTest::newRow("70cm preset 5.0MHz") << "SpeedButton3" << QString() << QString() << 600000LL << 5000000LL
                                            << 0;
        QTest::newRow("typed") << QString() << "1234567" << "0" << 1234567LL << 0LL << 0;
        // SpeedButton9 sets the 2m offset to 1000000, and the emptied 70cm edit leaves 7600000 as
        // it was.
        QTest::newRow("emptied 70cm edit keeps") << "SpeedButton9" << QString() << "" << 1000000LL << 7600000LL
                                                 << 0;
        QTest::newRow("bad 2m offset keeps, says so") << QString() << "6e5" << "1600000" << 600000LL << 1600000LL
                                                      << 1;
        QTest::newRow("bad 70cm offset keeps, says so") << QString() << "600000" << "-7600" << 600000LL
                                                        << 7600000LL << 1;
    }
    // SpeedButton40 opens the offsets window and returns only after it closes. The queued timer
    // therefore runs inside it: it checks that the edits show the current offsets, applies the
    // row's preset and typing, then presses SpeedButton1 to close.
    void offsetsWindow()
    {
        QFETCH(QString, preset);
        QFETCH(QString, edit1);
        QFETCH(QString, edit2);
        QFETCH(qlonglong, offset2m);
        QFETCH(qlonglong, offset70cm);
        QFETCH(int, messages);
        bool ran = false;
        // Captures by reference are safe because the click at the end of this method waits for the
        // timer to run.
        QTimer::singleShot(0, Form4, [&] {
            ran = true;
            QCOMPARE(Form4->Edit1->text(), QStringLiteral("600000"));
            QCOMPARE(Form4->Edit2->text(), QStringLiteral("7600000"));
            if (!preset.isEmpty())
                QTest::mouseClick(Form4->findChild<SpeedButton*>(preset), Qt::LeftButton);
            if (!edit1.isNull())
                Form4->Edit1->setText(edit1);
            if (!edit2.isNull())
                Form4->Edit2->setText(edit2);
            QTest::mouseClick(Form4->SpeedButton1, Qt::LeftButton);
        });
        QTest::mouseClick(Form1->SpeedButton40, Qt::LeftButton);
        QVERIFY(ran);
        QVERIFY(!Form4->isVisible());
        QCOMPARE(Form1->RepeaterOffset2m, offset2m);
        QCOMPARE(Form1->RepeaterOffset70cm, offset70cm);
        QCOMPARE(fx->recorder.shown.size(), messages);
        // The offsets are the radio's business only through Semi-REV.
        QCOMPARE(writtenBeforeMarker(), Commands{});
    }

    // The configured 70cm offset is used: 439000000 − 5000000 = 434000000.
    void offsetsUsedBySemiRev()
    {
        Form1->RepeaterOffset70cm = 5000000;
        Form1->setDisplayedFrequency(QStringLiteral("439000000"));
        showShift(Form1->SpeedButton28);
        Form1->SpeedButton36Click();
        QCOMPARE(writtenBeforeMarker(), Commands{"FA434000000;"});
    }

    // Scaled windows must reach 355 wide on the first opening and stay there on the second, not
    // grow again. restoreZoomedDialogs brings both back to 222.
    void windowsZoomOnceWhenEnlarged()
    {
        Form1->Scaled = true;
        for (int i = 0; i < 2; ++i) {
            // The close is queued before each opening, because the opening call returns only once
            // its window is closed.
            QTimer::singleShot(0, Form4, [] { Form4->close(); });
            Form1->SpeedButton40Click();
            QTimer::singleShot(0, Form2, [] { Form2->close(); });
            Form1->SpeedButton1Click();
            QCOMPARE(Form4->width(), 355);
            QCOMPARE(Form2->width(), 355);
        }
        Form1->Scaled = false;
        zoom::restoreZoomedDialogs();
        QCOMPARE(Form4->width(), 222);
        QCOMPARE(Form2->width(), 222);
    }

    // ------------------------------------------- nobody else's port is used

    void nothingWhileLeasedOrClosed()
    {
        Form2->SpeedButton1->setOn(false);
        // Minus is shown on the 2m memory channel init left, so each shift and Semi-REV handler
        // would otherwise have a command to write.
        showShift(Form1->SpeedButton28);
        // Each handler is called directly, so both the lease and the closed port are checked in
        // every one.
        const auto pressAll = [] {
            for (auto h : {&TForm1::SpeedButton27Click, &TForm1::SpeedButton28Click, &TForm1::SpeedButton29Click,
                           &TForm1::SpeedButton36Click})
                (Form1->*h)();
            Form2->ListBox1->setCurrentRow(5);
            Form2->ListBox1Click();
            Form2->ListBox2->setCurrentRow(5);
            Form2->ListBox2Click();
            for (auto h : {&TForm2::SpeedButton1Click, &TForm2::SpeedButton2Click, &TForm2::SpeedButton3Click,
                           &TForm2::SpeedButton4Click, &TForm2::SpeedButton5Click, &TForm2::SpeedButton6Click})
                (Form2->*h)();
        };
        {
            // Zero waits let the lease be taken at once without a quiet period.
            PortHandOver::Options quick;
            quick.waitMs = 0;
            quick.quietMs = 0;
            // The port stays leased until the end of this block, when the lease is destroyed.
            PortHandOver lease(quick);
            QVERIFY(lease.held());
            pressAll();
            // While another holder has the port, no handler restarts the poll and Semi-REV stays
            // off.
            QVERIFY(!Form1->Listen->isActive());
            QVERIFY(!Form1->SpeedButton36->isOn());
        }
        // Checked after the lease ends, because the marker cannot be written while it is held.
        QCOMPARE(writtenBeforeMarker(), Commands{});
        // Parsing and the poll are put back as initTestCase left them before the closed-port
        // round.
        Form1->RxParsingEnabled = 0;
        Form1->Listen->stop();

        Form1->Comport2a->close();
        pressAll();
        QVERIFY(!Form1->Listen->isActive());
        QVERIFY(!Form1->SpeedButton36->isOn());
        // A closed port refuses Semi-REV too, so the hold-off keeps init's 3.
        QCOMPARE(Form1->SemiRevHoldOff, 3);
    }
};

// Both classes run under the one QApplication their widgets need, with the builders first. OR-ing
// the statuses makes the exit nonzero if either class had a failure.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestRepeaterToneCommands t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestRepeaterToneRadio t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_repeater_tone.moc"
