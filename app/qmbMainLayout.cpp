#include "app/qmbMainLayout.h"

int ProjectsPanelHeight(int projectsHeight, int leftHeight)
{
    if (projectsHeight + 20 >= leftHeight)
        return leftHeight < 41 ? 40 : leftHeight / 2;
    return projectsHeight;
}

int StatusPanelWidth(int clientWidth)
{
    return int(clientWidth * 0.33);
}

QString MainCaption(bool bNoVer, const QString &digits)
{
    return bNoVer ? QStringLiteral("Quillmark") : QStringLiteral("Quillmark ") + digits;
}
