#pragma once
// Starts the whole program (its windows as at start) against a private settings
// folder, with message boxes, file dialogs and opened web pages recorded
// instead of shown. The update check, the map's tiles and the geolocation
// ask nobody: their addresses are empty unless a test points
// CORVANE_UPDATE_URL, CORVANE_TILE_URL or CORVANE_GEOLOCATION_URL at a
// server of its own (after making the fixture, before start()).

#include <QList>
#include <QTemporaryDir>
#include <QString>
#include <memory>

#include "app/dialogs.h"

class AppFixture
{
public:
    // Points XDG_CONFIG_HOME at a fresh temporary folder. The settings file
    // may be prepared with writeSettingsFile() before start().
    AppFixture();
    ~AppFixture();

    QString configDir() const { return m_dir.path(); }
    QString settingsPath() const;
    // Writes raw INI text as the settings file.
    void writeSettingsFile(const QString& iniText) const;
    // A value of the settings file as it stands (empty when absent).
    QString storedValue(const char* name) const;

    // Creates the windows made at start (Form1's creation reads the settings).
    void start();
    // Runs the main window's close sequence and deletes the windows.
    void stop();
    bool running() const { return m_running; }

    dialogs::Recorder recorder;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfigHome;
    bool m_hadConfigHome = false;
    // The network addresses emptied for the test, with what they were.
    struct SavedVariable
    {
        const char* name;
        bool had;
        QByteArray value;
    };
    QList<SavedVariable> m_savedVariables;
    bool m_running = false;
};
