#pragma once

#include "widgets/kit/slicedfilterproxymodel.h"

// Lists the channels that hold tags, by name; optionally only those that name
// a station. Shows the name, station and description columns.
class ChannelFilterModel : public SlicedFilterProxyModel
{
    Q_OBJECT
public:
    explicit ChannelFilterModel(QObject *parent = nullptr);

    // Set the expression again afterwards to filter anew.
    void hideChannelsWithNoStation(bool hide) { m_hideNoStation = hide; }

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    bool acceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_hideNoStation = true;
};
