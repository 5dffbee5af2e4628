#pragma once
#include <QString>

class QFontMetrics;

// Layout arithmetic and texts of the main window, kept pure.

// The project list's height after a resize of the left column.
int ProjectsPanelHeight(int projectsHeight, int leftHeight);
// The Work Time column's width: room for a typical total ("123h:45m:12s") and the cell's margins.
int WorkTimeColumnWidth(const QFontMetrics &fm);
// The "%" column's width: room for "100" (and the header) and the cell's margins.
int ProgressColumnWidth(const QFontMetrics &fm);

// The columns of the project or task list. Work Time and "%" keep the room their texts need; the
// name column gets the width asked for (the stored or dragged one) as far as they leave room in
// the viewport, never less than its minimum; "%", the last column, takes what is left over.
struct TListColumnWidths
{
    int name = 0;
    int workTime = 0;
    int progress = 0;
    bool operator==(const TListColumnWidths &) const = default;
};
TListColumnWidths FitListColumns(int viewportWidth, int wantedName, int minName, int workTime, int progress);

// The first pane's size when a splitter of `total` pixels (handle included) is set to `stored`:
// clamped so that each pane keeps its minimum; the second pane gives way first when both cannot.
int ClampSplitterPosition(int stored, int total, int handle, int minFirst, int minSecond);

// The width of each of the three status-bar panels.
int StatusPanelWidth(int clientWidth);
// The caption: "Quillmark", followed by the version digits unless bNoVer.
QString MainCaption(bool bNoVer, const QString &versionDigits);
