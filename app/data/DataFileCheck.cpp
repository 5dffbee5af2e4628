/*
 * Recognises a data file by its table names and looks for damage with SQLite's quick_check. The
 * overload for an open connection does the work; the one for a path opens a connection for it, and
 * TDataFileCheck runs that one on another thread.
 */
#include "app/data/DataFileCheck.h"

#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
// SQLite result codes of a damaged file.
constexpr int sqliteCorrupt = 11, sqliteNotADb = 26;
// Enough to tell what is wrong; a badly damaged file may list thousands.
constexpr int kProblemsShown = 5;

bool isDamageCode(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    return code == sqliteCorrupt || code == sqliteNotADb;
}
}

bool HasDataTables(const QSqlDatabase &db)
{
    const QVariant count = sqlValue(db,
        QStringLiteral("SELECT count(DISTINCT name COLLATE NOCASE) FROM sqlite_master WHERE type = 'table' "
                       "AND name COLLATE NOCASE IN ('dbQmProjects', 'dbQmTasks', 'dbQmPeriods', 'dbQmCustomers', "
                       "'dbQmCompany', 'dbQmserial1', 'dbQmserial2')"));
    // Seven names are asked for and each counts once whatever its case, so 7 means that none is
    // missing.
    return count.toInt() == 7;
}

QString DataFileDamage(const QSqlDatabase &db)
{
    const QString sql = QStringLiteral("PRAGMA quick_check(%1)").arg(kProblemsShown);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList problems;
    if (q.exec(sql)) {
        while (q.next())
            problems << q.value(0).toString();
    }
    // Covers a failed exec as well as a read that broke off midway; problems collected until then
    // are dropped for the error itself.
    if (q.lastError().isValid()) {
        if (isDamageCode(q.lastError()))
            return q.lastError().text();
        throw SqlError(sql, q.lastError());
    }
    // SQLite reports a sound file as a single row "ok".
    if (problems == QStringList{QStringLiteral("ok")})
        return {};
    return problems.join(QLatin1Char('\n'));
}

QString DataFileDamage(const QString &path)
{
    SqlConnection conn;
    if (!conn.open(path, true, SqlConnection::Cache::SinglePass))
        return isDamageCode(conn.lastError()) ? conn.lastError().text() : QString();
    try {
        return DataFileDamage(conn.database());
    } catch (const SqlError &) {
        return {};
    }
}

// The path is captured by value, so the worker has its own copy.
TDataFileCheck::TDataFileCheck(const QString &path)
    : m_result(std::async(std::launch::async, [path] { return DataFileDamage(path); }))
{
}

TDataFileCheck::~TDataFileCheck()
{
    if (m_result.valid())
        m_result.wait();
}

QString TDataFileCheck::damage()
{
    // get() uses the future up, so a second call returns an empty text, just as for no damage.
    return m_result.valid() ? m_result.get() : QString();
}
