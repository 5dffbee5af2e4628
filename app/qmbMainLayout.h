#pragma once
#include <QString>

class QFontMetrics;

// Layout arithmetic and texts of the main window, kept pure.

// The project list's height after a resize of the left column.
int ProjectsPanelHeight(int projectsHeight, int leftHeight);
// The Work Time column's width: room for a typical total ("123h:45m:12s") and the cell's margins.
int WorkTimeColumnWidth(const QFontMetrics &fm);
// The width of each of the three status-bar panels.
int StatusPanelWidth(int clientWidth);
// The caption: "Quillmark", followed by the version digits unless bNoVer.
QString MainCaption(bool bNoVer, const QString &versionDigits);
