#pragma once

#include "projectfiles/scafiledata.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <variant>

class MapPageView;
class QGraphicsItem;
class QWidget;
class ScadaEngine;
class ScadaScene;

// A page item built from one record, and where on the page it stands; a null
// item skips the record.
struct BuiltPageItem
{
    QGraphicsItem *item = nullptr;
    QPoint at;
};

// How the page runtime builds the items of the kind whose records are Rec. The
// engine walks the page's item kinds (forEachPageItemKind) and builds each
// record with its kind's builder; a kind without one is skipped.
template <class Rec>
using PageItemBuilder = std::function<BuiltPageItem(ScadaEngine &engine, Rec *record)>;

template <class Rec>
PageItemBuilder<Rec> &pageItemBuilder()
{
    static PageItemBuilder<Rec> builder;
    return builder;
}

// Replaces the builder of Rec's kind; an empty one removes it.
template <class Rec>
void registerPageItemBuilder(const PageItemBuilder<Rec> &build)
{
    pageItemBuilder<Rec>() = build;
}

// Item kinds whose classes live in the chart, gauge and table library.
enum class PlugInItemKind
{
    RealTimeChart,
    QtChart,
    Table,
    Gauge,
};

// That library sits above the pages: it registers a creator per kind at start-up
// (registerChartPageItems()), and the engine builds those items through here.
// The creator gets the scene and the kind's load-data record: a chart record
// for both chart kinds, a table or a gauge record.
template <class Rec>
using PlugInItemCreatorOf = std::function<QGraphicsItem *(ScadaScene *scene, Rec *record)>;
using PlugInItemCreator =
    std::variant<PlugInItemCreatorOf<RealTimeChartItemLoadData_t>, PlugInItemCreatorOf<TableItemLoadData_t>,
                 PlugInItemCreatorOf<GaugeItemLoadData_t>>;
// Refreshes the item when it is of the kind it was registered for; false otherwise.
using PlugInItemUpdater = std::function<bool(QGraphicsItem *item)>;
// Tells the item, when it is of the kind it was registered for, whether its page
// is shown; false for items of other kinds.
using PlugInItemShownHandler = std::function<bool(QGraphicsItem *item, bool shown)>;
// Replaces what was registered for the kind; an empty creator removes the kind.
void registerPlugInItem(PlugInItemKind kind, const PlugInItemCreator &create,
                        const PlugInItemUpdater &update = PlugInItemUpdater(),
                        const PlugInItemShownHandler &shown = PlugInItemShownHandler());
bool isPlugInItemRegistered(PlugInItemKind kind);

// Builds a chart, table or gauge item from its load-data record, or returns
// null (with a log line) while that kind is not available in this build or
// takes another record.
QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, RealTimeChartItemLoadData_t *record);
QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, TableItemLoadData_t *record);
QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, GaugeItemLoadData_t *record);
// Refreshes an item made above (tables and gauges; charts run their own timers).
void updatePlugInItem(QGraphicsItem *item);
// Tells an item made above whether its page is shown; hidden items keep
// their timers' work to a minimum.
void setPlugInItemShown(QGraphicsItem *item, bool shown);
QString plugInItemKindName(PlugInItemKind kind);

// Map pages show a view of the same library, registered the same way.
using MapPageViewCreator = std::function<MapPageView *(QWidget *parent)>;
void registerMapPageView(const MapPageViewCreator &create);
// A new map view, or null (with a log line) while none is registered.
MapPageView *createMapPageView(QWidget *parent);
