#pragma once
// The processes a process has started, as the system lists them.

#include <QByteArray>
#include <QList>

#include <sys/types.h>

// The running processes named `name` whose parent is `parent`. When the
// parent is this process, those of them that have ended are reaped here (a
// subreaper's orphans are its own to reap).
QList<pid_t> childProcesses(pid_t parent, const QByteArray& name);
