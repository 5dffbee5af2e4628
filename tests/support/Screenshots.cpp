/*
 * Builds a picture's path, creating the requested folder first; a failed creation also gives an
 * empty path.
 */
#include "tests/support/Screenshots.h"

#include <QDir>

QString ScreenshotPath(const QString &name)
{
    const QString folder = qEnvironmentVariable("QM_SCREENSHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return QDir(folder).filePath(name);
}
