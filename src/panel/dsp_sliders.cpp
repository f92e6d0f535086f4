// The nine level sliders (RF GAIN, RX VOLUME, TX POWER, NOTCH, CONTOUR, DNR,
// SHIFT, WIDTH, SQUELCH) and their "◀"/"▶" steppers.
//
// Two writers share these sliders: the user, whose moves are sent to the
// radio at once, and the decoder, which moves them back to what the radio
// reports. A slider sends only while its Armed flag is set; the user's touch
// sets it and the decoder clears it before each move of its own, so a
// decoder move is never echoed back to the radio. After a local change the
// hold-off counters keep the decoder away for a few frames (four after a
// slider send, two after a step) so an answer already on its way does not
// pull the control back.

#include <QTimer>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/util.h"
#include "radio/dsp_logic.h"
#include "radio/poll_pause.h"
#include "radio/radio_port.h"
#include "widgets/fluent_slider.h"
#include "widgets/image_box.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

namespace {

using dsp::Control;

struct Parts {
    FluentSlider* slider;
    Label* label;
    SpeedButton* down;
    SpeedButton* up;
    ImageBox* picture; // nullptr where the control has none
    std::uint8_t* armed;
    int* holdOff;
};

Parts partsOf(TForm1* f, int c)
{
    switch (c) {
    case dsp::RfGain:
        return {f->BCFluentSlider1, f->Label1, f->SpeedButton76, f->SpeedButton77, nullptr, &f->RfGainArmed, &f->RfGainHoldOff};
    case dsp::RxVolume:
        return {f->BCFluentSlider2, f->Label11, f->SpeedButton74, f->SpeedButton75, nullptr, &f->RxVolumeArmed, &f->RxVolumeHoldOff};
    case dsp::TxPower:
        return {f->BCFluentSlider3, f->Label12, f->SpeedButton78, f->SpeedButton79, nullptr, &f->TxPowerArmed, &f->TxPowerHoldOff};
    case dsp::Notch:
        return {f->Cont1a, f->Label35, f->SpeedButton73, f->SpeedButton72, f->Image5, &f->NotchArmed, &f->NotchHoldOff};
    case dsp::Contour:
        return {f->Cont1, f->Label31, f->SpeedButton69, f->SpeedButton68, f->Image6, &f->ContourArmed, &f->ContourHoldOff};
    case dsp::Dnr:
        return {f->Cont2, f->Label37, f->SpeedButton71, f->SpeedButton70, nullptr, &f->DnrArmed, &f->DnrHoldOff};
    case dsp::Shift:
        return {f->Cont3, f->Label38, f->SpeedButton65, f->SpeedButton64, f->Image3, &f->ShiftArmed, &f->ShiftHoldOff};
    case dsp::Width:
        return {f->Cont4, f->Label43, f->SpeedButton67, f->SpeedButton66, f->Image4, &f->WidthArmed, &f->WidthHoldOff};
    default:
        return {f->Cont6, f->Label49, f->SpeedButton62, f->SpeedButton63, nullptr, &f->SquelchArmed, &f->SquelchHoldOff};
    }
}

bool sendGuard(const TForm1* f, std::uint8_t armed)
{
    return panel::canSend(f) && f->PowerState == QLatin1String("1") && armed == 1;
}

dsp::WidthGroup widthGroup(const TForm1* f)
{
    if (f->SpeedButton2->isOn() || f->SpeedButton6->isOn())
        return dsp::WidthGroup::Ssb;
    if (f->SpeedButton23->isOn() || f->SpeedButton61->isOn() || f->SpeedButton24->isOn()
        || f->SpeedButton60->isOn())
        return dsp::WidthGroup::CwData;
    return dsp::WidthGroup::Other;
}

// The slider the user holds the mouse on, if any: while one is held its
// mouse-up or leave restarts the poll; a change without a hand on the
// slider must not leave the poll stopped.
const FluentSlider* g_held = nullptr;

struct BadLabel {};

int labelValue(const Label* l)
{
    const auto v = util::parseInt(l->text(), INT32_MIN, INT32_MAX);
    if (!v)
        throw BadLabel{};
    return static_cast<int>(*v);
}

void redraw(TForm1* f, int c)
{
    switch (c) {
    case dsp::Notch:
        f->DrawNotchGraphic();
        break;
    case dsp::Contour:
        f->DrawContourGraphic();
        break;
    case dsp::Shift:
        f->DrawShiftGraphic();
        break;
    case dsp::Width:
        f->DrawWidthGraphic();
        break;
    default:
        break;
    }
}

} // namespace

