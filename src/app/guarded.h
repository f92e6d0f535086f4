#pragma once
// Handlers run from the event loop must not let an exception escape: it
// would end the program. Errors a handler reports to the user are caught and
// shown inside it; whatever is left is dropped here.

template <typename F>
void guarded(F&& f) noexcept
{
    try {
        f();
    } catch (...) {
    }
}

// The same, as a slot to connect a signal to.
template <typename F>
auto guardedSlot(F f)
{
    return [f]() mutable { guarded(f); };
}

#include <QObject>

// Connects a signal to a handler of `owner` that takes no arguments, guarded.
template <typename Owner, typename Sender, typename Signal>
void bindGuarded(Owner* owner, Sender* sender, Signal signal, void (Owner::*handler)())
{
    QObject::connect(sender, signal, owner, guardedSlot([owner, handler] { (owner->*handler)(); }));
}
