#include "openpopups.h"

#include <QApplication>
#include <QWidget>

namespace OpenPopups {

namespace {

bool openedWithin(const QWidget *popup, const QWidget *area)
{
    for (const QWidget *w = popup->parentWidget(); w; w = w->parentWidget()) {
        if (w == area)
            return true;
        // A dialog opened from the area stays open without it, and so do its popups;
        // a submenu leads on to the menu it was opened from.
        if (w->isWindow() && w->windowType() != Qt::Popup)
            return false;
    }
    return false;
}

} // namespace

void closeWithin(const QWidget *area)
{
    if (!area)
        return;
    // Each close takes the popup off Qt's stack; one that refuses to close ends the walk.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        if (!openedWithin(popup, area) || !popup->close())
            return;
        if (QApplication::activePopupWidget() == popup)
            return;
    }
}

} // namespace OpenPopups
