#include "widgets/kit/sortwhenshown.h"

#include <QEvent>
#include <QTreeView>

namespace {

// Watches one view for its first show, then turns its sorting on and goes.
class SortOnShow : public QObject
{
public:
    explicit SortOnShow(QTreeView *view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::Show) {
            m_view->removeEventFilter(this);
            m_view->setSortingEnabled(true);
            deleteLater();
        }
        return false;
    }

private:
    QTreeView *m_view;
};

} // namespace

void enableSortingWhenShown(QTreeView *view)
{
    if (!view)
        return;
    if (view->isVisible()) {
        view->setSortingEnabled(true);
        return;
    }
    for (QObject *child : view->children()) {
        if (dynamic_cast<SortOnShow *>(child))
            return; // already waiting
    }
    new SortOnShow(view);
}
