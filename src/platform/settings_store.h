#pragma once
// The settings key "Velmora": one INI file in the user's config folder
// ($XDG_CONFIG_HOME/Velmora.ini). Every value is a string; a missing file is
// a missing key.

#include <QString>
#include <memory>
#include <optional>

class QSettings;

class SettingsStore
{
public:
    // Opens the key; with create = true a missing key is created first.
    // isOpen() tells whether the key exists (and so can be read or written).
    explicit SettingsStore(bool create);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static QString filePath();
    static bool keyExists();

    bool isOpen() const { return m_settings != nullptr; }
    bool contains(const QString& name) const;
    // The stored text, or nothing when the value does not exist.
    std::optional<QString> read(const QString& name) const;
    void write(const QString& name, const QString& value);
    void remove(const QString& name);
    // Flushes to disk; false when the file could not be written, also when
    // the store could not be opened at all (nothing written reached it).
    // The file is replaced as a whole or not at all.
    bool sync();
    // What the user is told when a save failed: names the file.
    static QString saveFailedMessage();

private:
    std::unique_ptr<QSettings> m_settings;
};
