// The level sliders and their steppers: the commands they write, the values
// the poll answers put back into them, and the echo control between the two.

#include <QtTest>

#include <functional>
#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "radio/decode.h"
#include "radio/decode_error.h"
#include "radio/dsp_logic.h"
#include "radio/radio_port.h"
#include "support/app_fixture.h"
#include "support/sim_fixture.h"

namespace {

using namespace decode;

// Looks up a child of Form1 by object name; qFatal stops the whole run when the name is missing,
// so a renamed control fails at once with its name rather than through a null pointer later.
template <typename T>
T* control(const char* name)
{
    auto* w = Form1->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

FluentSlider* slider(const char* name) { return control<FluentSlider>(name); }
Label* label(const char* name) { return control<Label>(name); }
SpeedButton* button(const char* name) { return control<SpeedButton>(name); }

// Pads AnswerSlots with empty entries up to AnswerSlotCount before indexing, so any slot below
// that count can be assigned even when the list starts short.
void setSlot(int slot, const QByteArray& text)
{
    while (Form1->AnswerSlots.size() < AnswerSlotCount)
        Form1->AnswerSlots.append(QByteArray());
    Form1->AnswerSlots[slot] = text;
}

// Exactly one mode button on, and WIDE as given.
void showMode(SpeedButton* mode, bool wide)
{
    // Every other mode button is switched off, so a decoder that reads the mode buttons finds just
    // the one given.
    for (SpeedButton* b : Form1->modeButtons())
        b->setOn(b == mode);
    Form1->Button12->setOn(wide);
}

// Set commands of these controls; the poll's own queries are shorter.
bool isDspSet(const QByteArray& c)
{
    // A match needs at least two characters past the prefix. For example, "SQ0;" has 4 characters
    // against 3 + 1 and is skipped, while "SQ0100;" has 7 and counts.
    for (const char* prefix : {"RG0", "AG0", "PC", "BP01", "CO01", "RL0", "IS0", "SH0", "SQ0"})
        if (c.startsWith(prefix) && c.size() > int(qstrlen(prefix)) + 1)
            return true;
    return false;
}

} // namespace

// fx is created only in slidersAndStepsWrite, and setCommandsSince and mark read it, so they are
// used only there. The other tests run against an AppFixture with no simulated radio.
class TestDsp : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimFixture> fx;

    // The set commands written after `from`, up to a marker that proves
    // everything written before it has reached the radio.
    QList<QByteArray> setCommandsSince(int from)
    {
        // The index returned for the marker is exclusive, so the ID query itself never lands in
        // the result.
        Form1->Comport2a->writeCommand("ID;");
        const int end = fx->waitForCommand("ID;", from);
        QList<QByteArray> out;
        const QList<QByteArray> all = fx->radio.loggedCommands();
        for (int i = from; i < end; ++i)
            if (isDspSet(all[i]))
                out.append(all[i]);
        return out;
    }

