// The mode row, the band block and the VFO / MEMORY / SCAN / MR CH buttons:
// what each writes to the radio, when, and what it leaves to the poll.

#include <QtTest>

#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "panel/mode_band_buttons.h"
#include "radio/port_handover.h"
#include "radio/radio_port.h"
#include "support/sim_fixture.h"

namespace {

constexpr int HourMs = 3600 * 1000;

SpeedButton* button(const char* name)
{
    auto* b = Form1->findChild<SpeedButton*>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

const radiosim::LogEntry* logged(const std::vector<radiosim::LogEntry>& log, const QByteArray& command)
{
    for (const radiosim::LogEntry& e : log)
        if (e.command == command)
            return &e;
    return nullptr;
}

using Commands = QList<QByteArray>;

} // namespace

// ---------------------------------------------------------------------------
// The tables, checked against the panel they belong to.

class TestModeBandTables : public QObject
{
    Q_OBJECT
private slots:
    void tablesMatchThePanel()
    {
        AppFixture fx;
        fx.start();
        QStringList captions;
        for (const auto& row : modeband::ModeButtons) {
            captions << QLatin1String(row.caption);
            QCOMPARE(button(row.button)->text(), QLatin1String(row.caption));
        }
        QCOMPARE(captions.join(QLatin1Char(' ')), QStringLiteral("LSB USB AM CW-L CW-U D-LSB D-USB D-FM FM C4FM"));
        for (const auto& row : modeband::BandButtons)
            QCOMPARE(button(row.button)->text(), QLatin1String(row.caption));
        QCOMPARE(Form1->B_11m->text(), QStringLiteral("11m"));
        QVERIFY(!modeband::bandRow(QStringLiteral("B_11m")));
        QCOMPARE(modeband::modeCommand(QStringLiteral("SpeedButton83")), QByteArray("MD0A;"));
        QCOMPARE(modeband::modeCommand(QStringLiteral("B_20m")), QByteArray());
        fx.stop();
    }

    void recallSequence_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("no channel known yet") << QString() << QByteArray("MC001;QR;MC001;");
        QTest::newRow("channel 023") << QStringLiteral("023") << QByteArray("MC023;QR;MC023;");
        QTest::newRow("channel 100") << QStringLiteral("100") << QByteArray("MC100;QR;MC100;");
        // A damaged status word must not put anything else into the command.
        QTest::newRow("not digits") << QStringLiteral("0;1") << QByteArray("MC001;QR;MC001;");
        QTest::newRow("too short") << QStringLiteral("23") << QByteArray("MC001;QR;MC001;");
    }
    void recallSequence()
    {
        QFETCH(QString, channel);
        QFETCH(QByteArray, written);
        QCOMPARE(modeband::recallSequence(channel).join(), written);
    }
};

// ---------------------------------------------------------------------------
// Exactly what each handler writes. The program is connected to the
// simulator, then the poll is stopped for good (a restart by a handler
// keeps an hour's interval), so that the radio's log holds nothing but the
// handlers' commands. The looks the handlers read (memory mode, scanning)
// are set here as the decoder would set them.

class TestModeBandCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    Commands commands() const { return fx->radio.loggedCommands(); }

    void showMemoryMode(bool memory)
    {
        Form1->Button2->setOn(memory);
        Form1->Button6->setOn(!memory);
    }
    void showScanning(bool scanning)
    {
        Form1->Button7->setOn(scanning);
        Form1->Button8->setOn(!scanning);
    }

