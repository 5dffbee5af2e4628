#pragma once
#include "platform/report/ReportDocument.h"

#include <QByteArray>
#include <QString>

// The export filters of the preview. Every file is written whole or not at all: each write, the
// flush and the commit are checked, and a failure leaves the old file as it was.
enum class ReportExportFormat { Pdf, Html, Xlsx, Rtf, Csv };

// The file dialog filter and default suffix of a format.
QString ReportExportFilter(ReportExportFormat format);
QString ReportExportSuffix(ReportExportFormat format);

// Writes doc to path; false with a reason in *error when the file could not be written.
bool ExportReport(const ReportDocument &doc, ReportExportFormat format, const QString &path,
                  QString *error = nullptr);

// PDF (through QPdfWriter) with the document's author and subject in its information.
bool ExportReportPdf(const ReportDocument &doc, const QString &path, QString *error = nullptr);
// One spreadsheet row per printed line; numbers are written as numbers.
bool ExportReportXlsx(const ReportDocument &doc, const QString &path, QString *error = nullptr);

// The text formats as bytes (pure; ExportReport writes them a page at a time).
// HTML: every page a sheet of positioned texts, UTF-8.
QByteArray ReportHtml(const ReportDocument &doc);
// RTF: one paragraph per printed line with tab stops where its items stand; a page break per page.
QByteArray ReportRtf(const ReportDocument &doc);
// CSV: one line per printed line (CR LF), its items joined by the separator, in the system's
// 8-bit encoding; a value holding the separator, a quote or a line end is quoted.
QByteArray ReportCsv(const ReportDocument &doc);

// Adds the author, subject, title and producer to the information dictionary of a PDF made by
// QPdfWriter (which offers no author or subject), as an incremental update. Empty on a PDF whose
// trailer it does not understand.
QByteArray AddPdfInformation(const QByteArray &pdf, const QString &title, const QString &author,
                             const QString &subject, const QString &producer);