    // The log length at this moment is the `from` later given to setCommandsSince, so only
    // commands caused after the mark are compared.
    int mark() const { return int(fx->radio.log().size()); }

private slots:
    void commandsAndSteps()
    {
        // An empty command means dsp::command gave nullopt, because value_or turns that into an
        // empty array. The rows show the bounds: RfGain takes 0..255, TxPower 5..100, Width 1..21,
        // and Shift is written with a sign and four digits.
        struct Row { dsp::Control c; int value; QByteArray command; };
        const Row rows[] = {
            {dsp::RfGain, 0, "RG0000;"},      {dsp::RfGain, 255, "RG0255;"},   {dsp::RfGain, 256, ""},
            {dsp::RxVolume, 7, "AG0007;"},    {dsp::TxPower, 5, "PC005;"},     {dsp::TxPower, 4, ""},
            {dsp::TxPower, 100, "PC100;"},    {dsp::Notch, 1, "BP01001;"},     {dsp::Notch, 321, ""},
            {dsp::Contour, 10, "CO010010;"},  {dsp::Contour, 3200, "CO013200;"}, {dsp::Contour, 3210, ""},
            {dsp::Dnr, 15, "RL015;"},         {dsp::Dnr, 0, ""},               {dsp::Shift, -1200, "IS0-1200;"},
            {dsp::Shift, 0, "IS0+0000;"},     {dsp::Shift, 40, "IS0+0040;"},   {dsp::Shift, 1220, ""},
            {dsp::Width, 1, "SH001;"},        {dsp::Width, 21, "SH021;"},      {dsp::Width, 22, ""},
            {dsp::Squelch, 100, "SQ0100;"},   {dsp::Squelch, -1, ""},
        };
        for (const Row& r : rows) {
            const auto got = dsp::command(r.c, r.value);
            QCOMPARE(got.value_or(QByteArray()), r.command);
        }

        // Each pair is an input and the value snapShift must return; the odd inputs land on the
        // nearest multiple of 4, so 3 gives 4 and -1 gives 0.
        const int snaps[][2] = {{1, 0}, {3, 4}, {5, 4}, {7, 8}, {-3, -4}, {-1, 0}, {120, 120}};
        for (const auto& s : snaps)
            QCOMPARE(dsp::snapShift(s[0]), s[1]);

        // A nullopt result means no step is taken because the value already sits on the bound it
        // would move past.
        struct Step { dsp::StepRule rule; int value; bool up; std::optional<int> next; };
        const Step steps[] = {
            {{0, 100, 1}, 99, true, 100},      {{0, 100, 1}, 100, true, std::nullopt},
            {{0, 100, 1}, 0, false, std::nullopt}, {{-1200, 1200, 20}, -1180, false, -1200},
            {{-1200, 1200, 20}, -1200, false, std::nullopt},
            // Off the 20 Hz grid: stops at the bound instead of going past it.
            {{-1200, 1200, 20}, -1190, false, -1200}, {{10, 3200, 10}, 3190, true, 3200},
            {{5, 50, 1}, 50, true, std::nullopt},
        };
        for (const Step& s : steps)
            QCOMPARE(dsp::stepped(s.rule, s.value, s.up), s.next);
    }

