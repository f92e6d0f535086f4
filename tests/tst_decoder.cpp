// The answer decoder: frame kinds, the split of a frame into the 42 answer
// slots, the decoder's handling of radio-off and identification frames on an
// open port, and the whole program following the simulated radio.

#include <QtTest>

#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "radio/decode.h"
#include "radio/decode_error.h"
#include "radio/radio_port.h"
#include "sim/radio_commands.h"
#include "sim/radio_sim.h"
#include "support/app_fixture.h"
#include "support/sim_fixture.h"

using decode::FrameKind;

Q_DECLARE_METATYPE(decode::FrameKind)

using SlotChanges = QMap<int, QByteArray>;

namespace {

// What the simulated radio sends back for one PollQuery. `between` runs
// after the BY answer, i.e. between the first and the second group of the
// repeated queries, so that the two groups can differ.
QByteArray simPollAnswer(radiosim::RadioState& s, const std::function<void(radiosim::RadioState&)>& between)
{
    QByteArray answer;
    const QList<QByteArray> commands = radiosim::pollQuery("001").split(';');
    for (const QByteArray& c : commands) {
        if (c.isEmpty())
            continue;
        if (auto reply = radiosim::executeCommand(s, c + ';', 0))
            answer += *reply;
        if (c == "BY" && between)
            between(s);
    }
    return answer;
}

QList<QByteArray> oldSlots()
{
    QList<QByteArray> slotList;
    for (int i = 0; i < decode::AnswerSlotCount; ++i)
        slotList << "old" + QByteArray::number(i);
    return slotList;
}

// Opens the main window's port on a silent pseudo-terminal: ReadValues then
// sees an open port, and no poll runs to interfere with hand-fed frames.
struct QuietPort
{
    radiosim::RadioSim radio;
    bool open()
    {
        const QString path = radio.start();
        if (path.isEmpty())
            return false;
        Form1->Comport2a->setDevice(path);
        return Form1->Comport2a->open();
    }
};

void feed(const QByteArray& frame)
{
    Form1->LastReply = frame;
    Form1->ReadValues();
}

} // namespace

class TestDecoder : public QObject
{
    Q_OBJECT

private slots:
    void classifiesFrames_data();
    void classifiesFrames();
    void splitsFullPollAnswer();
    void splitRules_data();
    void splitRules();
    void chooseGroup_data();
    void chooseGroup();

    void radioOffFrameSwitchesPanelOff_data();
    void radioOffFrameSwitchesPanelOff();
    void identificationFrames_data();
    void identificationFrames();
    void closedPortDecodesNothing();
    void slotAccessIsBoundsChecked();

    void answerBackToItsEarlierTextIsDecoded();
    void followsSimulatedRadio();
    void badAnswersEndOnlyTheirFrame();
    void panelAfterChangesLooksLikeAFreshOne_data();
    void panelAfterChangesLooksLikeAFreshOne();
};

void TestDecoder::classifiesFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<FrameKind>("kind");
    QTest::addColumn<QString>("identity");

    QTest::newRow("off") << QByteArray("PS0;") << FrameKind::RadioOff << "1";
    QTest::newRow("off+NUL") << QByteArray("PS0;\0", 5) << FrameKind::RadioOff << "1";
    QTest::newRow("PS0 alone") << QByteArray("PS0") << FrameKind::Poll << "1";
    QTest::newRow("PS0;;") << QByteArray("PS0;;") << FrameKind::Poll << "1";
    QTest::newRow("off+two NUL") << QByteArray("PS0;\0\0", 6) << FrameKind::Poll << "1";
    QTest::newRow("FT-991A") << QByteArray("PS1;ID0670;") << FrameKind::Identification << "0670";
    QTest::newRow("FT-991") << QByteArray("PS1;ID0570;") << FrameKind::Identification << "0570";
    QTest::newRow("unknown id") << QByteArray("PS1;ID0999;") << FrameKind::Identification << "1";
    QTest::newRow("short poll, 11") << QByteArray("PS1;FA1407;") << FrameKind::Identification << "1";
    QTest::newRow("poll") << QByteArray("PS1;FA014074000;SM0000;") << FrameKind::Poll << "1";
}

