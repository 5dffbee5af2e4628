#pragma once
#include "platform/report/ReportTemplate.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <QVariantMap>

// The invoice template (InvoiceReport) and the rows it reads (dsInvoice).

// What the invoice dialog answers for the template's user functions and company fields.
struct TInvoiceFunctions
{
    QVariantMap company;     // dsCompany, the company row
    QDate shipped;           // DATEX, the invoice date
    QLocale locale;          // the user's: every amount's text and currency symbol
};

// The invoice rows (dbInvoiceDb): the rows of the invoice query whose task is ticked, with two more
// columns: sCheck (true) and fTotalBilling, the row's amount in whole 1/10000 money units
// (InvoiceAmount of fBilling and the period's length).
ReportTable InvoiceRows(const ReportTable &query, const QSet<qint64> &tickedTasks);

// COADDR: the company's address block; CUADDR: the customer's, from an invoice row.
QString COADDR(const QVariantMap &company);
QString CUADDR(const ReportContext &row);

// The template on US Letter with 10 mm margins: page header "INVOICE" with the page count and
// date, the company and customer header, project and task groups with time and money totals, one
// line per period.
ReportTemplate InvoiceReport(const ReportTable &rows, const TInvoiceFunctions &functions);
