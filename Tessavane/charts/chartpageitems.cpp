#include "chartpageitems.h"

#include "items/qmeter.h"
#include "items/qtchartitem.h"
#include "map/geoview.h"
#include "realtime/realtimechartitem.h"
#include "table/tableitem.h"

#include "pages/pageitemfactory.h"

namespace {

// Refreshes items of type T, leaving others to the next kind.
template <typename T>
bool updateItemOf(QGraphicsItem *item)
{
    auto *typed = dynamic_cast<T *>(item);
    if (!typed)
        return false;
    typed->scadaobj_update();
    return true;
}

// Tells items of type T whether their page is shown.
template <typename T>
bool showItemOf(QGraphicsItem *item, bool shown)
{
    auto *typed = dynamic_cast<T *>(item);
    if (!typed)
        return false;
    typed->setShown(shown);
    return true;
}

} // namespace

void registerChartPageItems()
{
    registerPlugInItem(
        PlugInItemKind::RealTimeChart,
        [](ScadaScene *scene, void *record) -> QGraphicsItem * {
            return new RealTimeChartItem(scene, static_cast<RealTimeChartItemLoadData_t *>(record));
        },
        {}, showItemOf<RealTimeChartItem>);
    registerPlugInItem(
        PlugInItemKind::QtChart,
        [](ScadaScene *scene, void *record) -> QGraphicsItem * {
            return new QtChartItem(scene, static_cast<RealTimeChartItemLoadData_t *>(record));
        },
        {}, showItemOf<QtChartItem>);
    registerPlugInItem(
        PlugInItemKind::Gauge,
        [](ScadaScene *scene, void *record) -> QGraphicsItem * {
            return new QMeter(scene, static_cast<GaugeItemLoadData_t *>(record));
        },
        updateItemOf<QMeter>);
    registerPlugInItem(
        PlugInItemKind::Table,
        [](ScadaScene *scene, void *record) -> QGraphicsItem * {
            return new TableItem(scene, static_cast<TableItemLoadData_t *>(record));
        },
        updateItemOf<TableItem>);
    registerMapPageView([](QWidget *parent) -> MapPageView * { return new GeoView(parent); });
}