private slots:
    void initTestCase()
    {
        fx = std::make_unique<SimFixture>();
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(fx->connectAndIdentify());
        // The connection-type test talks to the radio once after Connect.
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->ConnectionType.isEmpty(), 5000);
        QVERIFY(!Form1->portLeased());
        Form1->Listen->stop();
        Form1->Listen->setInterval(HourMs);
        Form1->RxParsingEnabled = 0;
        // Everything written so far has reached the radio.
        Form1->Comport2a->writeCommand("ID;");
        QTRY_VERIFY_WITH_TIMEOUT(commands().last() == "ID;", 3000);
    }

    void init()
    {
        Form1->Listen->stop();
        Form1->Band_read_delay->stop();
        fx->radio.clearLog();
        showMemoryMode(false);
        showScanning(false);
        Form1->SpeedButton36->setOn(false);
        Form1->CurrentMemoryChannel.clear();
        Form1->setDisplayedFrequency(QStringLiteral("014074000"));
        Form1->AnswerSlots[1] = "014074000";
        Form1->AnswerSlots[6] = "0";
        Form1->FrequencyHoldOff = 1;
        Form1->ModeHoldOff = 1;
        for (SpeedButton* b : {Form1->Button7, Form1->Button8, Form1->Button9, Form1->Button10})
            b->setEnabled(true);
    }

    void cleanupTestCase()
    {
        fx.reset();
    }

    // ---------------------------------------------------------------- modes

    void modeButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("mode");
        for (const auto& row : modeband::ModeButtons)
            QTest::newRow(row.caption) << QString::fromLatin1(row.button) << QByteArray(row.command);
    }
    void modeButtons()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, mode);
        QTest::mouseClick(button(qPrintable(name)), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(commands(), (Commands{mode, "FA014074000;"}), 2000);
        QVERIFY(Form1->Listen->isActive());
    }

    void amWritesTheModeAndTheDisplayedFrequency()
    {
        Form1->setDisplayedFrequency(QStringLiteral("007074000"));
        Form1->SpeedButton22Click();
        QTRY_COMPARE_WITH_TIMEOUT(commands(), (Commands{"MD05;", "FA007074000;"}), 2000);
        // The poll takes the mode from the second frame on, and never
        // mistakes a scan state from before the press for a new one.
        QCOMPARE(Form1->ModeHoldOff, 0);
        QVERIFY(Form1->AnswerSlots[6].isEmpty());
        // Not a frequency change of the panel's own: the next FA answer counts.
        QCOMPARE(Form1->FrequencyHoldOff, 1);
        QCOMPARE(Form1->AnswerSlots[1], QByteArray("014074000"));
        QVERIFY(Form1->Listen->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(fx->radio.state().vfoA.mode, '5', 2000);
        QCOMPARE(fx->radio.state().vfoA.frequency, 7074000LL);
    }

    // ---------------------------------------------------------------- bands

    void bandButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Commands>("written");
        for (const auto& row : modeband::BandButtons) {
            Commands c{row.band};
            if (*row.mode)
                c << row.mode;
            QTest::newRow(row.caption) << QString::fromLatin1(row.button) << c;
        }
    }
    void bandButtons()
    {
        QFETCH(QString, name);
        QFETCH(Commands, written);
        QTest::mouseClick(button(qPrintable(name)), Qt::LeftButton);
        // The poll stays off until the band delay has fired.
        QVERIFY(!Form1->Listen->isActive());
        QVERIFY(Form1->Band_read_delay->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Listen->isActive(), 2000);
        QVERIFY(!Form1->Band_read_delay->isActive());
        QCOMPARE(commands(), written); // in VFO mode no "MA;"
        QVERIFY(Form1->AnswerSlots[1].isEmpty());
    }

    void bandInMemoryModeWhileScanning()
    {
        showMemoryMode(true);
        showScanning(true);
        Form1->B_20mClick();
        QTRY_COMPARE_WITH_TIMEOUT(commands(), (Commands{"SC0;", "BS05;", "MD02;"}), 2000);
        QVERIFY(!logged(fx->radio.log(), "MA;"));
        QTRY_COMPARE_WITH_TIMEOUT(commands(), (Commands{"SC0;", "BS05;", "MD02;", "MA;"}), 2000);
        const auto log = fx->radio.log();
        const qint64 delay = logged(log, "MA;")->msSinceStart - logged(log, "MD02;")->msSinceStart;
        QVERIFY2(delay >= 100, qPrintable(QStringLiteral("MA after %1 ms").arg(delay)));
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Listen->isActive(), 2000);
        // Only the band delay fires once per press.
        QVERIFY(!Form1->Band_read_delay->isActive());
    }

    void semiRevOffOnlyAboveHf()
    {
        Form1->SpeedButton36->setOn(true);
        Form1->B_40mClick();
        QVERIFY(Form1->SpeedButton36->isOn());
        Form1->B_2mClick();
        QVERIFY(!Form1->SpeedButton36->isOn());
        QCOMPARE(Form1->SpeedButton36->font().bold(), false);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Listen->isActive(), 2000);
        QCOMPARE(commands(), (Commands{"BS03;", "MD01;", "BS15;"}));
    }

    void elevenMetres()
    {
        showScanning(true);
        Form1->B_11mClick();
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("027180000"));
        QTRY_COMPARE_WITH_TIMEOUT(commands(), (Commands{"SC0;", "MD05;", "FA027180000;"}), 2000);
        QVERIFY(!Form1->Band_read_delay->isActive());
        QVERIFY(Form1->Listen->isActive());
        // A frequency of the panel's own: the next FA answer is skipped.
        QCOMPARE(Form1->FrequencyHoldOff, 0);
        QVERIFY(Form1->AnswerSlots[1].isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(fx->radio.state().vfoA.frequency, 27180000LL, 2000);
        QCOMPARE(fx->radio.state().vfoA.mode, '5');
    }

    // -------------------------------------------------- VFO, MEMORY, scan

    void vfoOnlyWhenNotShown()
    {
        // Shown on (any style): nothing, and the poll is left as it was.
        Form1->Listen->start();
        Form1->Button6->setOn(false);
        QFont bold = Form1->Button6->font();
        bold.setBold(true);
        Form1->Button6->setFont(bold);
        Form1->Button6Click();
        QVERIFY(Form1->Listen->isActive());

        showMemoryMode(true);
        showScanning(true);
        Form1->Button6Click();
        QTRY_COMPARE_WITH_TIMEOUT(commands(), (Commands{"SC0;", "VM;"}), 2000);
        QVERIFY(Form1->Listen->isActive());
    }

    void memoryRecallsTheCurrentChannel()
    {
        Form1->Button2Click();
        QTRY_COMPARE_WITH_TIMEOUT(commands(), (Commands{"MC001;", "QR;", "MC001;"}), 2000);
        Form1->CurrentMemoryChannel = QStringLiteral("003");
        showMemoryMode(true); // sent whether or not memory mode is shown
        Form1->Button2Click();
        QTRY_COMPARE_WITH_TIMEOUT(commands().mid(3), (Commands{"MC003;", "QR;", "MC003;"}), 2000);
        QVERIFY(Form1->Listen->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(fx->radio.state().memoryChannel, 3, 2000);
    }

    void scanAndChannelStepsOnlyInMemoryMode()
    {
        Form1->Label48->setText(QStringLiteral("HOME"));
        Form1->Label51->setText(QString());
        for (auto handler : {&TForm1::Button7Click, &TForm1::Button8Click, &TForm1::Button9Click,
                             &TForm1::Button10Click}) {
            Form1->Listen->stop();
            (Form1->*handler)();
            QVERIFY(Form1->Listen->isActive());
        }
        // SCAN ON resets the overlay's lines even in VFO mode.
        QCOMPARE(Form1->Label48->text(), QString());
        QCOMPARE(Form1->Label51->text(), QStringLiteral("Last Channel"));

        showMemoryMode(true);
        QTest::mouseClick(Form1->Button7, Qt::LeftButton);
        QTest::mouseClick(Form1->Button8, Qt::LeftButton);
        QTest::mouseClick(Form1->Button9, Qt::LeftButton);
        QTest::mouseClick(Form1->Button10, Qt::LeftButton);
        // Nothing was written in VFO mode: the first command is SCAN ON's.
        QTRY_COMPARE_WITH_TIMEOUT(commands(), (Commands{"SC0;", "SC1;", "SC0;", "CH0;", "CH1;"}), 2000);
    }

    // ------------------------------------------- nobody else's port is used

    void nothingWhileAToolHoldsThePort()
    {
        showMemoryMode(true);
        showScanning(true);
        const QByteArray slot6 = Form1->AnswerSlots[6];
        {
            PortHandOver::Options quick;
            quick.waitMs = 0;
            quick.quietMs = 0;
            PortHandOver lease(quick);
            QVERIFY(lease.held());
            QVERIFY(Form1->portLeased());
            for (SpeedButton* b : Form1->modeButtons())
                QTest::mouseClick(b, Qt::LeftButton);
            for (SpeedButton* b : Form1->bandButtons())
                QTest::mouseClick(b, Qt::LeftButton);
            for (auto handler : {&TForm1::Button2Click, &TForm1::Button6Click, &TForm1::Button7Click,
                                 &TForm1::Button8Click, &TForm1::Button9Click, &TForm1::Button10Click,
                                 &TForm1::Band_read_delayTimer})
                (Form1->*handler)();
            QVERIFY(!Form1->Listen->isActive());
            QVERIFY(!Form1->Band_read_delay->isActive());
            QCOMPARE(Form1->AnswerSlots[6], slot6);
            QCOMPARE(Form1->displayedFrequency(), QStringLiteral("014074000"));
            // The lease's own command is the only one on the line.
            Form1->Comport2a->writeCommand("ID;");
        }
        QTRY_COMPARE_WITH_TIMEOUT(commands(), Commands{"ID;"}, 2000);
        Form1->RxParsingEnabled = 0;
    }

    void nothingWhileThePortIsClosed()
    {
        showMemoryMode(true);
        Form1->Comport2a->close();
        Form1->Label48->setText(QStringLiteral("HOME"));
        for (SpeedButton* b : Form1->modeButtons())
            QTest::mouseClick(b, Qt::LeftButton);
        for (SpeedButton* b : Form1->bandButtons())
            QTest::mouseClick(b, Qt::LeftButton);
        for (auto handler : {&TForm1::Button2Click, &TForm1::Button6Click, &TForm1::Button7Click,
                             &TForm1::Button8Click, &TForm1::Button9Click, &TForm1::Button10Click})
            (Form1->*handler)();
        QVERIFY(!Form1->Listen->isActive());
        QVERIFY(!Form1->Band_read_delay->isActive());
        QCOMPARE(Form1->ModeHoldOff, 1);
        QCOMPARE(Form1->AnswerSlots[6], QByteArray("0"));
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("014074000"));
        QCOMPARE(Form1->Label48->text(), QStringLiteral("HOME"));
        QVERIFY(Form1->Comport2a->open());
    }
};