    void decoderTakesTheRadiosValues()
    {
        AppFixture app;
        app.start();
        Form1->setDisplayedFrequency(QStringLiteral("014074000"));
        showMode(Form1->SpeedButton6, true); // USB, WIDE

        // Each section selects one of the four decode methods called in the switch below.
        enum Section { Main, Contour, NotchToWidth, Squelch };
        struct Row {
            Section section;
            int slot;
            QByteArray text;
            const char* slider;
            const char* label;
            int start;       // the slider's value before the frame
            int value;       // after
            QString shown;   // the label after ("?" = untouched)
            bool throws;
        };
        // The Contour, Notch and Shift sliders hold tenths of the label. "013200" puts 320 on
        // Cont1 and "3200" on the label, and "0-0120" puts -12 on Cont3. Width keeps the radio's
        // three digits, "012". The throwing rows must leave both slider and label as they were.
        const Row rows[] = {
            {Main, SlotPC, "050", "BCFluentSlider3", "Label12", 52, 50, "50", false},
            {Main, SlotPC, "0a0", "BCFluentSlider3", "Label12", 52, 52, "?", true},
            {Main, SlotRGEarly, "0200", "BCFluentSlider1", "Label1", 128, 200, "200", false},
            {Contour, SlotCO01, "010015", "Cont1", "Label31", 100, 2, "20", false},
            {Contour, SlotCO01, "010025", "Cont1", "Label31", 100, 2, "20", false},
            {Contour, SlotCO01, "013200", "Cont1", "Label31", 100, 320, "3200", false},
            {Contour, SlotCO01, "010005", "Cont1", "Label31", 100, 100, "?", false},
            {Contour, SlotCO01, "0100", "Cont1", "Label31", 100, 100, "?", false},
            {Contour, SlotCO01, "01001x", "Cont1", "Label31", 100, 100, "?", true},
            {NotchToWidth, SlotBP01, "01150", "Cont1a", "Label35", 20, 150, "1500", false},
            {NotchToWidth, SlotBP01, "01001", "Cont1a", "Label35", 20, 20, "200", false},
            {NotchToWidth, SlotBP01, "01321", "Cont1a", "Label35", 20, 20, "?", false},
            {NotchToWidth, SlotRL, "005", "Cont2", "Label37", 1, 5, "5", false},
            {NotchToWidth, SlotRL, "016", "Cont2", "Label37", 1, 1, "?", false},
            {NotchToWidth, SlotIS, "0-0120", "Cont3", "Label38", 50, -12, "-120", false},
            {NotchToWidth, SlotIS, "0+0000", "Cont3", "Label38", 50, 0, "0", false},
            {NotchToWidth, SlotIS, "0+00x0", "Cont3", "Label38", 50, 50, "?", true},
            {NotchToWidth, SlotSH, "012", "Cont4", "Label42", 9, 12, "012", false},
            {Squelch, SlotSQ, "0050", "Cont6", "Label49", 0, 50, "50", false},
            {Squelch, SlotSQ, "00x0", "Cont6", "Label49", 0, 0, "?", true},
        };
        for (const Row& r : rows) {
            const QByteArray what = r.text + " in slot " + QByteArray::number(r.slot);
            // Every answer slot is cleared first, so only the row's own text can reach a decoder.
            for (int s : {SlotPC, SlotAGEarly, SlotAGLate, SlotRGEarly, SlotRGLate, SlotCO01, SlotBP01, SlotRL,
                          SlotIS, SlotSH, SlotSQ})
                setSlot(s, QByteArray());
            setSlot(r.slot, r.text);
            // RF gain answers occupy an early and a late slot; the row fills both with the same
            // text so the two agree.
            if (r.slot == SlotRGEarly)
                setSlot(SlotRGLate, r.text);
            FluentSlider* s = slider(r.slider);
            // The start value and the "?" label let the checks tell a decoder that moved nothing
            // from one that wrote the same value.
            s->setValue(r.start);
            label(r.label)->setText(QStringLiteral("?"));
            // Each section acts on the fourth frame: three have gone by.
            for (int* c : {&Form1->TxPowerHoldOff, &Form1->RxVolumeHoldOff, &Form1->RfGainHoldOff,
                           &Form1->ContourHoldOff, &Form1->NotchHoldOff, &Form1->DnrHoldOff, &Form1->ShiftHoldOff,
                           &Form1->WidthHoldOff, &Form1->SquelchHoldOff})
                *c = 3;
            bool threw = false;
            // Only DecodeError is caught; any other exception escapes and fails the test.
            try {
                switch (r.section) {
                case Main: Form1->DecodeMainSliders(); break;
                case Contour: Form1->DecodeContourValue(); break;
                case NotchToWidth: Form1->DecodeNotchDnrShiftWidth(); break;
                case Squelch: Form1->DecodeSquelch(); break;
                }
            } catch (const DecodeError&) {
                threw = true;
            }
            QVERIFY2(threw == r.throws, what.constData());
            QVERIFY2(s->value() == r.value, what.constData());
            QVERIFY2(label(r.label)->text() == r.shown, what.constData());
        }
        // WIDE in USB: the slider spans 9..21.
        QCOMPARE(Form1->Cont4->minimum(), 9);
        QCOMPARE(Form1->Cont4->maximum(), 21);

        // Narrow in CW: the range follows and the radio's index stays shown,
        // even though the old range did not hold it.
        showMode(Form1->SpeedButton60, false);
        // The index 10 is placed while the mode is narrow CW, so the width range must be rebuilt
        // before the value is applied.
        setSlot(SlotSH, "010");
        Form1->WidthHoldOff = 3;
        Form1->DecodeNotchDnrShiftWidth();
        QCOMPARE(Form1->Cont4->minimum(), 1);
        QCOMPARE(Form1->Cont4->maximum(), 10);
        QCOMPARE(Form1->Cont4->value(), 10);

        app.stop();
    }

