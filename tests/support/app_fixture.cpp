/*
 * Prepares and restores the environment the whole program runs in under test. The constructor
 * saves XDG_CONFIG_HOME and three address variables, points the first at the temporary folder,
 * empties the others and installs the dialog recorder. The destructor stops a running program
 * first and then undoes each of those changes. Settings are read and written at the same file path
 * the program uses.
 */
#include "support/app_fixture.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "app/forms.h"
#include "app/update_check.h"
#include "platform/settings_store.h"

AppFixture::AppFixture()
{
    m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    // Each variable is left set but empty. Storing had and value lets the destructor restore
    // exactly whether it existed and what it held.
    for (const char* name : {"CORVANE_UPDATE_URL", "CORVANE_TILE_URL", "CORVANE_GEOLOCATION_URL"}) {
        m_savedVariables.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, QByteArray());
    }
    dialogs::installRecorder(&recorder);
    // A web request runs in a start of the program of its own: the
    // program's binary, not this test's.
    update::setRequestProgram(QStringLiteral(CORVANE_PROGRAM));
}

AppFixture::~AppFixture()
{
    // Stopping happens while the recorder is still installed, so dialogs raised by the close
    // sequence are recorded.
    if (m_running)
        stop();
    dialogs::installRecorder(nullptr);
    if (m_hadConfigHome)
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
    for (const SavedVariable& v : std::as_const(m_savedVariables)) {
        if (v.had)
            qputenv(v.name, v.value);
        else
            qunsetenv(v.name);
    }
}

QString AppFixture::settingsPath() const { return SettingsStore::filePath(); }

void AppFixture::writeSettingsFile(const QString& iniText) const
{
    QFile f(settingsPath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(iniText.toUtf8());
}

QString AppFixture::storedValue(const char* name) const
{
    QSettings s(settingsPath(), QSettings::IniFormat);
    return s.value(QLatin1String(name)).toString();
}

void AppFixture::start()
{
    createAllForms();
    m_running = true;
}

void AppFixture::stop()
{
    // A second stop() does nothing.
    if (!m_running)
        return;
    // The close sequence runs whether or not the window was ever shown.
    Form1->FormClose();
    destroyAllForms();
    m_running = false;
}
