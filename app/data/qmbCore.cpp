/*
 * Builds the paths of the settings folder, the settings file and the data-files folder, and
 * creates what is missing on the way. The single-folder getters add one level at most, so the
 * parents must exist already; EnsureProductFolders makes the whole chain and therefore belongs
 * before them.
 */
#include "qmbCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(QString path)
{
    // An empty path stays empty, since a lone slash would name the root folder.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString roamingAppData()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString documentsFolder()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString settingsFolderPath() { return roamingAppData() + QStringLiteral("Mintora/"); }
QString dataFilesFolderPath() { return documentsFolder() + QStringLiteral("Quillmark Data Files/"); }

// Only the last level: a missing parent means the environment is broken, and then we do not guess.
void makeOneLevel(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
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
    // An existing file is never opened here, so its settings stay untouched.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            // The array has no terminating zero, so the length is passed explicitly.
            static const char bom[] = {'\xFF', '\xFE'};
            file.write(bom, 2);
        }
    }
    return path;
}

QString DataFilesFolder()
{
    const QString folder = dataFilesFolderPath();
    makeOneLevel(folder);
    return folder;
}

void EnsureProductFolders()
{
    QDir().mkpath(settingsFolderPath());
    QDir().mkpath(dataFilesFolderPath());
}
