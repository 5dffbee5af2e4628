#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The rows a report runs over: named columns, one QVariant per cell. The report reads it by
// column index; names are looked up once when the template is prepared.
//
// Cells are kept compact, as large reports hold a million rows: numbers in eight bytes, and a text
// equal to the one above it in its column (a project's name on each of its rows) shared with it.
// Copies share the rows.
class ReportTable
{
public:
    ReportTable() = default;
    explicit ReportTable(const QStringList &columns);

    const QStringList &columns() const { return m_columns; }
    // -1 when there is no such column.
    int columnIndex(const QString &name) const { return m_index.value(name, -1); }

    int rowCount() const { return m_rows; }
    // The cell as it was appended (same type and value).
    QVariant value(int row, int column) const;

    // A row of as many cells as there are columns (missing cells are null, extra ones dropped).
    void appendRow(QVector<QVariant> cells);
    void reserve(int rows);

private:
    enum Kind : quint8 { Other, Int, LongLong, Double, Bool, String };
    union Cell
    {
        qint64 integer;
        double real;
        qint64 index;   // into m_strings or m_others
    };

    QStringList m_columns;
    QHash<QString, int> m_index;
    int m_rows = 0;
    QVector<Cell> m_cells;       // row after row
    QVector<Kind> m_kinds;
    QVector<QString> m_strings;
    QVector<QVariant> m_others;  // nulls, dates and whatever else the query gave
};
