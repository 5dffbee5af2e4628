#include "platform/report/ReportData.h"

ReportTable::ReportTable(const QStringList &columns) : m_columns(columns)
{
    for (int i = 0; i < columns.size(); ++i)
        if (!m_index.contains(columns[i]))
            m_index.insert(columns[i], i);
}

void ReportTable::appendRow(QVector<QVariant> cells)
{
    cells.resize(m_columns.size());
    m_rows.append(std::move(cells));
}

void ReportTable::removeRows(const std::function<bool(int row)> &remove)
{
    QVector<QVector<QVariant>> kept;
    kept.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r)
        if (!remove(r))
            kept.append(std::move(m_rows[r]));
    m_rows = std::move(kept);
}
