#pragma once
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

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
    // How a spreadsheet writes `number`: not at all (the text), with two decimals, or as money.
    enum NumberKind : quint8 { NoNumber, Fixed2, Money };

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

// What the export filters write into their files.
struct ReportExportInfo
{
    QString pdfAuthor;
    QString pdfSubject;
    QChar csvSeparator = QLatin1Char(';');
    QString currencySymbol;    // of money cells in spreadsheets
};

struct ReportDocument
{
    QString title;
    QSizeF pageSize;                     // the paper
    QMarginsF margins;
    QVector<ReportFont> fonts;
    QVector<ReportPage> pages;
    ReportExportInfo exportInfo;
};

// Millimetres to points.
constexpr double mmToPt(double mm) { return mm * 72.0 / 25.4; }
