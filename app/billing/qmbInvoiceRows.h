#pragma once
#include "app/billing/PeriodRange.h"
#include "platform/report/ReportData.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

// Every read the invoice makes, in one place, each a query with bound values.
class TInvoiceRowSource
{
public:
    explicit TInvoiceRowSource(const QSqlDatabase &db) : m_db(db) {}

    // A project that has a customer (dbProject2).
    struct Project
    {
        qint64 iCode = 0;
        QString sProjectName;
        QString sCustomerName;
        bool bPayable = false;
        QString sDescription;
        qint64 iLinkToCustomerCode = 0;
    };
    QVector<Project> projects() const;

    // The tasks of a project, hidden ones included, in priority order (dbTask2).
    struct Task
    {
        qint64 iCode = 0;
        QString sTaskName;
        double dtWorkTime = 0;
    };
    QVector<Task> tasks(qint64 projectCode) const;

    // The periods of every project of a customer with their task, project and customer
    // (dbInvoiceReport), ordered by project, task and period; with `tasks`, only those of these
    // tasks. Columns that repeat get "_1", "_2", ... in join order, as the template expects (iCode_1
    // is the task's code, iCode_2 the project's). Running periods are left out: they have no
    // amount yet. Periods are found by index through the customer's projects and the tasks, so the
    // cost follows the rows returned, not the size of the file.
    using Range = TPeriodRange;
    ReportTable invoiceRows(qint64 customerCode, std::optional<Range> range,
                            const std::optional<QList<qint64>> &tasks = std::nullopt) const;
    // The statement invoiceRows runs, with its values.
    struct Statement
    {
        QString sql;
        QVariantList params;
    };
    static Statement invoiceRowsStatement(qint64 customerCode, std::optional<Range> range,
                                          const std::optional<QList<qint64>> &tasks);
    // Whether invoiceRows(customerCode, range) has any row, without reading them.
    bool hasInvoiceRows(qint64 customerCode, std::optional<Range> range) const;

    // The company row (dbCompany) as field name -> value; empty when there is none.
    QVariantMap company() const;

private:
    QSqlDatabase m_db;
};

// Column names of a query with repeats numbered: the second "iCode" becomes "iCode_1", the third
// "iCode_2" (names compared without regard to case).
QStringList NumberRepeatedColumns(const QStringList &names);

// Runs a bound query forward-only and keeps its rows as a report table, columns named as the query
// names them, repeats numbered (NumberRepeatedColumns). Throws SqlError.
ReportTable QueryReportTable(const QSqlDatabase &db, const QString &sql, const QVariantList &params);