void TForm1::dspSliderChange(int c)
{
    try {
        const Parts p = partsOf(this, c);
        if (!sendGuard(this, *p.armed))
            return;
        int pos = p.slider->value();
        if (c == dsp::Shift) {
            const int snapped = dsp::snapShift(pos);
            if (snapped != pos) {
                // Moving the slider runs this handler again for the snapped
                // position; that run sends, so the command goes out once.
                p.slider->setValue(snapped);
                if (p.slider->value() == snapped)
                    return;
                pos = p.slider->value();
            }
        }
        Listen->stop();
        const bool tenHz = c == dsp::Notch || c == dsp::Contour || c == dsp::Shift;
        const int sent = (c == dsp::Contour || c == dsp::Shift) ? pos * 10 : pos;
        if (const auto command = dsp::command(static_cast<Control>(c), sent)) {
            Comport2a->writeCommand(*command);
            // The WIDTH steps count from the index sent last, not from the
            // radio's answer to a poll that went out before the drag.
            if (c == dsp::Width)
                Label42->setText(QString::number(pos));
        }
        if (c == dsp::Width) {
            const bool wide = Button12->isOn();
            if (const auto range = dsp::widthRange(widthGroup(this), wide)) {
                // Narrowing clamps silently: the index just sent may now lie
                // outside the range, and the label shows the clamped one.
                if (Cont4->minimum() != range->min)
                    Cont4->setMinimum(range->min);
                if (Cont4->maximum() != range->max)
                    Cont4->setMaximum(range->max);
            }
            Label43->setText(WidthText(Cont4->value(), wide));
        } else {
            p.label->setText(QString::number(tenHz ? pos * 10 : pos));
        }
        redraw(this, c);
        *p.holdOff = 0;
        if (g_held != p.slider)
            panel::resumePoll(this);
    } catch (...) {
        // Nothing waits for an answer: the next poll shows the radio's value.
    }
}

void TForm1::dspSliderClick(int c)
{
    *partsOf(this, c).armed = 1;
    dspSliderChange(c);
}

void TForm1::dspSliderMouseDown(int c)
{
    // No poll goes out while the user holds a slider. With the cable out
    // the poll keeps ticking, so that it finds the port once it is back.
    if (panel::mayPausePoll(this))
        Listen->stop();
    const Parts p = partsOf(this, c);
    g_held = p.slider;
    *p.armed = 1;
}

void TForm1::dspSliderRelease()
{
    // The pointer merely passing over a slider gives back nothing: the poll
    // was not taken, and starting it again would either restart a running
    // poll's interval (moving the mouse about would starve it) or cut short
    // a pause that belongs to someone else, such as the band-change delay.
    if (!g_held)
        return;
    g_held = nullptr;
    panel::resumePoll(this);
}

void TForm1::dspWheel(int c, int delta)
{
    if (delta > 0)
        dspStep(c, true);
    else if (delta < 0)
        dspStep(c, false);
}

void TForm1::dspStep(int c, bool up)
{
    const Parts p = partsOf(this, c);
    if (!p.label->isEnabled())
        return;
    *p.armed = 1;
    if (!sendGuard(this, *p.armed))
        return;
    bool failed = false;
    {
        const panel::PollPause pause(this);
        try {
            if (c == dsp::Width) {
                const bool wide = Button12->isOn();
                const auto range = dsp::widthRange(widthGroup(this), wide);
                if (!range)
                    return;
                int v = labelValue(Label42);
                if (const auto next = dsp::stepped({range->min, range->max, 1}, v, up)) {
                    v = *next;
                    Label42->setText(QString::number(v));
                    Label43->setText(WidthText(v, wide));
                    if (const auto command = dsp::command(dsp::Width, v))
                        Comport2a->writeCommand(*command);
                }
                // Also at the bound: the slider goes to the index the label holds.
                WidthArmed = 0;
                Cont4->setValue(v);
                WidthArmed = 1;
                DrawWidthGraphic();
                WidthHoldOff = 2;
                return;
            }

            int v = c == dsp::Notch ? util::nearestInt(labelValue(Label35) / 10.0) : labelValue(p.label);
            const int txMax = c == dsp::TxPower ? labelValue(Label39) : 100;
            const auto next = dsp::stepped(dsp::stepRule(static_cast<Control>(c), txMax), v, up);
            if (!next)
                return;
            v = *next;
            p.label->setText(QString::number(c == dsp::Notch ? v * 10 : v));
            if (const auto command = dsp::command(static_cast<Control>(c), v))
                Comport2a->writeCommand(*command);
            const int position = (c == dsp::Contour || c == dsp::Shift) ? util::nearestInt(v / 10.0) : v;
            *p.armed = 0;
            p.slider->setValue(position);
            *p.armed = 1;
            redraw(this, c);
            *p.holdOff = 2;
        } catch (...) {
            failed = true;
        }
    }
    // Shown after the poll is running again: anything may run inside the box.
    if (failed && c == dsp::TxPower && !up)
        dialogs::showMessage(QStringLiteral("Error"), this);
}

#define DSP_SLIDER_HANDLERS(name, control)                                          \
    void TForm1::name##ChangeValue() { dspSliderChange(control); }                  \
    void TForm1::name##Click() { dspSliderClick(control); }                         \
    void TForm1::name##MouseDown() { dspSliderMouseDown(control); }                 \
    void TForm1::name##MouseUp() { dspSliderRelease(); }                            \
    void TForm1::name##MouseLeave() { dspSliderRelease(); }                         \
    void TForm1::name##MouseWheel(int delta) { dspWheel(control, delta); }

