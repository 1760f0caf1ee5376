#include "openpopups.h"

#include <QApplication>
#include <QEvent>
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

const QString WatchName = QStringLiteral("closePopupsWhenHidden");

// One per watched area, its child: it goes with the area.
class HideWatch : public QObject
{
public:
    explicit HideWatch(QWidget *area)
        : QObject(area)
    {
        setObjectName(WatchName);
        area->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched == parent())
            closeWithin(static_cast<QWidget *>(watched));
        return false;
    }
};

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

void closeWhenHidden(QWidget *area)
{
    if (area && !area->findChild<QObject *>(WatchName, Qt::FindDirectChildrenOnly))
        new HideWatch(area);
}

} // namespace OpenPopups
