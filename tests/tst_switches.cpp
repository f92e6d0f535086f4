// The receiver switches, the scan and tuner overlay and which panel controls
// may be pressed, as the poll answers set them.

#include <QtTest>

#include <QAction>
#include <memory>

#include "app/forms.h"
#include "app/main_window.h"
#include "app/util.h"
#include "radio/decode.h"
#include "radio/decode_error.h"
#include "radio/radio_port.h"
#include "support/app_fixture.h"
#include "support/sim_fixture.h"

namespace {

using namespace decode;

// The program with its port open on a silent line: ReadValues decodes
// only frames that arrive while the port is open, and nothing here asks
// the radio anything.
struct OpenPanel {
    AppFixture app;
    radiosim::RadioSim line;

    // Gives false when the line yields no device path or the port will not open. init turns that
    // into a failed QVERIFY before the test body runs.
    bool start()
    {
        // The program starts first, because the port set-up below reaches it through Form1.
        app.start();
        const QString path = line.start();
        if (path.isEmpty())
            return false;
        Form1->Comport2a->setDevice(path);
        return Form1->Comport2a->open();
    }
};

// Puts a whole frame where a reply from the port would land and runs ReadValues on it, the same
// decode a real reply goes through.
void decodeFrame(const QByteArray& frame)
{
    Form1->LastReply = frame;
    Form1->ReadValues();
}

// Decoders read answers from AnswerSlots by index, so the list is first grown with empty entries
// up to AnswerSlotCount. Without that, writing a slot past the current end would index outside the
// list.
void setSlot(int slot, const QByteArray& text)
{
    while (Form1->AnswerSlots.size() < AnswerSlotCount)
        Form1->AnswerSlots.append(QByteArray());
    Form1->AnswerSlots[slot] = text;
}

// findChild searches Form1's children by object name. qFatal stops the run at once, so a data row
// naming no existing SpeedButton fails loudly instead of yielding a null pointer.
SpeedButton* button(const char* name)
{
    auto* b = Form1->findChild<SpeedButton*>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

// The same lookup for any widget, used for labels, sliders and edits that are not SpeedButtons.
QWidget* widget(const char* name)
{
    auto* w = Form1->findChild<QWidget*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Exactly one mode button on, as the mode decoding leaves them.
void showMode(SpeedButton* mode)
{
    // Passing nullptr, or any button not among the mode buttons, leaves every mode button off,
    // which is the state enablingNeedsPowerAndAMode needs.
    for (SpeedButton* b : Form1->modeButtons())
        b->setOn(b == mode);
}

// Records the order in which named controls become enabled.
class EnableRecorder : public QObject
{
public:
    // Names in the order they became enabled. A widget's name can appear twice if it is enabled
    // twice, while MenuItem10 is added at most once.
    QStringList enabled;

    EnableRecorder()
    {
        // An application-wide filter sees the EnabledChange event of every widget, so no control
        // has to be named in advance.
        qApp->installEventFilter(this);
        // MenuItem10 is a QAction, not a widget, and gets no EnabledChange event, so its changed
        // signal stands in. Because changed also fires for other edits, the name is added only
        // once.
        connect(Form1->MenuItem10, &QAction::changed, this, [this] {
            if (Form1->MenuItem10->isEnabled() && !enabled.contains(QStringLiteral("MenuItem10")))
                enabled << QStringLiteral("MenuItem10");
        });
    }
    // Removing the filter before the object dies keeps the application from calling into a
    // destroyed filter.
    ~EnableRecorder() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // EnabledChange also arrives for disabling, so only widgets enabled after the change are
        // recorded. Unnamed widgets cannot match the list and are skipped.
        if (e->type() == QEvent::EnabledChange) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w->isEnabled() && !w->objectName().isEmpty())
                enabled << w->objectName();
        }
        // Returning false lets every event go on to its widget unchanged.
        return false;
    }
};