DSP_SLIDER_HANDLERS(BCFluentSlider1, dsp::RfGain)
DSP_SLIDER_HANDLERS(BCFluentSlider2, dsp::RxVolume)
DSP_SLIDER_HANDLERS(BCFluentSlider3, dsp::TxPower)
DSP_SLIDER_HANDLERS(Cont1a, dsp::Notch)
DSP_SLIDER_HANDLERS(Cont1, dsp::Contour)
DSP_SLIDER_HANDLERS(Cont2, dsp::Dnr)
DSP_SLIDER_HANDLERS(Cont3, dsp::Shift)
DSP_SLIDER_HANDLERS(Cont4, dsp::Width)
DSP_SLIDER_HANDLERS(Cont6, dsp::Squelch)
#undef DSP_SLIDER_HANDLERS

void TForm1::SpeedButton76Click() { dspStep(dsp::RfGain, false); }
void TForm1::SpeedButton77Click() { dspStep(dsp::RfGain, true); }
void TForm1::SpeedButton74Click() { dspStep(dsp::RxVolume, false); }
void TForm1::SpeedButton75Click() { dspStep(dsp::RxVolume, true); }
void TForm1::SpeedButton78Click() { dspStep(dsp::TxPower, false); }
void TForm1::SpeedButton79Click() { dspStep(dsp::TxPower, true); }
void TForm1::SpeedButton73Click() { dspStep(dsp::Notch, false); }
void TForm1::SpeedButton72Click() { dspStep(dsp::Notch, true); }
void TForm1::SpeedButton69Click() { dspStep(dsp::Contour, false); }
void TForm1::SpeedButton68Click() { dspStep(dsp::Contour, true); }
void TForm1::SpeedButton71Click() { dspStep(dsp::Dnr, false); }
void TForm1::SpeedButton70Click() { dspStep(dsp::Dnr, true); }
void TForm1::SpeedButton65Click() { dspStep(dsp::Shift, false); }
void TForm1::SpeedButton64Click() { dspStep(dsp::Shift, true); }
void TForm1::SpeedButton67Click() { dspStep(dsp::Width, false); }
void TForm1::SpeedButton66Click() { dspStep(dsp::Width, true); }
void TForm1::SpeedButton62Click() { dspStep(dsp::Squelch, false); }
void TForm1::SpeedButton63Click() { dspStep(dsp::Squelch, true); }

void TForm1::setupDspSliders()
{
    using Handler = void (TForm1::*)();
    using WheelHandler = void (TForm1::*)(int);
    struct Wiring {
        int control;
        Handler change, click, down, up, leave;
        WheelHandler wheel;
        Handler stepDown, stepUp;
    };
#define DSP_WIRING(name, control, down, up)                                                       \
    Wiring{control, &TForm1::name##ChangeValue, &TForm1::name##Click, &TForm1::name##MouseDown,   \
           &TForm1::name##MouseUp, &TForm1::name##MouseLeave, &TForm1::name##MouseWheel,          \
           &TForm1::down##Click, &TForm1::up##Click}
    const Wiring wirings[] = {
        DSP_WIRING(BCFluentSlider1, dsp::RfGain, SpeedButton76, SpeedButton77),
        DSP_WIRING(BCFluentSlider2, dsp::RxVolume, SpeedButton74, SpeedButton75),
        DSP_WIRING(BCFluentSlider3, dsp::TxPower, SpeedButton78, SpeedButton79),
        DSP_WIRING(Cont1a, dsp::Notch, SpeedButton73, SpeedButton72),
        DSP_WIRING(Cont1, dsp::Contour, SpeedButton69, SpeedButton68),
        DSP_WIRING(Cont2, dsp::Dnr, SpeedButton71, SpeedButton70),
        DSP_WIRING(Cont3, dsp::Shift, SpeedButton65, SpeedButton64),
        DSP_WIRING(Cont4, dsp::Width, SpeedButton67, SpeedButton66),
        DSP_WIRING(Cont6, dsp::Squelch, SpeedButton62, SpeedButton63),
    };
#undef DSP_WIRING
    for (const Wiring& w : wirings) {
        const Parts p = partsOf(this, w.control);
        connect(p.slider, &FluentSlider::valueChanged, this, w.change);
        connect(p.slider, &FluentSlider::clicked, this, w.click);
        connect(p.slider, &FluentSlider::sliderPressed, this, w.down);
        connect(p.slider, &FluentSlider::mouseUp, this, w.up);
        connect(p.slider, &FluentSlider::mouseLeave, this, w.leave);
        connect(p.slider, &FluentSlider::mouseWheel, this, w.wheel);
        connect(p.down, &SpeedButton::clicked, this, w.stepDown);
        connect(p.up, &SpeedButton::clicked, this, w.stepUp);
        const int c = w.control;
        const auto wheel = [this, c](int delta) { dspWheel(c, delta); };
        connect(p.down, &SpeedButton::mouseWheel, this, wheel);
        connect(p.up, &SpeedButton::mouseWheel, this, wheel);
        connect(p.label, &Label::mouseWheel, this, wheel);
        if (p.picture)
            connect(p.picture, &ImageBox::mouseWheel, this, wheel);
    }
}
