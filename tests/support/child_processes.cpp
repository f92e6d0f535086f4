/*
 * Finds a process's children by name by reading /proc. processStat() parses one stat file.
 * childProcesses() runs every numeric /proc entry through it, keeps the entries whose name and
 * parent match, and reaps zombies only when the parent is this process.
 */
#include "support/child_processes.h"

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

std::optional<ProcessStat> processStat(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold blanks and ")".
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('(');
    // The name runs from the first "(" to the last ")". For "42 (a) b) S 1 …" the name is "a) b",
    // and the fields after it are "S" and "1".
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    return ProcessStat{line.mid(open + 1, close - open - 1), fields[0], pid_t(fields[1].toInt())};
}

QList<pid_t> childProcesses(pid_t parent, const QByteArray& name)
{
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        // Entries that are not numbers, such as "self", are skipped.
        const pid_t pid = pid_t(entry.toInt(&isPid));
        if (!isPid)
            continue;
        const auto stat = processStat(pid);
        if (!stat || stat->name != name || stat->parent != parent)
            continue;
        // An ended process is never counted. WNOHANG means reaping it here never blocks.
        if (stat->state == "Z") {
            if (parent == ::getpid())
                ::waitpid(pid, nullptr, WNOHANG);
            continue;
        }
        found << pid;
    }
    return found;
}
