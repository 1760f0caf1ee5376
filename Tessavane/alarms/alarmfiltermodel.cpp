#include "alarmfiltermodel.h"

#include <algorithm>

AlarmFilterModel::AlarmFilterModel(QObject *parent, int visibleColumns)
    : SlicedFilterProxyModel(parent)
    , m_visibleColumns(visibleColumns)
{}

void AlarmFilterModel::setSourceModel(QAbstractItemModel *source)
{
    for (const QMetaObject::Connection &connection : qAsConst(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    forgetChangedRows();
    if (source) {
        // Made before Qt's proxy makes its own, so these run before it judges the rows.
        const auto moved = [this] {
            m_changedMoved = true;
        };
        m_sourceConnections = {
            connect(source, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                        if (topLeft.isValid() && bottomRight.isValid())
                            noteChangedRows(topLeft.parent(), topLeft.row(), bottomRight.row(), false);
                    }),
            connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, moved),
            connect(source, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex &parent, int first, int last) {
                        m_changedMoved = true;
                        noteChangedRows(parent, first, last, true);
                    }),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, moved),
            connect(source, &QAbstractItemModel::rowsRemoved, this, moved),
            connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, moved),
            connect(source, &QAbstractItemModel::rowsMoved, this, moved),
            connect(source, &QAbstractItemModel::columnsInserted, this, moved),
            connect(source, &QAbstractItemModel::columnsRemoved, this, moved),
            connect(source, &QAbstractItemModel::columnsMoved, this, moved),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, moved),
            connect(source, &QAbstractItemModel::layoutChanged, this, moved),
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { forgetChangedRows(); }),
            connect(source, &QAbstractItemModel::modelReset, this, [this] { noteAllRowsChanged(); }),
        };
    }
    SlicedFilterProxyModel::setSourceModel(source);
    noteAllRowsChanged();
}

void AlarmFilterModel::noteAllRowsChanged()
{
    // A new set of rows: each is new, judged by the column chosen last.
    if (const QAbstractItemModel *source = sourceModel())
        noteChangedRows(QModelIndex(), 0, source->rowCount() - 1, true);
}

void AlarmFilterModel::applyConditions()
{
    m_judgedColumn = m_filterColumn;
    forgetChangedRows();
}

void AlarmFilterModel::forgetChangedRows()
{
    m_changed.clear();
    m_changedAt.clear();
    m_changedMoved = false;
}

bool AlarmFilterModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    if (sourceColumn == 0 || sourceColumn == 1)
        return true;
    if (m_visibleColumns != FirstTwoAndFilterColumn)
        return true;
    return sourceColumn == m_judgedColumn;
}

bool AlarmFilterModel::matchesIn(int sourceRow, const QModelIndex &sourceParent, int column) const
{
    const QAbstractItemModel *source = sourceModel();
    QString text;
    if (column >= 0 && column < source->columnCount(sourceParent))
        text = source->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
    return filterMatches(text);
}

int AlarmFilterModel::changedRowAt(const QModelIndex &first) const
{
    if (m_changedMoved) {
        // The rows the source took are gone from the list; the others are found at their
        // places now.
        m_changed.erase(std::remove_if(m_changed.begin(), m_changed.end(),
                                       [](const ChangedRow &changed) { return !changed.row.isValid(); }),
                        m_changed.end());
        m_changedAt.clear();
        for (int i = 0; i < m_changed.size(); ++i)
            m_changedAt.insert(m_changed.at(i).row, i);
        m_changedMoved = false;
    }
    return m_changedAt.value(first, -1);
}

void AlarmFilterModel::noteChangedRows(const QModelIndex &parent, int first, int last, bool withChildren)
{
    // Nothing to keep while every row goes by the column chosen last, or none is read.
    const bool columnChanged = m_filterColumn != m_judgedColumn;
    if (matchesEveryText() || (!columnChanged && m_changed.isEmpty()))
        return;
    const QAbstractItemModel *source = sourceModel();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = source->index(row, 0, parent);
        if (!index.isValid())
            continue;
        if (withChildren && source->hasChildren(index))
            noteChangedRows(index, 0, source->rowCount(index) - 1, true);
        const bool passes = matchesIn(row, parent, m_filterColumn);
        const bool differs = columnChanged && passes != matchesIn(row, parent, m_judgedColumn);
        const int at = m_changed.isEmpty() ? -1 : changedRowAt(index);
        if (at >= 0 && differs) {
            m_changed[at].passes = passes;
        } else if (at >= 0) {
            // Judged alike by both columns now: it goes by the column of the text again. Its
            // entry goes at the next look-up, so rows that flap in and out grow nothing.
            m_changed[at].row = QPersistentModelIndex();
            m_changedMoved = true;
        } else if (differs) {
            m_changedAt.insert(index, m_changed.size());
            m_changed.append({QPersistentModelIndex(index), passes});
        }
    }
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
    // Every row goes by the column of the last filter text (a pass over all rows, a new
    // layout of the source, Qt's proxy judging rows on its own), but for those changed
    // since under another column: those keep the verdict of their change.
    if (matchesEveryText())
        return true;
    if (!m_changed.isEmpty()) {
        const int at = changedRowAt(first);
        if (at >= 0)
            return m_changed.at(at).passes;
    }
    return matchesIn(sourceRow, sourceParent, m_judgedColumn);
}
