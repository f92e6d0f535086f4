/*
 * Keeps the settings in one QSettings INI file at a fixed path in the user's config folder. A
 * store is usable only when that file existed or could be created; otherwise every reader reports
 * absence and every writer does nothing. Changes are flushed by sync() or by the destructor.
 */
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

QString SettingsStore::filePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // When Qt reports no writable config location, ~/.config is used.
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/Velmora.ini");
}

bool SettingsStore::keyExists() { return QFileInfo::exists(filePath()); }

SettingsStore::SettingsStore(bool create)
{
    const QString path = filePath();
    if (!QFileInfo::exists(path)) {
        if (!create)
            return;
        // The empty file is made first so that QSettings works on an existing file; a failed
        // mkpath shows up as the open failing, which leaves m_settings null and isOpen() false.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.close();
    }
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

SettingsStore::~SettingsStore()
{
    if (m_settings)
        m_settings->sync();
}

bool SettingsStore::contains(const QString& name) const
{
    return m_settings && m_settings->contains(name);
}

std::optional<QString> SettingsStore::read(const QString& name) const
{
    if (!contains(name))
        return std::nullopt;
    const QVariant v = m_settings->value(name);
    // A hand-edited value with unquoted commas comes back as a list.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void SettingsStore::write(const QString& name, const QString& value)
{
    if (m_settings)
        m_settings->setValue(name, value);
}

void SettingsStore::remove(const QString& name)
{
    if (m_settings)
        m_settings->remove(name);
}

QString SettingsStore::saveFailedMessage()
{
    return QStringLiteral("The settings could not be saved to ") + QDir::toNativeSeparators(filePath())
           + QLatin1Char('.');
}

bool SettingsStore::sync()
{
    if (!m_settings)
        return false;
    m_settings->sync();
    // Reports the last flush: a file that could not be written or read as INI gives false.
    return m_settings->status() == QSettings::NoError;
}
