#pragma once
// Ctrl+Tab and Ctrl+Shift+Tab leave a control that keeps Tab for itself (the data grid moves
// between its cells with Tab, as data grids do), to the next or previous control.

#include <initializer_list>

class QAbstractButton;
class QWidget;

void LetCtrlTabLeave(QWidget* control);

// Tab and Shift+Tab into a group of exclusive buttons both land on the checked one, whichever
// side they enter from; the arrow keys move within the group. Qt does this only once one of
// the buttons has had the focus, so Shift+Tab at first reached the group's last button.
void TabOnlyToCheckedButton(std::initializer_list<QAbstractButton*> group);
