#pragma once
#include <QStyledItemDelegate>

// A list cell whose text is cut short shows the whole text, as written, as its tooltip; a cell
// shown in full shows no tooltip.
class ElidedToolTipDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // True when the cell's text does not fit in the room the cell gives it.
    bool isElided(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};
