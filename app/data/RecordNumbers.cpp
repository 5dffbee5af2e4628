/*
 * Hands out record numbers for a table key and takes unused ones back. A request tries the
 * given-back list in dbQmserial2 first and then the counter row in dbQmserial1, and checks each
 * candidate against the tables that share the key. The counter holds the next number to try, so it
 * is stored as the chosen number plus one. List and counter are changed under one savepoint, which
 * is released just before a number is returned.
 */
#include "app/data/RecordNumbers.h"

#include "platform/sql/SqlExec.h"

#include <QSqlError>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// The tables whose iCode a table key numbers. Priorities draw from the "Category" counter too.
QStringList tablesOfKey(const QString &key)
{
    static const QList<QPair<QString, QStringList>> map = {
        {QStringLiteral("Project"), {QStringLiteral("dbQmProjects")}},
        {QStringLiteral("Task"), {QStringLiteral("dbQmTasks")}},
        {QStringLiteral("Period"), {QStringLiteral("dbQmPeriods")}},
        {QStringLiteral("Customer"), {QStringLiteral("dbQmCustomers")}},
        {QStringLiteral("Category"), {QStringLiteral("dbQmCategory"), QStringLiteral("dbQmPriorities")}},
    };
    // An unknown key gives an empty list, and then no number counts as in use.
    QStringList tables;
    for (const auto &entry : map)
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            tables = entry.second;
    return tables;
}

QStringList existingTablesOfKey(const QSqlDatabase &db, const QString &key)
{
    QStringList tables;
    for (const QString &table : tablesOfKey(key)) {
        // A table the database lacks is left out here, because the later SELECTs on it would fail.
        const QVariant found = sqlValue(db,
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
            {table});
        if (found.isValid())
            tables << table;
    }
    return tables;
}

bool codeInUse(const QSqlDatabase &db, const QStringList &tables, qint64 code)
{
    // A table name cannot be bound as a parameter, so it is put into the text; the names come from
    // the fixed map above, never from the caller's key.
    for (const QString &table : tables)
        if (sqlValue(db, QStringLiteral("SELECT 1 FROM %1 WHERE iCode = ?").arg(table), {code}).isValid())
            return true;
    return false;
}

qint64 maxCode(const QSqlDatabase &db, const QStringList &tables)
{
    qint64 result = 0;
    // SQLite sorts text above numbers, so without the typeof filter one text code would win the
    // max. The cap at 2147483648 keeps oversized codes within range and still recognisable as past
    // the limit. An empty table yields NULL, which reads as 0.
    for (const QString &table : tables)
        result = std::max(result, sqlValue(db, QStringLiteral("SELECT max(min(iCode, ?)) FROM %1 "
                                                              "WHERE typeof(iCode) IN ('integer', 'real')").arg(table),
                                           {kMaxRecordNumber + 1}).toLongLong());
    return result;
}

// Keys are 32-bit: past the largest one the table takes no more rows.
[[noreturn]] void refuseFullTable(const QString &description)
{
    const QString text = (description.isEmpty() ? QStringLiteral("The table") : description)
                         + QStringLiteral(" is full: every record number up to %1 is taken.").arg(kMaxRecordNumber);
    throw SqlError(QString(), QSqlError(QString(), text, QSqlError::StatementError));
}

// A counter that lags behind its table (rows brought in from elsewhere) jumps past the highest code.
qint64 firstFreeFrom(const QSqlDatabase &db, const QStringList &tables, qint64 n, const QString &description)
{
    // A free n is returned as it is, even when higher codes exist. With n = 5 and codes 5 and 9
    // stored, the result is 10, not 6, which avoids probing the codes one by one.
    if (n <= kMaxRecordNumber && codeInUse(db, tables, n)) {
        const qint64 highest = maxCode(db, tables);
        // With the largest number taken, n is set one past the limit so that the test below
        // refuses it.
        n = highest >= kMaxRecordNumber ? kMaxRecordNumber + 1 : std::max(n + 1, highest + 1);
    }
    if (n > kMaxRecordNumber)
        refuseFullTable(description);
    return n;
}

} // namespace

