// Tuning from the panel: digit steps and their bounds, the quick
// frequencies, the split edit and the digits' menu; against the simulated
// radio, tuning by a digit and the digits following the radio.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/forms.h"
#include "panel/frequency_logic.h"
#include "radio/radio_port.h"
#include "support/app_fixture.h"
#include "support/sim_fixture.h"

// Tests fall into three groups: the frequency:: logic is called directly, the handler tests run
// the program through AppFixture with no radio attached, and tuningTheRadio runs it against
// SimFixture's simulated radio; each test starts and stops its own fixture.
class TestFrequency : public QObject
{
    Q_OBJECT

private slots:
    // ------------------------------------------------------------- logic

    void stepBounds_data()
    {
        QTest::addColumn<long long>("hz");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("up");
        // The optional from stepFrequency is read through value_or(-1), so -1 marks a refused
        // step, a value no real frequency can take.
        QTest::addColumn<long long>("expected"); // -1 = refused

        // The lower end: nothing goes below 30 kHz, only 1 Hz lands on it.
        for (int p = 0; p < 9; ++p)
            QTest::addRow("30000 down %d", p) << 30000LL << p << false << -1LL;
        // Position 8 is the 1 Hz digit and position 0 the 100 MHz digit, so a step is 10^(8 -
        // position) Hz: 30001 down 10 Hz would give 29991, below 30000, and is refused.
        QTest::newRow("30001 down 1 Hz") << 30001LL << 8 << false << 30000LL;
        QTest::newRow("30001 down 10 Hz") << 30001LL << 7 << false << -1LL;
        QTest::newRow("30011 down 10 Hz") << 30011LL << 7 << false << 30001LL;
        // A frequency already outside 30000..469999999 cannot be stepped back in, not even onto
        // the edge: 29999 up 1 Hz is refused here, and 470000000 down 1 Hz is refused further
        // down.
        QTest::newRow("29999 up 1 Hz") << 29999LL << 8 << true << -1LL;
        // All zero digits are what the panel shows while the radio is off, so both directions are
        // refused.
        QTest::newRow("off: all zero up") << 0LL << 0 << true << -1LL;
        QTest::newRow("off: all zero down") << 0LL << 8 << false << -1LL;

        // The upper end.
        QTest::newRow("469999998 up 1 Hz") << 469999998LL << 8 << true << 469999999LL;
        // 469999998 + 10 = 470000008, past the top, so the step is refused rather than clamped to
        // 469999999.
        QTest::newRow("469999998 up 10 Hz") << 469999998LL << 7 << true << -1LL;
        for (int p = 0; p < 9; ++p)
            QTest::addRow("469999999 up %d", p) << 469999999LL << p << true << -1LL;
        QTest::newRow("469999999 down 1 Hz") << 469999999LL << 8 << false << 469999998LL;
        QTest::newRow("470000000 down 1 Hz") << 470000000LL << 8 << false << -1LL;
        QTest::newRow("369999999 up 100 MHz") << 369999999LL << 0 << true << -1LL;
        // 369999998 + 100000000 = 469999998, which still fits.
        QTest::newRow("369999998 up 100 MHz") << 369999998LL << 0 << true << 469999998LL;
        QTest::newRow("100030000 down 100 MHz") << 100030000LL << 0 << false << -1LL;
        // 100030001 - 100000000 = 30001, just above the floor.
        QTest::newRow("100030001 down 100 MHz") << 100030001LL << 0 << false << 30001LL;

        // Carries and borrows come from stepping the whole number.
        QTest::newRow("carry") << 14999500LL << 5 << true << 15000500LL;
        // 10000000 - 10 = 9999990: the borrow runs through six digits because the whole number is
        // stepped, not one digit.
        QTest::newRow("borrow") << 10000000LL << 7 << false << 9999990LL;
        QTest::newRow("1 MHz up") << 14074000LL << 2 << true << 15074000LL;
    }
    void stepBounds()
    {
        QFETCH(long long, hz);
        QFETCH(int, position);
        QFETCH(bool, up);
        QFETCH(long long, expected);
        const auto got = frequency::stepFrequency(hz, position, up);
        QCOMPARE(got.value_or(-1), expected);
    }

    void quickFrequency_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");     // after the input filter
        QTest::addColumn<long long>("hz");      // -1 = "Invalid frequency"

