#include "platform/desktop/ThemeIcons.h"

#include <QStandardPaths>

namespace {
const char *const kFallbackTheme = "Adwaita";

// Some platforms (offscreen, minimal window managers) name no icon theme and search no system
// folder: the system's icon folders are added and the fallback theme stands in for the user's.
void prepareIconThemes()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QLatin1String(kFallbackTheme));
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QLatin1String(kFallbackTheme));
}
} // namespace

QIcon ThemeIcon(const QString &name)
{
    static const bool prepared = (prepareIconThemes(), true);
    Q_UNUSED(prepared);
    return QIcon::fromTheme(name);
}
