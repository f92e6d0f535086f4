#include "radio/line_ledger.h"

#include "radio/framing.h"
#include "radio/radio_port.h"

#include <chrono>

namespace {
// Enough for every command that can be on its way within the bound: the
// poll writes 43 a tick, at most eight ticks a second.
constexpr std::size_t MaxWritten = 1024;
// A frame's beginning longer than this is no answer of the radio's.
constexpr qsizetype MaxCarry = 512;
} // namespace

qint64 lineClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LineLedger::LineLedger(QObject* parent) : QObject(parent) {}

LineLedger* LineLedger::of(RadioPort* port)
{
    if (!port)
        return nullptr;
    if (auto* ledger = port->findChild<LineLedger*>(QString(), Qt::FindDirectChildrenOnly))
        return ledger;
    auto* ledger = new LineLedger(port);
    connect(port, &RadioPort::commandWritten, ledger, &LineLedger::noteWritten);
    return ledger;
}

void LineLedger::noteWritten(const QByteArray& bytes)
{
    const qint64 now = lineClockMs();
    for (const QByteArray& command : framing::splitCommands(bytes))
        m_written.push_back({m_nextSeq++, now, command, false});
    while (m_written.size() > MaxWritten)
        m_written.pop_front();
    prune();
}

void LineLedger::prune()
{
    const qint64 lost = lineClockMs() - LateAnswerBoundMs;
    while (!m_written.empty() && m_written.front().atMs < lost)
        m_written.pop_front();
}

int LineLedger::pendingBefore(quint64 seq)
{
    prune();
    int n = 0;
    for (const Written& w : m_written)
        if (w.seq < seq)
            ++n;
    return n;
}

void LineLedger::expectAnswer(quint64 seq)
{
    for (Written& w : m_written)
        if (w.seq == seq)
            w.owed = true;
}

void LineLedger::expectAnswersLike(const QByteArray& query)
{
    prune();
    const QByteArray head = framing::answerHead(query);
    if (head.isEmpty())
        return;
    for (Written& w : m_written)
        if (framing::answerHead(w.command) == head)
            w.owed = true;
}

bool LineLedger::owesAnswer()
{
    prune();
    for (const Written& w : m_written)
        if (w.owed)
            return true;
    return false;
}

void LineLedger::forgetAllButOwed()
{
    prune();
    std::erase_if(m_written, [](const Written& w) { return !w.owed; });
    m_carry.clear();
}

void LineLedger::take(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_carry += bytes;
    qsizetype p = 0;
    while (p < m_carry.size()) {
        const QByteArrayView rest = QByteArrayView(m_carry).sliced(p);
        const qsizetype size = framing::frameSize(rest);
        if (size == 0)
            break;
        frameRead(rest.first(size));
        p += size;
    }
    m_carry.remove(0, p);
    if (m_carry.size() > MaxCarry)
        m_carry.clear();
}

void LineLedger::frameRead(QByteArrayView frame)
{
    prune();
    if (m_written.empty())
        return;
    if (frame == "?;") {
        // The refusal of the oldest command still waiting: which one the
        // radio refused is not known, only that one fewer may be refused.
        m_written.pop_front();
        return;
    }
    // The radio answers in order: the oldest command this frame can answer
    // is the one it answers, and every command before that is done with.
    // A query known to wait for its answer comes first: the same letters
    // written earlier may have had their answer taken by a reader that
    // keeps no ledger, or be a set command that answers nothing.
    const auto answered = [&](bool owedOnly) {
        for (auto it = m_written.begin(); it != m_written.end(); ++it) {
            if ((!owedOnly || it->owed) && framing::frameAnswers(it->command, frame)) {
                m_written.erase(m_written.begin(), it + 1);
                return true;
            }
        }
        return false;
    };
    if (!answered(true))
        answered(false);
}
