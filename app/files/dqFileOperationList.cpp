/*
 * Converts operation lines between their text form and FileOperationLine, and answers the path
 * questions that copying and moving depend on. Writing escapes the fields, and parsing splits at
 * '|' before it unescapes them, so a separator inside a path is not taken for a field border. The
 * path tests compare canonical paths as text.
 */
#include "app/files/dqFileOperationList.h"

#include "platform/desktop/FileTransfer.h"

namespace {

QString escapeField(QString s)
{
    // '%' goes first: in the other order the '%' of a new %7C would be escaped again to %257C.
    s.replace(QLatin1Char('%'), QLatin1String("%25"));
    s.replace(QLatin1Char('|'), QLatin1String("%7C"));
    return s;
}

QString unescapeField(const QString &s)
{
    if (!s.contains(QLatin1Char('%')))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        // One pass from left to right, so "%257C" gives "%7C" and is not decoded a second time;
        // any other '%' stays as it is.
        const QStringView code = QStringView(s).mid(i, 3);
        if (code.compare(QLatin1String("%7C"), Qt::CaseInsensitive) == 0) {
            out += QLatin1Char('|');
            i += 2;
        } else if (code == QLatin1String("%25")) {
            out += QLatin1Char('%');
            i += 2;
        } else {
            out += s.at(i);
        }
    }
    return out;
}

} // namespace

FileOperationLine ParseOperationLine(const QString &line)
{
    // Fields are taken from the left up to each '|'; a missing field is empty.
    const QStringList parts = line.split(QLatin1Char('|'));
    FileOperationLine result;
    result.source = unescapeField(parts.value(0));
    result.target = unescapeField(parts.value(1));
    // Surplus '|' characters end up in the tag instead of being lost.
    result.tag = unescapeField(parts.mid(2).join(QLatin1Char('|')));
    return result;
}

QString WriteOperationLine(const FileOperationLine &line)
{
    return escapeField(line.source) + QLatin1Char('|') + escapeField(line.target) + QLatin1Char('|')
           + escapeField(line.tag);
}

QList<FileOperationLine> ParseOperationList(const QStringList &lines)
{
    QList<FileOperationLine> result;
    result.reserve(lines.size());
    for (const QString &line : lines)
        result.append(ParseOperationLine(line));
    return result;
}

QString CopyCandidateName(const QString &path, int n)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    // "a.tar.gz" becomes "a.tar(copy).gz"; a name such as ".profile" has an empty base and becomes
    // "(copy).profile".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    const QString mark = n == 0 ? QStringLiteral("(copy)") : QStringLiteral("(copy%1)").arg(n);
    return folder + base + mark + ext;
}

bool IsArchiveTarget(const QString &target)
{
    const QString folder = target.left(target.lastIndexOf(QLatin1Char('/')) + 1);
    if (folder.isEmpty())
        return false;
    const QStringList pieces = FileTransfer::canonicalPathOf(folder).split(QLatin1Char('/'));
    for (const QString &piece : pieces)
        if (piece.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            return true;
    return false;
}

bool IsSameOrBelow(const QString &folder, const QString &target)
{
    QString f = FileTransfer::canonicalPathOf(folder);
    QString t = FileTransfer::canonicalPathOf(target);
    // The trailing '/' keeps /a/bc from counting as below /a/b.
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    if (!t.endsWith(QLatin1Char('/')))
        t += QLatin1Char('/');
    return t.startsWith(f);
}