    void holdOffArmedAndRange()
    {
        AppFixture app;
        app.start();
        Form1->setDisplayedFrequency(QStringLiteral("014074000"));

        // Takes the radio's value on every fourth frame, with the flag cleared
        // before the slider moves.
        int armedAtMove = -1;
        // The lambda records SquelchArmed at the moment the slider moves, which shows whether the
        // flag was cleared before or after setValue.
        QObject::connect(Form1->Cont6, &FluentSlider::valueChanged, Form1,
                         [&] { armedAtMove = Form1->SquelchArmed; });
        Form1->SquelchArmed = 1;
        // With the hold-off at 0, the first three calls only count frames and the fourth takes
        // "0010".
        Form1->SquelchHoldOff = 0;
        setSlot(SlotSQ, "0010");
        for (int frame = 1; frame <= 3; ++frame) {
            Form1->DecodeSquelch();
            QCOMPARE(Form1->Cont6->value(), 0);
        }
        Form1->DecodeSquelch();
        QCOMPARE(Form1->Cont6->value(), 10);
        QCOMPARE(armedAtMove, 0);
        QCOMPARE(Form1->SquelchHoldOff, 0);

        // Two RX VOLUME answers that disagree leave the slider alone.
        Form1->BCFluentSlider2->setValue(128);
        // The early and late RX VOLUME answers differ by one. The TX POWER and RF GAIN hold-offs
        // are zeroed so that only RX VOLUME is due on this call.
        setSlot(SlotAGEarly, "0100");
        setSlot(SlotAGLate, "0101");
        Form1->RxVolumeHoldOff = 3;
        Form1->TxPowerHoldOff = 0;
        Form1->RfGainHoldOff = 0;
        Form1->DecodeMainSliders();
        QCOMPARE(Form1->BCFluentSlider2->value(), 128);
        // The hold-off restarts even though no value was taken.
        QCOMPARE(Form1->RxVolumeHoldOff, 0);

        // TX POWER maximum by band and AM.
        struct Row { const char* hz; bool am; int max; };
        // The frequency is nine digits of Hz. From 100000000 up the maximum is 50, or 20 in AM;
        // just below it is 100, or 40 in AM.
        const Row rows[] = {{"100000000", false, 50}, {"099999999", false, 100},
                            {"100000000", true, 20},  {"099999999", true, 40}};
        for (const Row& r : rows) {
            Form1->setDisplayedFrequency(QLatin1String(r.hz));
            showMode(r.am ? Form1->SpeedButton22 : Form1->SpeedButton6, false);
            Form1->TxPowerArmed = 1;
            Form1->DecodeMainSliders();
            QCOMPARE(Form1->BCFluentSlider3->maximum(), r.max);
            QCOMPARE(Form1->Label39->text(), QString::number(r.max));
            QCOMPARE(Form1->TxPowerArmed, std::uint8_t(0));
        }

        // With the port closed a touched slider neither sends nor shows.
        Form1->PowerState = QStringLiteral("1");
        Form1->Label49->setText(QStringLiteral("?"));
        emit Form1->Cont6->sliderPressed();
        Form1->Cont6->setValue(33);
        QCOMPARE(Form1->Label49->text(), QStringLiteral("?"));
        app.stop();
    }

