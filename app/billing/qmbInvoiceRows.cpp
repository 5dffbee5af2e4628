/*
 * Drains a query cursor into an in-memory report table, first making the column names unique so
 * that each can be found by name.
 */
#include "app/billing/qmbInvoiceRows.h"

#include <QHash>

QStringList NumberRepeatedColumns(const QStringList &names)
{
    QHash<QString, int> seen;
    QStringList out;
    out.reserve(names.size());
    for (const QString &name : names) {
        // Counting ignores case but the output keeps each spelling: iCode, ICODE, icode become
        // iCode, ICODE_1, icode_2.
        const int n = seen.value(name.toLower(), 0);
        seen.insert(name.toLower(), n + 1);
        out.append(n == 0 ? name : name + QLatin1Char('_') + QString::number(n));
    }
    return out;
}

ReportTable TInvoiceRowSource::invoiceRows(qint64 customerCode, std::optional<Range> range,
                                           const std::optional<QList<qint64>> &tasks) const
{
    return ReportTableOf(m_queries.invoiceRows(customerCode, range, tasks));
}

ReportTable ReportTableOf(QmRowCursor rows)
{
    ReportTable table(NumberRepeatedColumns(rows.columns()));
    const int columns = int(rows.columns().size());
    while (rows.next()) {
        // Built anew for each record, since appendRow takes it by move.
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = rows.value(i);
        table.appendRow(std::move(row));
    }
    return table;
}
