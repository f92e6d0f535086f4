// Decoder sections for the level sliders: TX POWER (and its range by band
// and mode), RX VOLUME, RF GAIN, contour, notch, DNR level, IF shift, width
// and squelch.
//
// Each section takes the radio's value only every fourth main-group frame,
// so a slider the user just moved is not pulled back by an answer that was
// already on its way. Before moving a slider the section clears its Armed
// flag: the slider's change handler then sends nothing for that move.

#include <QTimer>

#include <string>

#include "app/main_window.h"
#include "app/util.h"
#include "radio/decode.h"
#include "radio/decode_error.h"
#include "radio/dsp_logic.h"
#include "widgets/fluent_slider.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace {

using namespace decode;

// A counter reaching its threshold lets the section act once and starts over.
bool holdOffReached(int& counter)
{
    if (++counter < 4)
        return false;
    counter = 0;
    return true;
}

int number(const QByteArray& text)
{
    const auto v = util::parseInt(text, INT32_MIN, INT32_MAX);
    if (!v)
        throw DecodeError("not a number in an answer: \"" + text.toStdString() + '"');
    return static_cast<int>(*v);
}

void setSlider(FluentSlider* s, int v)
{
    if (s->value() != v)
        s->setValue(v);
}

void setLabel(Label* l, const QString& text)
{
    if (l->text() != text)
        l->setText(text);
}

void setLabel(Label* l, int v)
{
    setLabel(l, QString::number(v));
}

} // namespace

void TForm1::DecodeMainSliders()
{
    // TX POWER range: the radio gives less power above 100 MHz and in AM.
    const QString digits = displayedFrequency();
    if (digits.isEmpty() || !util::isDigits(digits, static_cast<int>(digits.size())))
        throw DecodeError("the frequency display does not hold digits");
    const int max = dsp::txPowerMaximum(digits.toLongLong(), SpeedButton22->isOn());
    if (BCFluentSlider3->maximum() != max) {
        BCFluentSlider3->hide();
        BCFluentSlider3->setMaximum(max);
        if (Timer_Power_Show)
            Timer_Power_Show->start();
        Label39->setText(QString::number(max));
        TxPowerArmed = 0;
    }

    if (holdOffReached(TxPowerHoldOff)) {
        TxPowerText = answerSlot(SlotPC);
        if (!TxPowerText.isEmpty()) {
            TxPowerArmed = 0;
            const int v = number(TxPowerText);
            setSlider(BCFluentSlider3, v);
            setLabel(Label12, v);
        }
    }

    // The poll asks AG0 and RG0 twice: a value changing during the poll is
    // left for a frame in which both answers agree.
    if (holdOffReached(RxVolumeHoldOff) && answerSlot(SlotAGEarly) == answerSlot(SlotAGLate)) {
        RxVolumeText = answerSlot(SlotAGEarly);
        if (!RxVolumeText.isEmpty()) {
            RxVolumeArmed = 0;
            const int v = number(RxVolumeText);
            setSlider(BCFluentSlider2, v);
            setLabel(Label11, v);
        }
    }

    if (holdOffReached(RfGainHoldOff) && answerSlot(SlotRGEarly) == answerSlot(SlotRGLate)) {
        RfGainText = answerSlot(SlotRGEarly);
        if (!RfGainText.isEmpty()) {
            RfGainArmed = 0;
            const int v = number(RfGainText);
            setSlider(BCFluentSlider1, v);
            setLabel(Label1, v);
        }
    }
}

void TForm1::DecodeContourValue()
{
    if (!holdOffReached(ContourHoldOff))
        return;
    const QByteArray& text = answerSlot(SlotCO01);
    if (text.size() != 6)
        return;
    const int v = number(text.mid(2, 4));
    if (v < 10 || v > 3200)
        return;
    ContourArmed = 0;
    setSlider(Cont1, util::nearestInt(v / 10.0));
    setLabel(Label31, Cont1->value() * 10);
    DrawContourGraphic();
}

void TForm1::DecodeNotchDnrShiftWidth()
{
    if (holdOffReached(NotchHoldOff)) {
        const QByteArray& text = answerSlot(SlotBP01);
        if (text.size() == 5) {
            NotchArmed = 0;
            const int v = number(text.mid(2, 3));
            if (v >= 1 && v <= 320) {
                // 1 is the radio's "no notch set": the slider keeps its place.
                if (v > 1)
                    setSlider(Cont1a, v);
                setLabel(Label35, Cont1a->value() * 10);
                DrawNotchGraphic();
            }
        }
    }

    if (holdOffReached(DnrHoldOff)) {
        const QByteArray& text = answerSlot(SlotRL);
        if (text.size() == 3) {
            const int v = number(text.mid(1, 2));
            if (v >= 1 && v <= 15) {
                DnrArmed = 0;
                setSlider(Cont2, v);
                setLabel(Label37, v);
            }
        }
    }

    if (holdOffReached(ShiftHoldOff)) {
        const QByteArray& text = answerSlot(SlotIS);
        if (text.size() == 6) {
            ShiftArmed = 0;
            const int v = number(text.mid(1, 5));
            setSlider(Cont3, util::nearestInt(v / 10.0));
            setLabel(Label38, v);
            DrawShiftGraphic();
        }
    }

    if (holdOffReached(WidthHoldOff)) {
        const QByteArray& text = answerSlot(SlotSH);
        if (text.size() == 3) {
            WidthArmed = 0;
            const int v = number(text);
            setSlider(Cont4, v);
            setLabel(Label42, QString::fromLatin1(text));
            const bool wide = Button12->isOn();
            dsp::WidthGroup group = dsp::WidthGroup::Other;
            if (SpeedButton2->isOn() || SpeedButton6->isOn())
                group = dsp::WidthGroup::Ssb;
            else if (SpeedButton23->isOn() || SpeedButton61->isOn() || SpeedButton24->isOn()
                     || SpeedButton60->isOn())
                group = dsp::WidthGroup::CwData;
            if (const auto range = dsp::widthRange(group, wide)) {
                if (Cont4->minimum() != range->min)
                    Cont4->setMinimum(range->min);
                if (Cont4->maximum() != range->max)
                    Cont4->setMaximum(range->max);
                // The value was clamped to the old range when the mode or
                // WIDE changed this frame: place it again within the new one.
                setSlider(Cont4, v);
            }
            const QString bandwidth = WidthText(v, wide);
            setLabel(Label43, bandwidth);
            DrawWidthGraphic();
        }
    }
}

void TForm1::DecodeSquelch()
{
    if (!holdOffReached(SquelchHoldOff))
        return;
    const QByteArray& text = answerSlot(SlotSQ);
    if (text.size() != 4)
        return;
    SquelchArmed = 0;
    const int v = number(text);
    setSlider(Cont6, v);
    setLabel(Label49, v);
}
