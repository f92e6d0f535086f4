#pragma once
// Taking the port from the poll for a dialogue of one's own, and giving it
// back. A PortHandOver is a lease: while one is held nothing else restarts
// the poll or writes to the port, a second lease is refused, and the port
// is given back exactly once, on every path out of the owner's code. No
// lease starts while this program keys the transmitter or owes its release
// (the owner's opener tells the user, see TForm1::transmitterBusy); a
// time-out that passes during a lease releases at its give-back, before
// the poll resumes.
//
//     PortHandOver lease;                 // stops the poll, drains the line
//     if (!lease.held()) return;          // someone else has the port
//     QByteArray answer = lease.exchange("PS;", 50, queryAnswerArriving);
//     // leaving the scope gives the port back

#include "radio/delay.h"

#include <QByteArray>
#include <functional>
#include <memory>

class RadioPort;
class TForm1;

// Said when a press would start a dialogue with the radio inside another's.
inline constexpr const char* PortBusyMessage =
    "Another dialogue with the radio is using the port. Try again when it has finished.";

class PortHandOver
{
public:
    struct Options
    {
        // The fixed wait after the poll has stopped, so that the answer to
        // the last poll arrives (500 ms in the menu editor's opener).
        int waitMs = 600;
        // The owning window's message-pumping interval.
        int pumpIntervalMs = ToolPumpMs;
        // Some owners stop the receive handler before the wait, not after.
        bool stopParsingBeforeWait = false;
        // Forget the frame the decoder was working on.
        bool clearWorkFrame = true;
        // After the fixed wait the line is drained until it has been quiet
        // this long, so the tail of a slow poll answer is never taken for
        // the owner's reply; the extra draining ends after maxDrainMs.
        int quietMs = 50;
        int maxDrainMs = 1500;
        // A short exchange the user types or the connection test makes may
        // run while the radio transmits; the time-out waits for its end.
        bool whileTransmitting = false;
    };

    PortHandOver();
    explicit PortHandOver(Options options);
    ~PortHandOver();
    PortHandOver(const PortHandOver&) = delete;
    PortHandOver& operator=(const PortHandOver&) = delete;

    // False when the lease was refused (another one is held, the radio is
    // keyed, or the program is closing); nothing was changed then.
    bool held() const { return m_held; }
    // False once the wait inside the take was cut short by the program's
    // close; the owner should stop at once.
    bool ready() const { return m_held && m_ready; }

    // One TimedExchange on the leased port.
    QByteArray exchange(const QByteArray& command, int waitMs, const AnswerArriving& arriving,
                        const std::function<bool()>& goesOn = {});
    // One query on the leased port, answered only by its own answer (see
    // AskRadio).
    QByteArray ask(const QByteArray& query, int waitMs, const std::function<bool()>& goesOn = {});

    // Gives the port back now: RxParsingEnabled := 1 and the poll restarts,
    // unless the connection was closed meanwhile. Later calls do nothing.
    void giveBack();

    // Whether any lease is held now.
    static bool leased();

private:
    void take();

    Options m_options;
    TForm1* m_form = nullptr;
    std::weak_ptr<int> m_formAlive;
    bool m_held = false;
    bool m_ready = false;
};

// Settle the line (SettleLine: a late answer to an earlier query is
// dropped, not taken for this command's), write the command in one write,
// wait a fixed time processing messages at the owner's interval, and take
// everything that has arrived as the answer, read on while `arriving` says
// it is not complete (see AwaitAnswer).
QByteArray TimedExchange(RadioPort* port, const QByteArray& command, int waitMs, int pumpIntervalMs,
                         const AnswerArriving& arriving, const std::function<bool()>& goesOn = {});