// The order in which the first power-on frame must enable these controls. The test keeps only
// these names from the recording, so other controls enabled in between do not matter.
const QStringList PanelEnableOrder = {
    "SpeedButton1",  "SpeedButton27", "SpeedButton28", "SpeedButton29", "SpeedButton36", "SpeedButton2",
    "SpeedButton6",  "SpeedButton22", "SpeedButton23", "SpeedButton60", "SpeedButton24", "SpeedButton61",
    "SpeedButton25", "SpeedButton83", "SpeedButton26", "Label72",       "Edit7",         "Edit8",
    "Edit9",         "SpeedButton80", "SpeedButton81", "SpeedButton82", "SpeedButton30", "SpeedButton44",
    "SpeedButton45", "SpeedButton46", "SpeedButton47", "SpeedButton48", "SpeedButton42", "SpeedButton39",
    "SpeedButton40", "SpeedButton49", "SpeedButton54", "MenuItem10",    "B_160m",        "B_80m",
    "B_60m",         "B_40m",         "B_30m",         "B_20m",         "B_17m",         "B_MW",
    "B_15m",         "B_12m",         "B_11m",         "B_10m",         "B_6m",          "B_2m",
    "B_70cm",        "B_AIR",         "Button2",       "Button6",       "Button15",      "SpeedButton43",
    "SpeedButton50", "SpeedButton58", "SpeedButton59", "Edit3",
};

} // namespace

class TestSwitches : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenPanel> panel;

