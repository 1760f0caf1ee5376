/*
 * Keeps one list for the whole program of guarded pointers to windows it does not own, so a window
 * deleted elsewhere reads as null instead of dangling. adopt() drops such entries and adds a
 * window only once; the other functions skip them.
 */
#include "pagewindows.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace {
QList<QPointer<QWidget>> &adopted()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}
} // namespace

namespace PageWindows {

void adopt(QWidget *window)
{
    QList<QPointer<QWidget>> &windows = adopted();
    windows.removeAll(nullptr);
    if (window && !windows.contains(window))
        windows.append(window);
}

void closeAll()
{
    // Taken first: closing may open or adopt another window.
    const QList<QPointer<QWidget>> windows = std::exchange(adopted(), {});
    for (const QPointer<QWidget> &window : windows) {
        if (window)
            window->close();
    }
}

bool holds(const QWidget *window)
{
    for (const QPointer<QWidget> &held : qAsConst(adopted())) {
        if (held && held == window)
            return true;
    }
    return false;
}

int openCount()
{
    int open = 0;
    // A window that was hidden rather than deleted is still held, but does not count as open.
    for (const QPointer<QWidget> &window : qAsConst(adopted()))
        open += window && window->isVisible() ? 1 : 0;
    return open;
}

} // namespace PageWindows
