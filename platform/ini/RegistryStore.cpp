/*
 * Keeps registry-like keys and values in an INI file, holding only the path and the last error
 * between calls. Each read builds a new IniFile, so it sees what is on the disk at that moment.
 * Each write goes through saveWith(), which loads the file, applies one change and saves the
 * result.
 */
#include "platform/ini/RegistryStore.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <functional>

QString RegistryStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/quillmark-registry.ini");
}

RegistryStore::RegistryStore(const QString &path)
    : m_path(path)
{
}

// Writes go straight to disk, as the registry would keep them.
bool RegistryStore::saveWith(const std::function<void(IniFile &)> &change)
{
    // The folder has to exist before save() can make its side file there.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    IniFile ini(m_path);
    change(ini);
    if (ini.save())
        return true;
    m_error = ini.errorString();
    return false;
}

namespace {
// The added backslash keeps siblings apart: "Software\AB" is not below "Software\A".
bool isBelow(const QString &section, const QString &keyPath)
{
    return section.compare(keyPath, Qt::CaseInsensitive) == 0
           || section.startsWith(keyPath + QLatin1Char('\\'), Qt::CaseInsensitive);
}
}

// A parent counts as present through its subkeys: a section "A\B" makes "A" exist without a
// section of its own.
bool RegistryStore::keyExists(const QString &keyPath) const
{
    const QStringList sections = IniFile(m_path).sections();
    return std::any_of(sections.begin(), sections.end(),
                       [&](const QString &s) { return isBelow(s, keyPath); });
}

bool RegistryStore::createKey(const QString &keyPath)
{
    // Asks for the exact section, unlike keyExists(), so a key known only through its subkeys
    // still gets its own.
    if (IniFile(m_path).sectionExists(keyPath))
        return true;
    return saveWith([&](IniFile &ini) {
        // An empty section still marks the key as present.
        ini.writeString(keyPath, QStringLiteral("@"), QString());
        ini.deleteKey(keyPath, QStringLiteral("@"));
    });
}

bool RegistryStore::valueExists(const QString &keyPath, const QString &name) const
{
    return IniFile(m_path).valueExists(keyPath, name);
}

std::optional<int> RegistryStore::readInteger(const QString &keyPath, const QString &name) const
{
    const IniFile ini(m_path);
    if (!ini.valueExists(keyPath, name))
        return std::nullopt;
    bool ok = false;
    // Reads decimal only, unlike IniFile::readInteger(): "$1F" gives nullopt here.
    const int v = ini.readString(keyPath, name).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<QString> RegistryStore::readString(const QString &keyPath, const QString &name) const
{
    const IniFile ini(m_path);
    if (!ini.valueExists(keyPath, name))
        return std::nullopt;
    // A value that is present but empty comes back as an empty string, not as nullopt.
    return ini.readString(keyPath, name);
}

bool RegistryStore::writeInteger(const QString &keyPath, const QString &name, int value)
{
    return saveWith([&](IniFile &ini) { ini.writeInteger(keyPath, name, value); });
}

bool RegistryStore::writeString(const QString &keyPath, const QString &name, const QString &value)
{
    return saveWith([&](IniFile &ini) { ini.writeString(keyPath, name, value); });
}