        // The filter turns a comma into a dot and drops anything else that is not a digit or dot:
        // "1a4.0-7" becomes "14.07", which is 14070000 Hz.
        QTest::newRow("comma") << "14,074" << "14.074" << 14074000LL;
        QTest::newRow("junk") << "1a4.0-7" << "14.07" << 14070000LL;
        QTest::newRow("below 1 MHz") << "0.4755" << "0.4755" << 475500LL;
        QTest::newRow("whole MHz") << "145" << "145" << 145000000LL;
        QTest::newRow("leading zeros") << "007.074" << "007.074" << 7074000LL;
        QTest::newRow("empty") << "" << "" << -1LL;
        QTest::newRow("two dots") << "1.2.3" << "1.2.3" << -1LL;
        QTest::newRow("only dot") << "." << "." << -1LL;
        QTest::newRow("1000 MHz") << "1000" << "1000" << -1LL;
        // 999.9999995 MHz is 999999999.5 Hz; rounding half to even gives 1000000000, which is out
        // of range and refused.
        QTest::newRow("rounds to 1000 MHz") << "999.9999995" << "999.9999995" << -1LL;
        QTest::newRow("top") << "999.999999" << "999.999999" << 999999999LL;
        // 7.0000005 MHz is 7000000.5 Hz and rounds to even 7000000; 7.0000015 is 7000001.5 and
        // rounds to 7000002.
        QTest::newRow("half to even down") << "7.0000005" << "7.0000005" << 7000000LL;
        QTest::newRow("half to even up") << "7.0000015" << "7.0000015" << 7000002LL;
        QTest::newRow("above half") << "7.00000051" << "7.00000051" << 7000001LL;
        QTest::newRow("no whole part") << ".5" << ".5" << 500000LL;
    }
    void quickFrequency()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(long long, hz);
        QCOMPARE(frequency::filterQuickText(typed), shown);
        QCOMPARE(frequency::parseQuickFrequency(shown).value_or(-1), hz);
    }

    // The parser must refuse these by itself, because a text read from the settings file reaches
    // it without passing the input filter.
    void quickParserIsStrict()
    {
        // Texts that bypass the filter (the settings file) are no numbers.
        for (const char* t : {"-1", "+14", " 14", "14 ", "1e3", "0x10", "14;FA000030000"})
            QVERIFY2(!frequency::parseQuickFrequency(QLatin1String(t)), t);
    }

    void pasteTexts_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("text");
        // Below 1 MHz trailing zeros are trimmed ("0.4755", "0.03", "0.0"); from 1 MHz up at least
        // three decimals are kept, and more only when the hertz digits are not zero ("14.074120").
        QTest::newRow("below 1 MHz") << "000475500" << "0.4755";
        QTest::newRow("30 kHz") << "000030000" << "0.03";
        QTest::newRow("zero") << "000000000" << "0.0";
        QTest::newRow("kHz") << "014074000" << "14.074";
        QTest::newRow("100 MHz") << "145500000" << "145.500";
        QTest::newRow("whole MHz") << "007000000" << "7.000";
        QTest::newRow("hertz kept") << "014074120" << "14.074120";
    }
    void pasteTexts()
    {
        QFETCH(QString, digits);
        QFETCH(QString, text);
        // The "?" fallback makes a refused paste fail the compare with a visible value.
        QCOMPARE(frequency::pasteMhzText(digits).value_or(QStringLiteral("?")), text);
        // What is pasted reads back as the same frequency.
        QCOMPARE(frequency::parseQuickFrequency(text), frequency::parseNineDigits(digits));
    }

    void splitSteps()
    {
        using frequency::stepSplitText;
        // The step in Hz is added to the nine digits and the result is padded back to nine:
        // 014074000 + 5000 gives 014079000.
        QCOMPARE(stepSplitText("014074000", 5000).value_or("?"), QStringLiteral("014079000"));
        QCOMPARE(stepSplitText("014074000", -5000).value_or("?"), QStringLiteral("014069000"));
        // A result of zero is allowed, though zero as input is refused below as "nothing set".
        QCOMPARE(stepSplitText("000005000", -5000).value_or("?"), QStringLiteral("000000000"));
        // Nothing set, not nine digits (an unchecked stored value), or out of range.
        for (const char* t : {"000000000", "", "14074000", "01407400a", "-14074000", "000004999"})
            QVERIFY2(!stepSplitText(QLatin1String(t), -5000), t);
        // 999996000 + 5000 = 1000001000, which no longer fits in nine digits.
        QVERIFY(!stepSplitText("999996000", 5000));
    }

    // ------------------------------------------------ handlers, port closed

    void stepHandlers()
    {
        // AppFixture starts the program without opening the port.
        AppFixture fx;
        fx.start();
        Form1->setDisplayedFrequency(QStringLiteral("014999500"));
        // A carry through three digits: 014999500 plus 1 kHz gives 015000500.
        QTest::mouseClick(Form1->SpeedButton10, Qt::LeftButton); // ▲ 1 kHz
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("015000500"));
        emit Form1->SpinEdit3->wheelDown(); // one notch down on the 10 Hz digit
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("015000490"));
        // One notch up on the 100 MHz digit: 015000490 becomes 115000490.
        emit Form1->SpinEdit19->wheelUp();
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("115000490"));

        // The radio is off: every step is refused.
        Form1->setDisplayedFrequency(QStringLiteral("000000000"));
        for (SpeedButton* b : {Form1->SpeedButton3, Form1->SpeedButton13, Form1->SpeedButton4, Form1->SpeedButton21})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("000000000"));
        fx.stop();
    }

    void quickFieldsAndSet()
    {
        AppFixture fx;
        fx.start();
        Form1->setDisplayedFrequency(QStringLiteral("014074000"));
        Form1->Edit7->setEnabled(true);
        Form1->Edit7->clear();
        // Typed keys pass the filter, so the field shows "14.07" with the cursor at its end,
        // position 5.
        QTest::keyClicks(Form1->Edit7, QStringLiteral("1a4,0-7"));
        QCOMPARE(Form1->Edit7->text(), QStringLiteral("14.07"));
        QCOMPARE(Form1->Edit7->cursorPosition(), 5);

        // Each unreadable text shows exactly one "Invalid frequency" message and leaves the
        // displayed frequency as it was.
        for (const char* bad : {"1000", "1.2.3", ""}) {
            fx.recorder.shown.clear();
            Form1->Edit8->setText(QLatin1String(bad));
            Form1->SpeedButton81Click();
            QCOMPARE(fx.recorder.shown, QStringList{QStringLiteral("Invalid frequency")});
            QCOMPARE(Form1->displayedFrequency(), QStringLiteral("014074000"));
        }

        fx.recorder.shown.clear();
        Form1->Edit9->setEnabled(true);
        Form1->Edit9->setText(QStringLiteral("0.4755"));
        // Return in Edit9 sets the frequency; a good text shows no message.
        QTest::keyClick(Form1->Edit9, Qt::Key_Return);
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("000475500"));
        QVERIFY(fx.recorder.shown.isEmpty());
        fx.stop();
    }

    void storedQuickTextsAreFiltered()
    {
        AppFixture fx;
        // The stored "14;FA1" is filtered on load to "141", dropping the ";" and the letters; the
        // empty Freq2 leaves Edit8 showing "145.0".
        fx.writeSettingsFile(QStringLiteral("[General]\nFreq1=\"14;FA1\"\nFreq2=\n"));
        fx.start();
        QCOMPARE(Form1->Edit7->text(), QStringLiteral("141"));
        QCOMPARE(Form1->Edit8->text(), QStringLiteral("145.0"));
        fx.stop();
    }

    void splitEditAndMenu()
    {
        AppFixture fx;
        fx.start();
        Form1->Edit6->setText(QStringLiteral("014074000"));
        // Label32 steps the split 5 kHz up and Label36 5 kHz down, so one up and two down end 5
        // kHz below the start.
        Form1->Label32Click();
        QCOMPARE(Form1->Edit6->text(), QStringLiteral("014079000"));
        Form1->Label36Click();
        Form1->Label36Click();
        QCOMPARE(Form1->Edit6->text(), QStringLiteral("014069000"));
        Form1->Edit6->setText(QStringLiteral("000000000"));
        // An all-zero split counts as nothing set, so the step leaves it unchanged.
        Form1->Label32Click();
        QCOMPARE(Form1->Edit6->text(), QStringLiteral("000000000"));

        // Copying works at any time, pasting only while connected.
        Form1->setDisplayedFrequency(QStringLiteral("145500000"));
        // Copying puts the nine digits on the clipboard as they are.
        Form1->MenuItem16->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("145500000"));
        // With the port closed these paste items change nothing: Edit6 keeps its zeros and Edit7
        // keeps "145.0".
        Form1->MenuItem19->trigger();
        Form1->MenuItem27->trigger();
        QCOMPARE(Form1->Edit6->text(), QStringLiteral("000000000"));
        QCOMPARE(Form1->Edit7->text(), QStringLiteral("145.0"));

        QCOMPARE(Form1->PopupMenu4->actions().size(), 7); // with two separators
        fx.stop();
    }

    void colours()
    {
        AppFixture fx;
        fx.start();
        // The colour is read with red in its low byte, so 0x0000FF gives QColor(255, 0, 0) on
        // every digit and on Panel27.
        Form1->SetFrequencyColour(0x0000FF);
        for (DigitEdit* d : Form1->frequencyDigits())
            QCOMPARE(d->fontColour(), QColor(255, 0, 0));
        QCOMPARE(Form1->Panel27->colour(), QColor(255, 0, 0));
        fx.stop();
    }

    // ---------------------------------------------- against the radio

    void tuningTheRadio()
    {
        SimFixture fx;
        fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(fx.connectAndIdentify());
        // The simulated radio's VFO A starts on 14074000 Hz, which the poll brings into the
        // digits.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("014074000"), 3000);

        // ▲ on the 1 kHz digit tunes the radio, and polling goes on.
        const int from = int(fx.radio.loggedCommands().size());
        QTest::mouseClick(Form1->SpeedButton10, Qt::LeftButton);
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("014075000"));
        // waitForCommand returns the index of the command in the radio's log at or after from, or
        // a negative value if it never arrives.
        QVERIFY(fx.waitForCommand("FA014075000;", from) >= 0);
        QVERIFY(Form1->Listen->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(fx.radio.state().vfoA.frequency, 14075000LL, 3000);

        // Digits that do not read as a frequency are never sent, and the
        // poll goes on.
        const int before = int(fx.radio.loggedCommands().size());
        // A "?" in one digit makes the nine digits unreadable as a frequency, so the next step
        // must send no frequency set.
        Form1->SpinEdit5->setText(QStringLiteral("?"));
        QTest::mouseClick(Form1->SpeedButton9, Qt::LeftButton);
        QVERIFY(Form1->Listen->isActive());
        const int nextPoll = fx.waitForCommand("PS;", before);
        QVERIFY(nextPoll >= 0);
        const QList<QByteArray> sent = fx.radio.loggedCommands();
        // Only the "FA;" read may appear between the step and the next "PS;" poll; any other FA
        // command would be a set.
        for (int i = before; i < nextPoll; ++i)
            QVERIFY2(!sent[i].startsWith("FA") || sent[i] == "FA;", sent[i].constData());

        // The digits follow the radio when it is tuned on its own.
        fx.radio.withState([](radiosim::RadioState& s) { s.vfoA.frequency = 7074000; });
        // The poll reads the radio's new frequency and rewrites the digits.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("007074000"), 3000);

        // Set f1 with Enter.
        Form1->Edit7->setText(QStringLiteral("14,2"));
        QTest::keyClick(Form1->Edit7, Qt::Key_Enter);
        // Enter filters "14,2" to "14.2", which sets 14200000 Hz.
        QVERIFY(fx.waitForCommand("FA014200000;", from) >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(fx.radio.state().vfoA.frequency, 14200000LL, 3000);
        QVERIFY(Form1->Listen->isActive());

        // Paste while connected.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("014200000"), 3000);
        // MenuItem29 pastes the displayed 014200000 into Edit9 as "14.200" MHz.
        Form1->MenuItem29->trigger();
        QCOMPARE(Form1->Edit9->text(), QStringLiteral("14.200"));
        Form1->Edit6->setEnabled(true); // as with Split on
        // A double-click in the enabled split field pastes the displayed nine digits into it.
        QTest::mouseDClick(Form1->Edit6, Qt::LeftButton);
        QCOMPARE(Form1->Edit6->text(), QStringLiteral("014200000"));

        // Once a disconnect has begun it owns the poll: neither a step nor
        // a refused Set may start it again while the port is still open.
        Form1->RadioConnected = false;
        // A disconnect in progress is staged by hand: not connected, DisconnectRunning set and the
        // Listen timer stopped.
        Form1->DisconnectRunning = true;
        Form1->Listen->stop();
        QTest::mouseClick(Form1->SpeedButton13, Qt::LeftButton);
        QVERIFY(!Form1->Listen->isActive());
        Form1->Edit8->setText(QStringLiteral("1000"));
        Form1->SpeedButton81Click();
        QVERIFY(!Form1->Listen->isActive());
        // The state is put back, so fx.stop() can disconnect the usual way.
        Form1->DisconnectRunning = false;
        Form1->RadioConnected = true;
        Form1->Listen->start();
        fx.stop();
    }
};

QTEST_MAIN(TestFrequency)
#include "tst_frequency.moc"
