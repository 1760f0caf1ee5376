#pragma once

#include <QDialog>
#include <QPointer>

namespace Ui {
class DetachDialog;
}

class QGraphicsItem;
class QGraphicsScene;
struct RealTimeChartItemLoadData_t;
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
    // Opens a window on a replica of the chart item `source` draws from
    // `record` (a copy of it: line charts as real-time charts, bar and pie
    // charts as Qt charts); the window belongs to the window
    // showing `source`. Empty when no chart of that kind can show it.
    static DetachDialog *openFor(const QGraphicsItem *source, const RealTimeChartItemLoadData_t *record);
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
