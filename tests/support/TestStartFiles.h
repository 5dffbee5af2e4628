#pragma once
// Header only: it needs the template folder each test program is built with (QM_TEMPLATE_DIR) and
// the welcome model of the program under test.
#include "app/dialogs/qmbFileNew.h"
#include "app/dialogs/qmbWelcomeModel.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A template built next to the program (qmz.qmd, qmz.qmv).
inline QString BuiltTemplate(const QString &name)
{
    return QStringLiteral(QM_TEMPLATE_DIR "/") + name;
}

// A copy of a built template at path that the owner may write. False when the copy failed.
inline bool CopyTemplate(const QString &name, const QString &path)
{
    const bool copied = QFile::copy(BuiltTemplate(name), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return copied;
}

// A new data file at path: a copy of the empty template.
inline bool CopyEmptyDataFile(const QString &path)
{
    return CopyTemplate(QStringLiteral("qmz.qmd"), path);
}

// Writes "lqz-first.js" with "Show on startup" off, so a start goes on without the welcome dialog
// (which would wait for an answer). False when the file could not be written.
inline bool SwitchOffWelcomeDialog()
{
    TWelcomeModel welcome;
    welcome.setCbshowonstartup(false);
    return welcome.savetofile();
}

// A temporary program folder with copies of the named built templates; the program takes its
// templates from there while this lives.
class ProgramFolderFixture
{
public:
    explicit ProgramFolderFixture(const QStringList &templates)
    {
        for (const QString &name : templates)
            m_copied = QFile::copy(BuiltTemplate(name), filePath(name)) && m_copied;
        SetTemplateFolder(m_dir.path());
    }
    ~ProgramFolderFixture() { SetTemplateFolder(QString()); }
    ProgramFolderFixture(const ProgramFolderFixture &) = delete;
    ProgramFolderFixture &operator=(const ProgramFolderFixture &) = delete;

    // Every template was copied.
    bool isValid() const { return m_dir.isValid() && m_copied; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_copied = true;
};