qint64 NextRecordNumber(const QSqlDatabase &db, const QString &tableKey, const QString &description)
{
    SqlSavepoint savepoint(db, QStringLiteral("qm_record_number"));
    const QStringList tables = existingTablesOfKey(db, tableKey);

    // Reusable numbers first, smallest first; one that is in use after all is dropped from the list.
    while (!tableKey.isEmpty()) {
        const QVariant reusable = sqlValue(db,
            QStringLiteral("SELECT min(iAutoNumber) FROM dbQmserial2 "
                           "WHERE sTableName = ? COLLATE NOCASE AND typeof(iAutoNumber) = 'integer' "
                           "AND iAutoNumber BETWEEN ? AND ?"),
            {tableKey, qint64(std::numeric_limits<qint32>::min()), kMaxRecordNumber - 1});
        // min() over no rows still returns one row holding NULL, so an exhausted list shows as a
        // null value.
        if (reusable.isNull())
            break;
        const qint64 n = reusable.toLongLong();
        // Deleting before the check makes the loop end, as each pass removes the number it has
        // just read. With 4 and 7 listed and 4 in use, 4 is dropped and 7 is returned.
        sqlExec(db, QStringLiteral("DELETE FROM dbQmserial2 WHERE sTableName = ? COLLATE NOCASE AND iAutoNumber = ?"),
                {tableKey, n});
        if (!codeInUse(db, tables, n)) {
            savepoint.release();
            return n;
        }
    }

    // The counter is clamped to 0..2147483648, where the top value means that no number is left. A
    // counter that is not a number gives NULL, reads as 0 and is raised to 1 below.
    QSqlQuery counter = sqlExec(db,
        QStringLiteral("SELECT rowid, CASE WHEN typeof(iAutoNumber) IN ('integer', 'real') "
                       "THEN max(min(iAutoNumber, ?), 0) END "
                       "FROM dbQmserial1 WHERE sTableName = ? COLLATE NOCASE LIMIT 1"),
        {kMaxRecordNumber + 1, tableKey});
    qint64 n = 1;
    if (counter.next()) {
        const qint64 rowId = counter.value(0).toLongLong();
        n = firstFreeFrom(db, tables, std::max<qint64>(1, counter.value(1).toLongLong()), description);
        // Both values of the row have been taken, so the read can end before the same table is
        // written.
        counter.finish();
        // The rowid limits the update to the row that was read, even if several rows match the
        // key. A description already present is kept.
        sqlExec(db, QStringLiteral("UPDATE dbQmserial1 SET iAutoNumber = ?, sDescription = "
                                   "CASE WHEN coalesce(sDescription, '') = '' THEN ? ELSE sDescription END "
                                   "WHERE rowid = ?"),
                {n + 1, description, rowId});
    } else {
        counter.finish();
        n = firstFreeFrom(db, tables, 1, description);
        sqlExec(db, QStringLiteral("INSERT INTO dbQmserial1 (sTableName, sDescription, iAutoNumber) VALUES (?, ?, ?)"),
                {tableKey, description, n + 1});
    }
    savepoint.release();
    return n;
}

void GiveBackRecordNumber(const QSqlDatabase &db, const QString &tableKey, qint64 code)
{
    // The upper bound matches the list query above, which takes numbers up to 2147483646.
    if (tableKey.isEmpty() || code < 1 || code >= kMaxRecordNumber)
        return;
    // OR IGNORE lets an entry that would break a uniqueness constraint pass without an error.
    // Whether the code is in use is not checked here but when it is drawn again.
    sqlExec(db, QStringLiteral("INSERT OR IGNORE INTO dbQmserial2 (sTableName, iAutoNumber) VALUES (?, ?)"),
            {tableKey, code});
}
