#pragma once
// Which query a decoded frame answers. The poll writes its queries without
// waiting and the radio answers them in order, but an answer can be lost,
// garbled or drained by a tool. A query left unanswered longer than
// LifetimeMs counts as lost, so that one lost answer does not shift every
// later frame onto the wrong query.

#include <QtGlobal>

#include <deque>

namespace polling {

class QueryOrder
{
public:
    // Longer than the slowest poll answer takes on the line (about 0.9 s at
    // 4800 baud).
    static constexpr qint64 LifetimeMs = 2000;

    // A query went out at nowMs; returns its number, counted from 1.
    quint64 sent(qint64 nowMs);
    // A frame answering a query was decoded at nowMs: the number of the
    // oldest query still waiting for its answer, or 0 when none is.
    quint64 answered(qint64 nowMs);
    // The number of the last query sent, 0 before the first.
    quint64 lastSent() const { return m_last; }

private:
    struct Waiting
    {
        quint64 number;
        qint64 sentMs;
    };
    std::deque<Waiting> m_waiting;
    quint64 m_last = 0;
};

// Milliseconds on a monotonic clock.
qint64 steadyMs();

} // namespace polling
