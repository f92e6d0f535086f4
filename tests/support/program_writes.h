#pragma once
// When the program wrote each command to the radio, on the program's own
// clock. A pause the program makes between two commands is measured here,
// where it is made: the simulator may read the first command late on a busy
// machine, which shortens the pause it sees.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

#include <functional>

class RadioPort;

class ProgramWrites : public QObject
{
public:
    // Kept by the caller, so that what was written outlives the port.
    explicit ProgramWrites(RadioPort* port);

    // Milliseconds from the last write of `first` to the next write of
    // `second` after it, or -1 when they were not written so. A release
    // written on the way out, after a ";" of its own, counts as itself.
    qint64 gap(const QByteArray& first, const QByteArray& second) const;

private:
    QList<QPair<qint64, QByteArray>> m_writes;
};

// Runs `action` once, from the event loop, as soon as the program has
// written a command that starts with `command`: from the next pump of the wait that
// follows that write, so a test acts inside the program's sequence however
// late a busy machine lets the simulator read it. `owner` ends the watch.
void whenWritten(RadioPort* port, QObject* owner, const QByteArray& command, std::function<void()> action);
