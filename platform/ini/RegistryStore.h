#pragma once
#include <QString>
#include <optional>

// Stand-in for the current user's registry: one INI file whose sections are key paths below
// HKEY_CURRENT_USER (e.g. "Software\Pennalow8\FormDataQuillmark\CQMMain") and whose keys are
// value names.
// Every write is saved at once, as the registry would be.
class RegistryStore
{
public:
    // The store file under the user's configuration folder.
    static QString defaultPath();
    explicit RegistryStore(const QString &path = defaultPath());

    bool keyExists(const QString &keyPath) const;
    void createKey(const QString &keyPath);
    bool valueExists(const QString &keyPath, const QString &name) const;

    std::optional<int> readInteger(const QString &keyPath, const QString &name) const;
    std::optional<QString> readString(const QString &keyPath, const QString &name) const;
    void writeInteger(const QString &keyPath, const QString &name, int value);
    void writeString(const QString &keyPath, const QString &name, const QString &value);

    QString path() const { return m_path; }

private:
    QString m_path;
};
