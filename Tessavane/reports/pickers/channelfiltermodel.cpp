/*
 * Decides which channels and columns of the tag tree a picker lists. A row needs children, a
 * station if that is demanded, and a name that matches the filter.
 */
#include "channelfiltermodel.h"

#include "filtertext.h"

namespace {
// Source columns; with only these three kept, the proxy shows them as columns 0, 1 and 2.
const int NameColumn = 1;
const int StationColumn = 18;
const int DescriptionColumn = 21;
} // namespace

ChannelFilterModel::ChannelFilterModel(QObject *parent)
    : SlicedFilterProxyModel(parent)
{}

bool ChannelFilterModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn == NameColumn || sourceColumn == StationColumn || sourceColumn == DescriptionColumn;
}

bool ChannelFilterModel::acceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    // Only channels with tags; the tag rows below them are never listed here.
    if (!source->hasChildren(source->index(sourceRow, 0, sourceParent)))
        return false;
    if (m_hideNoStation && cellText(source, sourceRow, StationColumn, sourceParent).isEmpty())
        return false;
    return filterMatches(cellText(source, sourceRow, NameColumn, sourceParent));
}
