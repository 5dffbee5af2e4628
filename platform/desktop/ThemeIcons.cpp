#include "platform/desktop/ThemeIcons.h"

namespace {
const char *const kFallbackTheme = "Adwaita";
}

QIcon ThemeIcon(const QString &name)
{
    static const bool fallbackSet = [] {
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QLatin1String(kFallbackTheme));
        return true;
    }();
    Q_UNUSED(fallbackSet);
    return QIcon::fromTheme(name);
}
