#pragma once
// A tool window that owns the radio's port while it is shown: its opener
// takes the lease (takePort), the window's close gives it back. Its radio
// sequences wait with messages pumping, so a second press, the window's
// close or the program's close can happen inside one: a Sequence holds the
// window's gate (one sequence at a time, the guarded controls disabled
// meanwhile) and tells it to stop once the window has closed, so that
// nothing is written after the close.

#include "radio/delay.h"
#include "radio/sequence_gate.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class PortHandOver;
class RadioPort;

class PortToolWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PortToolWindow(QWidget* parent = nullptr);
    ~PortToolWindow() override;

    // Takes the port from the poll for the time the window is shown (the
    // opener calls it while the port is open). False when it was refused.
    bool takePort();
    // True while a sequence runs.
    bool sequenceRunning() const { return m_gate.running(); }
    // True once FormShow has finished for this showing.
    bool openingDone() const { return m_openingDone; }

    virtual void FormShow() = 0;
    virtual void FormClose() = 0;
    void done(int result) override;

protected:
    // One sequence at a time (a press inside another's wait is refused);
    // ends at its next step once the window closed, and never touches a
    // window that is gone.
    class Sequence
    {
    public:
        explicit Sequence(PortToolWindow* window);
        ~Sequence();
        Sequence(const Sequence&) = delete;
        Sequence& operator=(const Sequence&) = delete;
        bool started() const { return bool(m_hold); }
        // Waits with the tool windows' message pump, then tells whether the
        // sequence may go on.
        bool wait(int ms);
        // Asks one query (see AskRadio), waiting at least `ms`: its own
        // answer, "?;" or nothing. The caller asks alive() afterwards.
        QByteArray ask(const QByteArray& query, int ms);
        bool alive() const;

    private:
        QPointer<PortToolWindow> m_window;
        unsigned m_session;
        SequenceGate::Hold m_hold;
    };

    // The port, while this window holds it and it is open; else null.
    RadioPort* port() const;
    // Ends the window's session: running sequences stop, the port goes back.
    void givePortBack();
    void showEvent(QShowEvent* event) override;
    // The controls a sequence disables are registered here.
    SequenceGate& gate() { return m_gate; }

private:
    std::unique_ptr<PortHandOver> m_lease;
    SequenceGate m_gate;
    unsigned m_session = 0;
    bool m_openingDone = false;
};
