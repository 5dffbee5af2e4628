#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// The product's own sections of bug reports, and the texts they print. The data layer owns the
// texts; a report asks it for them through the sources set here (under a lock, so a source can be
// replaced or cleared while a report is built).

// connection: the open data file's path, and nothing else of the connection.
// company: the company rows of every data file opened during the run, back to back.
void SetReportTextSources(std::function<QString()> connection, std::function<QString()> company);
QString ReportConnectionString();
QString ReportCompanyText();

// A simple reversible scrambling so a report does not show the company text at a glance:
// two upper-case hex digits per UTF-8 byte.
QString ScrambleReportText(const QString &text, quint16 seed);
QString UnscrambleReportText(const QString &hex, quint16 seed);
// The one seed every section uses.
constexpr quint16 kReportSeed = 0x5A3C;

// Section texts, as the reporter prints them.
QString ReportSectionText(const QString &name);

// The six section names in their order of registration, and those a shipped report includes.
QStringList ReportSectionNames();
QStringList ShippedReportSections();

// Registers the six sections with the reporter and includes the shipped ones in every report.
void RegisterReportSections();
// Unregisters them and forgets the sources.
void UnregisterReportSections();
