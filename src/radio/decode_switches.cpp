// Decoder sections for the radio's on/off functions and for which panel
// controls may be pressed: the whole panel when the radio comes on, then
// frame by frame the scan and channel-step buttons by memory mode and the
// filter and DSP controls by operating mode and frequency.
//
// Every look is written only when it differs from what the control shows:
// the sections run several times a second and a repaint per frame would
// make the panel flicker.

#include <QAction>
#include <QLineEdit>

#include "app/main_window.h"
#include "app/theme.h"
#include "app/util.h"
#include "radio/decode.h"
#include "radio/decode_error.h"
#include "widgets/fluent_slider.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace {

QByteArray slot(const TForm1* f, int index)
{
    return index < f->AnswerSlots.size() ? f->AnswerSlots[index] : QByteArray();
}

void setOn(SpeedButton* b, bool on)
{
    if (on) {
        if (!b->isOn())
            b->setOn(true);
        return;
    }
    setPlainStyle(b);
}

void setUsable(QWidget* w, bool enabled)
{
    if (w->isEnabled() != enabled)
        w->setEnabled(enabled);
}

void setUsable(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* w : widgets)
        setUsable(w, enabled);
}

template <typename W>
void setCaption(W* w, const QString& caption)
{
    if (w->text() != caption)
        w->setText(caption);
}

// An "on"/"off" answer pair; anything else leaves the button as it is.
void followSwitch(SpeedButton* b, const QByteArray& answer, const char* onAnswer, const char* offAnswer)
{
    if (answer == onAnswer)
        setOn(b, true);
    else if (answer == offAnswer)
        setOn(b, false);
}

// A switch whose slider and label are usable only while it is on; in the FM
// group the radio ignores it, so the panel shows it off there.
void followDspSwitch(const TForm1* f, SpeedButton* b, QWidget* slider, QWidget* label,
                     const QByteArray& answer, const char* onAnswer, const char* offAnswer)
{
    bool on;
    if (answer == offAnswer)
        on = false;
    else if (answer == onAnswer)
        on = !(f->SpeedButton25->isOn() || f->SpeedButton26->isOn() || f->SpeedButton83->isOn());
    else
        return;
    setOn(b, on);
    setUsable({slider, label}, on);
}

} // namespace

void TForm1::DecodePowerOn()
{
    if (PowerState != QLatin1String("1"))
        return;

    if (DarkTheme == 1) {
        // While audio runs the analyser's two buttons are enabled, yet their
        // captions belong white on the dark panel too: they are disabled just
        // for the whitening. A CTC button shown in magenta (active) keeps it.
        const bool audioOn = SpeedButton38->isOn();
        if (audioOn) {
            if (SpeedButton55->fontColour() != util::bgr(0xFF00FF))
                setUsable(SpeedButton55, false);
            setUsable(SpeedButton56, false);
        }
        WhitenDisabledButtons(this);
        if (audioOn)
            setUsable({SpeedButton55, SpeedButton56}, true);
        for (SpeedButton* b : {SpeedButton1, SpeedButton27, SpeedButton28, SpeedButton29})
            b->setFontColour(util::bgr(0xD29F78));
    }

    setUsable({Cont6, Label49, BCFluentSlider1, BCFluentSlider2, BCFluentSlider3, Label1, Label11, Label12},
              true);

    if (PanelEnablePending != 1)
        return;
    PanelEnablePending = 0;
    // Connect enabled TRX On/Off before the whitening above could reach it:
    // it would keep the grey it was given at start and look disabled.
    if (DarkTheme == 1)
        Button1->setFontColour(theme::whiteButtonColour());
    setOn(Button1, true);
    setUsable({SpeedButton1, SpeedButton27, SpeedButton28, SpeedButton29, SpeedButton36, SpeedButton2,
               SpeedButton6, SpeedButton22, SpeedButton23, SpeedButton60, SpeedButton24, SpeedButton61,
               SpeedButton25, SpeedButton83},
              true);
    const bool c4fmWasDisabled = !SpeedButton26->isEnabled();
    setUsable(SpeedButton26, true);
    if (c4fmWasDisabled)
        setUsable(Label72, true);
    setUsable({Edit7, Edit8, Edit9, SpeedButton80, SpeedButton81, SpeedButton82, SpeedButton30, SpeedButton44,
               SpeedButton45, SpeedButton46, SpeedButton47, SpeedButton48, SpeedButton42, SpeedButton39,
               SpeedButton40, SpeedButton49, SpeedButton54},
              true);
    if (!MenuItem10->isEnabled())
        MenuItem10->setEnabled(true);
    setUsable({B_160m, B_80m, B_60m, B_40m, B_30m, B_20m, B_17m, B_MW, B_15m, B_12m, B_11m, B_10m, B_6m, B_2m,
               B_70cm, B_AIR, Button2, Button6, Button15, SpeedButton43, Label6, SpeedButton50, Label9,
               SpeedButton58, SpeedButton59, Edit3},
              true);
}

void TForm1::DecodeScanIndicator()
{
    const QByteArray sc = slot(this, decode::SlotSC);
    if (sc == "1") {
        setOn(Button7, true);
        setOn(Button8, false);
        setCaption(Panel33, QStringLiteral("SCAN"));
        // With the receiver busy the scan has stopped on a signal: the
        // frequency must stay readable, so the overlay stays away.
        if (Panel33->isHidden() && slot(this, decode::SlotBY) != "10")
            Panel33->show();
    } else if (sc == "0") {
        setOn(Button7, false);
        setOn(Button8, true);
        if (Panel33->text() == QLatin1String("SCAN") && !Panel33->isHidden())
            Panel33->hide();
    }
}

