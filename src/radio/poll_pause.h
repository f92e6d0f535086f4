#pragma once
// How a panel handler takes the radio from the poll for its writes and gives
// it back. Handlers can nest (anything runs inside a wait, another press
// included), so only the outermost one gives the poll back, and never once
// the link is going away or a tool holds the port.

class TForm1;

namespace panel {

bool portOpen(const TForm1* f);
// Handlers write only while the port is open, no tool holds it and the
// window is not closing.
bool canSend(const TForm1* f);
// A handler may take the poll for its writes: the port is open and no tool
// holds it. With the port away the poll is left ticking, so that it finds
// the port again once the watch has reopened it.
bool mayPausePoll(const TForm1* f);
// The poll may run again: the link is up, nothing is taking it down, no
// tool holds the port and no handler still holds the poll. Whether the port
// is open right now does not matter: a pulled cable is reopened by the port
// watch, and the poll must be running then.
bool pollMayRun(const TForm1* f);
// Starts the poll again when pollMayRun (for a fixed successor such as the
// band-change delay, which leaves the poll off after its handler returned).
void resumePoll(TForm1* f);

// Stops the poll for the length of one handler and starts it again on every
// way out when it may run. With the port closed or leased at the start the
// poll is not the handler's to touch.
class PollPause
{
public:
    explicit PollPause(TForm1* form);
    ~PollPause();
    PollPause(const PollPause&) = delete;
    PollPause& operator=(const PollPause&) = delete;

private:
    TForm1* m_form;
    bool m_active = false;
};

} // namespace panel
