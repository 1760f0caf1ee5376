#include "pageitemfactory.h"

#include "mappageview.h"

#include <QDebug>

#include <array>

namespace {

struct PlugInEntry
{
    PlugInItemCreator create;
    PlugInItemUpdater update;
    PlugInItemShownHandler shown;
};

constexpr int PlugInKindCount = static_cast<int>(PlugInItemKind::Gauge) + 1;

std::array<PlugInEntry, PlugInKindCount> &plugInEntries()
{
    static std::array<PlugInEntry, PlugInKindCount> entries;
    return entries;
}

PlugInEntry *plugInEntry(PlugInItemKind kind)
{
    const int index = static_cast<int>(kind);
    return index >= 0 && index < PlugInKindCount ? &plugInEntries()[index] : nullptr;
}

MapPageViewCreator &mapPageViewCreator()
{
    static MapPageViewCreator creator;
    return creator;
}

} // namespace

void registerPlugInItem(PlugInItemKind kind, const PlugInItemCreator &create, const PlugInItemUpdater &update,
                        const PlugInItemShownHandler &shown)
{
    if (PlugInEntry *entry = plugInEntry(kind)) {
        entry->create = create;
        entry->update = create ? update : PlugInItemUpdater();
        entry->shown = create ? shown : PlugInItemShownHandler();
    }
}

bool isPlugInItemRegistered(PlugInItemKind kind)
{
    const PlugInEntry *entry = plugInEntry(kind);
    return entry && entry->create;
}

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

QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, void *record)
{
    if (const PlugInEntry *entry = plugInEntry(kind); entry && entry->create)
        return entry->create(scene, record);
    qDebug().noquote() << "Page item skipped, not available in this build:" << plugInItemKindName(kind);
    return nullptr;
}

void updatePlugInItem(QGraphicsItem *item)
{
    for (const PlugInEntry &entry : plugInEntries()) {
        if (entry.update && entry.update(item))
            return;
    }
}

void registerMapPageView(const MapPageViewCreator &create)
{
    mapPageViewCreator() = create;
}

MapPageView *createMapPageView(QWidget *parent)
{
    if (const MapPageViewCreator &create = mapPageViewCreator())
        return create(parent);
    qDebug("Map page skipped, not available in this build");
    return nullptr;
}

void setPlugInItemShown(QGraphicsItem *item, bool shown)
{
    for (const PlugInEntry &entry : plugInEntries()) {
        if (entry.shown && entry.shown(item, shown))
            return;
    }
}
