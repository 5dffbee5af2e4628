/*
 * Listens to a view's selection model and, when newly selected cells lie outside the current row,
 * moves the current index to the first of them.
 */
#include "platform/widgets/SelectedRowCurrent.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

void MakeSelectedRowCurrent(QAbstractItemView *view)
{
    // Needs the view's model set beforehand: a later setModel() brings a new selection model,
    // which this connection does not follow.
    QItemSelectionModel *selection = view->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, view,
                     [selection](const QItemSelection &selected) {
                         // Empty when cells were only deselected.
                         if (selected.isEmpty())
                             return;
                         const QModelIndex first = selected.indexes().constFirst();
                         const QModelIndex current = selection->currentIndex();
                         if (current.isValid() && current.row() == first.row() && current.parent() == first.parent())
                             return;
                         // Keeps the column: with current (2, 3), selecting row 5 gives (5, 3).
                         // NoUpdate leaves the selection as it is, so this handler is not
                         // triggered again.
                         selection->setCurrentIndex(current.isValid() ? first.siblingAtColumn(current.column()) : first,
                                                    QItemSelectionModel::NoUpdate);
                     });
}