    void slidersAndStepsWrite()
    {
        fx = std::make_unique<SimFixture>();
        // The program starts from a settings text that selects 38400 baud.
        fx->startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        QVERIFY(fx->connectAndIdentify());
        // The sliders are enabled once the radio has been identified; the wait is up to 4 s.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->BCFluentSlider1->isEnabled(), 4000);

        // A slider the user drags writes each position; no poll goes out while held.
        struct Drag { const char* slider; int to; QByteArray command; int rests; };
        // The Shift slider snaps to multiples of 4 tenths: a drag to 3 rests at 4 and sends +0040,
        // and a drag to -5 rests at -4 and sends -0040.
        const Drag drags[] = {
            {"BCFluentSlider1", 129, "RG0129;", 129}, {"BCFluentSlider2", 77, "AG0077;", 77},
            {"BCFluentSlider3", 50, "PC050;", 50},    {"Cont1a", 150, "BP01150;", 150},
            {"Cont1", 120, "CO011200;", 120},         {"Cont2", 7, "RL007;", 7},
            {"Cont3", 3, "IS0+0040;", 4},             {"Cont3", -5, "IS0-0040;", -4},
            {"Cont4", 21, "SH021;", 21},              {"Cont6", 99, "SQ0099;", 99},
        };
        for (const Drag& d : drags) {
            // The mode is set again for every drag because the width range depends on it; Cont4
            // reaches 21 only when WIDE is on in USB.
            showMode(Form1->SpeedButton6, true);
            FluentSlider* s = slider(d.slider);
            const int from = mark();
            emit s->sliderPressed();
            s->setValue(d.to);
            QVERIFY2(s->value() == d.rests, d.slider);
            // The poll timer stays stopped while the slider is held and restarts on release.
            QVERIFY(!Form1->Listen->isActive());
            emit s->mouseUp();
            QVERIFY(Form1->Listen->isActive());
            QCOMPARE(setCommandsSince(from), QList<QByteArray>{d.command});
        }

        // A step right after a WIDTH drag counts from the index the drag
        // sent, not from the radio's last answer.
        showMode(Form1->SpeedButton6, true);
        // Disarming WIDTH and presetting 12 puts the label at the radio's last answer, so the step
        // that follows must start from the dragged 21 and send SH020.
        Form1->WidthArmed = 0;
        Form1->Cont4->setValue(12);
        Form1->Label42->setText(QStringLiteral("012"));
        Form1->Label43->setEnabled(true);
        const int dragFrom = mark();
        emit Form1->Cont4->sliderPressed();
        Form1->Cont4->setValue(21);
        emit Form1->Cont4->mouseUp();
        Form1->SpeedButton67->click();
        QCOMPARE(setCommandsSince(dragFrom), (QList<QByteArray>{"SH021;", "SH020;"}));
        QCOMPARE(Form1->Cont4->value(), 20);

        // Steps: the label read, the command, the slider it leaves.
        struct Step {
            const char* label;
            QString shows;
            const char* button;
            QByteArray command; // empty: nothing written
            const char* slider;
            int value;
        };
        // Label49 "0" with SpeedButton62 sends nothing, and Cont6 stays at the 100 left by the row
        // before. Label35 "3190" up sends BP01320, the notch in tenths.
        const Step steps[] = {
            {"Label49", "99", "SpeedButton63", "SQ0100;", "Cont6", 100},
            {"Label49", "100", "SpeedButton63", "", "Cont6", 100},
            {"Label49", "0", "SpeedButton62", "", "Cont6", 100},
            {"Label38", "-1180", "SpeedButton65", "IS0-1200;", "Cont3", -120},
            {"Label38", "-1200", "SpeedButton65", "", "Cont3", -120},
            {"Label31", "3190", "SpeedButton68", "CO013200;", "Cont1", 320},
            {"Label35", "3190", "SpeedButton72", "BP01320;", "Cont1a", 320},
            {"Label35", "3200", "SpeedButton72", "", "Cont1a", 320},
            {"Label12", "50", "SpeedButton79", "", "BCFluentSlider3", 50},
            {"Label1", "128", "SpeedButton77", "RG0129;", "BCFluentSlider1", 129},
            {"Label11", "10", "SpeedButton74", "AG0009;", "BCFluentSlider2", 9},
            {"Label37", "3", "SpeedButton71", "RL002;", "Cont2", 2},
            {"Label42", "012", "SpeedButton66", "SH013;", "Cont4", 13},
        };
        for (const Step& st : steps) {
            showMode(Form1->SpeedButton6, true);
            // Label39 holds the TX POWER maximum, as shown by the range check in
            // holdOffArmedAndRange. Setting it to 50 makes the TX POWER step from "50" a step at
            // the bound, so nothing is written.
            Form1->Label39->setText(QStringLiteral("50"));
            Label* l = label(st.label);
            l->setEnabled(true);
            Form1->Label43->setEnabled(true);
            l->setText(st.shows);
            const int from = mark();
            button(st.button)->click();
            const QList<QByteArray> expected =
                st.command.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{st.command};
            QCOMPARE(setCommandsSince(from), expected);
            if (!st.command.isEmpty()) {
                QVERIFY2(slider(st.slider)->value() == st.value, st.button);
                QVERIFY(Form1->Listen->isActive());
            }
        }
        // The refused notch step left the label at its bound rather than moving it.
        QCOMPARE(Form1->Label35->text(), QStringLiteral("3200"));

        // A label that holds no number: TX POWER "◀" says so, the others stay quiet.
        Form1->Label12->setText(QStringLiteral("5x"));
        Form1->Label49->setText(QString());
        const int from0 = mark();
        Form1->SpeedButton78->click();
        Form1->SpeedButton63->click();
        QCOMPARE(fx->recorder.shown, QStringList{QStringLiteral("Error")});
        QCOMPARE(setCommandsSince(from0), QList<QByteArray>{});
        QVERIFY(Form1->Listen->isActive());
        QCOMPARE(Form1->WidthHoldOff, 2);
        QCOMPARE(Form1->WidthArmed, std::uint8_t(1));

        // The wheel steps; over the WIDTH picture only while its label is enabled.
        Form1->Label49->setText(QStringLiteral("40"));
        int from = mark();
        // One wheel notch of 120 is one step up, so 40 becomes SQ0041.
        emit Form1->Label49->mouseWheel(120);
        QCOMPARE(setCommandsSince(from), QList<QByteArray>{"SQ0041;"});
        Form1->Label43->setEnabled(false);
        Form1->Label42->setText(QStringLiteral("12"));
        from = mark();
        // With Label43 disabled, neither the WIDTH picture nor its slider writes anything on the
        // wheel.
        emit Form1->Image4->mouseWheel(-120);
        emit Form1->Cont4->mouseWheel(-120);
        QCOMPARE(setCommandsSince(from), QList<QByteArray>{});

        // A slider moved by the decoder sends nothing.
        Form1->SquelchHoldOff = 3;
        setSlot(SlotSQ, "0077");
        from = mark();
        Form1->DecodeSquelch();
        QCOMPARE(Form1->Cont6->value(), 77);
        QCOMPARE(setCommandsSince(from), QList<QByteArray>{});

        // Radio off: neither sliders nor steps write.
        Form1->PowerState = QStringLiteral("0");
        from = mark();
        emit Form1->Cont6->sliderPressed();
        Form1->Cont6->setValue(20);
        emit Form1->Cont6->mouseUp();
        Form1->Label49->setText(QStringLiteral("20"));
        Form1->SpeedButton63->click();
        QCOMPARE(Form1->SquelchArmed, std::uint8_t(1));
        QCOMPARE(setCommandsSince(from), QList<QByteArray>{});
        Form1->PowerState = QStringLiteral("1");

        // The pointer passing over an untouched slider does not start the
        // poll that a band change holds back; the band delay does.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Listen->isActive(), 2000);
        // The band change stops the poll and starts Band_read_delay; the poll restarts only when
        // that delay fires.
        Form1->B_70cmClick();
        QVERIFY(!Form1->Listen->isActive());
        QVERIFY(Form1->Band_read_delay->isActive());
        // A mouseLeave or mouseUp from a slider nobody pressed must not restart the poll early.
        emit Form1->Cont6->mouseLeave();
        emit Form1->BCFluentSlider1->mouseUp();
        QVERIFY(!Form1->Listen->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Listen->isActive(), 2000);
        // Resetting fx stops the program and the simulated radio before the test returns.
        fx.reset();
    }
};

QTEST_MAIN(TestDsp)
#include "tst_dsp.moc"
