#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a fresh temporary folder for its lifetime, so tests never touch
// the real home. The runtime folder (single-instance socket and lock) is user-only, as XDG requires.
class TempHomeFixture
{
public:
    TempHomeFixture();
    ~TempHomeFixture();
    TempHomeFixture(const TempHomeFixture &) = delete;
    TempHomeFixture &operator=(const TempHomeFixture &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString home() const { return m_dir.path(); }
    QString configHome() const { return home() + "/.config"; }
    QString runtimeDir() const { return home() + "/.runtime"; }

private:
    void setVar(const char *name, const QString &value);

    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;   // name, old value ("\0" marks unset)
};
