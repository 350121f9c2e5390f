#pragma once
// Ctrl+Tab and Ctrl+Shift+Tab leave a control that keeps Tab for itself (the data grid moves
// between its cells with Tab, as data grids do), to the next or previous control.

class QWidget;

void LetCtrlTabLeave(QWidget* control);
