#pragma once
// On a screen smaller than the window, the form's controls keep their designed places
// inside a scroll area, so that every one of them can still be reached.

class QRect;
class QWidget;

// Puts the form's controls in a scroll area and shrinks the window to `available` (a
// screen's available area) when the window with its frame does not fit; otherwise
// changes nothing. Call before the window is first shown. True when it scrolled.
bool ScrollWhenScreenIsSmaller(QWidget& form, const QRect& available);

// Scrolls the scroll area that holds `widget` (if any) so that `place`, in the widget's
// coordinates, is in view: the grid's current cell as well as the grid.
void ScrollIntoView(QWidget& widget, const QRect& place);
