#pragma once
#include "app/data/QmRecordQueries.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <optional>
#include <utility>

// Which periods an invoice or report counts (OLE days): a period belongs to the range in which it
// begins, at or after `from` and before `to`, however long it runs. Back-to-back ranges so bill
// every period exactly once, one across the midnight between them too. Running periods have no
// amount yet and never count. Compared at whole milliseconds, as times are stored.
struct TPeriodRange
{
    double from = 0;
    double to = 0;
};

// A project that has a customer, as the invoice dialog lists it (dbProject2).
struct TInvoiceProject
{
    qint64 iCode = 0;
    QString sProjectName;
    QString sCustomerName;
    bool bPayable = false;
    QString sDescription;
    qint64 iLinkToCustomerCode = 0;
};

// A task as the invoice dialog ticks it (dbTask2).
struct TInvoiceTask
{
    qint64 iCode = 0;
    QString sTaskName;
    double dtWorkTime = 0;
};

// The tables the CSV export writes whole. The statement that reads one is built from this list
// alone, never from a name given from outside.
enum class TExportTable { Projects, Tasks, Periods, Company };
const QList<TExportTable> &ExportTableList();
// The table's stored name ("dbQmProjects", ...).
QString ExportTableName(TExportTable table);
// The export table stored under exactly this name; nothing for any other text.
std::optional<TExportTable> ExportTableNamed(const QString &name);

// The rows of a large read one at a time, forward only, so that a million of them are never held
// here: the reader takes each row as it comes. Columns as the statement names them.
class QmRowCursor
{
public:
    QmRowCursor(QmRowCursor &&) = default;
    QmRowCursor &operator=(QmRowCursor &&) = default;

    const QStringList &columns() const { return m_columns; }
    // The next row; false after the last. Throws SqlError when the row cannot be read, so a read
    // cut short never passes for a complete one.
    bool next();
    QVariant value(int column) const { return m_query.value(column); }

private:
    friend class QmReportQueries;
    explicit QmRowCursor(QSqlQuery query);

    QSqlQuery m_query;
    QStringList m_columns;
};

// Every read of the invoices, the time reports and the CSV export: their pick lists, the company
// row, and the period rows they print (found through the indexes, so the cost follows the rows
// read, not the size of the file). Works on one open connection, changes nothing, shows nothing
// and throws SqlError.
class QmReportQueries
{
public:
    explicit QmReportQueries(QSqlDatabase db) : m_db(std::move(db)) {}

    // The reports' lists: every project by name (dbProjectsA), every customer in stored order
    // (dbNameCustomers); the company's name.
    QVector<TNamedCode> reportProjects() const;
    QVector<TNamedCode> reportCustomers() const;
    QString companyName() const;

    // The invoice's lists: the projects that have a customer, by name; a project's tasks, hidden
    // ones included, in priority order.
    QVector<TInvoiceProject> invoiceProjects() const;
    QVector<TInvoiceTask> invoiceTasks(qint64 projectCode) const;
    // The company row (dbCompany) as field name -> value; empty when there is none.
    QVariantMap company() const;

    // The finished periods with their task and project, ordered by project, task and period
    // (dbPeriods); running ones are left out, they have no end. Columns: iCode, iCode (task),
    // iCode (project), sProjectName, sTaskName, sDescription (period), sDescription_1 (task),
    // sDescription_2 (project), dtBeginTime, dtEndTime, and for a customer sCustomerName.
    QmRowCursor periodRows(std::optional<qint64> project, const std::optional<TPeriodRange> &range) const;
    // The same for the projects of one customer (dbCustomers).
    QmRowCursor customerRows(qint64 customer, const std::optional<TPeriodRange> &range) const;
    // The periods of every project of a customer with their task, project and customer
    // (dbInvoiceReport), every column of the four tables in join order, ordered by project, task
    // and period; with `tasks`, only those of these tasks. Running periods are left out: they have
    // no amount yet. Periods are found by index through the customer's projects and the tasks.
    QmRowCursor invoiceRows(qint64 customer, const std::optional<TPeriodRange> &range,
                            const std::optional<QList<qint64>> &tasks = std::nullopt) const;
    // Whether invoiceRows(customer, range) has any row, without reading them.
    bool hasInvoiceRows(qint64 customer, const std::optional<TPeriodRange> &range) const;
    // Every row of an export table, every column, in stored order.
    QmRowCursor tableRows(TExportTable table) const;

    // The statements the three period reads run, with their values.
    struct Statement
    {
        QString sql;
        QVariantList params;
    };
    static Statement periodRowsStatement(std::optional<qint64> project, const std::optional<TPeriodRange> &range);
    static Statement customerRowsStatement(qint64 customer, const std::optional<TPeriodRange> &range);
    static Statement invoiceRowsStatement(qint64 customer, const std::optional<TPeriodRange> &range,
                                          const std::optional<QList<qint64>> &tasks);

private:
    QmRowCursor rows(const Statement &statement) const;

    QSqlDatabase m_db;
};
