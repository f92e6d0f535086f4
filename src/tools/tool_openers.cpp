// The main window's openers of the date/time/position window and the C4FM
// window. Both windows keep the port while they are shown.

#include "app/guarded.h"
#include "app/tform1.h"
#include "app/zoom.h"
#include "radio/radio_port.h"
#include "tools/tform6.h"
#include "widgets/label.h"

#include <QAction>

void TForm1::setupPositionAndC4fm()
{
    bindGuarded(this, MenuItem10, &QAction::triggered, &TForm1::MenuItem10Click);
}

void TForm1::MenuItem10Click()
{
    if (!Form6 || Form6->isVisible() || closing())
        return;
    DialogZoom(Form6);
    // Someone else holding the port (or the program closing) keeps the
    // window shut: it would write into another dialogue.
    if (Comport2a && Comport2a->isOpen() && !Form6->takePort())
        return;
    Form6->exec();
}

void TForm1::Label72Click() {}
