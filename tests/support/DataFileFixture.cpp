/*
 * Both functions open the SQLite file under one fixed connection name, run a single statement in
 * an inner scope and then remove the connection.
 */
#include "tests/support/DataFileFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {
const QString kConnection = QStringLiteral("fixture");
}

void ExecOnDataFile(const QString &file, const QString &sql, const QVariantList &params)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kConnection);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant &p : params)
            q.addBindValue(p);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // Comes after the inner scope because the query and the database handle must be gone first;
    // otherwise Qt warns that the connection is still in use.
    QSqlDatabase::removeDatabase(kConnection);
}

QVariant ValueOnDataFile(const QString &file, const QString &sql)
{
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kConnection);
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(sql, db);
        if (q.next())
            v = q.value(0);
    }
    QSqlDatabase::removeDatabase(kConnection);
    return v;
}
