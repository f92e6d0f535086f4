#pragma once
// The processes a process has started, as the system lists them.

#include <QByteArray>
#include <QList>
#include <optional>

#include <sys/types.h>

// What the system says of a process (/proc/<pid>/stat): its name, its state
// ("Z" once it has ended and waits for its parent) and its parent; nothing
// once it has gone altogether.
struct ProcessStat
{
    QByteArray name;
    QByteArray state;
    pid_t parent = 0;
};
std::optional<ProcessStat> processStat(pid_t pid);

// The running processes named `name` whose parent is `parent`. When the
// parent is this process, those of them that have ended are reaped here (a
// subreaper's orphans are its own to reap).
QList<pid_t> childProcesses(pid_t parent, const QByteArray& name);
