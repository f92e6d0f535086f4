// corvane-bench [suite ...]: runs the named suites (all when none is named)
// and prints their figures. "--list" names the suites; "--child NAME" is how
// a suite starts this program again as a process to be measured.

#include "bench/bench.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <map>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace bench {

namespace {
// The map is a function-local static so that the registrar objects of other source files, built
// before main in no set order, find it already constructed. Keyed by std::string, it lists and
// runs suites in name order, and a second suite of the same name replaces the first.
std::map<std::string, Suite>& suites()
{
    static std::map<std::string, Suite> all;
    return all;
}

std::map<std::string, Child>& children()
{
    static std::map<std::string, Child> all;
    return all;
}
} // namespace

Registrar::Registrar(const char* name, Suite suite) { suites()[name] = suite; }
ChildRegistrar::ChildRegistrar(const char* name, Child child) { children()[name] = child; }

void report(const QString& name, const QString& value)
{
    std::printf("%s=%s\n", qPrintable(name), qPrintable(value));
    std::fflush(stdout);
}

void report(const QString& name, double value)
{
    // Three decimals below 10 and one from 10 up: 0.12345 prints "0.123", 42.56 prints "42.6".
    report(name, QString::number(value, 'f', value < 10 ? 3 : 1));
}

double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Seconds and microseconds are summed apart: 1 s user, 0 s system, 500000 and 250000 µs give
    // 1000 + 750 = 1750 ms.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0
        + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

long residentKb(long pid)
{
    QFile f(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmRSS:   12345 kB"; a missing line or unreadable file, a process
    // already gone say, gives 0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

double otherProcessCpuMs(long pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // With the cut starting at the state field, indexes 11 and 12 are the stat line's fourteenth
    // and fifteenth fields; a shorter line reads as 0.
    if (fields.size() < 13)
        return 0;
    const double ticks = fields[11].toDouble() + fields[12].toDouble(); // utime, stime
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

std::map<long, double> threadCpuMs(long pid)
{
    std::map<long, double> out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        // The first number in schedstat is the thread's time on the CPU in ns; a thread that ended
        // after the listing fails to open and is skipped.
        const double ns = f.readAll().split(' ').value(0).toDouble(&ok);
        if (ok)
            out[task.toLong()] = ns / 1e6;
    }
    return out;
}

double cpuMsBetween(const std::map<long, double>& before, const std::map<long, double>& after)
{
    double ms = 0;
    for (const auto& [tid, now] : after) {
        const auto was = before.find(tid);
        // A thread absent from the first snapshot counts from zero: before {10: 50}, after {10:
        // 80, 11: 5} gives 30 + 5 = 35 ms.
        ms += now - (was == before.end() ? 0.0 : was->second);
    }
    return ms;
}

} // namespace bench

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList wanted = QApplication::arguments().mid(1);
    // Only as the first argument does "--child" run a child; the arguments after its name go to
    // it, and its return value is the exit code.
    if (wanted.value(0) == QLatin1String("--child")) {
        const auto child = bench::children().find(wanted.value(1).toStdString());
        if (child == bench::children().end()) {
            std::fprintf(stderr, "corvane-bench: no child named %s\n", qPrintable(wanted.value(1)));
            return 2;
        }
        return child->second(wanted.mid(2));
    }
    if (wanted.contains(QStringLiteral("--list"))) {
        for (const auto& [name, suite] : bench::suites())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    // Every unknown name is reported before exiting with 2, so one misspelt suite means none runs.
    int unknown = 0;
    for (const QString& w : wanted)
        if (!bench::suites().count(w.toStdString())) {
            std::fprintf(stderr, "corvane-bench: no suite named %s\n", qPrintable(w));
            ++unknown;
        }
    if (unknown)
        return 2;
    // Going over the map rather than over the arguments runs each suite at most once, in name
    // order, whatever order or repeats were given.
    for (const auto& [name, suite] : bench::suites())
        if (wanted.isEmpty() || wanted.contains(QString::fromStdString(name)))
            suite();
    return 0;
}
