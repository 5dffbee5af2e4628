/*
 * Builds the settings and data-files paths and creates the folders behind them.
 * EnsureProductFolders makes the whole paths, while the getters add at most the last level, so
 * they rely on the parents being there.
 */
#include "common/ProductFolders.h"

#include "common/Shell32API.h"
#include "common/klaUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString settingsFolderPath() { return TShell32::RoamingAppData() + QStringLiteral("Mintora/"); }
QString dataFilesFolderPath() { return TShell32::Documents(true) + QStringLiteral("Quillmark Data Files/"); }

// Only the last level: a missing parent means the environment is broken, and then we do not guess.
void makeOneLevel(const QString &folder)
{
    // The result of mkdir is dropped, so callers get the path even when the folder could not be
    // made.
    if (!QDir(folder).exists())
        QDir().mkdir(folder);
}

} // namespace

QString SettingsFolder()
{
    const QString folder = settingsFolderPath();
    makeOneLevel(folder);
    return folder;
}

QString SettingsIniPath()
{
    const QString path = SettingsFolder() + QStringLiteral("qmz.ini");
    EnsureUnicodeTextFile(path);
    return path;
}

QString DataFilesFolder()
{
    const QString folder = dataFilesFolderPath();
    makeOneLevel(folder);
    return folder;
}

QString FileDialogFolder(const QString &lastPath, const QString &currentFile)
{
    for (const QString &path : {lastPath, currentFile}) {
        if (path.trimmed().isEmpty())
            continue;
        // A path that is itself a folder is taken as it is, otherwise its parent: "/a/b/c.txt"
        // gives "/a/b" if that exists. Relative paths are skipped.
        const QFileInfo info(path);
        if (info.isAbsolute() && info.isDir())
            return info.absoluteFilePath();
        if (info.isAbsolute() && QFileInfo(info.absolutePath()).isDir())
            return info.absolutePath();
    }
    return DataFilesFolder();
}

void EnsureProductFolders()
{
    QDir().mkpath(settingsFolderPath());
    QDir().mkpath(dataFilesFolderPath());
}
