#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <memory>
#include <vector>

// The rules of the file finder, free of any window: masks, the search criteria, the text search,
// the size text and the order of the result list.

// The mask text enclosed in '*' and cut at every ';' (so names match anywhere inside).
QStringList SplitSearchMasks(const QString &maskText);
// Windows mask matching, ignoring case: '*' any run, '?' one character, "[...]" a set with
// ranges ("[a-f]") and "[!...]" its complement. A '[' without its ']' stands for itself.
bool MaskMatches(const QString &mask, const QString &name);

// "### ### ### ### ###": groups of three digits separated by blanks.
QString FormatFileSize(qint64 size);

// One entry of the result list.
struct FoundEntry
{
    QString name;        // without brackets
    QString path;        // the folder, with a trailing '/'
    QDateTime time;      // last write, local time
    qint64 size = 0;
    bool readOnly = false;
    bool isDirectory = false;

    QString filenameText() const { return isDirectory ? QLatin1Char('[') + name + QLatin1Char(']') : name; }
};

// The grid's order for columns 0 (Filename), 1 (Path), 2 (Time), 3 (Size) and 4 (R): folders come
// before files in either direction; folders sorted by Filename or Size stay in ascending name order.
bool FoundEntryLess(const FoundEntry &a, const FoundEntry &b, int column, bool ascending);

// The size lists' entries: signs "equals", "greater than", "less than"; units bytes, KB, MB.
QStringList FileSizeSigns();
QStringList FileSizeUnits();
qint64 FileSizeFactor(int unit);   // 1, 1024, 1048576; 0 for none chosen

// The periods of "Not older than:".
QStringList DateOlderPeriods();
// now moved back by count times the period (index into DateOlderPeriods; -1: now itself).
QDateTime DateOlderThreshold(const QDateTime &now, int count, int period);

struct SearchCriteria
{
    bool dateBetween = false;
    QDate dateStart, dateEnd;
    bool dateOlder = false;
    int olderCount = 1;
    int olderPeriod = -1;
    bool fileSize = false;
    qint64 sizeValue = 0;
    int sizeUnit = -1;
    int sizeSign = -1;
    bool findText = false;
    QString text;
    bool wholeWords = false;
    bool caseSensitive = false;
    bool unicode = false;
    bool oem = false;
};

// Date and size criteria (the text is tested by TextSearcher); time and now are only read by the
// date criteria.
bool PassesDateAndSize(const SearchCriteria &c, const QDateTime &time, qint64 size, bool isDirectory,
                       const QDateTime &now);

// Looks for a text in files. Without "Unicode" or "OEM" it looks for the text as UTF-8 and as
// Windows-1252; "Unicode" looks for UTF-16 in both byte orders; "OEM" for code page 437.
class TextSearcher
{
public:
    TextSearcher(const QString &text, bool caseSensitive, bool wholeWords, bool unicode, bool oem);
    ~TextSearcher();

    // False for an empty text and for a file that cannot be read.
    bool fileContains(const QString &path);

private:
    struct Form;
    bool searchBlock(const char *data, qsizetype size);

    QString m_text;
    Qt::CaseSensitivity m_cs;
    bool m_wholeWords;
    QList<std::shared_ptr<Form>> m_forms;
    qsizetype m_overlap = 0;
    std::vector<char> m_buffer;
};

Q_DECLARE_METATYPE(FoundEntry)
