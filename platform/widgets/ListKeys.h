#pragma once
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <functional>

class QAbstractItemView;

// Makes a list usable by keyboard alone and known to screen readers:
// - its accessible name is its caption;
// - Tab and Shift+Tab leave it for the next control instead of walking its cells;
// - entered by key, it shows its current row selected (when none is current, the row that
//   rowToShow gives, else the first); while
//   another control has the focus its selection is drawn paler, so the focused list stands out;
// - Shift+F10 and the Menu key open its context menu at the current row;
// - a row selected from outside the view (through accessibility) becomes its current row, as a
//   click would make it.
void SetUpListKeys(QAbstractItemView *view, const QString &caption,
                   std::function<QModelIndex()> rowToShow = {});

// Where a context menu opened by key shows, in the view's viewport: below the current cell's
// first line, else at the viewport's top left.
QPoint KeyboardMenuPoint(const QAbstractItemView *view);
