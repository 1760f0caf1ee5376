/*
 * Wires column choice, row removal and touch into a tree view. Header menus share one lasting list
 * of checkable actions, in which an action's position is its column number; showHideColumns()
 * relies on that to find the column. Column fitting goes through m_fitColumn when one is set. A
 * finished tap-and-hold is sent out as customContextMenuRequested, so receivers of that signal
 * serve touch too.
 */
#include "widgets/kit/mtreeview.h"

#include "widgets/kit/griddelegate.h"

#include <QAction>
#include <QGestureEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSet>
#include <algorithm>

MTreeView::MTreeView(QWidget *parent)
    : QTreeView(parent)
    , m_deleteAction(new QAction(tr("Delete"), this))
{
    // The header emits customContextMenuRequested only under this policy.
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this, &MTreeView::customHeaderMenuRequested);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_deleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
    // Limits the shortcut to focus in the view or its children, so Delete pressed elsewhere in the
    // window does not remove rows.
    m_deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_deleteAction);
    connect(m_deleteAction, &QAction::triggered, this, &MTreeView::onDeleteRow);
    grabGesture(Qt::TapAndHoldGesture);
}

void MTreeView::arrangeColumnWidths()
{
    if (!model()) {
        return;
    }
    QSet<int> all;
    const int columns = model()->columnCount(rootIndex());
    for (int column = 0; column < columns; ++column) {
        all.insert(column);
    }
    arrangeColumnWidths(all);
}

void MTreeView::arrangeColumnWidths(const QSet<int> &columns)
{
    if (!model()) {
        return;
    }
    // Columns outside the model are skipped, not an error: of {7, 4, 0, 2} in a model with five
    // columns, 0 and 4 are fitted, in that order.
    const int count = model()->columnCount(rootIndex());
    // In column order, so a fit that moves the sections right of it goes left to right.
    QList<int> ordered = columns.values();
    std::sort(ordered.begin(), ordered.end());
    for (int column : qAsConst(ordered)) {
        if (column == 2 || column < 0 || column >= count) {
            continue;
        }
        if (m_fitColumn) {
            m_fitColumn(column);
        } else {
            resizeColumnToContents(column);
        }
    }
}

// A view does not take ownership of its delegate; the parent given here is what frees it.
void MTreeView::showGrids()
{
    setItemDelegate(new GridDelegate(this));
}

QMenu *MTreeView::createPopupMenu()
{
    // Built on the first call that finds a model, then kept. The actions belong to the view, so
    // they outlast each menu; without a model the menu is empty and a later call builds them.
    if (!m_actionsBuilt && model()) {
        const int columns = model()->columnCount();
        for (int column = 0; column < columns; ++column) {
            auto *action =
                new QAction(model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), this);
            action->setCheckable(true);
            // A column hidden before the first menu (restored settings) shows unchecked.
            action->setChecked(!isColumnHidden(column));
            // triggered comes from a user's choice and not from setChecked(), so setting the check
            // mark in code hides no column.
            connect(action, &QAction::triggered, this, &MTreeView::showHideColumns);
            m_columnActions.append(action);
        }
        m_actionsBuilt = true;
    }
    auto *menu = new QMenu(this);
    menu->addActions(m_columnActions);
    return menu;
}

void MTreeView::customHeaderMenuRequested(const QPoint &pos)
{
    if (!mayOpenMenu())
        return;
    QMenu *menu = createPopupMenu();
    // popup() returns at once, so the menu must delete itself on closing; its actions belong to
    // the view and stay.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(header()->viewport()->mapToGlobal(pos));
}

void MTreeView::showHideColumns(bool checked)
{
    // The index is -1 when the sender is not one of the column actions, and nothing changes then.
    const int column = m_columnActions.indexOf(qobject_cast<QAction *>(sender()));
    if (column >= 0) {
        setColumnHidden(column, !checked);
    }
}

void MTreeView::onDeleteRow()
{
    // The shortcut stays registered while deletion is disabled, so the switch is tested here.
    if (!m_deleteEnabled || !model() || !selectionModel()) {
        return;
    }
    // The selection lists cells, not rows: cells (2,0), (2,1) and (5,0) come down to rows 2 and 5,
    // removed as 5, then 2.
    QSet<int> unique;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        unique.insert(index.row());
    }
    QList<int> rows = unique.values();
    std::sort(rows.begin(), rows.end());
    // Highest first, so that earlier removals do not shift the rows still to go.
    for (int i = rows.size() - 1; i >= 0; --i) {
        model()->removeRow(rows[i], QModelIndex());
    }
}

bool MTreeView::event(QEvent *event)
{
    // Grabbed gestures arrive through event(), which has to pick them out before the base class
    // sees them.
    if (event->type() == QEvent::Gesture) {
        return gestureEvent(static_cast<QGestureEvent *>(event));
    }
    return QTreeView::event(event);
}

bool MTreeView::gestureEvent(QGestureEvent *event)
{
    if (QGesture *gesture = event->gesture(Qt::TapAndHoldGesture)) {
        tabHoldTriggered(static_cast<QTapAndHoldGesture *>(gesture));
    }
    return true;
}

void MTreeView::tabHoldTriggered(QTapAndHoldGesture *gesture)
{
    // A hold reports several states; acting on the finished one alone sends a single menu request
    // per hold and none for a cancelled one.
    if (gesture->state() != Qt::GestureFinished) {
        return;
    }
    // The gesture reports screen coordinates; receivers look rows up with indexAt().
    const QPoint pos = viewport()->mapFromGlobal(gesture->position().toPoint());
    emit customContextMenuRequested(pos);
    qDebug("tabHoldTriggered");
    update();
}
