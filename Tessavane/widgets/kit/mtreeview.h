#pragma once

#include <QTreeView>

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
    void arrangeColumnWidths();
    void showGrids();
    QMenu *createPopupMenu();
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
};
