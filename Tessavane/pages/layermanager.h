#pragma once

#include "projectfiles/scafiledata.h"

#include <QList>
#include <QObject>

class QGraphicsItem;
class QStandardItem;
class QStandardItemModel;

// The layers of one page and the items registered in each. Tells the scene
// which layers are visible at the view's current zoom.
class LayerManager : public QObject
{
    Q_OBJECT
public:
    // Item data roles of the layer model.
    enum Role
    {
        ItemPointerRole = 257, // child rows: the QGraphicsItem* as a void pointer
        LayerIdRole = 259,     // layer rows: id as decimal text
        VisibleRole = 260,
        MinZoomRole = 261, // percent, -1 = no limit
        MaxZoomRole = 262,
    };

    explicit LayerManager(QObject *parent = nullptr);

    QStandardItemModel *model() const { return m_model; }
    QStandardItemModel *getOrderedLayersModel() const { return m_model; }

    void setLayerData(const QList<LayerData> &layers);
    QStandardItem *addLayer(const LayerData &layer);
    // The item in the given column of the layer's row; a new layer
    // "New Layer" when there is none and create is true, else null.
    QStandardItem *getLayer(unsigned long long id, int column = 0, bool create = false);
    void addItemToLayer(QGraphicsItem *item, unsigned long long layerId);

    void addItem(QGraphicsItem *item);
    void removeItem(QGraphicsItem *item);
    void removeItems(const QList<QGraphicsItem *> &items);
    // Drops every item row (the page's items are gone); the layers stay.
    void removeAllItemRows();
    void removeLayer(unsigned long long id);
    QList<LayerData> getLayerData() const;
    QString getLayerName(unsigned long long id) const;

    // Whether a layer with these limits shows at the zoom factor.
    static bool visibleAtZoom(double factor, int minZoom, int maxZoom);

signals:
    void scaleVisibleLayer(quint64 layerId, bool visible, bool unused);

public slots:
    void onScaleFactorChanged(double factor);

private:
    static QString itemName(QGraphicsItem *item);

    QStandardItemModel *m_model;
};
