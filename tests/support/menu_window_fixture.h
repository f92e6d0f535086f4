#pragma once
// Driving the "Menu" window against the simulated radio.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include "support/sim_fixture.h"

// The program against the simulated radio, with no digital-mode program on
// the desktop and no exit of the test process, and a folder for menu files.
class MenuWindowFixture : public SimFixture
{
public:
    MenuWindowFixture();
    ~MenuWindowFixture();
    // Starts the program with the radio of this model and connects; true
    // once the radio has named itself and the port is free for the window.
    bool startConnected(const QByteArray& model = "0670");
    // Writes a file into the folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& data);
    QString filePath(const QString& name) const { return m_files.filePath(name); }

private:
    QTemporaryDir m_files;
};

namespace menuwindow {

// Presses "TRX Menu" and runs body while the window is shown; the window is
// closed afterwards whatever body did. False when the window never came up.
bool run(const std::function<void()>& body);
// Runs action once, from inside whatever wait is running, as soon as the
// radio has logged `command` (after log entry `from`).
void whenLogged(SimFixture& fx, const QByteArray& command, int from, std::function<void()> action);
// "Read all", returning when it has finished (false after the time-out).
bool readAll();
// No whole-grid operation running or pending.
bool idle();

// Value and stored answer of an item, from the window's rows.
QString shown(int item);
QString stored(int item);
// Puts an answer into the grid as a read would have.
void seed(int item, const QString& answer);
// Selects the grid row of an item.
void select(int item);

QList<QByteArray> commandsFrom(const SimFixture& fx, int index);
// The poll has the port back and the panel follows a frequency change.
bool panelFollowsTheRadio(SimFixture& fx);

} // namespace menuwindow
