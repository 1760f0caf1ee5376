/*
 * Keeps a page's layers as the top rows of a standard item model and the graphics items of each
 * layer as its child rows. An item names its layer through its own data, and a layer not yet known
 * is made on the spot. When the view's zoom changes, one signal per layer reports whether its
 * limits allow it there. The child rows hold bare item pointers that the model does not own.
 */
#include "layermanager.h"

#include "items/rootitem.h"
#include "texts/textitem.h"

#include <QGraphicsItem>
#include <QIcon>
#include <QStandardItemModel>

namespace {

// These must equal what type() of the item classes returns. Qt's own QGraphicsPixmapItem also has
// type 7, so itemName() still casts before it uses an item as a RootItem.
constexpr int TypeProcessObject = 7;
constexpr int TypeRealTimeChart = 65543;
constexpr int TypeDbQueryText = 65544;
constexpr int TypeTable = 65547;
constexpr int TypeText = 65542;

QIcon layerIcon(bool visible)
{
    return QIcon(visible ? QStringLiteral(":/images/layers-icon.png")
                         : QStringLiteral(":/images/layers-icon_disabled.png"));
}

} // namespace

LayerManager::LayerManager(QObject *parent)
    : QObject(parent)
    , m_model(new QStandardItemModel(0, 1, this))
{
    m_model->setHorizontalHeaderLabels({tr("Layer")});
}

void LayerManager::setLayerData(const QList<LayerData> &layers)
{
    // Adds to the rows already in the model; nothing is cleared first.
    for (const LayerData &layer : layers)
        addLayer(layer);
}

QStandardItem *LayerManager::addLayer(const LayerData &layer)
{
    auto *row = new QStandardItem(layer.name);
    row->setData(QString::number(layer.id), LayerIdRole);
    row->setData(layer.visible, VisibleRole);
    row->setData(layerIcon(layer.visible), Qt::DecorationRole);
    row->setData(layer.minZoom, MinZoomRole);
    row->setData(layer.maxZoom, MaxZoomRole);
    m_model->appendRow(row);
    return row;
}

QStandardItem *LayerManager::getLayer(unsigned long long id, int column, bool create)
{
    // Ids are stored as decimal text and compared as such, so a search needs the same
    // QString::number() form that addLayer() writes.
    const QString idText = QString::number(id);
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->item(r, 0)->data(LayerIdRole).toString() == idText)
            return m_model->item(r, column);
    }
    if (!create)
        return nullptr;
    LayerData layer;
    layer.name = tr("New Layer");
    layer.id = id;
    layer.visible = true;
    // No limit at either end, so a layer made here shows at every zoom.
    layer.minZoom = -1;
    layer.maxZoom = -1;
    QStandardItem *row = addLayer(layer);
    // addLayer() fills column 0 alone, so for another column a new layer still gives null.
    return column == 0 ? row : m_model->item(row->row(), column);
}

QString LayerManager::itemName(QGraphicsItem *item)
{
    if (!item)
        return QString();
    switch (item->type()) {
    case TypeProcessObject:
    case TypeRealTimeChart:
    case TypeDbQueryText:
    case TypeTable:
        if (auto *root = dynamic_cast<RootItem *>(item))
            return root->scadaItemName();
        return QString();
    case TypeText:
        // The first ten characters of the note serve as the row's name.
        if (auto *text = dynamic_cast<TextItem *>(item))
            return text->noteText().left(10);
        return QString();
    default:
        return QString();
    }
}

void LayerManager::addItemToLayer(QGraphicsItem *item, unsigned long long layerId)
{
    // With create set and column 0 this gives a row for an unknown id too, so no null check is
    // needed below.
    QStandardItem *layer = getLayer(layerId, 0, true);
    auto *child = new QStandardItem(itemName(item));
    child->setData(QVariant::fromValue(static_cast<void *>(item)), ItemPointerRole);
    layer->appendRow(child);
}

void LayerManager::addItem(QGraphicsItem *item)
{
    // An item without this data gives an invalid variant, which converts to 0: it lands in layer
    // 0, made as "New Layer" if there is none.
    if (item)
        addItemToLayer(item, item->data(LayerIdRole).toULongLong());
}

void LayerManager::removeItem(QGraphicsItem *item)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStandardItem *layer = m_model->item(r, 0);
        for (int c = layer->rowCount() - 1; c >= 0; --c) {
            // The pointers are compared, not followed. The search ends at the first match, so one
            // call removes at most one row.
            if (layer->child(c)->data(ItemPointerRole).value<void *>() == item) {
                layer->removeRow(c);
                return;
            }
        }
    }
}

void LayerManager::removeItems(const QList<QGraphicsItem *> &items)
{
    for (QGraphicsItem *item : items)
        removeItem(item);
}

void LayerManager::removeAllItemRows()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *layer = m_model->item(row);
        if (layer && layer->rowCount() > 0)
            layer->removeRows(0, layer->rowCount());
    }
}

void LayerManager::removeLayer(unsigned long long id)
{
    // Looked up without create, so an unknown id changes nothing. Removing the layer's row takes
    // its item rows along.
    if (QStandardItem *layer = getLayer(id))
        m_model->removeRow(layer->row());
}

QList<LayerData> LayerManager::getLayerData() const
{
    QList<LayerData> layers;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QStandardItem *row = m_model->item(r, 0);
        LayerData layer;
        layer.name = row->text();
        layer.id = row->data(LayerIdRole).toString().toULongLong();
        // This is the layer's stored flag, not whether it shows at the current zoom.
        layer.visible = row->data(VisibleRole).toBool();
        layer.minZoom = row->data(MinZoomRole).toInt();
        layer.maxZoom = row->data(MaxZoomRole).toInt();
        layers.append(layer);
    }
    return layers;
}

QString LayerManager::getLayerName(unsigned long long id) const
{
    const QString idText = QString::number(id);
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->item(r, 0)->data(LayerIdRole).toString() == idText)
            return m_model->item(r, 0)->text();
    }
    return QString();
}

bool LayerManager::visibleAtZoom(double factor, int minZoom, int maxZoom)
{
    // The factor becomes a percentage, and both limits are inclusive. Factor 0.5 gives 50: limits
    // 50 and -1 show the layer, limits 60 and -1 hide it.
    const double z = factor * 100.0;
    return (maxZoom == -1 || z <= maxZoom) && (minZoom == -1 || z >= minZoom);
}

void LayerManager::onScaleFactorChanged(double factor)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QStandardItem *row = m_model->item(r, 0);
        // Judged by the zoom limits alone; VisibleRole is not consulted. The signal goes out for
        // each layer at each change, even where the outcome is the same as before.
        const bool visible =
            visibleAtZoom(factor, row->data(MinZoomRole).toInt(), row->data(MaxZoomRole).toInt());
        emit scaleVisibleLayer(row->data(LayerIdRole).toString().toULongLong(), visible, false);
    }
}
