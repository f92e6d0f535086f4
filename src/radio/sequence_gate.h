#pragma once
// One dialogue with the radio at a time in a window.
//
// A window's radio sequence (a read, a write, the hand-over, and the waits
// between them) processes window messages while it waits, so a click, a key
// or a timer of the same window can run inside it. Started there, a second
// sequence would ask its queries between the first one's query and answer,
// or write a value the user never chose (the other equalizer set's values
// decoded under the wrong button, then written back by the sliders).
//
// A window keeps one gate. A sequence holds it from its first command to its
// last (across a timer that continues it, if need be); while it is held the
// controls that start a sequence are disabled, so a press cannot happen, and
// a handler that runs all the same (a key, a value set by code, a radio
// button checked by code) finds the gate held and is refused: it puts its
// control back and writes nothing. A sequence that needs another's steps (a
// preset's writes, the opening's set read) calls them directly, never
// through a control's signal.
//
//     SequenceGate::Hold hold = gate.start();
//     if (!hold)
//         return;          // another sequence runs: refused
//     ... ask, wait, write ...
//     // leaving the scope frees the gate and gives the controls back

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>

class SequenceGate
{
    struct State;

public:
    SequenceGate();
    ~SequenceGate();
    SequenceGate(const SequenceGate&) = delete;
    SequenceGate& operator=(const SequenceGate&) = delete;

    // A sequence's hold on the gate; empty when the gate was taken. Frees the
    // gate when it goes (or on release()), once.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        explicit operator bool() const;
        void release();

    private:
        friend class SequenceGate;
        std::weak_ptr<State> m_state;
        unsigned m_id = 0;
    };

    // The controls that start a sequence: disabled while one runs.
    void guard(std::initializer_list<QWidget*> controls);
    void guard(const QList<QWidget*>& controls);
    // How the window itself wants a guarded control enabled; while a
    // sequence runs, that applies when it ends.
    void setEnabled(QWidget* control, bool on);
    // The state setEnabled last asked for (the control's own when none).
    bool enabledWanted(QWidget* control) const;

    // Starts a sequence unless one runs. The controls in `keptUsable` stay
    // as they are (a slider whose drag is the sequence).
    Hold start(std::initializer_list<QWidget*> keptUsable = {});
    bool running() const;

    // Runs `action` once no sequence runs: at once when the gate is free,
    // else right after the running sequence has ended (a close that must
    // not write between another sequence's query and its answer).
    void whenFree(std::function<void()> action);

private:
    std::shared_ptr<State> m_state;
};
