#include "radio/poll_pause.h"

#include <QTimer>

#include "app/main_window.h"
#include "radio/delay.h"
#include "radio/radio_port.h"

namespace panel {

namespace {
// Handlers holding the poll right now, nested ones included.
int g_depth = 0;
} // namespace

bool portOpen(const TForm1* f)
{
    return f->Comport2a && f->Comport2a->isOpen();
}

bool canSend(const TForm1* f)
{
    return portOpen(f) && !f->portLeased() && !f->closing();
}

bool mayPausePoll(const TForm1* f)
{
    return portOpen(f) && !f->portLeased();
}

bool pollMayRun(const TForm1* f)
{
    return g_depth == 0 && !f->portLeased() && !f->closing() && !delaysAborted() && f->RadioConnected
           && !f->DisconnectRunning;
}

void resumePoll(TForm1* f)
{
    // Switching on a running poll must not restart its interval.
    if (pollMayRun(f) && !f->Listen->isActive())
        f->Listen->start();
}

PollPause::PollPause(TForm1* form) : m_form(form)
{
    m_active = mayPausePoll(form);
    if (!m_active)
        return;
    ++g_depth;
    form->Listen->stop();
}

PollPause::~PollPause()
{
    if (!m_active)
        return;
    --g_depth;
    // The window outlives every handler, so m_form is still valid here.
    resumePoll(m_form);
}

} // namespace panel
