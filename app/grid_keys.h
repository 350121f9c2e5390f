#pragma once
// Keys of the data grid: Tab moves between its cells, as in every data grid, so
// Ctrl+Tab and Ctrl+Shift+Tab are the way out, to the next or previous control.

class QAbstractItemView;

void LetCtrlTabLeave(QAbstractItemView* grid);
