#include "app/qmbMainLayout.h"

#include <QFontMetrics>

#include <algorithm>

int ProjectsPanelHeight(int projectsHeight, int leftHeight)
{
    if (projectsHeight + 20 >= leftHeight)
        return leftHeight < 41 ? 40 : leftHeight / 2;
    return projectsHeight;
}

int WorkTimeColumnWidth(const QFontMetrics &fm)
{
    return fm.horizontalAdvance(QStringLiteral("123h:45m:12s")) + 2 * fm.averageCharWidth() + 8;
}

int ProgressColumnWidth(const QFontMetrics &fm)
{
    return fm.horizontalAdvance(QStringLiteral("100")) + 2 * fm.averageCharWidth() + 8;
}

TListColumnWidths FitListColumns(int viewportWidth, int wantedName, int minName, int workTime, int progress)
{
    TListColumnWidths w;
    w.workTime = workTime;
    const int room = viewportWidth - workTime - progress;
    w.name = std::max(minName, std::min(wantedName, room));
    w.progress = std::max(progress, viewportWidth - w.name - workTime);
    return w;
}

int ClampSplitterPosition(int stored, int total, int handle, int minFirst, int minSecond)
{
    return std::max(minFirst, std::min(stored, total - handle - minSecond));
}

int StatusPanelWidth(int clientWidth)
{
    return int(clientWidth * 0.33);
}

QString MainCaption(bool bNoVer, const QString &digits)
{
    return bNoVer ? QStringLiteral("Quillmark") : QStringLiteral("Quillmark ") + digits;
}
