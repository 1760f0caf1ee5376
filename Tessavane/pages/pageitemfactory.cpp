#include "pageitemfactory.h"

#include "charts/items/qmeter.h"
#include "charts/items/qtchartitem.h"
#include "charts/realtime/realtimechartitem.h"
#include "charts/table/tableitem.h"

#include <QDebug>

QString plugInItemKindName(PlugInItemKind kind)
{
    switch (kind) {
    case PlugInItemKind::RealTimeChart:
        return QStringLiteral("real-time chart");
    case PlugInItemKind::QtChart:
        return QStringLiteral("chart");
    case PlugInItemKind::Table:
        return QStringLiteral("table");
    case PlugInItemKind::Gauge:
        return QStringLiteral("gauge");
    }
    return QString();
}

// Charts, tables and gauges plug in here, one case per kind.
QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, void *record)
{
    switch (kind) {
    case PlugInItemKind::RealTimeChart:
        return new RealTimeChartItem(scene, static_cast<RealTimeChartItemLoadData_t *>(record));
    case PlugInItemKind::QtChart:
        return new QtChartItem(scene, static_cast<RealTimeChartItemLoadData_t *>(record));
    case PlugInItemKind::Gauge:
        return new QMeter(scene, static_cast<GaugeItemLoadData_t *>(record));
    case PlugInItemKind::Table:
        return new TableItem(scene, static_cast<TableItemLoadData_t *>(record));
    default:
        break;
    }
    qDebug().noquote() << "Page item skipped, not available in this build:" << plugInItemKindName(kind);
    return nullptr;
}

void updatePlugInItem(QGraphicsItem *item)
{
    if (auto *gauge = dynamic_cast<QMeter *>(item))
        gauge->scadaobj_update();
    else if (auto *table = dynamic_cast<TableItem *>(item))
        table->scadaobj_update();
}

void setPlugInItemShown(QGraphicsItem *item, bool shown)
{
    if (auto *chart = dynamic_cast<RealTimeChartItem *>(item))
        chart->setShown(shown);
    else if (auto *qtChart = dynamic_cast<QtChartItem *>(item))
        qtChart->setShown(shown);
}
