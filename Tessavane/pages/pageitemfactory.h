#pragma once

#include <QString>

class QGraphicsItem;
class ScadaScene;

// Item kinds whose classes live in the chart, gauge and table library.
enum class PlugInItemKind
{
    RealTimeChart,
    QtChart,
    Table,
    Gauge,
};

// Builds a chart, table or gauge item from its load-data record, or returns
// null (with a log line) while that kind is not available in this build.
QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, void *record);
// Refreshes an item made above (tables and gauges; charts run their own timers).
void updatePlugInItem(QGraphicsItem *item);
// Tells an item made above whether its page is shown; hidden items keep
// their timers' work to a minimum.
void setPlugInItemShown(QGraphicsItem *item, bool shown);
QString plugInItemKindName(PlugInItemKind kind);
