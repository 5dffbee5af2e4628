#include "platform/widgets/FixedDialog.h"

#include "platform/widgets/ScreenFit.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace {
// Fits the fixed size to the screen each time the dialog shows: a small or scaled screen
// scrolls the form and keeps the buttons in view.
class ShowOnScreen : public QObject
{
public:
    explicit ShowOnScreen(QWidget *dialog) : QObject(dialog) { dialog->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && watched == parent() && dialog->minimumSize() == dialog->maximumSize())
            FixDialogOnScreen(dialog, dialog->size(), dialog->parentWidget());
        return false;
    }
};
}

void SetFixedDialogFrame(QWidget *dialog)
{
    Qt::WindowFlags flags = dialog->windowFlags();
    flags &= ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint);
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
             | Qt::MSWindowsFixedSizeDialogHint;
    dialog->setWindowFlags(flags);
    if (!dialog->property("qmShowOnScreen").toBool()) {
        dialog->setProperty("qmShowOnScreen", true);
        new ShowOnScreen(dialog);
    }
}

void SetFixedDialogSize(QWidget *dialog, const QSize &clientSize)
{
    SetFixedDialogFrame(dialog);
    dialog->setFixedSize(clientSize);
}
