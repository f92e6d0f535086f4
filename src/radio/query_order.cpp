#include "radio/query_order.h"

#include <chrono>

namespace polling {

quint64 QueryOrder::sent(qint64 nowMs)
{
    m_waiting.push_back({++m_last, nowMs});
    // Nothing answers that many queries at once; a line that is silent for
    // good must not grow the list.
    while (!m_waiting.empty() && nowMs - m_waiting.front().sentMs > LifetimeMs)
        m_waiting.pop_front();
    return m_last;
}

quint64 QueryOrder::answered(qint64 nowMs)
{
    while (!m_waiting.empty() && nowMs - m_waiting.front().sentMs > LifetimeMs)
        m_waiting.pop_front();
    if (m_waiting.empty())
        return 0;
    const quint64 number = m_waiting.front().number;
    m_waiting.pop_front();
    return number;
}

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace polling
