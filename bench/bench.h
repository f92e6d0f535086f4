#pragma once
// The benchmark program: every figure the project keeps an eye on, printed
// one per line as "name=value". Each area adds its own file to bench/ with
// one or more suites:
//
//     BENCH_SUITE(menu_editor)
//     {
//         bench::report("menu_read_all_s", seconds);
//     }
//
// Figures are never asserted here or in the tests: the numbers are read by
// people, against the targets the README lists.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace bench {

using Suite = void (*)();

struct Registrar
{
    Registrar(const char* name, Suite suite);
};

// Entry points of child processes: "corvane-bench --child NAME [ARG ...]"
// runs one in place of the suites, so that a suite can start a program as a
// process of its own and measure it from outside (CPU and memory in /proc).
using Child = int (*)(const QStringList& args);

struct ChildRegistrar
{
    ChildRegistrar(const char* name, Child child);
};

// Prints "name=value" at once (flushed), so a long run shows its progress.
void report(const QString& name, double value);
void report(const QString& name, const QString& value);

// Median of `rounds` timings of f(), in microseconds.
template <typename F>
double medianUs(int rounds, F&& f)
{
    std::vector<double> us;
    us.reserve(std::size_t(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
    return us[us.size() / 2];
}

// CPU time (user + system) of this process so far, in milliseconds.
double processCpuMs();
// Resident set size of a process (0 = this one), in KiB.
long residentKb(long pid = 0);
// CPU time of another process so far, from /proc, in milliseconds.
double otherProcessCpuMs(long pid);
// Run time of each live thread of another process (thread id -> ms), from
// the kernel's nanosecond counts: /proc/<pid>/stat counts 10 ms ticks, too
// coarse for a program that idles at a fraction of a millisecond a second.
std::map<long, double> threadCpuMs(long pid);
// CPU time spent between two such snapshots by the threads alive at the
// second; a thread that ended in between (an idle pool thread, say) drops out
// instead of making the difference negative.
double cpuMsBetween(const std::map<long, double>& before, const std::map<long, double>& after);

} // namespace bench

#define BENCH_CHILD(name)                                             \
    static int bench_child_##name(const QStringList& args);           \
    static const bench::ChildRegistrar bench_child_registrar_##name(#name, bench_child_##name); \
    static int bench_child_##name(const QStringList& args)

#define BENCH_SUITE(name)                                             \
    static void bench_suite_##name();                                 \
    static const bench::Registrar bench_registrar_##name(#name, bench_suite_##name); \
    static void bench_suite_##name()
