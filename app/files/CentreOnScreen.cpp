#include "app/files/CentreOnScreen.h"

#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget *form)
{
    if (!form->screen())
        return;
    QRect r = form->frameGeometry();
    r.moveCenter(form->screen()->availableGeometry().center());
    form->move(r.topLeft());
}