void TestDecoder::classifiesFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(FrameKind, kind);
    QFETCH(QString, identity);
    QCOMPARE(decode::classifyFrame(frame), kind);
    if (kind == FrameKind::Identification)
        QCOMPARE(decode::identityOf(frame), identity);
}

void TestDecoder::splitsFullPollAnswer()
{
    radiosim::RadioState s;
    s.vfoA.frequency = 7074000;
    s.vfoA.ctcss = 8;
    s.vfoA.dcs = 23;
    s.sMeter = 83;
    s.busy = true;
    s.afGain = 40;
    s.rfGain = 200;
    s.supplyVoltage = 190;
    const QByteArray frame = simPollAnswer(s, [](radiosim::RadioState& st) {
        // The second group of answers sees a transmitting radio, new levels
        // and a new supply voltage.
        st.catTx = true;
        st.afGain = 41;
        st.rfGain = 201;
        st.supplyVoltage = 191;
    });
    QVERIFY(frame.startsWith("PS1;FA007074000;"));
    QVERIFY(frame.endsWith(";EX1411;"));

    QList<QByteArray> slotList;
    decode::SplitReplyIntoSlots(frame, slotList);
    QCOMPARE(slotList.size(), 42);

    const QList<QByteArray> expected = {
        "1",          "007074000", "0083",        "100",  "0041", "0201", "0",    radiosim::ifAnswer(s).mid(2).chopped(1),
        "0",          radiosim::mtAnswer(s, 1).mid(2).chopped(1),         "01023",       "00008", "00",  "5120", "4020", "8191",
        "6030",       "10",        "0040",        "0200", "0",    "5000", "4000", "8190",
        "6000",       "1",         "00",          "00",   "00",   "011000", "000000", "00",
        "01100",      "00000",     "001",         "0+0000", "014", "000",  "0000", "00",
        "06",         "1411",
    };
    QCOMPARE(expected.size(), 42);
    QVERIFY(expected[9].endsWith("CALL 2M     "));
    for (int i = 0; i < 42; ++i) {
        QVERIFY2(slotList[i] == expected[i],
                 qPrintable(QStringLiteral("slot %1: %2 != %3").arg(i).arg(QString::fromLatin1(slotList[i]),
                                                                        QString::fromLatin1(expected[i]))));
    }
}

void TestDecoder::splitRules_data()
{
    QTest::addColumn<QByteArray>("frame");
    // slot -> new text; every other slot keeps its old text
    QTest::addColumn<SlotChanges>("changed");

    QTest::newRow("only PS, FA and SM")
        << QByteArray("PS1;FA145600000;SM0100;") << SlotChanges{{0, "1"}, {1, "145600000"}, {2, "0100"}};
    QTest::newRow("CN00 then CN01") << QByteArray("CN00012;CN01045;")
                                    << SlotChanges{{10, "01045"}, {11, "00012"}};
    QTest::newRow("CN00 alone goes to the first CN slot")
        << QByteArray("CN00012;") << SlotChanges{{10, "00012"}};
    QTest::newRow("two AG0 and RG0")
        << QByteArray("AG0010;RG0100;AG0020;RG0200;")
        << SlotChanges{{4, "0020"}, {5, "0200"}, {18, "0010"}, {19, "0100"}};
    QTest::newRow("two RM groups")
        << QByteArray("RM6001;RM8002;RM4003;RM5004;BY00;RM6011;RM8012;RM4013;RM5014;")
        << SlotChanges{{13, "5014"}, {14, "4013"}, {15, "8012"}, {16, "6011"}, {17, "00"},
                                 {21, "5004"}, {22, "4003"}, {23, "8002"}, {24, "6001"}};
    QTest::newRow("small letters") << QByteArray("fa014074000;") << SlotChanges{{1, "014074000"}};
    QTest::newRow("answer without parameter") << QByteArray("TX;") << SlotChanges{{25, ""}};
    QTest::newRow("unslotted items are dropped")
        << QByteArray("PS1;ID0670;?;;  ;X") << SlotChanges{{0, "1"}};
    QTest::newRow("spaces stay in the item")
        << QByteArray("MT001014074000+000000200000 MY NAME   ;")
        << SlotChanges{{9, "001014074000+000000200000 MY NAME   "}};
    QTest::newRow("a prefix not at the item's start does not match")
        << QByteArray(" FA014074000;XPS1;") << SlotChanges{};
    QTest::newRow("empty frame") << QByteArray() << SlotChanges{};
}

