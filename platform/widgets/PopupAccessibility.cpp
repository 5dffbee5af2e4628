/*
 * Replaces Qt's accessible root for the application with one that lists the visible popup windows
 * after the children Qt already counts. Each query rebuilds the popup list, so indexes hold only
 * until a popup opens or closes.
 */
#include "platform/widgets/PopupAccessibility.h"

#include <QAccessibleApplication>
#include <QApplication>
#include <QWidget>

namespace {

class ApplicationWithPopups : public QAccessibleApplication
{
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(popups().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QWidget *> open = popups();
        // With 2 windows and 1 popup open, index 2 reads open.at(0) and index 3 gives null.
        return index - windows < open.size() ? QAccessible::queryAccessibleInterface(open.at(index - windows)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int at = QAccessibleApplication::indexOfChild(child);
        if (at >= 0 || !child)
            return at;
        // An object that is no widget casts to null, which the list does not hold, so the result
        // is -1.
        const int popup = int(popups().indexOf(qobject_cast<QWidget *>(child->object())));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + popup;
    }

private:
    static QList<QWidget *> popups()
    {
        QList<QWidget *> open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowType() == Qt::Popup && w->isVisible())
                open << w;
        return open;
    }
};

QAccessibleInterface *ApplicationFactory(const QString &, QObject *object)
{
    return object && object == qApp ? new ApplicationWithPopups : nullptr;
}

} // namespace

void ShowPopupsToAccessibility()
{
    // A static's initialiser runs once, so later calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(ApplicationFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
