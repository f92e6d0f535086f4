#include "support/program_writes.h"

#include "radio/query_order.h"
#include "radio/radio_port.h"

ProgramWrites::ProgramWrites(RadioPort* port)
{
    connect(port, &RadioPort::commandWritten, this,
            [this](const QByteArray& bytes) { m_writes.append({polling::steadyMs(), bytes}); });
}

qint64 ProgramWrites::gap(const QByteArray& first, const QByteArray& second) const
{
    const auto is = [](const QByteArray& written, const QByteArray& command) {
        return written == command || written == ';' + command;
    };
    qint64 firstAt = -1;
    qint64 gap = -1;
    for (const auto& [at, bytes] : m_writes) {
        if (is(bytes, first))
            firstAt = at;
        else if (is(bytes, second) && firstAt >= 0)
            gap = at - firstAt;
    }
    return gap;
}
