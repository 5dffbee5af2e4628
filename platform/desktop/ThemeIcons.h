#pragma once
#include <QIcon>
#include <QString>

// The icon of the user's desktop theme by its freedesktop name (document-new, media-playback-start,
// ...). Where the user's theme lacks it, or no theme is set, Adwaita (a Debian package) stands in.
QIcon ThemeIcon(const QString &name);

