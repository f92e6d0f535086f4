#include "support/app_fixture.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "app/forms.h"
#include "platform/settings_store.h"

AppFixture::AppFixture()
{
    m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    m_hadUpdateUrl = qEnvironmentVariableIsSet("CORVANE_UPDATE_URL");
    m_oldUpdateUrl = qgetenv("CORVANE_UPDATE_URL");
    qputenv("CORVANE_UPDATE_URL", QByteArray());
    dialogs::installRecorder(&recorder);
}

AppFixture::~AppFixture()
{
    if (m_running)
        stop();
    dialogs::installRecorder(nullptr);
    if (m_hadConfigHome)
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
    if (m_hadUpdateUrl)
        qputenv("CORVANE_UPDATE_URL", m_oldUpdateUrl);
    else
        qunsetenv("CORVANE_UPDATE_URL");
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
    if (!m_running)
        return;
    // The close sequence runs whether or not the window was ever shown.
    Form1->FormClose();
    destroyAllForms();
    m_running = false;
}
