/*
 * Centres within the available geometry, so taskbars count as occupied; without a screen, nothing
 * moves.
 */
#include "app/files/CentreOnScreen.h"

#include "platform/widgets/ScreenFit.h"

#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget *form)
{
    if (form->screen())
        CentreInArea(form, form->screen()->availableGeometry());
}
