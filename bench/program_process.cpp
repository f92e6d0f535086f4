/*
 * Launches the benchmark's program binary in its own process after writing a fresh INI file into a
 * temporary config directory, and stops it at destruction, first with terminate and then with
 * kill. cpuMsPerSecond reads per-thread CPU time of such a process before and after a sleep and
 * divides the difference by the wall time measured. It can also print a breakdown per thread.
 * haveDisplay guards the measurements that need an X display.
 */
#include "bench/program_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <chrono>
#include <cstdio>

#include "app/app_links.h"
#include "bench/bench.h"

namespace bench {

bool ProgramProcess::start(const QString& port, const QStringList& args, const QByteArray& extraSettings)
{
    QFile settings(m_config.filePath(QStringLiteral("Velmora.ini")));
    if (!settings.open(QIODevice::WriteOnly))
        return false;
    // The file is complete before the process starts, so the first read sees it whole. Spaces in
    // key names are written as %20, and extraSettings follows the baud line directly.
    settings.write("[General]\nLast%20Com%20Port=" + QFile::encodeName(port) + "\nLast%20BaudRate=br_38400\n"
                   + extraSettings);
    settings.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The program's config home is the temporary directory, so it reads the file written above.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    env.insert(QStringLiteral("CORVANE_EXTRA_PORTS"), port);
    // The built-in address, as a user's program asks it.
    env.remove(QLatin1String(links::UpdateEndpointVariable));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/corvane-bench-program"), args);
    // False when the settings file cannot be opened or when the launch does not finish within 10
    // s.
    return m_process.waitForStarted(10000);
}

ProgramProcess::~ProgramProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // the program's own close
    // Ten seconds are allowed for the program's own close, then kill with five more, so the
    // destructor waits about 15 s at most.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

namespace {

QByteArray threadName(long pid, long tid)
{
    QFile f(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(tid));
    // A thread that ended before its name could be read prints as "?".
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

} // namespace

double cpuMsPerSecond(long pid, int seconds)
{
    const auto cpu0 = threadCpuMs(pid);
    const auto t0 = std::chrono::steady_clock::now();
    QThread::sleep(unsigned(seconds));
    const auto cpu1 = threadCpuMs(pid);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Where the time went, for whoever looks for it: one line per thread.
    if (qEnvironmentVariableIsSet("CORVANE_BENCH_THREADS")) {
        for (const auto& [tid, now] : cpu1) {
            const auto was = cpu0.find(tid);
            // A thread that appeared during the sleep has no first sample and counts from zero.
            const double ms = now - (was == cpu0.end() ? 0.0 : was->second);
            std::fprintf(stderr, "  thread %ld %s: %.2f ms/s\n", tid, threadName(pid, tid).constData(), ms / s);
        }
    }
    // The wall time is measured rather than taken from `seconds`, because the sleep can run
    // longer. Example: 250 ms of CPU over 5.0 s gives 50 ms/s.
    return cpuMsBetween(cpu0, cpu1) / s;
}

bool haveDisplay(const QString& errorName)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    report(errorName, QStringLiteral("no X display (run through tools/bench.sh)"));
    return false;
}

} // namespace bench
