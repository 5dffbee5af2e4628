/*
 * Creates, finds and removes .desktop launchers in the desktop, menu and autostart folders, and
 * installs an SVG icon into the user's icon theme. ShortcutFolder() turns a location into a folder
 * and ShortcutPath() adds the file name; creating, removing and testing all go through that path,
 * so they agree on where a launcher stands. An empty path means that the location has no folder
 * here. Launchers and icons are both written by WriteFileAtomically().
 */
#include "platform/desktop/ShellLinks.h"
#include "platform/ini/WholeWrite.h"
#include "platform/desktop/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {
QString withSlash(const QString &folder)
{
    // An empty folder must stay empty, as callers take that for "unknown"; adding a slash would
    // turn it into the root folder.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString writable(QStandardPaths::StandardLocation location)
{
    return withSlash(QStandardPaths::writableLocation(location));
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
}

QString SystemAutostartFolder()
{
    QString base;
    // The first absolute entry wins and relative ones are skipped: "conf:/opt/xdg:/etc/xdg" gives
    // /opt/xdg/autostart/.
    for (const QString &dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) {
            base = dir;
            break;
        }
    if (base.isEmpty())
        base = QStringLiteral("/etc/xdg");
    return withSlash(base) + QStringLiteral("autostart/");
}

QString ShortcutFolder(int Location, const QString &SubFolder)
{
    switch (Location) {
    case slDesktop:
        return writable(QStandardPaths::DesktopLocation);
    case slQuickLaunch:
    case slStartMenu:
        return writable(QStandardPaths::ApplicationsLocation);
    case slSubFolder:
        return withSlash(SubFolder);
    case slCommonStartup:
        return SystemAutostartFolder();
    case slUserStartup: {
        const QString config = writable(QStandardPaths::GenericConfigLocation);
        // Without this test an unknown config folder would give the relative path "autostart/".
        return config.isEmpty() ? QString() : config + QStringLiteral("autostart/");
    }
    default:
        return {};
    }
}

QString ShortcutFileName(const QString &LinkName)
{
    const QFileInfo info(LinkName);
    // Only the last suffix is replaced, together with its dot: "Planner.lnk" and "Planner" both
    // give "Planner.desktop".
    const QString base = info.suffix().isEmpty() ? LinkName : LinkName.left(LinkName.size() - info.suffix().size() - 1);
    return base + QStringLiteral(".desktop");
}

QString ShortcutPath(int Location, const QString &LinkName, const QString &SubFolder)
{
    QString folder = ShortcutFolder(Location, SubFolder);
    if (folder.isEmpty())
        return {};
    // For slSubFolder the folder already is SubFolder, so appending it again would double the
    // path.
    if (!SubFolder.isEmpty() && Location != slSubFolder)
        folder += withSlash(SubFolder);
    return folder + ShortcutFileName(LinkName);
}

bool WriteFileAtomically(const QString &path, const QByteArray &data, bool executable, QString *error)
{
    const QFileInfo info(path);
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath())) {
        setError(error, QStringLiteral("The folder %1 cannot be created.").arg(info.absolutePath()));
        return false;
    }
    QString why;
    if (!SaveWhole(path, data, &why)) {
        setError(error, QStringLiteral("%1 cannot be written: %2").arg(path, why));
        return false;
    }
    // Permissions stay as the file had them (or as a new file gets them); a launcher only gains
    // the execute bits.
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser
                                        | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

bool CreateShortcut(const QString &Target, int Location, const QString &SubFolder, QString &LinkPath,
                    const QString &LinkName, const QStringList &Arguments, const QString &WorkDir,
                    const QString &IconName, QString *error)
{
    const QString path = ShortcutPath(Location, LinkName, SubFolder);
    if (path.isEmpty()) {
        setError(error, QStringLiteral("This place for shortcuts is not known here."));
        return false;
    }
    TDesktopEntry entry;
    // Taken from the final file name, so the name shown has neither folder nor suffix:
    // "Planner.lnk" is shown as "Planner".
    entry.name = QFileInfo(ShortcutFileName(LinkName)).completeBaseName();
    entry.program = Target;
    entry.arguments = Arguments;
    entry.workDir = WorkDir.isEmpty() ? QFileInfo(Target).absolutePath() : WorkDir;
    entry.icon = IconName;
    if (Location != slCommonStartup && Location != slUserStartup)
        entry.categories = {QStringLiteral("Office")};
    // Only a launcher on the desktop gets the execute bits; menu and autostart entries work
    // without them.
    if (!WriteFileAtomically(path, DesktopEntryText(entry), Location == slDesktop, error))
        return false;
    // Set only after the write succeeded; on failure the caller's LinkPath keeps its old value.
    LinkPath = path;
    return true;
}

bool RemoveShortcut(int Location, const QString &LinkName, QString *error)
{
    const QString path = ShortcutPath(Location, LinkName);
    // A launcher that is already gone counts as removed, so the call can be repeated without an
    // error.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.remove()) {
        setError(error, QStringLiteral("%1 cannot be removed: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool ShortcutExists(int Location, const QString &LinkName)
{
    const QString path = ShortcutPath(Location, LinkName);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool MayWriteCommonStartup()
{
    if (geteuid() == 0)
        return true;
    // Cleaning drops the trailing slash; with it, absolutePath() would first give the same folder
    // instead of its parent.
    QFileInfo folder(QDir::cleanPath(SystemAutostartFolder()));
    // Missing levels can be created by whoever may write to the deepest existing folder, so that
    // one decides: without /etc/xdg/autostart the test falls on /etc/xdg.
    while (!folder.exists()) {
        const QString parent = folder.absolutePath();
        // The root folder is its own parent, which ends the climb.
        if (parent == folder.absoluteFilePath())
            return false;
        folder = QFileInfo(parent);
    }
    return folder.isDir() && folder.isWritable();
}

bool InstallApplicationIcon(const QString &sourceSvg, const QString &iconName, QString *error)
{
    const QString data = writable(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        setError(error, QStringLiteral("The user's data folder is not known."));
        return false;
    }
    QFile source(sourceSvg);
    if (!source.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1 cannot be read: %2").arg(sourceSvg, source.errorString()));
        return false;
    }
    const QByteArray svg = source.readAll();
    const QString path = data + QStringLiteral("icons/hicolor/scalable/apps/") + iconName + QStringLiteral(".svg");
    QFile existing(path);
    // An identical icon is left untouched, so repeated calls do not rewrite it; one that differs,
    // is missing or cannot be read goes on to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == svg)
        return true;
    return WriteFileAtomically(path, svg, false, error);
}
