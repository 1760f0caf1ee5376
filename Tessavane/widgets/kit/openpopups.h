#pragma once

class QWidget;

// Popups (a combo box's list, a date edit's calendar, a menu) are windows of
// their own: hiding the widgets they were opened from leaves them open over
// whatever is shown next.
namespace OpenPopups {

// Closes the open popups opened from the area or from a widget inside it,
// the innermost first; a popup opened from elsewhere and those below it stay,
// as do those of a window (a dialog) opened from the area.
void closeWithin(const QWidget *area);

// From now on, whenever the area is hidden (a page of a stack switched away
// or taken out, by the operator or the program), closes its popups as above.
void closeWhenHidden(QWidget *area);

} // namespace OpenPopups
