/*
 * Turns downloaded bytes, version texts, dates and a base address into the values the update
 * checks decide on. A published list passes through ParseUpdateList(), its exe entry through
 * PublishedVersionDigits(), and the result meets that of OwnVersionDigits() in one of the two
 * comparison rules. TUpdateSite builds its page addresses in at(), from one base.
 */
#include "app/files/UpdateList.h"

#include "common/ProductFolders.h"
#include "common/klaVer.h"
#include "platform/ini/IniFile.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringList>

namespace {

// Empty for a missing part as well as for text such as "5b", so each caller decides whether that
// means 0 or a damaged list.
std::optional<int> integerPart(const QStringList &parts, int index)
{
    if (index >= parts.size())
        return std::nullopt;
    bool ok = false;
    const int value = parts.at(index).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString decodeList(const QByteArray &data)
{
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(data);
    QStringDecoder decoder(bom.value_or(QStringConverter::Latin1));
    return decoder(data);
}

} // namespace

TVersionDigits OwnVersionDigits(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    TVersionDigits v{};
    for (int i = 0; i < 4; ++i)
        v[i] = integerPart(parts, i).value_or(0);
    return v;
}

std::optional<TVersionDigits> PublishedVersionDigits(const QString &exe)
{
    const QStringList parts = exe.trimmed().split(QLatin1Char('.'));
    const std::optional<int> major = integerPart(parts, 0);
    const std::optional<int> minor = integerPart(parts, 1);
    // The old reading took these as 99 and announced a release nobody published.
    if (!major || !minor)
        return std::nullopt;
    return TVersionDigits{*major, *minor, integerPart(parts, 2).value_or(0), integerPart(parts, 3).value_or(0)};
}

bool AutoUpdateIsNewer(const TVersionDigits &own, const TVersionDigits &published)
{
    // The release must rise while major and minor must not fall: from 2.1.5, a published 2.1.6 is
    // newer and 2.0.6 is not.
    return published[0] >= own[0] && published[1] >= own[1] && published[2] > own[2];
}

bool OnlineCheckIsNewer(const TVersionDigits &own, const TVersionDigits &published)
{
    if (published[0] != own[0])
        return published[0] > own[0];
    return published[1] > own[1] || (published[2] > own[2] && published[0] != 3) || published[3] > own[3];
}

TUpdateList ParseUpdateList(const QByteArray &data)
{
    TUpdateList list;
    const QString text = decodeList(data);
    if (text.isEmpty())
        return list;
    // The pair comes first so that CR LF counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.constLast().isEmpty())
        lines.removeLast();   // a final line break starts no line
    list.lineCount = int(lines.size());

    bool haveExe = false, haveProgram = false;
    for (const QString &line : std::as_const(lines)) {
        // Only the first '=' separates, so a value may contain more of them. Lines without one are
        // skipped but still counted in lineCount.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq);
        // The flags, not empty values, mark an entry as seen, so a first "exe=" keeps a later one
        // from filling it.
        if (!haveExe && name.compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0) {
            list.exe = line.mid(eq + 1);
            haveExe = true;
        } else if (!haveProgram && name.compare(QLatin1String("program"), Qt::CaseInsensitive) == 0) {
            list.program = line.mid(eq + 1);
            haveProgram = true;
        }
    }
    return list;
}

QString CheckDateText(const QDate &day)
{
    return day.toString(QStringLiteral("MM/dd/yyyy"));
}

QDate ReadCheckDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("MM/dd/yyyy"));
    // The second format accepts unpadded months and days.
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("M/d/yyyy"));
    return d;
}

bool StartupCheckDue(const QString &update, const QString &date, const QDate &today)
{
    // A missing or unreadable date is invalid and so differs from today, which makes the check
    // due.
    return update == QLatin1String("1") && ReadCheckDate(date) != today;
}

TUpdateSite::TUpdateSite(const QUrl &base) : m_base(base) {}

QUrl TUpdateSite::defaultBase()
{
    return QUrl(ExpandProductText(QStringLiteral("%WEBSITE%")));
}

TUpdateSite TUpdateSite::fromSettings()
{
    const QUrl url(IniFile(SettingsIniPath()).readString(QStringLiteral("Update"), QStringLiteral("Site")).trimmed(),
                   QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // at() adds its own path and query, so a base that already has a query, fragment or user name
    // is turned down for the default.
    const bool usable = url.isValid() && !url.host().isEmpty() && url.query().isEmpty() && url.fragment().isEmpty()
                        && url.userInfo().isEmpty()
                        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    return TUpdateSite(usable ? url : defaultBase());
}

QUrl TUpdateSite::at(const QString &path, const QString &query) const
{
    QUrl url = m_base;
    QString prefix = m_base.path();
    // Base path "/mirror/" becomes "/mirror", so the page is "/mirror/download.htm" without a
    // double slash; a bare "/" becomes empty.
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

QUrl TUpdateSite::versionList() const
{
    return at(QStringLiteral("/updates/quillmark2.txt"));
}

QUrl TUpdateSite::releaseNotes() const
{
    return at(QStringLiteral("/updates/qmzprogdata.txt"));
}

QUrl TUpdateSite::downloadPage() const
{
    return at(QStringLiteral("/download.htm"));
}

QString TUpdateSite::downloadPageText() const
{
    QUrl url = downloadPage();
    // Changes only the displayed text; downloadPage() itself keeps the base's scheme.
    url.setScheme(QStringLiteral("http"));
    return url.toString();
}

QString TUpdateSite::forumText() const
{
    return at(QStringLiteral("/vbulletin/forumdisplay.php"), QStringLiteral("f=21")).toString();
}

QUrl TUpdateSite::siteRoot() const
{
    return at(QStringLiteral("/"), QStringLiteral("src=QMZ"));
}
