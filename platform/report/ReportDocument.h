#pragma once
#include <QLocale>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <memory>

// A laid-out report: pages of positioned items, ready to paint, print or export. All lengths are
// points (1/72 inch) from the paper's top-left corner.

struct ReportFont
{
    QString family = QStringLiteral("Liberation Sans");   // metric twin of Arial
    double pointSize = 10;
    bool bold = false;
    bool italic = false;

    bool operator==(const ReportFont &) const = default;
};

struct ReportItem
{
    enum Kind : quint8 { Text, Rule };
    // How a spreadsheet writes `number`: not at all (the text), with two decimals, as money, or as
    // a length of time in days shown like work-time text (hours past a day: 26h:5m:0s).
    enum NumberKind : quint8 { NoNumber, Fixed2, Money, Duration };

    Kind kind = Text;
    NumberKind numberKind = NoNumber;
    quint16 font = 0;                    // index into ReportDocument::fonts
    quint16 column = 0;                  // of a band that keeps its columns apart (ReportBand), from 1
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    QRectF rect;                         // a rule fills its rect
    QString text;                        // the printed lines, joined by '\n'
    double number = 0;                   // the value behind a number text, for spreadsheets
    double lineHeight = 0;               // distance between the lines of text
};

struct ReportPage
{
    QVector<ReportItem> items;
};

// Makes the items of one page when they are read; the layout keeps how, not the items.
class ReportPageSource
{
public:
    virtual ~ReportPageSource() = default;
    virtual ReportPage page(int index) const = 0;
};

// The pages of a document, made when first read, so a report of a million rows holds a few pages
// at a time. A document of up to kKeepAll pages keeps every page it has made; a larger one keeps
// the kRecent last read, so a reference to a page stays good until that many others were read.
// Copies share the pages. For one thread at a time.
class ReportPages
{
public:
    static constexpr int kKeepAll = 64;
    static constexpr int kRecent = 16;

    ReportPages() = default;
    ReportPages(std::shared_ptr<const ReportPageSource> source, int count);

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const ReportPage &operator[](qsizetype index) const;
    const ReportPage &first() const { return (*this)[0]; }
    const ReportPage &last() const { return (*this)[m_count - 1]; }

    class const_iterator
    {
    public:
        using value_type = ReportPage;
        using difference_type = qsizetype;
        const_iterator(const ReportPages *pages, qsizetype index) : m_pages(pages), m_index(index) {}
        const ReportPage &operator*() const { return (*m_pages)[m_index]; }
        const ReportPage *operator->() const { return &(*m_pages)[m_index]; }
        const_iterator &operator++() { ++m_index; return *this; }
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }

    private:
        const ReportPages *m_pages;
        qsizetype m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_count}; }

private:
    struct Cache;
    std::shared_ptr<const ReportPageSource> m_source;
    std::shared_ptr<Cache> m_cache;
    int m_count = 0;
};

// What the export filters write into their files.
struct ReportExportInfo
{
    QString pdfAuthor;
    QString pdfSubject;
    QChar csvSeparator = QLatin1Char(';');
    QLocale moneyLocale = QLocale::c();   // whose currency pattern money cells of spreadsheets show
};

// What a locale writes around an amount of money: its currency symbol, sign or brackets and their
// spacing ("$" before in en_US, "\u00a0€" after in de_DE, "(₺" and ")" around a negative in tr_TR).
struct MoneyAffixes
{
    QString before;
    QString after;
};
MoneyAffixes LocaleMoneyAffixes(const QLocale &locale, bool negative);

struct ReportDocument
{
    QString title;
    QSizeF pageSize;                     // the paper
    QMarginsF margins;
    QVector<ReportFont> fonts;
    ReportPages pages;
    ReportExportInfo exportInfo;
};

// Millimetres to points.
constexpr double mmToPt(double mm) { return mm * 72.0 / 25.4; }
