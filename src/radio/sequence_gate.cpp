/*
 * Keeps the gate's state in one State that the gate owns and each Hold sees only through a weak
 * pointer, so a Hold that outlives its gate does nothing. start() numbers each sequence, disables
 * every guarded control not kept usable and notes the focused control. A Hold's release ends the
 * sequence only while its number is still the running one. Ending it restores each held control to
 * the state the window last wanted, returns the focus and then runs the queued whenFree actions.
 */
#include "radio/sequence_gate.h"

#include <QApplication>

#include <algorithm>
#include <utility>

struct SequenceGate::State
{
    struct Control
    {
        QPointer<QWidget> widget;
        bool wanted = true; // as the window wants it once the sequence ends
        bool held = false;  // disabled by the running sequence
    };

    QList<Control> controls;
    // running is the number of the sequence holding the gate, 0 when free; last is the number
    // handed out most recently.
    unsigned running = 0;
    unsigned last = 0;
    // The control that had the keyboard focus when the sequence disabled
    // it, and where the focus went then: the typing goes on where it was.
    QPointer<QWidget> focus;
    QPointer<QWidget> focusMovedTo;
    QList<std::function<void()>> whenFree;

    Control* find(const QWidget* w)
    {
        for (Control& c : controls)
            if (c.widget == w)
                return &c;
        return nullptr;
    }

    void end()
    {
        running = 0;
        for (Control& c : controls) {
            if (c.held && c.widget)
                c.widget->setEnabled(c.wanted);
            c.held = false;
        }
        // The focus returns only if it still sits where the disabling pushed it; a user who moved
        // it during the sequence keeps that choice.
        if (focus && focus->isEnabled() && focus->isVisible() && QApplication::focusWidget() == focusMovedTo)
            focus->setFocus();
        focus = nullptr;
        focusMovedTo = nullptr;
        // Each action may start a sequence of its own; one that finds the
        // gate taken again waits for that one's end.
        const QList<std::function<void()>> actions = std::exchange(whenFree, {});
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (running) {
                whenFree.append(actions.mid(i));
                return;
            }
            // An exception from one action is swallowed so the actions queued after it still run.
            try {
                actions[i]();
            } catch (...) {
            }
        }
    }
};

SequenceGate::SequenceGate() : m_state(std::make_shared<State>()) {}

SequenceGate::~SequenceGate() = default;

SequenceGate::Hold::Hold(Hold&& other) noexcept
    : m_state(std::move(other.m_state)), m_id(std::exchange(other.m_id, 0u))
{
}

SequenceGate::Hold& SequenceGate::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0u);
    }
    return *this;
}

SequenceGate::Hold::~Hold()
{
    release();
}

SequenceGate::Hold::operator bool() const
{
    const auto state = m_state.lock();
    return state && m_id != 0 && state->running == m_id;
}

void SequenceGate::Hold::release()
{
    const auto state = m_state.lock();
    // Both fields are cleared before end() runs, so a second release, or the destructor after
    // release(), does nothing.
    const unsigned id = std::exchange(m_id, 0u);
    m_state.reset();
    if (state && id != 0 && state->running == id)
        state->end();
}

void SequenceGate::guard(std::initializer_list<QWidget*> controls)
{
    guard(QList<QWidget*>(controls));
}

void SequenceGate::guard(const QList<QWidget*>& controls)
{
    for (QWidget* w : controls)
        if (w && !m_state->find(w))
            m_state->controls.append({w, true, false});
}

void SequenceGate::setEnabled(QWidget* control, bool on)
{
    // During a sequence the wish is only stored for end() to apply, because enabling now would
    // free a control the sequence holds.
    if (State::Control* c = m_state->find(control); c && c->held) {
        c->wanted = on;
        return;
    }
    if (control)
        control->setEnabled(on);
}

bool SequenceGate::enabledWanted(QWidget* control) const
{
    if (const State::Control* c = m_state->find(control); c && c->held)
        return c->wanted;
    return control && !control->testAttribute(Qt::WA_ForceDisabled);
}

SequenceGate::Hold SequenceGate::start(std::initializer_list<QWidget*> keptUsable)
{
    State& s = *m_state;
    if (s.running)
        return {};
    // Numbers skip 0, which means free: when last wraps from the largest unsigned to 0 it is
    // bumped once more to 1.
    s.running = ++s.last == 0 ? ++s.last : s.last;
    QWidget* focused = QApplication::focusWidget();
    for (State::Control& c : s.controls) {
        if (!c.widget || std::find(keptUsable.begin(), keptUsable.end(), c.widget.data()) != keptUsable.end())
            continue;
        // WA_ForceDisabled tells an explicit disable apart from one inherited from a disabled
        // parent, so end() restores what the control itself was set to.
        c.wanted = !c.widget->testAttribute(Qt::WA_ForceDisabled);
        c.held = true;
        if (focused && (focused == c.widget || c.widget->isAncestorOf(focused)))
            s.focus = focused;
        c.widget->setEnabled(false);
    }
    // Read after all the disabling, where Qt has moved the focus off the disabled control; end()
    // compares the focus against this.
    if (s.focus)
        s.focusMovedTo = QApplication::focusWidget();
    Hold hold;
    hold.m_state = m_state;
    hold.m_id = s.running;
    return hold;
}

bool SequenceGate::running() const
{
    return m_state->running != 0;
}

void SequenceGate::whenFree(std::function<void()> action)
{
    if (!action)
        return;
    if (!running()) {
        action();
        return;
    }
    m_state->whenFree.append(std::move(action));
}
