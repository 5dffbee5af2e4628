/*
 * Answers icon and type queries from generic icons, directory flags and name extensions; the views
 * share one provider through QuietIcons().
 */
#include "app/files/QuietIconProvider.h"

#include <QMimeDatabase>

QuietIconProvider::QuietIconProvider()
{
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon QuietIconProvider::icon(IconType type) const
{
    return QFileIconProvider::icon(type);
}

QIcon QuietIconProvider::icon(const QFileInfo &info) const
{
    // A root is a directory too, so it must be tested first or it would show as a folder.
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString QuietIconProvider::type(const QFileInfo &info) const
{
    if (info.isRoot())
        return QStringLiteral("Drive");
    if (info.isDir())
        return QStringLiteral("Folder");
    // Passing only the name with MatchExtension keeps the lookup off the file's contents.
    const QMimeType byName = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return byName.comment().isEmpty() ? byName.name() : byName.comment();
}

QuietIconProvider *QuietIcons()
{
    static auto *const provider = new QuietIconProvider;
    return provider;
}
