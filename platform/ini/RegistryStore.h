#pragma once
#include <QString>
#include <functional>
#include <optional>

class IniFile;

// Stand-in for the current user's registry: one INI file whose sections are key paths below
// HKEY_CURRENT_USER (e.g. "Software\Pennalow8\FormDataQuillmark\CQMMain") and whose keys are
// value names.
// Every write is saved at once, as the registry would be; a write that could not be saved returns
// false, leaves the file as it was, and errorString() says why.
class RegistryStore
{
public:
    // The store file under the user's configuration folder.
    static QString defaultPath();
    explicit RegistryStore(const QString &path = defaultPath());

    bool keyExists(const QString &keyPath) const;
    bool createKey(const QString &keyPath);
    bool valueExists(const QString &keyPath, const QString &name) const;

    std::optional<int> readInteger(const QString &keyPath, const QString &name) const;
    std::optional<QString> readString(const QString &keyPath, const QString &name) const;
    bool writeInteger(const QString &keyPath, const QString &name, int value);
    bool writeString(const QString &keyPath, const QString &name, const QString &value);

    QString path() const { return m_path; }
    // Why the last failed write failed.
    QString errorString() const { return m_error; }

private:
    bool saveWith(const std::function<void(IniFile &)> &change);

    QString m_path;
    QString m_error;
};
