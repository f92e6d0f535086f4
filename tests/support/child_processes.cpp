#include "support/child_processes.h"

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

QList<pid_t> childProcesses(pid_t parent, const QByteArray& name)
{
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = pid_t(entry.toInt(&isPid));
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and ")".
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open || line.mid(open + 1, close - open - 1) != name)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 2 || fields[1].toInt() != parent)
            continue;
        if (fields[0] == "Z") {
            if (parent == ::getpid())
                ::waitpid(pid, nullptr, WNOHANG);
            continue;
        }
        found << pid;
    }
    return found;
}