private slots:
    void init()
    {
        // Each test gets a fresh program and line, so state left by one test, such as PowerState
        // or a slot's answer, never reaches the next. cleanup destroys both.
        panel = std::make_unique<OpenPanel>();
        QVERIFY(panel->start());
    }
    void cleanup() { panel.reset(); }

    // ------------------------------------------------------ power-on enabling

    void radioOnEnablesThePanelOnceInOrder()
    {
        // A radio-off frame arms PanelEnablePending, which the next power-on frame consumes.
        decodeFrame("PS0;");
        QCOMPARE(Form1->PanelEnablePending, 1);
        QVERIFY(!Form1->Button1->isOn());
        // Whatever the radio-off panel left enabled is disabled here, so
        // that every control of the list has to be switched on.
        for (const QString& name : PanelEnableOrder) {
            if (name == QLatin1String("MenuItem10"))
                Form1->MenuItem10->setEnabled(false);
            else
                widget(qPrintable(name))->setEnabled(false);
        }

        {
            EnableRecorder rec;
            // ReadValues decodes both answers in the one frame. The recorder is scoped to this
            // block, so it records only what this frame enables.
            decodeFrame("PS1;ID0670;");
            QStringList ours;
            for (const QString& n : rec.enabled)
                if (PanelEnableOrder.contains(n))
                    ours << n;
            // Every listed control starts disabled, so the comparison checks both the order and
            // that each control is enabled exactly once. An extra enable would add a duplicate
            // name.
            QCOMPARE(ours, PanelEnableOrder);
        }
        QCOMPARE(Form1->PowerState, QStringLiteral("1"));
        QCOMPARE(Form1->PanelEnablePending, 0);
        QVERIFY(Form1->Button1->isOn());
        // The same frame enables these controls, but they are not part of the ordered list.
        for (const char* name : {"Cont6", "Label49", "BCFluentSlider1", "BCFluentSlider2", "BCFluentSlider3",
                                 "Label1", "Label11", "Label12"})
            QVERIFY2(widget(name)->isEnabled(), name);

        // The next frame does not repeat the list.
        Form1->B_20m->setEnabled(false);
        Form1->MenuItem10->setEnabled(false);
        decodeFrame("PS1;ID0670;");
        // With PanelEnablePending back at 0, the second frame leaves the disabled B_20m and
        // MenuItem10 alone while Button1 stays on.
        QVERIFY(!Form1->B_20m->isEnabled());
        QVERIFY(!Form1->MenuItem10->isEnabled());
        QVERIFY(Form1->Button1->isOn());

        // The C4FM opener follows its button only when that was disabled.
        Form1->PanelEnablePending = 1;
        Form1->Label72->setEnabled(false);
        decodeFrame("PS1;ID0670;");
        QVERIFY(!Form1->Label72->isEnabled());
    }

    // DecodePowerOn recolours even though the panel is already enabled and nothing is pending,
    // because DarkTheme is set. Disabled Button9 is recoloured too.
    void darkThemeRecoloursOnEveryPowerOnFrame()
    {
        Form1->DarkTheme = 1;
        Form1->PowerState = QStringLiteral("1");
        Form1->PanelEnablePending = 0;
        Form1->SpeedButton38->setOn(true); // audio running
        Form1->SpeedButton55->setEnabled(true);
        Form1->SpeedButton55->setFontColour(util::bgr(0xFF00FF));
        Form1->SpeedButton56->setEnabled(true);
        Form1->B_160m->setFontColour(QColor());
        Form1->Button9->setEnabled(false);

        Form1->DecodePowerOn();

        const QColor white = util::bgr(0xFFFFFF);
        QCOMPARE(Form1->Button9->fontColour(), white);
        // The analyser's buttons stay usable while audio runs; the marked
        // one keeps its colour.
        QVERIFY(Form1->SpeedButton55->isEnabled());
        QVERIFY(Form1->SpeedButton56->isEnabled());
        QCOMPARE(Form1->SpeedButton55->fontColour(), util::bgr(0xFF00FF));
        QCOMPARE(Form1->SpeedButton56->fontColour(), white);
        // These four take a colour of their own, not the white given to Button9 and SpeedButton56.
        for (SpeedButton* b : {Form1->SpeedButton1, Form1->SpeedButton27, Form1->SpeedButton28, Form1->SpeedButton29})
            QCOMPARE(b->fontColour(), util::bgr(0xD29F78));
    }

    // --------------------------------------------------------- scan overlay

    void scanIndicator_data()
    {
        QTest::addColumn<QByteArray>("sc");
        QTest::addColumn<QByteArray>("by");
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<bool>("scanOn");
        QTest::addColumn<bool>("scanOff");
        QTest::addColumn<bool>("shownAfter");

        // SC 1 turns Button7 on and Button8 off, and shows the overlay only when BY is "00"; with
        // "10" it stays hidden. SC 0 turns Button7 off and Button8 on and hides the overlay. Any
        // other SC changes neither the buttons nor the overlay.
        QTest::newRow("scanning, busy: overlay stays hidden") << QByteArray("1") << QByteArray("10") << false << true
                                                              << false << false;
        QTest::newRow("scanning, quiet: overlay shown") << QByteArray("1") << QByteArray("00") << false << true << false
                                                        << true;
        QTest::newRow("scan stopped: overlay hidden") << QByteArray("0") << QByteArray("00") << true << false << true
                                                      << false;
        QTest::newRow("other answer: nothing changes") << QByteArray("2") << QByteArray("00") << true << true << false
                                                       << true;
    }
    void scanIndicator()
    {
        QFETCH(QByteArray, sc);
        QFETCH(QByteArray, by);
        QFETCH(bool, shownBefore);
        QFETCH(bool, scanOn);
        QFETCH(bool, scanOff);
        QFETCH(bool, shownAfter);

        Form1->Panel33->setText(QStringLiteral("SCAN"));
        Form1->Panel33->setHidden(!shownBefore);
        // Button7 on and Button8 off is the starting state, so in the other-answer row any change
        // made by the decoder would show.
        Form1->Button7->setOn(true);
        Form1->Button8->setOn(false);
        setSlot(SlotSC, sc);
        setSlot(SlotBY, by);

        Form1->DecodeScanIndicator();

        QCOMPARE(Form1->Button7->isOn(), scanOn);
        QCOMPARE(Form1->Button8->isOn(), scanOff);
        QCOMPARE(!Form1->Panel33->isHidden(), shownAfter);
        // The decoder shows and hides the overlay but never rewrites its SCAN caption.
        QCOMPARE(Form1->Panel33->text(), QStringLiteral("SCAN"));
    }

    // With the overlay reading Tuner, SC 0 leaves it visible. In scanIndicator, the same answer
    // hid it while it read SCAN.
    void scanStopLeavesTheTunerOverlay()
    {
        Form1->Panel33->setText(QStringLiteral("Tuner"));
        Form1->Panel33->show();
        setSlot(SlotSC, "0");
        Form1->DecodeScanIndicator();
        QVERIFY(!Form1->Panel33->isHidden());
    }

    // ------------------------------------------------------------- switches

    void switchAnswers_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("on");          // 1 on, 0 off, -1 unchanged (starts on)
        QTest::addColumn<QString>("caption"); // empty: caption not checked

        // The caption defaults to empty, which switchAnswers takes as not to be checked. on is -1
        // for rows where the button must stay as it started.
        const auto row = [](const char* name, int slot, const char* answer, const char* button, int on,
                            const char* caption = "") {
            QTest::newRow(name) << slot << QByteArray(answer) << QString::fromLatin1(button) << on
                                << QString::fromUtf8(caption);
        };
        // Only exact answers act. LOCK takes "1" or "0", and ATT, DNF and NB take "01" or "00";
        // "2", a one-character "1" or an empty NB answer leave the button on. PA "00" to "02" give
        // IPO, AMP1 and AMP2, and GT "00" to "06" give OFF, FAST, MID, SLOW or AUTO. "03" and "07"
        // keep the starting caption.
        row("LOCK on", SlotLK, "1", "Button15", 1);
        row("LOCK off", SlotLK, "0", "Button15", 0);
        row("LOCK other", SlotLK, "2", "Button15", -1);
        row("ATT on", SlotRA, "01", "Button13", 1);
        row("ATT off", SlotRA, "00", "Button13", 0);
        row("ATT other", SlotRA, "1", "Button13", -1);
        row("DNF on", SlotBC, "01", "Button19", 1);
        row("DNF off", SlotBC, "00", "Button19", 0);
        row("NB on", SlotNB, "01", "Button20", 1);
        row("NB off", SlotNB, "00", "Button20", 0);
        row("NB other", SlotNB, "", "Button20", -1);
        row("IPO", SlotPA, "00", "Button14", -1, "IPO");
        row("AMP1", SlotPA, "01", "Button14", -1, "AMP1");
        row("AMP2", SlotPA, "02", "Button14", -1, "AMP2");
        row("PA other", SlotPA, "03", "Button14", -1, "start");
        row("AGC off", SlotGT, "00", "Button18", -1, "AGC-OFF");
        row("AGC fast", SlotGT, "01", "Button18", -1, "AGC-FAST");
        row("AGC mid", SlotGT, "02", "Button18", -1, "AGC-MID");
        row("AGC slow", SlotGT, "03", "Button18", -1, "AGC-SLOW");
        row("AGC auto 4", SlotGT, "04", "Button18", -1, "AGC-AUTO");
        row("AGC auto 5", SlotGT, "05", "Button18", -1, "AGC-AUTO");
        row("AGC auto 6", SlotGT, "06", "Button18", -1, "AGC-AUTO");
        row("AGC other", SlotGT, "07", "Button18", -1, "start");
    }
    void switchAnswers()
    {
        QFETCH(int, slot);
        QFETCH(QByteArray, answer);
        QFETCH(QString, name);
        QFETCH(int, on);
        QFETCH(QString, caption);

        // The button starts on and captioned "start", so an ignored answer can be told from a
        // decoded one.
        SpeedButton* b = button(qPrintable(name));
        b->setOn(true);
        b->setText(QStringLiteral("start"));
        setSlot(slot, answer);

        // All three decoders run in every row, so a row need not say which one reads its slot. The
        // other slots are still the empty ones setSlot created.
        Form1->DecodeLock();
        Form1->DecodeAttIpoDnfContour();
        Form1->DecodeNbAgcTunerSelect();

        // Both 1 and -1 expect the button on, since it started on; only 0 expects it off.
        QCOMPARE(b->isOn(), on != 0);
        if (!caption.isEmpty())
            QCOMPARE(b->text(), caption);
    }

    void narrowWide()
    {
        // "01" turns Button11 on and Button12 off; "00" does the reverse.
        setSlot(SlotNA, "01");
        Form1->DecodeNarrowWide();
        QVERIFY(Form1->Button11->isOn());
        QVERIFY(!Form1->Button12->isOn());
        setSlot(SlotNA, "00");
        Form1->DecodeNarrowWide();
        QVERIFY(!Form1->Button11->isOn());
        QVERIFY(Form1->Button12->isOn());
        // A one-character answer is ignored, so Button12 stays on from the "00" before it.
        setSlot(SlotNA, "1");
        Form1->DecodeNarrowWide();
        QVERIFY(Form1->Button12->isOn());
    }

    // CONTOUR, DNR and NOTCH show off in the FM group whatever the radio says.
    void dspSwitchesByMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("switchName");
        QTest::addColumn<QString>("sliderName");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<bool>("on");

        const auto row = [](const char* name, const char* mode, int slot, const char* answer, const char* button,
                            const char* slider, const char* label, bool on) {
            QTest::newRow(name) << QString::fromLatin1(mode) << slot << QByteArray(answer)
                                << QString::fromLatin1(button) << QString::fromLatin1(slider)
                                << QString::fromLatin1(label) << on;
        };
        // The mode is whichever mode button is on. CONTOUR reads a six-character answer, NOTCH a
        // five-character one and DNR a two-character one, each ending in 1 for on. In FM, D-FM and
        // C4FM, the switch, its slider and its label all come out off or disabled even for an on
        // answer.
        row("CONTOUR on in USB", "SpeedButton6", SlotCO00, "000001", "Button21", "Cont1", "Label31", true);
        row("CONTOUR on in FM", "SpeedButton25", SlotCO00, "000001", "Button21", "Cont1", "Label31", false);
        row("CONTOUR on in C4FM", "SpeedButton26", SlotCO00, "000001", "Button21", "Cont1", "Label31", false);
        row("CONTOUR on in D-FM", "SpeedButton83", SlotCO00, "000001", "Button21", "Cont1", "Label31", false);
        row("CONTOUR off in USB", "SpeedButton6", SlotCO00, "000000", "Button21", "Cont1", "Label31", false);
        row("DNR on in AM", "SpeedButton22", SlotNR, "01", "Button3", "Cont2", "Label37", true);
        row("DNR on in FM", "SpeedButton25", SlotNR, "01", "Button3", "Cont2", "Label37", false);
        row("DNR off in LSB", "SpeedButton2", SlotNR, "00", "Button3", "Cont2", "Label37", false);
        row("NOTCH on in CW-U", "SpeedButton60", SlotBP00, "00001", "Button16", "Cont1a", "Label35", true);
        row("NOTCH on in C4FM", "SpeedButton26", SlotBP00, "00001", "Button16", "Cont1a", "Label35", false);
        row("NOTCH off in USB", "SpeedButton6", SlotBP00, "00000", "Button16", "Cont1a", "Label35", false);
    }
    void dspSwitchesByMode()
    {
        QFETCH(QString, mode);
        QFETCH(int, slot);
        QFETCH(QByteArray, answer);
        QFETCH(QString, switchName);
        QFETCH(QString, sliderName);
        QFETCH(QString, labelName);
        QFETCH(bool, on);

        showMode(button(qPrintable(mode)));
        SpeedButton* b = button(qPrintable(switchName));
        QWidget* slider = widget(qPrintable(sliderName));
        QWidget* label = widget(qPrintable(labelName));
        // Each switch, slider and label starts opposite to the expected state, so every compare
        // sees the decoder change it.
        b->setOn(!on);
        slider->setEnabled(!on);
        label->setEnabled(!on);
        setSlot(slot, answer);

        // Both decoders run in every row, whichever slot the row sets.
        Form1->DecodeAttIpoDnfContour();
        Form1->DecodeDnrNotchSwitches();

        QCOMPARE(b->isOn(), on);
        QCOMPARE(slider->isEnabled(), on);
        QCOMPARE(label->isEnabled(), on);
    }

    void dspSwitchOtherAnswerChangesNothing()
    {
        showMode(Form1->SpeedButton6);
        Form1->Button21->setOn(true);
        Form1->Cont1->setEnabled(true);
        // "00001" is one character short of CONTOUR's "000001", so the answer is ignored and the
        // switch and slider keep their state in USB.
        setSlot(SlotCO00, "00001");
        Form1->DecodeAttIpoDnfContour();
        QVERIFY(Form1->Button21->isOn());
        QVERIFY(Form1->Cont1->isEnabled());
    }

    // ---------------------------------------------------------------- tuner

    void tunerTuningThenOn()
    {
        // The labels get text and the overlay is hidden first, so that clearing and showing can be
        // seen.
        Form1->Label48->setText(QStringLiteral("HOME"));
        Form1->Label51->setText(QStringLiteral("Last Channel"));
        Form1->Panel33->hide();
        Form1->SpeedButton35->setEnabled(false);

        // AC "002" turns SpeedButton30 on, shows the Tuner overlay and clears both labels. "001"
        // keeps the switch on, enables SpeedButton35 and hides the overlay. "000" turns the switch
        // off and disables SpeedButton35.
        setSlot(SlotAC, "002");
        Form1->DecodeTuner();
        QVERIFY(Form1->SpeedButton30->isOn());
        QCOMPARE(Form1->Panel33->text(), QStringLiteral("Tuner"));
        QVERIFY(!Form1->Panel33->isHidden());
        QCOMPARE(Form1->Label48->text(), QString());
        QCOMPARE(Form1->Label51->text(), QString());

        setSlot(SlotAC, "001");
        Form1->DecodeTuner();
        QVERIFY(Form1->SpeedButton30->isOn());
        QVERIFY(Form1->SpeedButton35->isEnabled());
        QVERIFY(Form1->Panel33->isHidden());

        setSlot(SlotAC, "000");
        Form1->DecodeTuner();
        QVERIFY(!Form1->SpeedButton30->isOn());
        QVERIFY(!Form1->SpeedButton35->isEnabled());

        // The tuner never hides a scan overlay.
        Form1->Panel33->setText(QStringLiteral("SCAN"));
        Form1->Panel33->show();
        // With AC still "000", the decoder leaves a SCAN overlay up.
        Form1->DecodeTuner();
        QVERIFY(!Form1->Panel33->isHidden());
    }

    void tunerSelectionEveryFourthFrame()
    {
        // The digit after "141" picks one of the five buttons; here "1412" picks the third. The
        // choice is applied only on the fourth call, so the first three calls leave sel[2] off.
        Form1->TunerSelectHoldOff = 0;
        SpeedButton* const sel[5] = {Form1->SpeedButton44, Form1->SpeedButton45, Form1->SpeedButton46,
                                     Form1->SpeedButton47, Form1->SpeedButton48};
        for (SpeedButton* b : sel)
            b->setOn(false);
        // sel[4] starts on, so applying the choice must also turn it off.
        sel[4]->setOn(true);

        setSlot(SlotEX141, "1412");
        for (int frame = 1; frame <= 3; ++frame) {
            Form1->DecodeNbAgcTunerSelect();
            QVERIFY2(!sel[2]->isOn(), qPrintable(QStringLiteral("frame %1").arg(frame)));
        }
        Form1->DecodeNbAgcTunerSelect();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(sel[i]->isOn(), i == 2);
        // TunerSelectHoldOff is back at 0 after the applying call.
        QCOMPARE(Form1->TunerSelectHoldOff, 0);

        // Out of range or malformed answers leave the choice alone.
        for (const QByteArray& bad : {QByteArray("1415"), QByteArray("141"), QByteArray("14101")}) {
            setSlot(SlotEX141, bad);
            for (int frame = 0; frame < 4; ++frame)
                Form1->DecodeNbAgcTunerSelect();
            for (int i = 0; i < 5; ++i)
                QCOMPARE(sel[i]->isOn(), i == 2);
        }
    }

    // ------------------------------------------------------------- enabling

    void enablingByMemoryMode()
    {
        const QList<SpeedButton*> steps = {Form1->Button7, Form1->Button8, Form1->Button9, Form1->Button10};
        // Button7 to Button10 follow Button2 and Button6 even with PowerState "0", so this part
        // runs with the radio off.
        Form1->PowerState = QStringLiteral("0");
        Form1->Button6->setOn(false);
        Form1->Button2->setOn(true);
        Form1->DecodeEnabling();
        for (SpeedButton* b : steps)
            QVERIFY(b->isEnabled());
        Form1->Button2->setOn(false);
        Form1->Button6->setOn(true);
        Form1->DecodeEnabling();
        for (SpeedButton* b : steps)
            QVERIFY(!b->isEnabled());
    }

    void enablingByModeAndFrequency_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");

        // The controls that FM, D-FM and C4FM disable whatever the frequency.
        const QStringList fmOff = {"Button16", "Button18", "Button19", "Button20", "Button21", "Button3", "Cont1a",
                                   "Cont1",    "Cont2",    "Cont3",    "Label38",  "Label31",  "Label37", "Label35"};
        // Frequencies are nine-digit texts in hertz. AM at 7.074 MHz keeps Button13 and Button14
        // and disables Button18, Cont3 and Label38, while at 118 MHz Button13 and Button14 go off
        // too. USB at 100000000 still enables them but 144300000 disables them, so the cut is
        // strictly above 100 MHz.
        QTest::newRow("AM at 7.074 MHz")
            << "SpeedButton22" << "007074000"
            << QStringList{"Button13", "Button14", "Button11", "Button12", "Button16", "Button19", "Button20",
                           "Button21", "Button3"}
            << QStringList{"Button18", "Cont3", "Label38"};
        QTest::newRow("AM at 118 MHz") << "SpeedButton22" << "118000000" << QStringList{"Button11"}
                                       << QStringList{"Button13", "Button14", "Button18"};
        QTest::newRow("USB at 144 MHz")
            << "SpeedButton6" << "144300000"
            << QStringList{"Button18", "Button11", "Button12", "Button16", "Button19", "Button20", "Button21",
                           "Button3"}
            << QStringList{"Button13", "Button14"};
        QTest::newRow("USB at exactly 100 MHz") << "SpeedButton6" << "100000000"
                                                << QStringList{"Button13", "Button14"} << QStringList{};
        QTest::newRow("D-USB at 14 MHz") << "SpeedButton24" << "014074000" << QStringList{"Button13", "Button18"}
                                         << QStringList{};
        QTest::newRow("FM at 145 MHz") << "SpeedButton25" << "145500000" << QStringList{"Button11", "Button12"}
                                       << (fmOff + QStringList{"Button13", "Button14"});
        QTest::newRow("D-FM at 29 MHz") << "SpeedButton83" << "029600000"
                                        << QStringList{"Button11", "Button12", "Button13"} << fmOff;
        QTest::newRow("C4FM at 430 MHz") << "SpeedButton26" << "430000000" << QStringList{"Label72"}
                                         << (fmOff + QStringList{"Button11", "Button12", "Button13"});
    }
    void enablingByModeAndFrequency()
    {
        QFETCH(QString, mode);
        QFETCH(QString, frequency);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);

        Form1->PowerState = QStringLiteral("1");
        showMode(button(qPrintable(mode)));
        Form1->setDisplayedFrequency(frequency);
        // Each listed control starts in the opposite state, so every check proves the decoder set
        // it.
        for (const QString& n : enabled)
            widget(qPrintable(n))->setEnabled(false);
        for (const QString& n : disabled)
            widget(qPrintable(n))->setEnabled(true);

        Form1->DecodeEnabling();

        for (const QString& n : enabled)
            QVERIFY2(widget(qPrintable(n))->isEnabled(), qPrintable(n));
        for (const QString& n : disabled)
            QVERIFY2(!widget(qPrintable(n))->isEnabled(), qPrintable(n));
    }

    void enablingNeedsPowerAndAMode()
    {
        // The frequency is valid and Button13 disabled, so a run of the USB row here would enable
        // it.
        Form1->setDisplayedFrequency(QStringLiteral("014074000"));
        Form1->Button13->setEnabled(false);

        // Radio off: the mode rows do not run.
        Form1->PowerState = QStringLiteral("0");
        showMode(Form1->SpeedButton6);
        Form1->DecodeEnabling();
        QVERIFY(!Form1->Button13->isEnabled());

        // No mode shown yet: nothing changes, the frequency test included.
        Form1->PowerState = QStringLiteral("1");
        // With no mode on, not even the frequency is read.
        showMode(nullptr);
        Form1->DecodeEnabling();
        QVERIFY(!Form1->Button13->isEnabled());
    }

    void enablingStopsOnADamagedDisplay()
    {
        Form1->PowerState = QStringLiteral("1");
        showMode(Form1->SpeedButton22);
        Form1->SpinEdit4->setText(QStringLiteral("x"));
        Form1->Button18->setEnabled(true);
        Form1->Cont3->setEnabled(true);
        // "x" in SpinEdit4 cannot be read as a frequency, so DecodeEnabling throws DecodeError.
        // QVERIFY_THROWS_EXCEPTION fails if it returns normally.
        QVERIFY_THROWS_EXCEPTION(DecodeError, Form1->DecodeEnabling());
        // The row's own part has run; what follows the frequency test has not.
        QVERIFY(!Form1->Cont3->isEnabled());
        QVERIFY(Form1->Button18->isEnabled());
    }
};

