#pragma once

class QAbstractItemView;

// A row selected without moving the current row (as a screen reader selects one) becomes the
// current row, so the view acts on it as on a click.
void MakeSelectedRowCurrent(QAbstractItemView *view);
