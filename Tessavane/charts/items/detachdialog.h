#pragma once

#include <QDialog>
#include <QPointer>

namespace Ui {
class DetachDialog;
}

class QGraphicsScene;
class QGraphicsView;
class QtChartItem;
class RealTimeChartItem;
class ScadaScene;

// A top-level window that shows one detached chart, a replica that owns a
// copy of the page chart's record, and fits it to the window. The window
// owns its scene, which owns the replica; closing the window destroys all three.
class DetachDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DetachDialog(QWidget *parent = nullptr);
    // The window showing this scene: a detached chart's window goes with it.
    static QWidget *ownerWindow(const QGraphicsScene *scene);
    ~DetachDialog() override;

    ScadaScene *getWinScene() const { return m_scene; }
    QGraphicsView *view() const { return m_view; }
    void setItem(RealTimeChartItem *item);
    void setItem(QtChartItem *item);
    RealTimeChartItem *realTimeChartItem() const { return m_rtItem; }
    QtChartItem *qtChartItem() const { return m_qtItem; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void createScene();
    void growToChart(const QSize &chart);
    // Scene and item take the window's whole area.
    void fitItem();

    Ui::DetachDialog *ui;
    RealTimeChartItem *m_rtItem = nullptr;
    QtChartItem *m_qtItem = nullptr;
    ScadaScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
};
