#include "alarmfiltermodel.h"

AlarmFilterModel::AlarmFilterModel(QObject *parent, int visibleColumns)
    : SlicedFilterProxyModel(parent)
    , m_visibleColumns(visibleColumns)
{}

void AlarmFilterModel::setSourceModel(QAbstractItemModel *source)
{
    for (const QMetaObject::Connection &connection : qAsConst(m_layoutConnections))
        disconnect(connection);
    m_layoutConnections.clear();
    SlicedFilterProxyModel::setSourceModel(source);
    if (!source)
        return;
    // Made after Qt's proxy made its own, so these bracket its handling of the new layout.
    // Qt's proxy judges the rows again once its map is asked for: asked for here, before
    // the old column is let go.
    m_layoutConnections = {
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                [this] { m_sourceLayoutChanging = true; }),
        connect(source, &QAbstractItemModel::layoutChanged, this,
                [this] {
                    rowCount();
                    m_sourceLayoutChanging = false;
                }),
    };
}

bool AlarmFilterModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    if (sourceColumn == 0 || sourceColumn == 1)
        return true;
    if (m_visibleColumns != FirstTwoAndFilterColumn)
        return true;
    return sourceColumn == m_judgedColumn;
}

bool AlarmFilterModel::acceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QModelIndex first = source->index(sourceRow, 0, sourceParent);
    if (source->hasChildren(first)) {
        const int children = source->rowCount(first);
        for (int row = 0; row < children; ++row) {
            if (acceptsRow(row, first))
                return true;
        }
        return false;
    }
    // While a pass over all rows is under way, it judges each row by the column it was
    // started for; so does a new layout of the source, whose rows did not change. Otherwise
    // the proxy judges rows on its own (all of them when it first meets the source and
    // after a reset, one inserted or changed row else), and those go by the column chosen
    // last.
    if (matchesEveryText())
        return true;
    const int column = isFilterPassPending() || m_sourceLayoutChanging ? m_judgedColumn : m_filterColumn;
    QString text;
    if (column >= 0 && column < source->columnCount(sourceParent))
        text = source->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
    return filterMatches(text);
}
