// The main window's openers of the date/time/position window and the C4FM
// window. Both windows keep the port while they are shown.

#include "app/dialogs.h"
#include "app/guarded.h"
#include "app/main_window.h"
#include "app/zoom.h"
#include "radio/radio_port.h"
#include "tools/c4fm_window.h"
#include "tools/date_position_window.h"
#include "widgets/label.h"
#include "widgets/speed_button.h"

#include <QAction>

namespace {

void openToolWindow(TForm1* form, PortToolWindow* window)
{
    if (!window || window->isVisible() || form->closing())
        return;
    // Also with the port closed: a release still owed goes out when it
    // returns, and this window would take it first.
    if (form->transmitterBusy(form) || form->portBusy(form))
        return;
    const bool portOpen = form->Comport2a && form->Comport2a->isOpen();
    DialogZoom(window);
    // Someone else holding the port (or the program closing) keeps the
    // window shut: it would write into another dialogue.
    if (portOpen && !window->takePort())
        return;
    window->exec();
}

} // namespace

void TForm1::setupPositionAndC4fm()
{
    bindGuarded(this, MenuItem10, &QAction::triggered, &TForm1::MenuItem10Click);
    bindGuarded(this, Label72, &Label::clicked, &TForm1::Label72Click);
}

void TForm1::MenuItem10Click()
{
    openToolWindow(this, Form6);
}

void TForm1::Label72Click()
{
    // The C4FM options live in radio memory, which only the USB port
    // reaches, and they belong to the C4FM mode. The opener stays usable in
    // other modes, so a press there says why nothing opens.
    if (ConnectionType != QLatin1String("USB")) {
        dialogs::showError(QLatin1String(C4fmNeedsUsb), this);
        return;
    }
    if (!SpeedButton26->isOn()) {
        dialogs::showError(QLatin1String(C4fmNeedsC4fmMode), this);
        return;
    }
    openToolWindow(this, Form11);
}