void TestDecoder::splitRules()
{
    QFETCH(QByteArray, frame);
    QFETCH(SlotChanges, changed);

    QList<QByteArray> slotList = oldSlots();
    decode::SplitReplyIntoSlots(frame, slotList);
    QCOMPARE(slotList.size(), 42);
    for (int i = 0; i < 42; ++i) {
        const QByteArray want = changed.value(i, "old" + QByteArray::number(i));
        QVERIFY2(slotList[i] == want, qPrintable(QStringLiteral("slot %1: '%2'").arg(i).arg(QString::fromLatin1(slotList[i]))));
    }

    // A fresh list grows to 42 entries, unanswered ones empty.
    QList<QByteArray> fresh;
    decode::SplitReplyIntoSlots(frame, fresh);
    QCOMPARE(fresh.size(), 42);
    for (int i = 0; i < 42; ++i)
        QCOMPARE(fresh[i], changed.value(i));
}

void TestDecoder::chooseGroup_data()
{
    QTest::addColumn<QByteArray>("sc");
    QTest::addColumn<QByteArray>("by");
    QTest::addColumn<int>("group");
    const int quiet = int(decode::Group::ScanningQuiet);
    const int main = int(decode::Group::Main);
    const int none = int(decode::Group::Neither);
    QTest::newRow("not scanning") << QByteArray("0") << QByteArray("00") << main;
    QTest::newRow("not scanning, busy") << QByteArray("0") << QByteArray("10") << main;
    QTest::newRow("scanning, quiet") << QByteArray("1") << QByteArray("00") << quiet;
    QTest::newRow("scanning, busy") << QByteArray("1") << QByteArray("10") << main;
    QTest::newRow("scan down, quiet") << QByteArray("2") << QByteArray("00") << none;
    QTest::newRow("scan down, busy") << QByteArray("2") << QByteArray("10") << main;
    QTest::newRow("scanning, no BY") << QByteArray("1") << QByteArray() << none;
    QTest::newRow("nothing yet") << QByteArray() << QByteArray() << none;
}

void TestDecoder::chooseGroup()
{
    QFETCH(QByteArray, sc);
    QFETCH(QByteArray, by);
    QFETCH(int, group);
    QCOMPARE(int(decode::groupFor(sc, by)), group);
}

void TestDecoder::radioOffFrameSwitchesPanelOff_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("off");
    QTest::newRow("PS0;") << QByteArray("PS0;") << true;
    QTest::newRow("PS0; NUL") << QByteArray("PS0;\0", 5) << true;
    QTest::newRow("PS0") << QByteArray("PS0") << false;
    QTest::newRow("PS0;;") << QByteArray("PS0;;") << false;
}

void TestDecoder::radioOffFrameSwitchesPanelOff()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, off);

    AppFixture app;
    app.start();
    QuietPort port;
    QVERIFY(port.open());
    Form1->ConnectionType = QStringLiteral("USB");

    feed("PS1;ID0670;");
    QCOMPARE(Form1->RadioId, QStringLiteral("0670"));
    Form1->PanelEnablePending = 0;
    // The frequency shown comes from the radio's last FA answer.
    Form1->AnswerSlots[1] = "014074007";
    Form1->SpinEdit15->setText(QStringLiteral("7"));
    const QString onCaption = Form1->windowTitle();
    Form1->Button1->setOn(true);

    feed(frame);
    QVERIFY(!Form1->Button1->isOn());
    if (off) {
        QCOMPARE(Form1->RadioId, QStringLiteral("1"));
        QCOMPARE(Form1->PanelEnablePending, 1);
        QCOMPARE(Form1->windowTitle(),
                 QStringLiteral("Corvane (v3.04) - connected to radio via USB. Press TRX ON/OFF button to turn on the radio."));
        QCOMPARE(Form1->SpinEdit15->text(), QStringLiteral("0"));  // the radio-off panel
        // Nothing is split, and the last power state stays.
        QCOMPARE(Form1->AnswerSlots[1], QByteArray("014074007"));
        QCOMPARE(Form1->PowerState, QStringLiteral("1"));
    } else {
        // Split like any answer: its PS answer says the radio is off.
        QCOMPARE(Form1->PowerState, QStringLiteral("0"));
        QCOMPARE(Form1->RadioId, QStringLiteral("0670"));
        QCOMPARE(Form1->PanelEnablePending, 0);
        QCOMPARE(Form1->windowTitle(), onCaption);
        QCOMPARE(Form1->SpinEdit15->text(), QStringLiteral("7"));
    }
}

