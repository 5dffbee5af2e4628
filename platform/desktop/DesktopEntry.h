#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Desktop entries (.desktop files) in the freedesktop.org Desktop Entry format.

// A value of type string or localestring: backslash, line breaks and tab escaped.
QString DesktopEntryString(const QString &value);
// One argument of the Exec key, before the string escaping: quoted when it holds a blank, a
// reserved character or non-ASCII text, with '"', '`', '$' and '\' escaped inside the quotes;
// '%' doubled, as a literal percent sign must be.
QString DesktopExecArgument(const QString &argument);
// The Exec value as it stands in the file: the quoted program and arguments, then the field
// code (such as "%f") unquoted when one is given.
QString DesktopExecValue(const QString &program, const QStringList &arguments,
                         const QString &fieldCode = {});

// A launcher of the program.
struct TDesktopEntry
{
    QString name;              // Name
    QString comment;           // Comment, left out when empty
    QString program;           // the program's path
    QStringList arguments;
    QString fieldCode;         // "%f" where the entry opens a file
    QString workDir;           // Path, left out when empty
    QString icon;              // Icon: a theme name or an absolute path, left out when empty
    QStringList mimeTypes;     // MimeType
    QStringList categories;    // Categories
    bool noDisplay = false;    // NoDisplay: an entry that only opens files, not listed in menus
};

// The file's text (UTF-8, LF lines).
QByteArray DesktopEntryText(const TDesktopEntry &entry);
