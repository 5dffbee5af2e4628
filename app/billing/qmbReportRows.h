#pragma once
#include "app/billing/PeriodRange.h"
#include "app/billing/qmbInvoiceRows.h"
#include "platform/report/ReportData.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

// Every read and write the Reports dialog makes, each a query with bound values. Throws SqlError.
class TReportRowSource
{
public:
    explicit TReportRowSource(const QSqlDatabase &db) : m_db(db) {}

    struct Named
    {
        qint64 iCode = 0;
        QString name;
    };
    // dbProjectsA: every project by name. dbNameCustomers: every customer, in stored order.
    QVector<Named> projects() const;
    QVector<Named> customers() const;
    QString companyName() const;

    using Range = TPeriodRange;
    // The finished periods with their task and project, ordered by project, task and period
    // (dbPeriods); running ones are left out, they have no end. Columns as the templates read
    // them: iCode, iCode_1 (task), iCode_2 (project), sProjectName, sTaskName, sDescription
    // (period), sDescription_1 (task), sDescription_2 (project), dtBeginTime, dtEndTime, and for
    // a customer sCustomerName.
    ReportTable periodRows(std::optional<qint64> project, std::optional<Range> range) const;
    // The same for the projects of one customer (dbCustomers).
    ReportTable customerRows(qint64 customer, std::optional<Range> range) const;
    // The statements the two run, with their values.
    using Statement = TInvoiceRowSource::Statement;
    static Statement periodRowsStatement(std::optional<qint64> project, std::optional<Range> range);
    static Statement customerRowsStatement(qint64 customer, std::optional<Range> range);


private:
    static Statement rowsStatement(const QString &join, const QString &where, const QVariantList &params,
                                   bool customer);
    QSqlDatabase m_db;
};