void TestDecoder::identificationFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("radioId");
    QTest::addColumn<QString>("caption");  // empty: the caption stays as it was
    QTest::newRow("FT-991A") << QByteArray("PS1;ID0670;") << "0670"
                             << "Corvane (v3.04) - connected to FT-991A via USB";
    QTest::newRow("FT-991") << QByteArray("PS1;ID0570;") << "0570" << "Corvane (v3.04) - connected to FT-991 via USB";
    QTest::newRow("unknown") << QByteArray("PS1;ID0999;") << "1" << "";
}

void TestDecoder::identificationFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, radioId);
    QFETCH(QString, caption);

    AppFixture app;
    app.start();
    QuietPort port;
    QVERIFY(port.open());
    Form1->ConnectionType = QStringLiteral("USB");
    const QString before = Form1->windowTitle();

    feed(frame);
    QCOMPARE(Form1->RadioId, radioId);
    QCOMPARE(Form1->PowerState, QStringLiteral("1"));
    QCOMPARE(Form1->AnswerSlots.size(), 42);
    QCOMPARE(Form1->windowTitle(), caption.isEmpty() ? before : caption);

    // LastReply emptied: the last frame is decoded again.
    Form1->LastReply.clear();
    Form1->ReadValues();
    QCOMPARE(Form1->RadioId, radioId);
}

void TestDecoder::closedPortDecodesNothing()
{
    AppFixture app;
    app.start();
    QVERIFY(!Form1->Comport2a->isOpen());
    feed("PS1;ID0670;");
    QCOMPARE(Form1->RadioId, QStringLiteral("1"));
    QVERIFY(Form1->PowerState.isEmpty());
    QVERIFY(Form1->AnswerSlots.isEmpty());
    feed("PS0;");
    QCOMPARE(Form1->PanelEnablePending, 0);
}

void TestDecoder::slotAccessIsBoundsChecked()
{
    AppFixture app;
    app.start();
    QVERIFY_THROWS_EXCEPTION(DecodeError, Form1->answerSlot(0));  // no frame split yet
    Form1->AnswerSlots = oldSlots();
    QCOMPARE(Form1->answerSlot(41), QByteArray("old41"));
    QVERIFY_THROWS_EXCEPTION(DecodeError, Form1->answerSlot(42));
    QVERIFY_THROWS_EXCEPTION(DecodeError, Form1->answerSlot(-1));
}

void TestDecoder::answerBackToItsEarlierTextIsDecoded()
{
    AppFixture app;
    app.start();
    QuietPort port;
    QVERIFY(port.open());
    feed("PS1;ID0670;");

    // Frequency, S-meter and supply voltage are decoded with every frame; a
    // frame that returns to the answers of two frames before must show them.
    const auto shown = [] {
        return QStringList{Form1->displayedFrequency(), QString::number(Form1->BGRAFlashProgressBar1->value()),
                           QString::number(Form1->VDD_1->value()), Form1->VDD_1->toolTip()};
    };
    radiosim::RadioState s;
    s.busy = true;
    feed(simPollAnswer(s, {}));
    QList<QStringList> seen;
    for (int i = 0; i < 4; ++i) {
        const bool second = i % 2 == 1;
        s.vfoA.frequency = second ? 7074000 : 14074000;
        s.sMeter = second ? 100 : 120;
        s.supplyVoltage = second ? 180 : 194;
        feed(simPollAnswer(s, {}));
        seen << shown();
        QCOMPARE(seen.last().first(), QString::number(s.vfoA.frequency).rightJustified(9, QLatin1Char('0')));
        QCOMPARE(seen.last().at(1), QString::number(s.sMeter));
        if (i >= 2)
            QCOMPARE(seen.last(), seen.at(i - 2));
        else if (i == 1)
            QVERIFY(seen.last().at(2) != seen.first().at(2));
    }
}

