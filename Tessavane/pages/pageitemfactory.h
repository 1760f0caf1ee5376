#pragma once

#include <QString>

#include <functional>

class MapPageView;
class QGraphicsItem;
class QWidget;
class ScadaScene;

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
// The creator gets the scene and the kind's load-data record.
using PlugInItemCreator = std::function<QGraphicsItem *(ScadaScene *scene, void *record)>;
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
// null (with a log line) while that kind is not available in this build.
QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, void *record);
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
