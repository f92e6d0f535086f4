#include "tools/c4fm_window.h"

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/util.h"
#include "radio/delay.h"
#include "radio/radio_memory.h"
#include "radio/radio_port.h"
#include "tools/tool_widgets.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

#include <QScopeGuard>
#include <QTimer>

TForm11* Form11 = nullptr;

using tools::makeButton;
using tools::makeLabel;

TForm11::TForm11(QWidget* parent) : PortToolWindow(parent)
{
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("C4FM"));
    setFixedSize(340, 200);

    Label3 = makeLabel(this, "Label3", QStringLiteral("Digital mode"), 10, 8, 320, 18);
    SpeedButton26 = makeButton(this, "SpeedButton26", QStringLiteral("DN"), 10, 30, 50, 24);
    Label4 = makeLabel(this, "Label4", QStringLiteral("Digital voice and data (with position)"), 68, 33, 262, 18);
    SpeedButton27 = makeButton(this, "SpeedButton27", QStringLiteral("VW"), 10, 58, 50, 24);
    Label5 = makeLabel(this, "Label5", QStringLiteral("Only digital voice (without position)"), 68, 61, 262, 18);
    Label7 = makeLabel(this, "Label7", QStringLiteral("Automatic Mode Switching"), 10, 92, 320, 18);
    SpeedButton28 = makeButton(this, "SpeedButton28", QStringLiteral("AMS"), 10, 114, 50, 24);
    Label6 = makeLabel(this, "Label6", QStringLiteral("On  - auto recognition of FM/C4FM mode"), 68, 110, 262, 16);
    Label8 = makeLabel(this, "Label8", QStringLiteral("Off - manually set FM/C4FM mode"), 68, 127, 262, 16);
    SpeedButton1 = makeButton(this, "SpeedButton1", QStringLiteral("Close"), 120, 162, 100, 28);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(150);

    bindGuarded(this, Timer1, &QTimer::timeout, &TForm11::Timer1Timer);
    bindGuarded(this, SpeedButton26, &SpeedButton::clicked, &TForm11::SpeedButton26Click);
    bindGuarded(this, SpeedButton27, &SpeedButton::clicked, &TForm11::SpeedButton27Click);
    bindGuarded(this, SpeedButton28, &SpeedButton::clicked, &TForm11::SpeedButton28Click);
    bindGuarded(this, SpeedButton1, &SpeedButton::clicked, &TForm11::SpeedButton1Click);
    gate().guard({SpeedButton26, SpeedButton27, SpeedButton28});
}

RadioPort* TForm11::radioPort() const
{
    return Form1 && Form1->radioNamed() ? port() : nullptr;
}

void TForm11::FormShow()
{
    if (!isVisible())
        return;
    const QColor colour = util::bgr(Form1 && Form1->DarkTheme ? 0xD29F78 : 0x9E5A00);
    for (Label* l : {Label3, Label4, Label5, Label6, Label7, Label8})
        l->setFontColour(colour);
    if (!radioPort())
        return;
    // A reply kept from an earlier opening says nothing about the radio now.
    Form1->SprReply.clear();
    Form1->C4fmWindowOpen = 1;
    Timer1->start();
}

void TForm11::FormClose()
{
    Timer1->stop();
    if (Form1)
        Form1->C4fmWindowOpen = 0;
    givePortBack();
}

void TForm11::Timer1Timer()
{
    RadioPort* p = radioPort();
    // A press's own read and write are not interrupted by the refresh.
    if (!p || sequenceRunning())
        return;
    // The reply comes with a later tick: this one shows the last.
    SendRadioMemoryRead(p, c4fm::DigitalModeFlagsAddress);
    const QByteArray& reply = Form1->SprReply;
    if (!radiomem::isMemoryReadReply(reply))
        return;
    const quint8 d0 = radiomem::replyData0(reply);
    const bool vw = c4fm::vwOn(d0);
    if (SpeedButton27->isOn() != vw)
        SpeedButton27->setOn(vw);
    if (SpeedButton26->isOn() != !vw)
        SpeedButton26->setOn(!vw);
    const bool ams = c4fm::amsOn(d0);
    if (SpeedButton28->isOn() != ams)
        SpeedButton28->setOn(ams);
}

void TForm11::SpeedButton26Click() { press(c4fm::Button::Dn, SpeedButton26); }
void TForm11::SpeedButton27Click() { press(c4fm::Button::Vw, SpeedButton27); }
void TForm11::SpeedButton28Click() { press(c4fm::Button::Ams, SpeedButton28); }
void TForm11::SpeedButton1Click() { close(); }

void TForm11::press(c4fm::Button button, SpeedButton* shown)
{
    Sequence seq(this);
    RadioPort* p = radioPort();
    if (!seq.started() || !p)
        return;
    Timer1->stop();
    // The receive handler leaves the port to this press's own read and
    // acknowledgement; the refresh takes it again afterwards.
    Form1->C4fmWindowOpen = 0;
    const auto refreshAgain = qScopeGuard([&seq] {
        if (seq.alive())
            Form1->C4fmWindowOpen = 1;
    });
    if (!seq.wait(200) || !(p = radioPort()))
        return;
    // Only the reply to this read may be written back: an older one would
    // put a stale byte at $0152 (and an old state at $0151) into the radio.
    const QByteArray reply = seq.ask(radiomem::memoryReadRequest(c4fm::DigitalModeFlagsAddress), 50);
    if (!seq.alive() || !(p = radioPort()))
        return;
    if (!radiomem::isMemoryReadReply(reply)) {
        dialogs::showError(QLatin1String(SettingsNotRead), this);
    } else if (const auto d0 = c4fm::pressedByte(button, shown->isOn(), radiomem::replyData0(reply))) {
        // A refusal leaves the buttons as they are: the next refresh shows
        // what the radio holds.
        guarded([&] {
            WriteRadioMemory(p, c4fm::DigitalModeFlagsAddress, QByteArray(1, char(*d0)),
                             QByteArray(1, char(radiomem::replyData1(reply))), ToolPumpMs);
        });
    }
    if (!seq.wait(50) || !(p = radioPort()))
        return;
    p->readAllBuffered();
    Timer1->start();
}
