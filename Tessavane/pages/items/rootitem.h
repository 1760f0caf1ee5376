#pragma once

#include "projectfiles/scafiledata.h"

#include <QString>

// The geometry every page item carries beside its graphics base: typed access
// to the item's stored record and the offsets that keep an item rotated about
// its top-left corner inside the box given by its stored position.
class RootItem
{
public:
    // Makes a record of its own (X 0, Y 0, 20 x 20, z 1000, "None").
    RootItem();
    // Points to a record owned by the item's load data.
    explicit RootItem(RootScadaData *data);
    RootItem(RootItem &other);
    RootItem &operator=(const RootItem &) = delete;
    ~RootItem();

    int scadaItemX() const { return m_data->X; }
    int scadaItemY() const { return m_data->Y; }
    int scadaItemW() const { return m_data->W; }
    int scadaItemH() const { return m_data->H; }
    int scadaItemZVal() const { return m_data->ZVAL; }
    int scadaItemRotation() const { return m_data->Rot; }
    bool scadaItemHFlipped() const { return m_data->HFlip; }
    bool scadaItemVFlipped() const { return m_data->VFlip; }
    quint64 scadaItemGroupID() const { return m_data->GroupId; }
    QString scadaItemName() const { return m_data->Name; }
    ScadaItemType scadaItemType() const { return m_data->scadaItemType; }
    const RootScadaData *rootData() const { return m_data; }
    RootScadaData *rootData() { return m_data; }

    void setRootData(RootScadaData *data);
    void setScadaItemType(ScadaItemType type) { m_data->scadaItemType = type; }
    void setScadaItemX(int x) { m_data->X = x; }
    void setScadaItemY(int y) { m_data->Y = y; }
    void setScadaItemW(int w);
    void setScadaItemH(int h);
    void setScadaItemZVal(int z) { m_data->ZVAL = z; }
    void setScadaItemRotation(int degrees);
    void setScadaItemHFlipped(bool on) { m_data->HFlip = on; }
    void setScadaItemVFlipped(bool on) { m_data->VFlip = on; }
    void setScadaItemGroupID(unsigned long long id) { m_data->GroupId = id; }
    void setScadaItemName(const QString &name) { m_data->Name = name; }

    // Recomputes the four offsets from W, H, Rot and the flips.
    void calculateRotation();

    int rotatedWidth() const { return m_rotW; }
    int rotatedHeight() const { return m_rotH; }
    int rotationShiftX() const { return m_shiftX; }
    int rotationShiftY() const { return m_shiftY; }

private:
    RootScadaData *m_data;
    // A record this item made itself; freed with the item even after the
    // item was pointed elsewhere.
    RootScadaData *m_ownData = nullptr;
    int m_rotW = 0;
    int m_rotH = 0;
    int m_shiftX = 0;
    int m_shiftY = 0;
};
