#pragma once
// The program (corvane-bench-program, beside the benchmark) in a process of
// its own under the X display, measured from outside as the system sees it.
//
// It starts with the settings of a first start, so that what a user's
// program costs is measured: the update check on at its built-in https
// address (without a network it fails, after the TLS stack was loaded, as
// on a machine that starts without one). Only the port (also offered
// through CORVANE_EXTRA_PORTS) and its 38400 baud are stored beforehand.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace bench {

class ProgramProcess
{
public:
    // `extraSettings`: more INI lines of the [General] group.
    bool start(const QString& port, const QStringList& args, const QByteArray& extraSettings = {});
    ~ProgramProcess();
    long pid() const { return long(m_process.processId()); }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_config;
    QProcess m_process;
};

// CPU time of the process per second of wall time over the next `seconds`.
double cpuMsPerSecond(long pid, int seconds);

// Whether an X display is there; reports `errorName` when not.
bool haveDisplay(const QString& errorName);

} // namespace bench
