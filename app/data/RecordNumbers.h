#pragma once
#include <QSqlDatabase>
#include <QString>

// The next iCode for tableKey ("Project", "Task", "Period", "Customer", "Category"; priorities use
// "Category" too). A reusable number listed in dbQmserial2 (smallest first) goes before the counter
// of dbQmserial1; a missing counter row starts at 1. A number already used in the key's table is
// never handed out: it is skipped. Numbers stay within 32 bits: when none is left the table is full
// and SqlError says so. Runs in its own savepoint; throws SqlError on database errors.
constexpr qint64 kMaxRecordNumber = 2147483647;
qint64 NextRecordNumber(const QSqlDatabase &db, const QString &tableKey, const QString &description);
// Lists a number NextRecordNumber handed out for a row that was never stored, so that it is handed
// out again first. Throws SqlError.
void GiveBackRecordNumber(const QSqlDatabase &db, const QString &tableKey, qint64 code);
