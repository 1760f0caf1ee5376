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

// Builds an item of type T from its record.
template <typename T, typename Rec>
PlugInItemCreator creatorOf()
{
    return PlugInItemCreatorOf<Rec>(
        [](ScadaScene *scene, Rec *record) -> QGraphicsItem * { return new T(scene, record); });
}

} // namespace

void registerChartPageItems()
{
    registerPlugInItem(PlugInItemKind::RealTimeChart,
                       creatorOf<RealTimeChartItem, RealTimeChartItemLoadData_t>(), {},
                       showItemOf<RealTimeChartItem>);
    registerPlugInItem(PlugInItemKind::QtChart, creatorOf<QtChartItem, RealTimeChartItemLoadData_t>(), {},
                       showItemOf<QtChartItem>);
    registerPlugInItem(PlugInItemKind::Gauge, creatorOf<QMeter, GaugeItemLoadData_t>(), updateItemOf<QMeter>);
    registerPlugInItem(PlugInItemKind::Table, creatorOf<TableItem, TableItemLoadData_t>(),
                       updateItemOf<TableItem>);
    registerMapPageView([](QWidget *parent) -> MapPageView * { return new GeoView(parent); });
}
