#include "platform/widgets/FixedDialog.h"

#include <QWidget>

void SetFixedDialogFrame(QWidget *dialog)
{
    Qt::WindowFlags flags = dialog->windowFlags();
    flags &= ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
             | Qt::MSWindowsFixedSizeDialogHint;
    dialog->setWindowFlags(flags);
}

void SetFixedDialogSize(QWidget *dialog, const QSize &clientSize)
{
    SetFixedDialogFrame(dialog);
    dialog->setFixedSize(clientSize);
}