void TestDecoder::followsSimulatedRadio()
{
    SimFixture fx;
    fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
    QVERIFY(fx.connectAndIdentify());

    // Named and on: the caption names the model, the panel is enabled.
    QTRY_COMPARE_WITH_TIMEOUT(Form1->ConnectionType, QStringLiteral("USB"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(Form1->windowTitle(), QStringLiteral("Corvane (v3.04) - connected to FT-991A via USB"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(Form1->B_20m->isEnabled(), 3000);
    QVERIFY(Form1->Button1->isOn());
    QCOMPARE(Form1->PanelEnablePending, 0);

    // Off at the radio: the next answer puts the panel into the radio-off state.
    fx.radio.setPower(false);
    QTRY_COMPARE_WITH_TIMEOUT(Form1->RadioId, QStringLiteral("1"), 3000);
    QVERIFY(!Form1->B_20m->isEnabled());
    QVERIFY(!Form1->Button1->isOn());
    QVERIFY(Form1->Button1->isEnabled());
    QCOMPARE(Form1->PanelEnablePending, 1);
    QVERIFY(Form1->windowTitle().endsWith(QStringLiteral("Press TRX ON/OFF button to turn on the radio.")));
    // A radio that is off is asked only who it is.
    const int mark = fx.radio.loggedCommands().size();
    QVERIFY(fx.waitForCommand("ID;", mark) >= 0);

    // On again at the radio: identified again and the panel comes back.
    fx.radio.setPower(true);
    QTRY_COMPARE_WITH_TIMEOUT(Form1->RadioId, QStringLiteral("0670"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(Form1->B_20m->isEnabled(), 3000);
    QVERIFY(Form1->Button1->isOn());
    QTRY_COMPARE_WITH_TIMEOUT(Form1->windowTitle(), QStringLiteral("Corvane (v3.04) - connected to FT-991A via USB"), 3000);

    // The S-meter follows a busy receiver; a quiet one puts the bars at rest.
    fx.radio.withState([](radiosim::RadioState& s) {
        s.busy = true;
        s.sMeter = 180;
    });
    QTRY_COMPARE_WITH_TIMEOUT(Form1->BGRAFlashProgressBar2->value(), 180, 3000);
    QCOMPARE(Form1->BGRAFlashProgressBar1->value(), 130);
    fx.radio.withState([](radiosim::RadioState& s) { s.busy = false; });
    QTRY_COMPARE_WITH_TIMEOUT(Form1->BGRAFlashProgressBar2->value(), 131, 3000);
    QCOMPARE(Form1->BGRAFlashProgressBar1->value(), 35);

    // A scanning radio with a quiet receiver: only the VFO/memory indicator
    // follows; the mode buttons keep what they show.
    QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton6->isOn(), 3000);  // USB
    QVERIFY(Form1->Button6->isOn());                              // VFO
    fx.radio.withState([](radiosim::RadioState& s) {
        s.scan = 1;
        s.vfoA.mode = '1';  // LSB
        s.memoryMode = radiosim::MemoryMode::Memory;
        s.storeChannel(1, s.vfoA);
    });
    QTRY_VERIFY_WITH_TIMEOUT(Form1->Button2->isOn(), 3000);
    const int txPowerHoldOff = Form1->TxPowerHoldOff;
    QVERIFY(fx.waitForPolls(3, 3000));
    QVERIFY(Form1->SpeedButton6->isOn());
    QVERIFY(!Form1->SpeedButton2->isOn());
    QCOMPARE(Form1->TxPowerHoldOff, txPowerHoldOff);
    // Scanning stops: the rest of the panel follows again.
    fx.radio.withState([](radiosim::RadioState& s) { s.scan = 0; });
    QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton2->isOn(), 3000);

    // The finished panel; CORVANE_SHOTS names a folder to keep a picture of it.
    Form1->show();
    const QImage shot = Form1->grab().toImage();
    QVERIFY(!shot.isNull());
    if (const QString dir = qEnvironmentVariable("CORVANE_SHOTS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QStringLiteral("/panel.png")));
    }
}

void TestDecoder::badAnswersEndOnlyTheirFrame()
{
    SimFixture fx;
    fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
    QVERIFY(fx.connectAndIdentify());
    QTRY_VERIFY_WITH_TIMEOUT(Form1->B_20m->isEnabled(), 3000);

    // Digits turned into letters make sections refuse their slots; the
    // program goes on polling and nothing is shown to the user.
    fx.radio.setGarbleDigits(true);
    const int mark = fx.radio.loggedCommands().size();
    QTRY_VERIFY_WITH_TIMEOUT(fx.radio.loggedCommands().mid(mark).count("EX141;") >= 5, 5000);
    QVERIFY(fx.recorder.shown.isEmpty());

    // Clean answers again: the next frames decode normally.
    fx.radio.setGarbleDigits(false);
    fx.radio.withState([](radiosim::RadioState& s) { s.vfoA.frequency = 21074000; });
    QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("021074000"), 3000);
    QCOMPARE(Form1->PowerState, QStringLiteral("1"));
}

void TestDecoder::panelAfterChangesLooksLikeAFreshOne_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << QStringLiteral("Light");
    QTest::newRow("dark") << QStringLiteral("Dark");
}

// What the panel shows must not depend on what it showed before: a panel
// that followed the radio through other settings and back looks exactly
// like one that was connected to the radio in its final state.
void TestDecoder::panelAfterChangesLooksLikeAFreshOne()
{
    QFETCH(QString, theme);
    const auto finalState = [](radiosim::RadioState& s) {
        s.vfoA.frequency = 7012345;
        s.vfoA.mode = '3';  // CW-U
        s.width = 12;
        s.ifShift = 340;
        s.notchOn = 1;
        s.notchFreq = 150;
        s.contourOn = 1;
        s.contourFreq = 800;
        s.att = 1;
    };
    const auto otherState = [](radiosim::RadioState& s) {
        s.vfoA.frequency = 145500000;
        s.vfoA.mode = '2';  // USB
        s.width = 5;
        s.ifShift = -600;
        s.notchFreq = 40;
        s.contourFreq = 2400;
        s.att = 0;
        s.narrow = 1;
        s.busy = true;
        s.sMeter = 200;
        s.catTx = true;
    };
    const auto shotAfter = [&](const std::function<void(SimFixture&)>& run) -> QImage {
        SimFixture fx;
        fx.startProgram(QStringLiteral("Theme=%1\n").arg(theme));
        Form1->show();
        if (!fx.connectAndIdentify())
            return {};
        run(fx);
        // Long enough for every slider to have followed the radio and the
        // panel to have come to rest (the TX POWER slider, hidden when its
        // range changes, comes back 800 ms later): the picture stays the
        // same over the next polls. A busy machine takes more polls.
        QImage shot;
        for (int tries = 0; tries < 10; ++tries) {
            if (!fx.waitForPolls(8))
                return {};
            QImage next = Form1->grab().toImage();
            if (next == shot)
                return next;
            shot = std::move(next);
        }
        return {};
    };

    const QImage travelled = shotAfter([&](SimFixture& fx) {
        fx.radio.withState(finalState);
        fx.waitForPolls(6);
        fx.radio.withState(otherState);
        fx.waitForPolls(6);
        fx.radio.withState([&](radiosim::RadioState& s) {
            s = radiosim::RadioState();
            finalState(s);
        });
    });
    const QImage fresh = shotAfter([&](SimFixture& fx) { fx.radio.withState(finalState); });
    QVERIFY(!travelled.isNull());
    QVERIFY(!fresh.isNull());
    QCOMPARE(travelled.size(), fresh.size());
    QVERIFY(travelled == fresh);
}

QTEST_MAIN(TestDecoder)
#include "tst_decoder.moc"
