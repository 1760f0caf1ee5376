#pragma once

class QStackedWidget;
class QWidget;

// A stacked widget asks for the room of its largest page, shown or not: on a
// page that scrolls when it needs more room than it has (the Reports tab), a
// small page then scrolls because a hidden one is large. Sized this way, the
// stack asks only for the room of the page it shows, and again whenever
// another page is shown; the pages keep their own size policies while shown.
namespace CurrentPageSize {

void follow(QStackedWidget *stack);
// Every stacked widget inside the widget (the widget itself included).
void followAll(QWidget *widget);

} // namespace CurrentPageSize
