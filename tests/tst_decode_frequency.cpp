// Decoding of the frequency, status word, memory name and tone answers into
// the digits, mode/shift/VFO buttons, channel name and the tone dialog.

#include <QListWidget>
#include <QTest>

#include "app/forms.h"
#include "radio/decode.h"
#include "radio/decode_error.h"
#include "radio/status_answers.h"
#include "radio/tone_tables.h"
#include "support/app_fixture.h"
#include "support/sim_fixture.h"

namespace {

// An IF answer without its prefix: channel, VFO-A frequency, clarifier,
// mode, VFO/memory, tone mode, "00", shift.
QByteArray ifAnswer(const char* channel, char mode, char vfoMemory = '0', char tone = '0', char shift = '0')
{
    // The answer is always 25 characters for a three-character channel: channel at 0–2, frequency
    // at 3–11, mode at 19, VFO/memory at 20, tone mode at 21 and shift at 24, so dropping the last
    // character leaves it one short.
    QByteArray a = QByteArray(channel) + "014074000" + "+0000" + "00";
    a += mode;
    a += vfoMemory;
    a += tone;
    a += "00";
    a += shift;
    return a;
}

// An MT answer without its prefix, ending in the 12-character name.
QByteArray mtAnswer(const QByteArray& name12)
{
    // The fixed part is 26 characters, so a full 12-character name gives the 38-character answer
    // that channelName checks; a shorter name gives a shorter answer.
    return QByteArray("005") + "145600000" + "+0000" + "00" + "4" + "1" + "0" + "00" + "2" + "0" + name12;
}

// The list position is the button index that answers::modeButtonForCode returns: code '2' gives 1,
// which is SpeedButton6, and '8' gives 2, which is SpeedButton61.
QList<SpeedButton*> modeButtonsByCode()
{
    return {Form1->SpeedButton2, Form1->SpeedButton6,  Form1->SpeedButton61, Form1->SpeedButton24,
            Form1->SpeedButton25, Form1->SpeedButton83, Form1->SpeedButton22, Form1->SpeedButton23,
            Form1->SpeedButton60, Form1->SpeedButton26};
}

// Joins the names of every lit mode button in table order, so an empty result means none is lit
// and two names would show buttons that failed to clear.
QString litModes()
{
    QString s;
    for (SpeedButton* b : modeButtonsByCode())
        if (b->isOn())
            s += b->objectName() + QLatin1Char(' ');
    return s.trimmed();
}

// Pads the list to AnswerSlotCount first, so a slot index below that count stays valid even after
// the list was cleared.
void setSlot(int slot, const QByteArray& text)
{
    while (Form1->AnswerSlots.size() < decode::AnswerSlotCount)
        Form1->AnswerSlots.append(QByteArray());
    Form1->AnswerSlots[slot] = text;
}

// Runs the status word section with the mode hold-off at its threshold.
void decodeStatus(const QByteArray& answer)
{
    // At 0 the first DecodeIfAnswer leaves the mode buttons alone (see
    // modeFollowsEverySecondFrame), so 1 lets this single call update them.
    Form1->ModeHoldOff = 1;
    setSlot(decode::SlotIF, answer);
    Form1->DecodeIfAnswer();
}

} // namespace

// Each test gets a new AppFixture from init and drops it in cleanup, so Form1 and Form2 state
// never carries from one test to the next.
class TestDecodeFrequency : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> fx;

