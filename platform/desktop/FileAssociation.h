#pragma once
#include <QByteArray>
#include <QString>

// A data-file type of the program, registered for the user the freedesktop.org way: a shared MIME
// info package and an entry in mimeapps.list.
struct TFileType
{
    QString extension;     // ".qmz"
    QString mimeType;      // "application/x-quillmark"
    QString description;   // shown by file managers
    QString appName;       // the program's name in menus
    QString iconName;      // theme icon of the program and of its files
};

// The handler's desktop-file id: the program's name in lower case, '-', the extension without
// its dot, ".desktop" ("quillmark-qmz.desktop").
QString AssociationDesktopId(const TFileType &type);
// The MIME package file (one type with its glob, comment and icon).
QByteArray MimePackageText(const TFileType &type);
// mimeapps.list with desktopId first for mimeType under [Default Applications] and
// [Added Associations]; every other line stays as it was, and nothing is listed twice.
QString MimeAppsWithDefault(const QString &text, const QString &mimeType, const QString &desktopId);

// Makes double-clicked files of the type open in ProgramPath, for the user: the MIME package in
// $XDG_DATA_HOME/mime/packages (and update-mime-database when installed), a hidden desktop entry
// with that MimeType and "%f" in $XDG_DATA_HOME/applications (and update-desktop-database when
// installed), and the program as the type's default in $XDG_CONFIG_HOME/mimeapps.list. Running it
// again changes nothing further. False, with a reason in error, when a step failed; a
// mimeapps.list that is not UTF-8 text is left as it is.
bool RegisterFileAssociation(const TFileType &type, const QString &ProgramPath, QString *error = nullptr);
