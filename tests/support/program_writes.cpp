/*
 * Records each command the program writes to a RadioPort together with the steady-clock time it
 * was written, so gap can measure pauses between commands. whenWritten instead watches for one
 * command and posts an action.
 */
#include "support/program_writes.h"

#include "radio/query_order.h"
#include "radio/radio_port.h"

#include <QPointer>
#include <QTimer>
#include <memory>

ProgramWrites::ProgramWrites(RadioPort* port)
{
    connect(port, &RadioPort::commandWritten, this,
            [this](const QByteArray& bytes) { m_writes.append({polling::steadyMs(), bytes}); });
}

qint64 ProgramWrites::gap(const QByteArray& first, const QByteArray& second) const
{
    const auto is = [](const QByteArray& written, const QByteArray& command) {
        // An exact match is needed here, with or without a leading ";", unlike whenWritten's
        // prefix test.
        return written == command || written == ';' + command;
    };
    qint64 firstAt = -1;
    qint64 gap = -1;
    // Each write of first resets the start, and each later write of second overwrites gap. For
    // example, A@100, B@150, A@300, B@420 give 120.
    for (const auto& [at, bytes] : m_writes) {
        if (is(bytes, first))
            firstAt = at;
        else if (is(bytes, second) && firstAt >= 0)
            gap = at - firstAt;
    }
    return gap;
}

void whenWritten(RadioPort* port, QObject* owner, const QByteArray& command, std::function<void()> action)
{
    // The connection sits in a shared pointer that the lambda copies, so the lambda can disconnect
    // itself on the first match. The zero-time timer runs the action outside the signal, and the
    // action is dropped if owner is destroyed first.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(port, &RadioPort::commandWritten, owner,
                                   [owner, command, action, connection](const QByteArray& bytes) {
                                       if (!bytes.startsWith(command) && !bytes.startsWith(';' + command))
                                           return;
                                       QObject::disconnect(*connection);
                                       QTimer::singleShot(0, owner, action);
                                   });
}