void TForm1::DecodeLock()
{
    followSwitch(Button15, slot(this, decode::SlotLK), "1", "0");
}

void TForm1::DecodeNarrowWide()
{
    const QByteArray na = slot(this, decode::SlotNA);
    if (na == "00") {
        setOn(Button12, true);
        setOn(Button11, false);
    } else if (na == "01") {
        setOn(Button11, true);
        setOn(Button12, false);
    }
}

void TForm1::DecodeAttIpoDnfContour()
{
    followSwitch(Button13, slot(this, decode::SlotRA), "01", "00");

    const QByteArray pa = slot(this, decode::SlotPA);
    if (pa == "00")
        setCaption(Button14, QStringLiteral("IPO"));
    else if (pa == "01")
        setCaption(Button14, QStringLiteral("AMP1"));
    else if (pa == "02")
        setCaption(Button14, QStringLiteral("AMP2"));

    followSwitch(Button19, slot(this, decode::SlotBC), "01", "00");
    followDspSwitch(this, Button21, Cont1, Label31, slot(this, decode::SlotCO00), "000001", "000000");
}

void TForm1::DecodeDnrNotchSwitches()
{
    followDspSwitch(this, Button3, Cont2, Label37, slot(this, decode::SlotNR), "01", "00");
    followDspSwitch(this, Button16, Cont1a, Label35, slot(this, decode::SlotBP00), "00001", "00000");
}

void TForm1::DecodeTuner()
{
    const QByteArray ac = slot(this, decode::SlotAC);
    if (ac == "000" || ac == "001") {
        const bool on = ac == "001";
        setOn(SpeedButton30, on);
        setUsable(SpeedButton35, on);
        if (Panel33->text() == QLatin1String("Tuner") && !Panel33->isHidden())
            Panel33->hide();
    } else if (ac == "002") {
        setOn(SpeedButton30, true);
        Panel33->setText(QStringLiteral("Tuner"));
        Label48->setText(QString());
        Label51->setText(QString());
        Panel33->show();
    }
}

void TForm1::DecodeNbAgcTunerSelect()
{
    followSwitch(Button20, slot(this, decode::SlotNB), "01", "00");

    static const struct {
        const char* answer;
        const char* caption;
    } agc[] = {{"00", "AGC-OFF"},  {"01", "AGC-FAST"}, {"02", "AGC-MID"}, {"03", "AGC-SLOW"},
               {"04", "AGC-AUTO"}, {"05", "AGC-AUTO"}, {"06", "AGC-AUTO"}};
    const QByteArray gt = slot(this, decode::SlotGT);
    for (const auto& row : agc)
        if (gt == row.answer) {
            setCaption(Button18, QLatin1String(row.caption));
            break;
        }

    // The tuner selection is a menu read; following it every fourth frame
    // is plenty and keeps the panel quiet.
    if (++TunerSelectHoldOff < 4)
        return;
    TunerSelectHoldOff = 0;
    const QByteArray ex = slot(this, decode::SlotEX141);
    if (ex.size() != 4 || ex[3] < '0' || ex[3] > '4')
        return;
    SpeedButton* const choices[5] = {SpeedButton44, SpeedButton45, SpeedButton46, SpeedButton47, SpeedButton48};
    const int chosen = ex[3] - '0';
    for (int i = 0; i < 5; ++i)
        setOn(choices[i], i == chosen);
}

void TForm1::DecodeEnabling()
{
    if (Button2->isOn())
        setUsable({Button7, Button8, Button9, Button10}, true);
    if (Button6->isOn())
        setUsable({Button7, Button8, Button9, Button10}, false);

    if (PowerState != QLatin1String("1"))
        return;

    enum class Row { C4fm, Fm, Am, Ssb, None };
    Row row = Row::None;
    if (SpeedButton26->isOn())
        row = Row::C4fm;
    else if (SpeedButton25->isOn() || SpeedButton83->isOn())
        row = Row::Fm;
    else if (SpeedButton22->isOn())
        row = Row::Am;
    else if (SpeedButton2->isOn() || SpeedButton6->isOn() || SpeedButton23->isOn() || SpeedButton60->isOn()
             || SpeedButton61->isOn() || SpeedButton24->isOn())
        row = Row::Ssb;
    if (row == Row::None)
        return;

    switch (row) {
    case Row::C4fm:
        setUsable(Label72, true);
        setUsable({Button11, Button12, Button16, Button18, Button19, Button20, Button21, Button3, Cont1a, Cont1, Cont2,
                   Cont3, Label38, Label31, Label37, Label35},
                  false);
        break;
    case Row::Fm:
        setUsable({Button11, Button12}, true);
        setUsable({Button16, Button18, Button19, Button20, Button21, Button3, Cont1a, Cont1, Cont2, Cont3, Label38,
                   Label31, Label37, Label35},
                  false);
        break;
    case Row::Am:
        setUsable({Button11, Button12, Button16, Button19, Button20, Button21, Button3}, true);
        setUsable({Cont3, Label38}, false);
        break;
    case Row::Ssb:
        setUsable({Button11, Button12, Button16, Button19, Button20, Button21, Button3, Button18}, true);
        break;
    case Row::None:
        break;
    }

    // ATT and the preamplifier exist only on the HF/50 MHz receiver.
    const QString digits = displayedFrequency();
    // A damaged FA answer can leave a non-digit in the display.
    if (!util::isDigits(digits, 9))
        throw DecodeError("displayed frequency is not a number: " + digits.toStdString());
    setUsable({Button13, Button14}, digits.toLongLong() <= 100000000);

    if (row == Row::Am)
        setUsable(Button18, false);
}
