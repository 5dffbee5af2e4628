#include "platform/sql/SqlExec.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace {
// True when no transaction is open on db, so a new savepoint starts one.
bool inAutocommit(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.constData());
    return handle && sqlite3_get_autocommit(handle) != 0;
}
}

SqlError::SqlError(const QString &statement, const QSqlError &error)
    : std::runtime_error((error.text() + QStringLiteral(" [") + statement + QLatin1Char(']')).toStdString())
    , m_statement(statement)
    , m_error(error)
{
}

int SqlError::nativeCode() const
{
    bool ok = false;
    const int code = m_error.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

QSqlQuery sqlPrepare(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw SqlError(sql, query.lastError());
    return query;
}

void sqlRun(QSqlQuery &query)
{
    if (!query.exec())
        throw SqlError(query.lastQuery(), query.lastError());
}

namespace {
template<typename Params>
QSqlQuery execWith(const QSqlDatabase &db, const QString &sql, const Params &params)
{
    QSqlQuery query = sqlPrepare(db, sql);
    int i = 0;
    for (const QVariant &p : params)
        query.bindValue(i++, p);
    sqlRun(query);
    return query;
}
}

QSqlQuery sqlExec(const QSqlDatabase &db, const QString &sql, std::initializer_list<QVariant> params)
{
    return execWith(db, sql, params);
}

QSqlQuery sqlExec(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    return execWith(db, sql, params);
}

QVariant sqlValue(const QSqlDatabase &db, const QString &sql, std::initializer_list<QVariant> params,
                  const QVariant &def)
{
    QSqlQuery query = sqlExec(db, sql, params);
    return query.next() ? query.value(0) : def;
}

SqlSavepoint::SqlSavepoint(const QSqlDatabase &db, const QString &name)
    : m_db(db)
    , m_name(name)
    , m_outermost(inAutocommit(db))
{
    sqlExec(m_db, QStringLiteral("SAVEPOINT ") + m_name);
}

SqlSavepoint::~SqlSavepoint()
{
    rollback();
}

void SqlSavepoint::release()
{
    if (!m_open)
        return;
    sqlExec(m_db, QStringLiteral("RELEASE ") + m_name);
    m_open = false;
}

void SqlSavepoint::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    // The outermost savepoint is the transaction: a plain ROLLBACK leaves the file byte for byte as
    // it was (a RELEASE after ROLLBACK TO would commit an empty change and bump the header's
    // counter). Inside a transaction, ROLLBACK TO keeps the savepoint on the stack and RELEASE
    // removes it. Errors here cannot be reported any better than the one that brought us here.
    QSqlQuery q(m_db);
    if (m_outermost) {
        q.exec(QStringLiteral("ROLLBACK"));
        return;
    }
    q.exec(QStringLiteral("ROLLBACK TO ") + m_name);
    q.exec(QStringLiteral("RELEASE ") + m_name);
}
