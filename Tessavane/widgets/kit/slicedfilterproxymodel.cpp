#include "widgets/kit/slicedfilterproxymodel.h"

#include "QorvexApi/slicing/workslicer.h"

namespace {
// Qt 5's proxy has no public call that judges a span of rows again (Qt 6 has
// invalidateRowsFilter); its handler of the source's dataChanged does just that, for
// those rows only, and puts the rows that now pass in their places.
const char *const JudgeRowsSlot = "_q_sourceDataChanged(QModelIndex,QModelIndex,QVector<int>)";
} // namespace

SlicedFilterProxyModel::SlicedFilterProxyModel(QObject *parent)
    : NumericSortProxyModel(parent)
    , m_pass(new vorn::core::WorkSlicer(
          "filter pass", [this] { return judgeNextRows(); }, this))
{
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] {
        for (const QMetaObject::Connection &connection : qAsConst(m_sourceConnections))
            disconnect(connection);
        m_sourceConnections.clear();
        m_pass->cancel();
        m_judged = -1;
        if (QAbstractItemModel *source = sourceModel()) {
            m_sourceConnections = {
                connect(source, &QAbstractItemModel::rowsInserted, this,
                        &SlicedFilterProxyModel::onSourceRowsInserted),
                connect(source, &QAbstractItemModel::rowsRemoved, this,
                        &SlicedFilterProxyModel::onSourceRowsRemoved),
            };
        }
    });
}

void SlicedFilterProxyModel::filterInSlices()
{
    if (metaObject()->indexOfMethod(JudgeRowsSlot) < 0) {
        invalidateFilter(); // no way to judge part of the rows: in one pass
        return;
    }
    m_judged = 0;
    invalidateFilter();
    if (sortColumn() >= 0 && !m_sortDue) {
        // Sorted again at the end, once, while the proxy is empty now.
        m_sortDue = true;
        m_dueColumn = sortColumn();
        m_dueOrder = sortOrder();
        NumericSortProxyModel::sort(-1);
    }
    m_pass->cancel();
    m_pass->run();
}

void SlicedFilterProxyModel::finishFilterPass()
{
    if (isFilterPassPending())
        m_pass->finish();
}

void SlicedFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    if (!isFilterPassPending()) {
        NumericSortProxyModel::sort(column, order);
        return;
    }
    m_sortDue = true;
    m_dueColumn = column;
    m_dueOrder = order;
}

bool SlicedFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_judged >= 0 && !sourceParent.isValid() && sourceRow >= m_judged)
        return false;
    return acceptsRow(sourceRow, sourceParent);
}

bool SlicedFilterProxyModel::judgeNextRows()
{
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    if (m_judged < 0)
        return false;
    const int first = m_judged;
    const int last = std::min(rows, first + RowsPerStep) - 1;
    m_judged = last + 1 >= rows ? -1 : last + 1;
    if (last >= first)
        judgeAgain(first, last);
    if (m_judged >= 0)
        return true;
    endPass();
    return false;
}

void SlicedFilterProxyModel::judgeAgain(int first, int last)
{
    const QAbstractItemModel *source = sourceModel();
    const int columns = source->columnCount();
    if (columns <= 0)
        return;
    QMetaObject::invokeMethod(
        this, "_q_sourceDataChanged", Qt::DirectConnection, Q_ARG(QModelIndex, source->index(first, 0)),
        Q_ARG(QModelIndex, source->index(last, columns - 1)), Q_ARG(QVector<int>, QVector<int>()));
}

void SlicedFilterProxyModel::endPass()
{
    if (m_sortDue) {
        m_sortDue = false;
        NumericSortProxyModel::sort(m_dueColumn, m_dueOrder);
    }
    emit filterPassFinished();
}

// Rows that come or go before the rows reached so far move the point reached with them.
void SlicedFilterProxyModel::onSourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (m_judged >= 0 && !parent.isValid() && first < m_judged)
        m_judged += last - first + 1;
}

void SlicedFilterProxyModel::onSourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (m_judged >= 0 && !parent.isValid() && first < m_judged)
        m_judged -= std::min(last, m_judged - 1) - first + 1;
}
