#pragma once
#include <QString>
#include <QStringList>

// Shortcuts to the program as freedesktop.org desktop entries. The locations keep the numbers the
// callers pass: 0 the desktop, 1 "Quick Launch" (the user's applications menu), 3 the user's start
// menu (the same folder), 5 the SubFolder itself, 6 the system autostart folder, 7 the user's
// autostart folder.
enum TShortcutLocation {
    slDesktop = 0, slQuickLaunch = 1, slStartMenu = 3, slSubFolder = 5, slCommonStartup = 6, slUserStartup = 7
};

// The folder of a location with a trailing '/'; empty for an unknown location or a folder that
// cannot be found.
QString ShortcutFolder(int Location, const QString &SubFolder = {});
// The system autostart folder: the first of $XDG_CONFIG_DIRS (else /etc/xdg) and "autostart/".
QString SystemAutostartFolder();
// LinkName with its extension changed to ".desktop".
QString ShortcutFileName(const QString &LinkName);
// The shortcut's path in its location; empty when the location has no folder.
QString ShortcutPath(int Location, const QString &LinkName, const QString &SubFolder = {});

// Writes a launcher of Target named after LinkName into the location (with a SubFolder and a
// Location other than 5, into that subfolder of it), creating missing folders; an existing one is
// replaced. The working folder is WorkDir, else Target's folder; IconName, when given, is the icon.
// A launcher on the desktop is made executable, as file managers want before they run one.
// LinkPath receives the file's path. False, with a reason in error, when nothing was written.
bool CreateShortcut(const QString &Target, int Location, const QString &SubFolder, QString &LinkPath,
                    const QString &LinkName, const QStringList &Arguments, const QString &WorkDir,
                    const QString &IconName = {}, QString *error = nullptr);
// Deletes the shortcut of LinkName in the location and nothing else; a missing file is no error.
bool RemoveShortcut(int Location, const QString &LinkName, QString *error = nullptr);
bool ShortcutExists(int Location, const QString &LinkName);

// True when the program may write the system autostart folder: it runs as root, or that folder
// (or, while it is missing, the nearest folder above it) is writable.
bool MayWriteCommonStartup();

// Installs an SVG icon under the name in the user's hicolor theme
// ($XDG_DATA_HOME/icons/hicolor/scalable/apps/<name>.svg), replacing an older copy.
bool InstallApplicationIcon(const QString &sourceSvg, const QString &iconName, QString *error = nullptr);

// Writes data to path through a temporary file, creating the folder; executable adds the
// execute bits.
bool WriteFileAtomically(const QString &path, const QByteArray &data, bool executable, QString *error);
