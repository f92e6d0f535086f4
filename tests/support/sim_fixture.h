#pragma once
// The whole program connected to the simulated radio: a private settings
// folder, the simulator behind a stable link that CORVANE_EXTRA_PORTS names,
// and the link stored as the last port, so Connect opens it.

#include <QByteArray>
#include <QString>

#include <functional>

#include "sim/radio_sim.h"
#include "support/app_fixture.h"

class SimFixture : public AppFixture
{
public:
    // Starts the simulator (not yet the program).
    SimFixture();
    ~SimFixture();

    radiosim::RadioSim radio;
    QString portPath() const { return m_link; }

    // Starts the program with the simulator's port chosen (extra settings
    // lines may be given as INI text, e.g. "Last%20BaudRate=br_38400\n").
    void startProgram(const QString& extraIni = QString());
    // Only the settings startProgram writes: for the program run as a
    // process of its own, which finds this fixture's folder and port in the
    // environment it inherits.
    void writeProgramSettings(const QString& extraIni = QString());
    // Presses Connect and waits until the radio has named itself, the first
    // poll answer has been decoded and the connection-type test has run.
    // Returns false when the radio was not identified in time (the bound
    // only guards against a hang: a busy machine can take a while).
    bool connectAndIdentify(int timeoutMs = 15000);
    // Stops the poll and waits until the answer to the last query it wrote
    // has been decoded: from then on nothing of the poll is on its way to
    // the radio or back. Goes on after a while all the same, as the answer
    // may have been lost.
    void quietPoll();
    // Waits until the simulator has logged `command` (after `fromIndex`
    // entries), returns its index or -1 after the time-out.
    int waitForCommand(const QByteArray& command, int fromIndex = 0, int timeoutMs = 3000);
    // Waits until the program has sent `n` more poll frames (each ends with
    // "EX141;"); false after the time-out.
    bool waitForPolls(int n, int timeoutMs = 10000);
    // Runs `action` from the event loop as soon as the simulator has logged
    // `command` (after `fromIndex` entries): a way to act in the middle of
    // a dialogue the program is running. `owner` ends the watch with it.
    void whenLogged(QObject* owner, const QByteArray& command, int fromIndex, std::function<void()> action);

private:
    QString m_link;
    QByteArray m_oldExtraPorts;
    bool m_hadExtraPorts = false;
};
