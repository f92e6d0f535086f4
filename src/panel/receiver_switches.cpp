// CONTOUR, NARROW, WIDE, ATT, IPO/AMP, LOCK, NOTCH, DNF, DNR, NB and AGC.
// None of them changes its own look: the poll decoding shows the radio's
// state on them, and each press writes what moves the radio away from the
// state shown. A command the radio refuses simply leaves the look as it was.

#include <QAbstractButton>
#include <QFont>
#include <QProgressBar>

#include "app/guarded.h"
#include "app/main_window.h"
#include "panel/frequency_logic.h"
#include "radio/poll_pause.h"
#include "radio/radio_port.h"
#include "widgets/speed_button.h"

namespace {

// The decoding shows "on" as bold and underlined; any styled font counts.
bool shownOn(const QWidget* w)
{
    return !hasPlainStyle(w);
}

// Writes the command for the look (an empty one writes nothing) with the
// poll held off around it.
void press(TForm1* f, const QByteArray& command)
{
    if (!panel::canSend(f))
        return;
    panel::PollPause pause(f);
    if (!command.isEmpty())
        f->Comport2a->writeCommand(command);
}

void toggle(TForm1* f, const QWidget* button, const char* whenOff, const char* whenOn)
{
    press(f, QByteArray(shownOn(button) ? whenOn : whenOff));
}

// IPO goes to AMP1 on HF and to AMP2 below 1.8 MHz, where AMP1 is of little use.
QByteArray preampCommand(const TForm1* f)
{
    const QString caption = f->Button14->text();
    if (caption == QLatin1String("IPO")) {
        const auto hz = frequency::parseNineDigits(f->displayedFrequency());
        if (!hz)
            return {};
        return *hz >= 1800000 ? QByteArray("PA01;") : QByteArray("PA02;");
    }
    if (caption == QLatin1String("AMP1"))
        return "PA02;";
    if (caption == QLatin1String("AMP2"))
        return "PA00;";
    return {};
}

// FAST, MID, SLOW, AUTO and round again; OFF is shown but never chosen.
QByteArray agcCommand(const QString& caption)
{
    static const struct {
        const char* caption;
        const char* command;
    } Steps[] = {
        {"AGC-OFF", "GT01;"},  {"AGC-FAST", "GT02;"}, {"AGC-MID", "GT03;"},
        {"AGC-SLOW", "GT04;"}, {"AGC-AUTO", "GT01;"},
    };
    for (const auto& s : Steps)
        if (caption == QLatin1String(s.caption))
            return s.command;
    return {};
}

} // namespace

void TForm1::Button21Click() { toggle(this, Button21, "CO000001;", "CO000000;"); }
void TForm1::Button11Click() { toggle(this, Button11, "NA01;", ""); }
void TForm1::Button12Click() { toggle(this, Button12, "NA00;", ""); }
void TForm1::Button13Click() { toggle(this, Button13, "RA01;", "RA00;"); }
void TForm1::Button16Click() { toggle(this, Button16, "BP00001;", "BP00000;"); }
void TForm1::Button19Click() { toggle(this, Button19, "BC01;", "BC00;"); }
void TForm1::Button3Click() { toggle(this, Button3, "NR01;", "NR00;"); }
void TForm1::Button20Click() { toggle(this, Button20, "NB01;", "NB00;"); }

void TForm1::Button15Click()
{
    // A memory transfer owns the radio's front panel until it ends.
    if (!Memory_progress->isHidden())
        return;
    toggle(this, Button15, "LK1;", "LK0;");
}

void TForm1::Button14Click()
{
    if (!panel::canSend(this))
        return;
    press(this, preampCommand(this));
}

void TForm1::Button18Click() { press(this, agcCommand(Button18->text())); }

void TForm1::setupReceiverSwitches()
{
    const struct {
        SpeedButton* button;
        void (TForm1::*handler)();
    } switches[] = {
        {Button21, &TForm1::Button21Click}, {Button11, &TForm1::Button11Click}, {Button12, &TForm1::Button12Click},
        {Button13, &TForm1::Button13Click}, {Button14, &TForm1::Button14Click}, {Button15, &TForm1::Button15Click},
        {Button16, &TForm1::Button16Click}, {Button19, &TForm1::Button19Click}, {Button3, &TForm1::Button3Click},
        {Button20, &TForm1::Button20Click}, {Button18, &TForm1::Button18Click},
    };
    for (const auto& s : switches) {
        s.button->setFocusPolicy(Qt::NoFocus);
        const auto handler = s.handler;
        connect(s.button, &QAbstractButton::clicked, this, guardedSlot([this, handler] { (this->*handler)(); }));
    }
}