private slots:
    // ---------------------------------------------------------- tables

    void toneTables()
    {
        // These are the same tables that fill the tone dialog's two lists, so the sizes must match
        // toneDialogLists.
        const QStringList ctcss = tones::ctcssItems();
        const QStringList dcs = tones::dcsItems();
        QCOMPARE(ctcss.size(), 50);
        QCOMPARE(dcs.size(), 104);
        QCOMPARE(ctcss.first(), QStringLiteral("67.0 Hz"));
        QCOMPARE(ctcss.at(8), QStringLiteral("88.5 Hz"));
        QCOMPARE(ctcss.at(12), QStringLiteral("100.0 Hz"));
        QCOMPARE(ctcss.last(), QStringLiteral("254.1 Hz"));
        QCOMPARE(dcs.first(), QStringLiteral("023"));
        QCOMPARE(dcs.at(23), QStringLiteral("134"));
        QCOMPARE(dcs.last(), QStringLiteral("754"));
        // Index 104 is one past the last DCS entry and -1 is before the first, so both give an
        // empty optional.
        QVERIFY(!tones::dcsItem(104));
        QVERIFY(!tones::ctcssItem(-1));
    }

    void modeCodes_data()
    {
        QTest::addColumn<char>("code");
        QTest::addColumn<int>("button");
        // Several codes share a button: '6' and '8' give 2, '9' and 'C' give 3, '4' and 'B' give
        // 4, '5' and 'D' give 6, and -1 means no button; lowercase 'e' shows that the match is
        // case-sensitive.
        const struct { char code; int button; } rows[] = {
            {'1', 0}, {'2', 1}, {'6', 2}, {'8', 2}, {'9', 3}, {'C', 3}, {'4', 4}, {'B', 4},
            {'A', 5}, {'5', 6}, {'D', 6}, {'7', 7}, {'3', 8}, {'E', 9}, {'F', -1}, {'0', -1}, {'e', -1},
        };
        for (const auto& r : rows)
            QTest::addRow("%c", r.code) << r.code << r.button;
    }
    void modeCodes()
    {
        QFETCH(char, code);
        QFETCH(int, button);
        // The row name is the code character itself, from the "%c" format.
        QCOMPARE(answers::modeButtonForCode(code), button);
    }

    void answerTexts()
    {
        // FA: nine ASCII digits or nothing usable.
        QCOMPARE(answers::checkFrequencyAnswer("014074000"), answers::FrequencyAnswer::Valid);
        QCOMPARE(answers::checkFrequencyAnswer(""), answers::FrequencyAnswer::Absent);
        // Eight digits count as Absent, not Garbled; only a nine-character answer with a
        // non-digit, a minus included, is Garbled.
        QCOMPARE(answers::checkFrequencyAnswer("01407400"), answers::FrequencyAnswer::Absent);
        QCOMPARE(answers::checkFrequencyAnswer("01407A000"), answers::FrequencyAnswer::Garbled);
        QCOMPARE(answers::checkFrequencyAnswer("-14074000"), answers::FrequencyAnswer::Garbled);

        // Channel names: trailing blanks go only when the last character is one.
        QCOMPARE(answers::shownChannelName(QStringLiteral("REPEATER    ")), QStringLiteral("REPEATER"));
        QCOMPARE(answers::shownChannelName(QStringLiteral("MY RPT  X   ")), QStringLiteral("MY RPT  X"));
        // The last character is not a blank, so nothing is trimmed and the inner double blanks
        // stay.
        QCOMPARE(answers::shownChannelName(QStringLiteral("AB  CD  EF X")), QStringLiteral("AB  CD  EF X"));
        // "SHORT" makes a 31-character answer instead of 38, so no name is returned at all.
        QVERIFY(!answers::channelName(mtAnswer("SHORT")));

        // CTCSS: above the table the first tone; not a number: nothing.
        QCOMPARE(answers::ctcssToneText("00008"), QStringLiteral("88.5 Hz"));
        // 60 is past the last index, 49, so the fallback is the first tone rather than an empty
        // text.
        QCOMPARE(answers::ctcssToneText("00060"), QStringLiteral("67.0 Hz"));
        QCOMPARE(answers::ctcssToneText("00049"), QStringLiteral("254.1 Hz"));
        QCOMPARE(answers::ctcssToneText("00x08"), QString());
        QCOMPARE(answers::ctcssToneText("-0001"), QString());
        QCOMPARE(answers::ctcssToneText(""), QString());
        QCOMPARE(answers::ctcssLabelText(QStringLiteral("88.5 Hz")), QStringLiteral("88.5"));
        QCOMPARE(answers::ctcssLabelText(QString()), QString());

        // DCS: wrong length gives no code, a number outside the table an error.
        QCOMPARE(answers::dcsCodeText("01023"), std::optional<QString>(QStringLiteral("134")));
        QCOMPARE(answers::dcsCodeText("01103"), std::optional<QString>(QStringLiteral("754")));
        // A four-character answer yields an optional that holds an empty string, which callers
        // treat as no code; an empty optional is kept for a number that is past the table or
        // contains a sign.
        QCOMPARE(answers::dcsCodeText("0102"), std::optional<QString>(QString()));
        QVERIFY(!answers::dcsCodeText("01104"));
        QVERIFY(!answers::dcsCodeText("01-01"));
        QVERIFY(!answers::dcsCodeText("01+12"));
    }

    // ------------------------------------------------ sections on the panel

    void init()
    {
        // Every test, the pure table tests included, starts with a started application.
        fx = std::make_unique<AppFixture>();
        fx->start();
        // Slots are emptied and refilled with AnswerSlotCount empty entries, so every test starts
        // from blank answers at full length.
        Form1->AnswerSlots.clear();
        while (Form1->AnswerSlots.size() < decode::AnswerSlotCount)
            Form1->AnswerSlots.append(QByteArray());
    }
    // In followsTheRadio fx is already null by now, so this reset does nothing there.
    void cleanup() { fx.reset(); }

    void frequencyHoldOff()
    {
        Form1->setDisplayedFrequency(QStringLiteral("145500000"));
        Form1->FrequencyHoldOff = 0; // as after a local frequency change
        setSlot(decode::SlotFA, "014074000");
        // With FrequencyHoldOff at 0 this first frame only moves the hold-off on; the digits
        // change on the second frame.
        Form1->DecodeFrequency();
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("145500000"));
        Form1->DecodeFrequency();
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("014074000"));
        setSlot(decode::SlotFA, "007074000");
        Form1->DecodeFrequency();
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("007074000"));
        // Once the hold-off reaches 1 it stays there, so each later answer shows on its own frame.
        QCOMPARE(Form1->FrequencyHoldOff, 1);
    }

    void garbledFrequencyKeepsDigits()
    {
        Form1->setDisplayedFrequency(QStringLiteral("014074000"));
        Form1->FrequencyHoldOff = 1;
        setSlot(decode::SlotFA, "0150?0000");
        // The throw comes before the display is touched, so the old digits stay.
        QVERIFY_THROWS_EXCEPTION(DecodeError, Form1->DecodeFrequency());
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("014074000"));
        // A short answer is no error: it is simply not shown.
        setSlot(decode::SlotFA, "01500");
        Form1->DecodeFrequency();
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("014074000"));
    }

    void semiRevGoesOffBelow100MHz()
    {
        Form1->FrequencyHoldOff = 1;
        Form1->SpeedButton36->setOn(true);
        setSlot(decode::SlotFA, "145600000");
        // 145.6 MHz is above 100 MHz, so the button stays lit.
        Form1->DecodeFrequency();
        QVERIFY(Form1->SpeedButton36->isOn());
        setSlot(decode::SlotFA, "014074000");
        // 14.074 MHz is below 100 MHz, so the button goes off.
        Form1->DecodeFrequency();
        QVERIFY(!Form1->SpeedButton36->isOn());
    }

    void modeFollowsEverySecondFrame()
    {
        Form1->ModeHoldOff = 0; // a mode button was just pressed
        setSlot(decode::SlotIF, ifAnswer("001", '8'));
        Form1->DecodeIfAnswer();
        QCOMPARE(litModes(), QString());
        Form1->DecodeIfAnswer();
        QCOMPARE(litModes(), QStringLiteral("SpeedButton61"));
        QCOMPARE(Form1->ModeCode, QStringLiteral("8"));

        // C4FM brings its options opener, leaving it takes it away.
        decodeStatus(ifAnswer("001", 'E'));
        QCOMPARE(litModes(), QStringLiteral("SpeedButton26"));
        QVERIFY(Form1->Label72->isEnabled());
        decodeStatus(ifAnswer("001", '4'));
        QCOMPARE(litModes(), QStringLiteral("SpeedButton25"));
        QVERIFY(!Form1->Label72->isEnabled());

        // A code no button shows changes nothing.
        decodeStatus(ifAnswer("001", 'F'));
        QCOMPARE(litModes(), QStringLiteral("SpeedButton25"));
    }

    void statusWordFields()
    {
        Form1->CurrentMemoryChannel = QStringLiteral("001");
        // The arguments are channel 017, mode '4' (SpeedButton25), VFO/memory '1' (memory,
        // Button2), tone mode '3' (DCS) and shift '2' (SpeedButton28).
        decodeStatus(ifAnswer("017", '4', '1', '3', '2'));
        QCOMPARE(Form1->CurrentMemoryChannel, QStringLiteral("017"));
        QVERIFY(Form1->SpeedButton28->isOn());
        QVERIFY(!Form1->SpeedButton27->isOn() && !Form1->SpeedButton29->isOn());
        QVERIFY(Form1->Button2->isOn() && !Form1->Button6->isOn());
        // SpeedButton1's caption follows the tone mode: '3' gives DCS, '1' gives CTCSS and '0'
        // gives ENC OFF.
        QCOMPARE(Form1->SpeedButton1->text(), QStringLiteral("DCS"));

        decodeStatus(ifAnswer("017", '4', '0', '1', '1'));
        QVERIFY(Form1->SpeedButton29->isOn() && !Form1->SpeedButton28->isOn());
        QVERIFY(Form1->Button6->isOn() && !Form1->Button2->isOn());
        QCOMPARE(Form1->SpeedButton1->text(), QStringLiteral("CTCSS"));
        decodeStatus(ifAnswer("017", '4', '0', '0', '0'));
        QVERIFY(Form1->SpeedButton27->isOn() && !Form1->SpeedButton29->isOn());
        QCOMPARE(Form1->SpeedButton1->text(), QStringLiteral("ENC OFF"));

        // The channel goes into "MT"/"MC" commands: only three digits count.
        for (const char* bad : {"1;2", "ab1", " 12"}) {
            decodeStatus(ifAnswer(bad, '4'));
            QCOMPARE(Form1->CurrentMemoryChannel, QStringLiteral("017"));
        }

        // A status word shorter than 25 characters changes nothing.
        decodeStatus(ifAnswer("099", '2').left(24));
        QCOMPARE(Form1->CurrentMemoryChannel, QStringLiteral("017"));
        QCOMPARE(litModes(), QStringLiteral("SpeedButton25"));
    }

    void semiRevOffAfterFourMemoryFrames()
    {
        Form1->SpeedButton36->setOn(true);
        Form1->SemiRevHoldOff = 0;
        // SemiRevHoldOff counts memory frames: the first three keep the button lit, the fourth
        // switches it off and sets the count back to 0.
        for (int frame = 1; frame <= 3; ++frame) {
            decodeStatus(ifAnswer("005", '4', '1'));
            QVERIFY2(Form1->SpeedButton36->isOn(), qPrintable(QString::number(frame)));
        }
        decodeStatus(ifAnswer("005", '4', '1'));
        QVERIFY(!Form1->SpeedButton36->isOn());
        QCOMPARE(Form1->SemiRevHoldOff, 0);

        // A quietly scanning radio in memory mode counts the same frames.
        Form1->SpeedButton36->setOn(true);
        // The slot is set once and DecodeVfoMemory is called on its own, the path taken in place
        // of the full status word while the radio scans quietly in memory mode.
        setSlot(decode::SlotIF, ifAnswer("005", '4', '1'));
        for (int frame = 1; frame <= 3; ++frame) {
            Form1->DecodeVfoMemory();
            QVERIFY2(Form1->SpeedButton36->isOn(), qPrintable(QString::number(frame)));
        }
        Form1->DecodeVfoMemory();
        QVERIFY(!Form1->SpeedButton36->isOn());

        setSlot(decode::SlotIF, ifAnswer("005", '4', '0'));
        Form1->DecodeVfoMemory();
        QVERIFY(Form1->Button6->isOn() && !Form1->Button2->isOn());
    }

    void channelName()
    {
        Form1->Button6->setOn(false);
        Form1->Button2->setOn(true);
        setSlot(decode::SlotMT, mtAnswer("REPEATER    "));
        // 26 fixed characters plus the 12-character name.
        QCOMPARE(Form1->AnswerSlots[decode::SlotMT].size(), 38);
        Form1->DecodeChannelName();
        // The name is shown only while Button2 (memory) is on; Label30 and Label48 both carry it
        // with the trailing blanks removed.
        QCOMPARE(Form1->Label30->text(), QStringLiteral("REPEATER"));
        QCOMPARE(Form1->Label48->text(), QStringLiteral("REPEATER"));
        QCOMPARE(Form1->Label51->text(), QStringLiteral("Last Channel"));

        setSlot(decode::SlotMT, mtAnswer("MY RPT  X123"));
        Form1->DecodeChannelName();
        QCOMPARE(Form1->Label30->text(), QStringLiteral("MY RPT  X123"));

        // Markup in a name shows as it is.
        setSlot(decode::SlotMT, mtAnswer("<b>X</b>    "));
        Form1->DecodeChannelName();
        QCOMPARE(Form1->Label30->text(), QStringLiteral("<b>X</b>"));
        // PlainText keeps the label from rendering the tags, so the name shows exactly as the
        // radio sent it.
        QCOMPARE(Form1->Label30->textFormat(), Qt::PlainText);

        Form1->Button2->setOn(false);
        Form1->Button6->setOn(true);
        Form1->DecodeChannelName();
        // With Button6 (VFO) on, the memory name is ignored and both labels and ChannelNameText
        // say VFO-A.
        QCOMPARE(Form1->Label30->text(), QStringLiteral("VFO-A"));
        QCOMPARE(Form1->Label48->text(), QStringLiteral("VFO-A"));
        QCOMPARE(Form1->ChannelNameText, QStringLiteral("VFO-A"));
    }

    void tones()
    {
        QList<SpeedButton*> dialogButtons{Form2->SpeedButton1, Form2->SpeedButton2, Form2->SpeedButton3,
                                          Form2->SpeedButton4, Form2->SpeedButton5, Form2->SpeedButton6};
        auto litDialog = [&] {
            QString s;
            for (SpeedButton* b : dialogButtons)
                if (b->isOn())
                    s += b->objectName() + QLatin1Char(' ');
            return s.trimmed();
        };
        // CN00 carries the CTCSS number and CN01 the DCS number; DecodeIfAnswer must run before
        // DecodeTones because the tone mode comes from the status word.
        auto frame = [&](char toneMode, const QByteArray& cn00, const QByteArray& cn01) {
            setSlot(decode::SlotCN00, cn00);
            setSlot(decode::SlotCN01, cn01);
            decodeStatus(ifAnswer("001", '4', '0', toneMode));
            Form1->DecodeTones();
        };

        // Tone mode '1' is CTCSS both ways: index 8 is 88.5 Hz, the panel label drops " Hz", the
        // dialog's DCS label is empty, and SpeedButton1 with SpeedButton4 light.
        frame('1', "00008", "01000");
        QCOMPARE(Form1->Label15->text(), QStringLiteral("88.5"));
        QCOMPARE(Form1->Label16->text(), QStringLiteral("TxRx"));
        QCOMPARE(Form2->Label3->text(), QStringLiteral("88.5 Hz"));
        QCOMPARE(Form2->Label4->text(), QString());
        QCOMPARE(litDialog(), QStringLiteral("SpeedButton1 SpeedButton4"));

        // Mode '2' is CTCSS on transmit only; 60 is past the table, so the first tone, 67.0, is
        // shown.
        frame('2', "00060", "01000");
        QCOMPARE(Form1->Label15->text(), QStringLiteral("67.0"));
        QCOMPARE(Form1->Label16->text(), QStringLiteral("Tx"));
        QCOMPARE(litDialog(), QStringLiteral("SpeedButton1 SpeedButton3"));

        // A damaged tone number empties the tone texts, it never stops the frame.
        frame('1', "0x008", "01000");
        QCOMPARE(Form1->Label15->text(), QString());
        QCOMPARE(Form2->Label3->text(), QString());

        // Mode '3' is DCS both ways: CN01 "01023" gives entry 23, "134", and the CTCSS label in
        // the dialog is cleared.
        frame('3', "00008", "01023");
        QCOMPARE(Form1->Label15->text(), QStringLiteral("134"));
        QCOMPARE(Form1->Label16->text(), QStringLiteral("TxRx"));
        QCOMPARE(Form2->Label3->text(), QString());
        QCOMPARE(Form2->Label4->text(), QStringLiteral("134"));
        QCOMPARE(litDialog(), QStringLiteral("SpeedButton2 SpeedButton5"));

        // Mode '4' is DCS on transmit only; "01000" is entry 0, "023".
        frame('4', "00008", "01000");
        QCOMPARE(Form1->Label15->text(), QStringLiteral("023"));
        QCOMPARE(Form1->Label16->text(), QStringLiteral("Tx"));
        QCOMPARE(litDialog(), QStringLiteral("SpeedButton2 SpeedButton6"));

        // A DCS number the table does not have stops the frame; nothing shown changes.
        setSlot(decode::SlotCN01, "01104");
        decodeStatus(ifAnswer("001", '4', '0', '3'));
        QVERIFY_THROWS_EXCEPTION(DecodeError, Form1->DecodeTones());
        QCOMPARE(Form1->Label15->text(), QStringLiteral("023"));

        // Tone mode '0' clears every tone text and every dialog button, whatever CN00 and CN01
        // hold.
        frame('0', "00008", "01023");
        QCOMPARE(Form1->Label15->text(), QString());
        QCOMPARE(Form1->Label16->text(), QString());
        QCOMPARE(Form2->Label3->text(), QString());
        QCOMPARE(Form2->Label4->text(), QString());
        QCOMPARE(litDialog(), QString());

        // Without a usable status word in the frame the tone section does nothing.
        Form2->SpeedButton1->setOn(true);
        // An empty status word leaves no tone mode for DecodeTones to act on, so the dialog button
        // set by hand stays lit.
        setSlot(decode::SlotIF, QByteArray());
        Form1->DecodeIfAnswer();
        Form1->DecodeTones();
        QVERIFY(Form2->SpeedButton1->isOn());
    }

    void toneDialogLists()
    {
        // The dialog lists are filled from tones::ctcssItems and tones::dcsItems, which hold 50
        // and 104 entries.
        QCOMPARE(Form2->ListBox1->count(), 50);
        QCOMPARE(Form2->ListBox1->item(0)->text(), QStringLiteral("67.0 Hz"));
        QCOMPARE(Form2->ListBox2->count(), 104);
        QCOMPARE(Form2->ListBox2->item(0)->text(), QStringLiteral("023"));
    }

    void followsTheRadio()
    {
        // The AppFixture is dropped before SimFixture starts the program itself.
        fx.reset();
        SimFixture sim;
        // The settings text handed to the program selects 38400 baud; the QTRY checks that follow
        // wait up to 3 s each because values only arrive with later polls.
        sim.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(sim.connectAndIdentify());
        QTRY_COMPARE_WITH_TIMEOUT(Form1->displayedFrequency(), QStringLiteral("014074000"), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton6->isOn(), 3000); // USB
        QVERIFY(Form1->Button6->isOn());
        QTRY_COMPARE_WITH_TIMEOUT(Form1->Label30->text(), QStringLiteral("VFO-A"), 3000);

        // Memory channel 2: a minus-shift repeater with an 88.5 Hz tone.
        sim.radio.withState([](radiosim::RadioState& s) {
            // The new state shows only once the program polls again, hence the waiting checks that
            // follow.
            s.memoryMode = radiosim::MemoryMode::Memory;
            s.memoryChannel = 2;
        });
        QTRY_COMPARE_WITH_TIMEOUT(Form1->Label30->text(), QStringLiteral("REPEATER"), 3000);
        QCOMPARE(Form1->CurrentMemoryChannel, QStringLiteral("002"));
        QVERIFY(Form1->Button2->isOn() && !Form1->Button6->isOn());
        QCOMPARE(Form1->displayedFrequency(), QStringLiteral("145600000"));
        QVERIFY(Form1->SpeedButton28->isOn());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton25->isOn(), 3000); // FM
        QCOMPARE(Form1->SpeedButton1->text(), QStringLiteral("CTCSS"));
        QCOMPARE(Form1->Label15->text(), QStringLiteral("88.5"));
        QCOMPARE(Form1->Label16->text(), QStringLiteral("Tx"));
        QVERIFY(Form2->SpeedButton1->isOn() && Form2->SpeedButton3->isOn());

        // DCS on the channel.
        sim.radio.withState([](radiosim::RadioState& s) {
            // channels[1] is memory channel 2, the one selected above; DCS number 23 is the table
            // entry "134".
            s.channels[1].toneMode = '3';
            s.channels[1].dcs = 23;
        });
        QTRY_COMPARE_WITH_TIMEOUT(Form1->Label15->text(), QStringLiteral("134"), 3000);
        QCOMPARE(Form1->SpeedButton1->text(), QStringLiteral("DCS"));
        QCOMPARE(Form2->Label4->text(), QStringLiteral("134"));
        sim.stop();
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestDecodeFrequency)
#include "tst_decode_frequency.moc"