// ---------------------------------------------------------------------------
// With the poll running, the buttons command the radio and the panel
// follows it.

class TestModeBandLive : public QObject
{
    Q_OBJECT
private slots:
    void operatingTheRadio()
    {
        SimFixture fx;
        fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(fx.connectAndIdentify());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton6->isOn(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button6->isOn(), 3000);
        QVERIFY(!Form1->Button7->isEnabled()); // no scanning from VFO

        QTest::mouseClick(Form1->Button2, Qt::LeftButton); // MEMORY
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button2->isOn(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button9->isEnabled(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton25->isOn(), 3000); // channel 1 is FM

        QTest::mouseClick(Form1->Button9, Qt::LeftButton); // MR CH ▲
        QTRY_COMPARE_WITH_TIMEOUT(Form1->CurrentMemoryChannel, QStringLiteral("002"), 3000);

        QTest::mouseClick(Form1->Button7, Qt::LeftButton); // SCAN ON
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button7->isOn(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Panel33->isHidden(), 3000);
        QCOMPARE(Form1->Panel33->text(), QStringLiteral("SCAN"));
        QTest::mouseClick(Form1->Button8, Qt::LeftButton); // SCAN OFF
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button8->isOn(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Panel33->isHidden(), 3000);

        // A band from memory mode lands in VFO mode on that band.
        QTest::mouseClick(Form1->B_20m, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button6->isOn(), 3000);
        QCOMPARE(fx.radio.state().memoryMode, radiosim::MemoryMode::Vfo);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->displayedFrequency().startsWith(QLatin1String("014")), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton6->isOn(), 3000);

        QTest::mouseClick(Form1->SpeedButton22, Qt::LeftButton); // AM
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton22->isOn(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Button18->isEnabled(), 3000); // no AGC choice in AM

        QTest::mouseClick(Form1->B_11m, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(fx.radio.state().vfoA.frequency, 27180000LL, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("027180000"), 3000);
        QVERIFY(Form1->Listen->isActive());
        fx.stop();
    }

    // A press right after a band or memory change must not write the
    // frequency the digits still show from before it.
    void noFrequencyFromStaleDigits_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QByteArray>("frequencyWritten"); // by the second press; empty: none
        QTest::addColumn<qint64>("radioHz");
        QTest::newRow("40m, CW-L at once") << "B_40m" << 50 << "SpeedButton23" << QByteArray() << 7074000LL;
        QTest::newRow("40m, CW-L a second later")
            << "B_40m" << 1000 << "SpeedButton23" << QByteArray("FA007074000;") << 7074000LL;
        QTest::newRow("40m, 1 kHz up at once") << "B_40m" << 50 << "SpeedButton10" << QByteArray() << 7074000LL;
        QTest::newRow("40m, 1 kHz up a second later")
            << "B_40m" << 1000 << "SpeedButton10" << QByteArray("FA007075000;") << 7075000LL;
        QTest::newRow("MEMORY, FM at once") << "Button2" << 100 << "SpeedButton25" << QByteArray() << 145500000LL;
    }

