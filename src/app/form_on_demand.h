#pragma once
// Tool windows that show nothing until they are opened (the menu editor,
// the equalizer, the SWR sweep, the game) are made at their first opening
// rather than at start, so that a session that never opens them does not
// carry them. Once made they stay until the end and go with the main window,
// like the windows made at start.

#include "app/main_window.h"

template <class Form>
Form* formOnDemand(Form*& form)
{
    if (!form && Form1)
        form = new Form(Form1);
    return form;
}
