#include "platform/widgets/SelectedRowCurrent.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

void MakeSelectedRowCurrent(QAbstractItemView *view)
{
    QItemSelectionModel *selection = view->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, view,
                     [view, selection](const QItemSelection &selected) {
                         if (selected.isEmpty())
                             return;
                         const QModelIndex first = selected.indexes().constFirst();
                         if (selection->currentIndex().row() == first.row())
                             return;
                         selection->setCurrentIndex(first.sibling(first.row(), qMax(selection->currentIndex().column(), 0)),
                                                    QItemSelectionModel::NoUpdate);
                     });
}
