#include "pageitemfactory.h"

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

// Charts, tables and gauges plug in here once their library is part of the build.
QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, void *record)
{
    Q_UNUSED(scene)
    Q_UNUSED(record)
    qDebug().noquote() << "Page item skipped, not available in this build:" << plugInItemKindName(kind);
    return nullptr;
}

void updatePlugInItem(QGraphicsItem *item)
{
    Q_UNUSED(item)
}
