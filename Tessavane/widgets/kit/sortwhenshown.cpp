#include "widgets/kit/sortwhenshown.h"

#include "widgets/kit/slicedfilterproxymodel.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

namespace {

void sortAscending(QTreeView *view)
{
    view->header()->setSortIndicator(0, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    // A long list sorted by a header click comes back in slices from the top.
    keepCurrentRowInSight(view);
}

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
            sortAscending(m_view);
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
        sortAscending(view);
        return;
    }
    for (QObject *child : view->children()) {
        if (dynamic_cast<SortOnShow *>(child))
            return; // already waiting
    }
    new SortOnShow(view);
}
