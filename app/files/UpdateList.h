#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>
#include <array>
#include <optional>

// The rules of the update checks that need no window or network: the published version list, the
// two version comparisons, the once-a-day rule of the start-up check and the maker's addresses.

// major, minor, release, build
using TVersionDigits = std::array<int, 4>;

// The program's own version text split at '.'; a part that is not an integer counts as 0, so
// "Unknown" gives 0.0.0.0.
TVersionDigits OwnVersionDigits(const QString &text);
// The published "exe" value split the same way; a missing or non-integer release or build counts
// as 0. Empty when the major or minor number is missing or not an integer: the list is damaged.
std::optional<TVersionDigits> PublishedVersionDigits(const QString &exe);

// The Auto-Update dialog's rule: the build number is not compared.
bool AutoUpdateIsNewer(const TVersionDigits &own, const TVersionDigits &published);
// The On-Line Check's rule (release numbers of major version 3 are not compared).
bool OnlineCheckIsNewer(const TVersionDigits &own, const TVersionDigits &published);

// update-qmz.inf as read back: name=value lines, names without regard to case, the first wins.
struct TUpdateList
{
    int lineCount = 0;
    QString exe;       // empty when the list has none
    QString program;   // release notes are shown when this is not blank
};
// A byte-order mark selects the encoding; without one the bytes are Latin-1.
TUpdateList ParseUpdateList(const QByteArray &data);

// [Update] Date holds the day of the last start-up check in the program's fixed "mm/dd/yyyy".
QString CheckDateText(const QDate &day);
// Invalid when the text is not such a date.
QDate ReadCheckDate(const QString &text);
// The start-up check runs only when "Update" is exactly "1" and "Date" is not today.
bool StartupCheckDue(const QString &update, const QString &date, const QDate &today);

// The maker's addresses. One base address (scheme, host, port and an optional path prefix) serves
// them all, so a company mirror or a test server can stand in for the maker's site.
class TUpdateSite
{
public:
    explicit TUpdateSite(const QUrl &base);
    // [Update] Site of the settings file when it is an http or https address, else the maker's
    // web site ("%WEBSITE%").
    static TUpdateSite fromSettings();
    static QUrl defaultBase();

    QUrl base() const { return m_base; }
    QUrl versionList() const;
    QUrl releaseNotes() const;
    QUrl downloadPage() const;          // what "Update Program" opens
    QString downloadPageText() const;   // the download page as the failure lines name it (http)
    QString forumText() const;          // the update forum of the Auto-Update's failure lines
    QUrl siteRoot() const;              // "View Updates" of the On-Line Check

private:
    QUrl at(const QString &path, const QString &query = {}) const;

    QUrl m_base;
};
