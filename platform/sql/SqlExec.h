#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <initializer_list>
#include <stdexcept>

// A failed statement. Data operations throw it so one catch at the operation's edge can roll back,
// close and tell the user; nothing is left half done.
class SqlError : public std::runtime_error
{
public:
    SqlError(const QString &statement, const QSqlError &error);
    QString statement() const { return m_statement; }
    QSqlError error() const { return m_error; }
    QString text() const { return m_error.text(); }
    int nativeCode() const;   // the SQLite result code, -1 when unknown

private:
    QString m_statement;
    QSqlError m_error;
};

// Prepares sql, binds params by position with their own types and executes it. Throws SqlError.
QSqlQuery sqlExec(const QSqlDatabase &db, const QString &sql,
                  std::initializer_list<QVariant> params = {});
QSqlQuery sqlExec(const QSqlDatabase &db, const QString &sql, const QVariantList &params);
// A statement run many times: prepared once, then bound and run for each use. Both throw SqlError.
QSqlQuery sqlPrepare(const QSqlDatabase &db, const QString &sql);
void sqlRun(QSqlQuery &query);
// The first column of the first row, or def when there is no row. Throws SqlError.
QVariant sqlValue(const QSqlDatabase &db, const QString &sql,
                  std::initializer_list<QVariant> params = {}, const QVariant &def = {});

// RAII savepoint: everything done while it lives is undone unless release() is called. Nested
// savepoints make a protected block inside a larger one.
class SqlSavepoint
{
public:
    SqlSavepoint(const QSqlDatabase &db, const QString &name);   // throws SqlError
    ~SqlSavepoint();
    SqlSavepoint(const SqlSavepoint &) = delete;
    SqlSavepoint &operator=(const SqlSavepoint &) = delete;

    void release();    // keeps the work; throws SqlError
    void rollback();   // undoes the work now (also what the destructor does)

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_outermost = false;
    bool m_open = true;
};
