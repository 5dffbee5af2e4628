/*
 * Maps the known-folder ids to the standard locations Qt reports and hands them out as paths. The
 * named getters go through GetKnownFolderPath, except ProgramFiles, which is a fixed path.
 */
#include "common/Shell32API.h"
#include "common/klaUtils.h"
#include <QStandardPaths>

namespace {
QString folderPath(TKnownFolder id)
{
    switch (id) {
    case TKnownFolder::RoamingAppData:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    case TKnownFolder::Desktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case TKnownFolder::StartMenu:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case TKnownFolder::Startup: {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // An empty base must stay empty; otherwise the result would be "/autostart", a folder at
        // the root of the file system.
        return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
    }
    case TKnownFolder::Documents:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case TKnownFolder::Downloads:
        return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    }
    // Reached only for a value outside the enumeration, since every enumerator returns in the
    // switch.
    return {};
}
}

QString TShell32::GetKnownFolderPath(TKnownFolder FolderID, bool bShort)
{
    const QString path = folderPath(FolderID);
    // Callers that append a name directly, as in Documents(true) plus a folder name, need the form
    // with the slash.
    return bShort ? AddTrailingBackslash(path) : path;
}

QString TShell32::RoamingAppData()
{
    return GetKnownFolderPath(TKnownFolder::RoamingAppData, true);
}

QString TShell32::DesktopUser()
{
    return GetKnownFolderPath(TKnownFolder::Desktop, true);
}

QString TShell32::StartMenuUser()
{
    return GetKnownFolderPath(TKnownFolder::StartMenu, true);
}

QString TShell32::StartupMenu()
{
    return GetKnownFolderPath(TKnownFolder::Startup, true);
}

QString TShell32::Documents(bool bShort)
{
    return GetKnownFolderPath(TKnownFolder::Documents, bShort);
}

QString TShell32::ProgramFiles()
{
    return QStringLiteral("/usr/");
}
