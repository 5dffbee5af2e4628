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
