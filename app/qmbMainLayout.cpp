#include "app/qmbMainLayout.h"

#include <QFontMetrics>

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

int StatusPanelWidth(int clientWidth)
{
    return int(clientWidth * 0.33);
}

QString MainCaption(bool bNoVer, const QString &digits)
{
    return bNoVer ? QStringLiteral("Quillmark") : QStringLiteral("Quillmark ") + digits;
}
