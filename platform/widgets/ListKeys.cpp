#include "platform/widgets/ListKeys.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace {

bool IsMenuKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier)
        || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

class ListKeyFilter : public QObject
{
public:
    explicit ListKeyFilter(QAbstractItemView *view) : QObject(view), m_view(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view)
            return false;
        // Shift+F10 must not reach a window shortcut first.
        if (event->type() == QEvent::ShortcutOverride && IsMenuKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::KeyPress || !IsMenuKey(static_cast<QKeyEvent *>(event)))
            return false;
        QWidget *viewport = m_view->viewport();
        const QPoint at = KeyboardMenuPoint(m_view);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &menu);
        return true;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

QPoint KeyboardMenuPoint(const QAbstractItemView *view)
{
    const QRect cell = view->visualRect(view->currentIndex());
    const QRect shown = view->viewport()->rect();
    if (!cell.isValid() || !shown.intersects(cell))
        return shown.topLeft();
    return QPoint(std::max(cell.left(), 0) + 4, std::min(cell.bottom(), shown.bottom()));
}

void SetUpListKeys(QAbstractItemView *view, const QString &caption)
{
    view->setAccessibleName(caption);
    view->setTabKeyNavigation(false);
    view->installEventFilter(new ListKeyFilter(view));
    // Accessibility selects rows through the selection model alone; the row becomes current too, so
    // whatever follows the current row (linked lists, paths, commands) follows it.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [view](const QItemSelection &selected) {
                         const QModelIndexList rows = selected.indexes();
                         if (rows.isEmpty() || selected.contains(view->currentIndex()))
                             return;
                         const QModelIndex first = rows.first();
                         view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
                     });
}