    void noFrequencyFromStaleDigits()
    {
        QFETCH(QString, first);
        QFETCH(int, gapMs);
        QFETCH(QString, second);
        QFETCH(QByteArray, frequencyWritten);
        QFETCH(qint64, radioHz);
        SimFixture fx;
        fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(fx.connectAndIdentify());
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("014074000"), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->B_40m->isEnabled(), 3000);

        QTest::mouseClick(button(qPrintable(first)), Qt::LeftButton);
        QTest::qWait(gapMs); // the user's own pace between the two presses
        const int from = int(fx.radio.log().size());
        QTest::mouseClick(button(qPrintable(second)), Qt::LeftButton);
        // The panel follows the radio again.
        const QString shown = QString::number(radioHz).rightJustified(9, QLatin1Char('0'));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), shown, 3000);
        const int settled = fx.waitForCommand("EX141;", int(fx.radio.log().size()));
        QVERIFY(fx.waitForCommand("EX141;", settled + 1) > settled);

        Commands written;
        for (const QByteArray& c : fx.radio.loggedCommands().mid(from))
            if (c.startsWith("FA") && c != "FA;")
                written << c;
        QCOMPARE(written, frequencyWritten.isEmpty() ? Commands{} : Commands{frequencyWritten});
        QCOMPARE(fx.radio.state().current().frequency, radioHz);
        if (first == QLatin1String("Button2")) // on the channel (a mode change tunes it)
            QVERIFY(fx.radio.state().memoryMode != radiosim::MemoryMode::Vfo);
        fx.stop();
    }

    // A band change pending when the user disconnects must not reach the
    // port that is being closed.
    void disconnectCancelsTheBandDelay()
    {
        SimFixture fx;
        fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(fx.connectAndIdentify());
        Form1->Button2->setOn(true);
        Form1->Button6->setOn(false);
        Form1->B_20mClick();
        QVERIFY(Form1->Band_read_delay->isActive());
        const int from = fx.waitForCommand("BS05;");
        QVERIFY(from >= 0);
        Form1->Button4Click();
        QVERIFY(!Form1->Comport2a->isOpen());
        QVERIFY(!Form1->Band_read_delay->isActive());
        QVERIFY(!Form1->Listen->isActive());
        QVERIFY(!fx.radio.loggedCommands().mid(from).contains("MA;"));
        fx.stop();
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestModeBandTables t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestModeBandCommands t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestModeBandLive t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_mode_band.moc"