// ---------------------------------------------------------------------------
// Against the simulated radio: the switches follow what the radio reports.

class TestSwitchesLive : public QObject
{
    Q_OBJECT
private slots:
    void switchesFollowTheRadio()
    {
        // SimFixture runs the program against the simulated radio, and the text is its starting
        // settings, here a 38400 baud rate.
        SimFixture fx;
        fx.startProgram(QStringLiteral("Last%20BaudRate=br_38400\n"));
        // The QTRY checks spin the event loop until the polled answers arrive or the timeout, in
        // milliseconds, runs out.
        QVERIFY(fx.connectAndIdentify());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton6->isOn(), 3000); // USB at 14.074 MHz
        QVERIFY(Form1->B_20m->isEnabled());
        QVERIFY(Form1->Button1->isOn());

        // withState edits the simulated radio's state. The program sees the change only through
        // later poll answers.
        fx.radio.withState([](radiosim::RadioState& s) {
            s.att = 1;
            s.preamp = 2;
            s.dnf = 1;
            s.noiseBlanker = 1;
            s.narrow = 1;
            s.agc = 1;
            s.lock = 1;
            s.contourOn = 1;
            s.dnrOn = 1;
            s.notchOn = 1;
            s.tuner = 1;
        });
        // The plain checks after these two waits rely on the remaining answers having been decoded
        // in the same polls.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button13->isOn(), 3000);
        // preamp 2 shows as AMP2 and agc 1 as AGC-FAST, the same captions as the PA "02" and GT
        // "01" rows.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->Button14->text(), QStringLiteral("AMP2"), 3000);
        QVERIFY(Form1->Button19->isOn());
        QVERIFY(Form1->Button20->isOn());
        QVERIFY(Form1->Button11->isOn());
        QVERIFY(!Form1->Button12->isOn());
        QCOMPARE(Form1->Button18->text(), QStringLiteral("AGC-FAST"));
        QVERIFY(Form1->Button15->isOn());
        QVERIFY(Form1->Button21->isOn());
        QVERIFY(Form1->Cont1->isEnabled());
        QVERIFY(Form1->Button3->isOn());
        QVERIFY(Form1->Button16->isOn());
        QVERIFY(Form1->SpeedButton30->isOn());
        QVERIFY(Form1->SpeedButton35->isEnabled());

