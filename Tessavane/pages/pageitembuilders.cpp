/*
 * Registers one builder per record type; a builder takes the engine and a record and returns the
 * new item with the position it is to stand at. Kinds built here are constructed directly and
 * asked for their position, while charts, tables and gauges go through createPlugInItem() and take
 * theirs from the record. Registration builds nothing itself: the lambdas run when the engine has
 * a record to build.
 */
#include "pageitembuilders.h"

#include "pageitemfactory.h"
#include "scadaengine.h"

#include "items/scadaobject.h"
#include "texts/dbquerytextitem.h"
#include "texts/imageitem.h"
#include "texts/scheduleitem.h"
#include "texts/textitem.h"
#include "texts/webframeitem.h"

namespace {

// Items of this library stand where they say, once made.
template <class Item>
BuiltPageItem atItsPlace(Item *item)
{
    return {item, QPoint(item->scadaItemX(), item->scadaItemY())};
}

template <class Item, class Rec>
void registerPlain()
{
    registerPageItemBuilder<Rec>([](ScadaEngine &engine, Rec *record) {
        auto *item = new Item(engine.scene(), record);
        return atItsPlace(item);
    });
}

// Chart, table and gauge items come from the creator registered for the kind
// the record asks for, and stand where its geometry record says.
template <class Rec>
void registerPlugIn(PlugInItemKind (*kindOf)(const Rec &record))
{
    // The kind is worked out per record at build time, so one record type can lead to two kinds,
    // as the charts do. Callers must name Rec, since it cannot be deduced from a lambda.
    registerPageItemBuilder<Rec>([kindOf](ScadaEngine &engine, Rec *record) {
        const RootScadaData *root = record->rootData;
        // The item is null when no creator is registered for the kind, so whoever takes the result
        // must expect that. Without a geometry record the position is (0, 0).
        return BuiltPageItem{createPlugInItem(kindOf(*record), engine.scene(), record),
                             root ? QPoint(root->X, root->Y) : QPoint()};
    });
}

} // namespace

void registerPageItemBuilders()
{
    registerPageItemBuilder<ScadaObjectLoadData_t>([](ScadaEngine &engine, ScadaObjectLoadData_t *record) {
        auto *object = new ScadaObject(engine.scene(), record, SCADA_ITEM_OBJECT);
        // An object that reports it was not fully added is still returned and placed; the engine
        // is asked to fetch its component data by uid.
        if (!object->objectAddSuccesful())
            engine.queueComponentDataRequest(object, record->componentUid);
        return atItsPlace(object);
    });
    registerPageItemBuilder<TextItemLoadData_t>([](ScadaEngine &engine, TextItemLoadData_t *record) {
        // The first pass follows the build before any view paints.
        auto *text = new TextItem(record, engine.scene(), TextItem::FirstText::Expanded);
        return atItsPlace(text);
    });
    registerPlain<ScheduleItem, ScheduleItemLoadData_t>();
    registerPlugIn<RealTimeChartItemLoadData_t>([](const RealTimeChartItemLoadData_t &record) {
        return ScadaEngine::isQtChart(record.ChartType, record.ChartViewType) ? PlugInItemKind::QtChart
                                                                              : PlugInItemKind::RealTimeChart;
    });
    registerPlain<DbQueryTextItem, DbQueryTextItemLoadData_t>();
    registerPlugIn<TableItemLoadData_t>([](const TableItemLoadData_t &) { return PlugInItemKind::Table; });
    registerPlain<ImageItem, ImageItemLoadData_t>();
    registerPlugIn<GaugeItemLoadData_t>([](const GaugeItemLoadData_t &) { return PlugInItemKind::Gauge; });
    registerPlain<WebFrameItem, WebFrameItemLoadData_t>();
}
