#pragma once

class QWidget;

// Windows that the items of the loaded pages open beside the main window and
// that live on without blocking it (a detached chart, a notice about a
// page's write). They show the session's pages and read its tags, so they
// go when the pages are unloaded: at a log out, before another project
// version or another user's project is loaded. A window closed before is
// simply forgotten.
namespace PageWindows {

void adopt(QWidget *window);
// Closes every adopted window still open (they delete themselves on close
// or stay with their parents, hidden).
void closeAll();
int openCount();
// Whether the window is one of the pages' and so goes with them.
bool holds(const QWidget *window);

} // namespace PageWindows
