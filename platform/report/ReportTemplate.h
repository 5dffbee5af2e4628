#pragma once
#include "platform/report/ReportData.h"
#include "platform/report/ReportDocument.h"

#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// A report declared in code: paper, bands and their items. The layout (ReportLayout.h) runs it
// over a ReportTable and produces a ReportDocument.

// What an item's value function sees while its band is laid out.
class ReportContext
{
public:
    ReportContext(const ReportTable &data, int row, const qint64 *sums)
        : m_data(data), m_row(row), m_sums(sums) {}

    int row() const { return m_row; }   // -1 when the report has no rows
    // The cell of the current row; null when there is no row or no such column.
    QVariant field(int column) const
    {
        return m_row < 0 || column < 0 ? QVariant() : m_data.value(m_row, column);
    }
    QVariant field(const QString &name) const { return field(m_data.columnIndex(name)); }
    // A sum (ReportTemplate::addSum) over the rows of the band's scope: the group whose footer is
    // being laid out, else the whole report.
    qint64 sum(int id) const { return m_sums ? m_sums[id] : 0; }

private:
    const ReportTable &m_data;
    int m_row;
    const qint64 *m_sums;
};

// What an item prints: its text and, for spreadsheets, the number behind it.
struct ReportCell
{
    ReportCell() = default;
    ReportCell(const QString &t) : text(t) {}
    ReportCell(const QString &t, double n, ReportItem::NumberKind k) : text(t), number(n), numberKind(k) {}
    QString text;
    double number = 0;
    ReportItem::NumberKind numberKind = ReportItem::NoNumber;
};
// Kept with the laid-out document and called again when a page is made: it captures by value and
// gives the same cell for the same row and sums.
using ReportValue = std::function<ReportCell(const ReportContext &)>;

struct ReportBandItem
{
    ReportItem::Kind kind = ReportItem::Text;
    QRectF rect;                 // points; x from the left margin, y from the band's top
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    QString text;                // fixed text, used when there is no value function
    ReportValue value;
    bool grows = false;          // word-wrapped; the item, and the band with it, grow to fit
    bool pageFields = false;     // "[Page#]" and "[TotalPages#]" are filled in once all pages exist
};

struct ReportBand
{
    double height = 0;
    QVector<ReportBandItem> items;
    // For the line-by-line exports (CSV): the band's columns of items (those sharing a left edge)
    // are written one after the other, left first, instead of line by line across them, so blocks
    // printed side by side (two addresses) stay apart.
    bool columnsApart = false;

    bool isEmpty() const { return height <= 0 && items.isEmpty(); }
    // Fixed program text.
    ReportBandItem &addText(const QRectF &rect, const QString &text, const ReportFont &font = {},
                            Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    // One line from the data.
    ReportBandItem &addField(const QRectF &rect, ReportValue value, const ReportFont &font = {},
                             Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    // Word-wrapped text from the data that grows downwards; items below it move down with it.
    ReportBandItem &addMemo(const QRectF &rect, ReportValue value, const ReportFont &font = {},
                            Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    // A horizontal rule at y from x1 to x2, `width` points thick.
    ReportBandItem &addRule(double y, double x1, double x2, double width = 0.75);
};

struct ReportGroup
{
    int keyColumn = -1;          // a new group starts when this cell (or an outer group's) changes
    ReportBand header;
    ReportBand footer;
    bool keepTogether = false;   // start the group on a new page when it fits there but not here
    bool keepWithData = true;    // the header moves to the next page rather than end a page alone
    bool footerKeepsWithData = false;   // the footer never begins a page alone: the group's last row goes with it
};

struct ReportTemplate
{
    QString title;
    QSizeF pageSize = QSizeF(mmToPt(215.9), mmToPt(279.4));   // US Letter
    QMarginsF margins = QMarginsF(mmToPt(10), mmToPt(10), mmToPt(10), mmToPt(10));
    ReportExportInfo exportInfo;

    ReportBand pageHeader;       // top of every page
    ReportBand reportHeader;     // once, before the first row
    QVector<ReportGroup> groups; // outermost first
    ReportBand masterData;       // once per row
    ReportBand reportFooter;     // once, after the last row
    ReportBand pageFooter;       // bottom of every page

    // A sum of whole numbers (money units, milliseconds) over rows, read by ReportContext::sum.
    using Summand = std::function<qint64(const ReportContext &)>;
    int addSum(Summand summand) { sums.append(std::move(summand)); return int(sums.size()) - 1; }
    QVector<Summand> sums;

    double bodyWidth() const { return pageSize.width() - margins.left() - margins.right(); }
};
