#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// One line of the operation list that the finder, the copy dialog and the copy engine pass on:
// source + "|" + target + "|" + tag. A '|' or '%' inside a path is written as %7C or %25, so any
// path survives the round trip while lines of ordinary paths keep the plain form.
struct FileOperationLine
{
    QString source;
    QString target;   // a file's full target path; a folder's new path with a trailing '/'; empty to delete
    QString tag;      // "FO_COPY", "FO_MOVE" or "FO_DELETE"

    bool operator==(const FileOperationLine &) const = default;
};

FileOperationLine ParseOperationLine(const QString &line);
QString WriteOperationLine(const FileOperationLine &line);
QList<FileOperationLine> ParseOperationList(const QStringList &lines);

// Names of copies in the source's own folder: n = 0 gives folder/base(copy).ext, n >= 1
// folder/base(copy<n>).ext; the extension is the part of the name from its last dot.
QString CopyCandidateName(const QString &path, int n);

// True when the folder part of target passes through a folder whose name ends in ".zip"
// (any case), after links are resolved.
bool IsArchiveTarget(const QString &target);

// True when target is folder itself or lies below it, after links are resolved.
bool IsSameOrBelow(const QString &folder, const QString &target);
