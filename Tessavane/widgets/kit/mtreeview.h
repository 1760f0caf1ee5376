#pragma once

#include <QSet>
#include <QTreeView>

#include <functional>

class QGestureEvent;
class QMenu;
class QTapAndHoldGesture;

// Tree view of the alarm list and the report views: a column chooser in the header's context
// menu, optional removal of selected rows with Delete, an optional cell grid and a
// tap-and-hold context menu.
class MTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit MTreeView(QWidget *parent = nullptr);

    void setDeleteEnabled(bool enabled) { m_deleteEnabled = enabled; }
    bool isDeleteEnabled() const { return m_deleteEnabled; }
    // Fits every column to its contents except column 2, which keeps the width it is
    // given; the batched form fits only the given columns (column 2 still left out).
    void arrangeColumnWidths();
    void arrangeColumnWidths(const QSet<int> &columns);
    // How one column is fitted; by default the view's own fit to its contents. A view
    // whose rows change often may fit more cheaply or keep its sections still.
    void setColumnFitter(std::function<void(int column)> fitter) { m_fitColumn = std::move(fitter); }
    const std::function<void(int column)> &columnFitter() const { return m_fitColumn; }
    void showGrids();
    QMenu *createPopupMenu();
    // Whether a menu may open over the view now: not while it is hidden (its tab went, by a
    // reload or a switch, under a right-click or a held touch still on its way), where
    // nothing would close it and it would hold the mouse over rows no one sees.
    bool mayOpenMenu() const { return isVisible(); }
    QList<QAction *> columnActions() const { return m_columnActions; }
    QAction *deleteAction() const { return m_deleteAction; }

    void tabHoldTriggered(QTapAndHoldGesture *gesture);
    bool gestureEvent(QGestureEvent *event);

protected:
    bool event(QEvent *event) override;

private slots:
    void customHeaderMenuRequested(const QPoint &pos);
    void showHideColumns(bool checked);
    void onDeleteRow();

private:
    QList<QAction *> m_columnActions;
    bool m_actionsBuilt = false;
    bool m_deleteEnabled = false;
    QAction *m_deleteAction;
    std::function<void(int column)> m_fitColumn;
};