        // FM on 2 m: the DSP switches show off, ATT and IPO are unusable.
        fx.radio.withState([](radiosim::RadioState& s) {
            // Mode '4' shows as FM (SpeedButton25). At 145.5 MHz the radio is both in the FM group
            // and above 100 MHz.
            s.vfoA.frequency = 145500000;
            s.vfoA.mode = '4';
        });
        QTRY_VERIFY_WITH_TIMEOUT(Form1->SpeedButton25->isOn(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Button21->isOn(), 3000);
        QVERIFY(!Form1->Cont1->isEnabled());
        QVERIFY(!Form1->Button16->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Button13->isEnabled(), 3000);

        // Switched off at the radio: the panel goes dark until it is back.
        fx.radio.setPower(false);
        // Power off disables the band buttons and turns Button1 off. The way back allows 5000 ms,
        // more than the other waits.
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->B_20m->isEnabled(), 3000);
        QVERIFY(!Form1->Button1->isOn());
        fx.radio.setPower(true);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->B_20m->isEnabled(), 5000);
        QVERIFY(Form1->Button1->isOn());
        fx.stop();
    }
};

// Two test objects share one QApplication, which Form1's widgets need. Each runs its own qExec in
// its own block, so the first is destroyed before the second starts.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestSwitches t;
        // ORing the results makes the exit status non-zero if either run reports a failure.
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestSwitchesLive t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_switches.moc"
