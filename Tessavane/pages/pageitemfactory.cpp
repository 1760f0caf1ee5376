/*
 * Holds a table with one entry per plug-in kind, and beside it a single creator for map views, so
 * that pages can show items whose classes they do not know. Creation picks the entry by kind and
 * gives null, with a debug line, if nothing fits. Updating and showing start from a bare item
 * instead, so the entries are tried in turn until one claims it. Registration has to come before
 * the first creation of a kind.
 */
#include "pageitemfactory.h"

#include "mappageview.h"

#include <QDebug>

#include <array>

namespace {

struct PlugInEntry
{
    // A variant with one creator type per record type; an empty creator inside it counts as not
    // registered.
    PlugInItemCreator create;
    PlugInItemUpdater update;
    PlugInItemShownHandler shown;
};

// Holds while Gauge has the highest value: a kind placed after it would get no entry until this is
// changed.
constexpr int PlugInKindCount = static_cast<int>(PlugInItemKind::Gauge) + 1;

std::array<PlugInEntry, PlugInKindCount> &plugInEntries()
{
    // Built on the first call, so registering works even from another file's static
    // initialisation.
    static std::array<PlugInEntry, PlugInKindCount> entries;
    return entries;
}

PlugInEntry *plugInEntry(PlugInItemKind kind)
{
    const int index = static_cast<int>(kind);
    return index >= 0 && index < PlugInKindCount ? &plugInEntries()[index] : nullptr;
}

bool isRegistered(const PlugInItemCreator &create)
{
    return std::visit([](const auto &creator) { return bool(creator); }, create);
}

template <class Rec>
QGraphicsItem *create(PlugInItemKind kind, ScadaScene *scene, Rec *record)
{
    if (const PlugInEntry *entry = plugInEntry(kind)) {
        // Null when the creator registered for this kind takes another record type; that case ends
        // like an unregistered kind, with the debug line and null.
        if (const auto *creator = std::get_if<PlugInItemCreatorOf<Rec>>(&entry->create); creator && *creator)
            return (*creator)(scene, record);
    }
    qDebug().noquote() << "Page item skipped, not available in this build:" << plugInItemKindName(kind);
    return nullptr;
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
        // Registering an empty creator takes the kind out again. Its update and shown handlers are
        // dropped with it, so the loops over the entries pass it by.
        const bool registered = isRegistered(create);
        entry->create = create;
        entry->update = registered ? update : PlugInItemUpdater();
        entry->shown = registered ? shown : PlugInItemShownHandler();
    }
}

bool isPlugInItemRegistered(PlugInItemKind kind)
{
    const PlugInEntry *entry = plugInEntry(kind);
    return entry && isRegistered(entry->create);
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

QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, RealTimeChartItemLoadData_t *record)
{
    return create(kind, scene, record);
}

QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, TableItemLoadData_t *record)
{
    return create(kind, scene, record);
}

QGraphicsItem *createPlugInItem(PlugInItemKind kind, ScadaScene *scene, GaugeItemLoadData_t *record)
{
    return create(kind, scene, record);
}

void updatePlugInItem(QGraphicsItem *item)
{
    for (const PlugInEntry &entry : plugInEntries()) {
        // A handler returns true to say the item was its own, which ends the search. An item that
        // no handler claims is left as it is.
        if (entry.update && entry.update(item))
            return;
    }
}

void registerMapPageView(const MapPageViewCreator &create)
{
    // Replaces the creator set before; an empty one makes createMapPageView() return null again.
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
        // Same claiming rule as in updatePlugInItem(): the first handler that returns true ends
        // the search.
        if (entry.shown && entry.shown(item, shown))
            return;
    }
}
