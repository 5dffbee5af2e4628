/*
 * Builds the SQL for four lookup tables from one static description per table, which holds its
 * name, its announced name, its record-number counter and the columns elsewhere that refer to it.
 * The columns read and written come from the constructor's field list. Insert, update and remove
 * each work inside a savepoint, release it and only then announce, so a statement that throws is
 * never announced. Table and column names are pasted into the statement text, while keys and
 * values are bound.
 */
#include "app/data/QmLookupStore.h"

#include "app/data/QmDataChanges.h"
#include "app/data/RecordNumbers.h"
#include "platform/sql/SqlExec.h"

#include <QSqlQuery>

namespace {

// A column of another table that names a row of a lookup table.
struct TLink
{
    const char *table;
    const char *column;
};

struct TLookupInfo
{
    const char *table;
    const char *change;        // the name lookupChanged carries
    // Null here makes newCode() return 0 and giveBackCode() do nothing.
    const char *recordKey;     // record-number counter; none for the single company row
    const char *recordDescription;
    QList<TLink> links;
};

// The descriptions are function statics, so the returned reference stays valid after the call.
const TLookupInfo &info(TLookupTable table)
{
    static const TLookupInfo company{"dbQmCompany", "Company", nullptr, nullptr, {}};
    static const TLookupInfo customers{"dbQmCustomers", "Customers", "Customer", "Customer Table",
                                       {{"dbQmProjects", "iLinkToCustomerCode"}}};
    static const TLookupInfo category{"dbQmCategory", "Category", "Category", "Category Table",
                                      {{"dbQmTasks", "iCategory"}, {"dbQmPeriods", "iCategory"}}};
    // The counter key is the one the categories use, so giveBackCode() returns a priority's number
    // to that shared counter.
    static const TLookupInfo priority{"dbQmPriorities", "Priority", "Category", "Category Table",
                                      {{"dbQmTasks", "iLinkToPriorityCode"}}};
    switch (table) {
    case TLookupTable::Company:
        return company;
    case TLookupTable::Customers:
        return customers;
    case TLookupTable::Category:
        return category;
    case TLookupTable::Priority:
        break;
    }
    return priority;
}

QString tableName(TLookupTable table)
{
    return QLatin1String(info(table).table);
}

} // namespace

QmLookupStore::QmLookupStore(const QSqlDatabase &db, QmDataChanges &changes, TLookupTable table,
                             const QStringList &fields)
    : m_db(db), m_changes(&changes), m_table(table), m_fields(fields)
{
}

QVector<TLookupRow> QmLookupStore::rows() const
{
    QVector<TLookupRow> rows;
    // The key is selected first, so field i is found at column i + 1. The comma after iCode is
    // fixed text, so the field list must not be empty.
    QSqlQuery q = sqlExec(m_db,
                          QStringLiteral("select iCode, %1 from %2 order by iCode")
                              .arg(m_fields.join(QStringLiteral(", ")), tableName(m_table)),
                          {});
    while (q.next()) {
        TLookupRow r;
        r.code = q.value(0).toLongLong();
        for (int i = 0; i < m_fields.size(); ++i)
            r.values.append(q.value(i + 1));
        rows.append(r);
    }
    return rows;
}

void QmLookupStore::insert(qint64 code, const QVariantList &values)
{
    // One mark more than there are fields, for the key in front: two fields give "?, ?, ?". values
    // must therefore hold one entry per field.
    const QStringList marks(m_fields.size() + 1, QStringLiteral("?"));
    QVariantList params{code};
    params.append(values);
    SqlSavepoint transaction(m_db, QStringLiteral("LookupInsert"));
    sqlExec(m_db,
            QStringLiteral("insert into %1 (iCode, %2) values (%3)")
                .arg(tableName(m_table), m_fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            params);
    transaction.release();
    announce();
}

void QmLookupStore::update(qint64 storedCode, qint64 code, const QVariantList &values)
{
    QStringList sets{QStringLiteral("iCode = ?")};
    for (const QString &f : m_fields)
        sets << f + QStringLiteral(" = ?");
    // Bound in the order of the marks: new key, field values, then the stored key for the where
    // clause. Renumbering row 5 to 0 binds 0 first and 5 last.
    QVariantList params{code};
    params.append(values);
    params.append(storedCode);
    SqlSavepoint transaction(m_db, QStringLiteral("LookupUpdate"));
    sqlExec(m_db,
            QStringLiteral("update %1 set %2 where iCode = ?").arg(tableName(m_table), sets.join(QStringLiteral(", "))),
            params);
    transaction.release();
    announce();
}

void QmLookupStore::remove(qint64 code)
{
    SqlSavepoint transaction(m_db, QStringLiteral("LookupDelete"));
    // Links are cleared before the row goes, within the same savepoint, so a failure between the
    // statements can't leave links cleared with the row still there. A category takes two updates,
    // the company row none.
    for (const TLink &link : info(m_table).links)
        sqlExec(m_db,
                QStringLiteral("update %1 set %2 = null where %2 = ?")
                    .arg(QLatin1String(link.table), QLatin1String(link.column)),
                {code});
    sqlExec(m_db, QStringLiteral("delete from %1 where iCode = ?").arg(tableName(m_table)), {code});
    transaction.release();
    announce();
}

int QmLookupStore::linkCount(qint64 code) const
{
    // Sums over the linking tables: a category used by 2 tasks and 3 periods gives 5.
    int links = 0;
    for (const TLink &link : info(m_table).links)
        links += sqlValue(m_db,
                          QStringLiteral("select count(*) from %1 where %2 = ?")
                              .arg(QLatin1String(link.table), QLatin1String(link.column)),
                          {code}, 0)
                     .toInt();
    return links;
}

qint64 QmLookupStore::newCode() const
{
    const TLookupInfo &i = info(m_table);
    return i.recordKey ? NextRecordNumber(m_db, QLatin1String(i.recordKey), QLatin1String(i.recordDescription)) : 0;
}

void QmLookupStore::giveBackCode(qint64 code) const
{
    if (const char *key = info(m_table).recordKey)
        GiveBackRecordNumber(m_db, QLatin1String(key), code);
}

void QmLookupStore::announce() const
{
    m_changes->send(&QmDataChanges::lookupChanged, QLatin1String(info(m_table).change));
}
