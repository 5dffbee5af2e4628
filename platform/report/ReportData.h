#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The rows a report runs over: named columns, one QVariant per cell. The report reads it by
// column index; names are looked up once when the template is prepared.
class ReportTable
{
public:
    ReportTable() = default;
    explicit ReportTable(const QStringList &columns);

    const QStringList &columns() const { return m_columns; }
    // -1 when there is no such column.
    int columnIndex(const QString &name) const { return m_index.value(name, -1); }

    int rowCount() const { return int(m_rows.size()); }
    const QVariant &value(int row, int column) const { return m_rows[row][column]; }

    // A row of as many cells as there are columns (missing cells are null, extra ones dropped).
    void appendRow(QVector<QVariant> cells);
    void reserve(int rows) { m_rows.reserve(rows); }

private:
    QStringList m_columns;
    QHash<QString, int> m_index;
    QVector<QVector<QVariant>> m_rows;
};
