#pragma once
#include "platform/report/ReportTemplate.h"

#include <QString>

// What the invoice and the time listings print alike.

ReportFont BandFont(double size, bool bold = false);

// A row's column printed as it stands.
ReportValue ColumnText(int column);

// A row's stored time as a period line prints it, in `format` (FormatDateTime); nothing for none.
ReportValue TimeText(int column, const QString &format);

// The project group (keyed on iCode_2): the project's name and description above its tasks.
ReportGroup ProjectGroup(const ReportTable &rows, double width);

// The task's name on the first line of a task header and its description below.
void AddTaskLines(ReportBand &header, const ReportTable &rows, double width);

// The page footer: a rule across the page.
void AddPageFooterRule(ReportTemplate &report);
