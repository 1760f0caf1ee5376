#include "widgets/kit/slicedfilterproxymodel.h"

#include "QorvexApi/slicing/workslicer.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {
// Qt 5's proxy has no public call that judges a span of rows again (Qt 6 has
// invalidateRowsFilter); its handler of the source's dataChanged does just that, for
// those rows only, and puts the rows that now pass in their places.
const char *const JudgeRowsSlot = "_q_sourceDataChanged(QModelIndex,QModelIndex,QVector<int>)";
// The role that call names: no model has it, so no view reads a cell again for it.
const int RevealRole = Qt::UserRole + 0x51ce;
} // namespace

SlicedFilterProxyModel::SlicedFilterProxyModel(QObject *parent)
    : NumericSortProxyModel(parent)
    , m_pass(new vorn::core::WorkSlicer(
          "filter pass", [this] { return takeStep(); }, this))
{
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] {
        for (const QMetaObject::Connection &connection : qAsConst(m_sourceConnections))
            disconnect(connection);
        m_sourceConnections.clear();
        m_pass->cancel();
        m_phase = Phase::Idle;
        m_rows.clear();
        m_waiting.clear();
        m_order.clear();
        if (QAbstractItemModel *source = sourceModel()) {
            // Made after Qt's proxy made its own: these run after its handlers. The
            // row states move before the rows do, for Qt judges new rows as they come.
            m_sourceConnections = {
                connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                        &SlicedFilterProxyModel::onSourceRowsAboutToBeInserted),
                connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                        &SlicedFilterProxyModel::onSourceRowsAboutToBeRemoved),
                // A new set of rows is judged in slices again, as the first was.
                connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                        [this] {
                            if (m_sliced)
                                holdRows();
                        }),
                // Rows that move in the middle of a pass are judged again from the first.
                connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                        [this] {
                            if (isFilterPassPending())
                                holdRows();
                        }),
                connect(source, &QAbstractItemModel::modelReset, this, [this] { restartAfterReset(); }),
                connect(source, &QAbstractItemModel::layoutChanged, this, [this] { restartAfterReset(); }),
            };
        }
    });
}

void SlicedFilterProxyModel::filterInSlices()
{
    m_sliced = true;
    startPass(sortColumn(), sortOrder());
}

void SlicedFilterProxyModel::startPass(int column, Qt::SortOrder order)
{
    if (metaObject()->indexOfMethod(JudgeRowsSlot) < 0) {
        // No way to judge part of the rows: in one pass.
        NumericSortProxyModel::sort(column, order);
        invalidateFilter();
        return;
    }
    m_pass->cancel();
    m_phase = Phase::Judge;
    m_judged = 0;
    m_rows.assign(size_t(sourceModel() ? sourceModel()->rowCount() : 0), RowState::Unjudged);
    m_waiting.clear();
    m_order.clear();
    m_revealed = 0;
    invalidateFilter(); // every row fails now: the proxy is empty
    // Sorting an empty proxy costs nothing; the rows then come in their places.
    NumericSortProxyModel::sort(column, order);
    m_sortSourceColumn = sourceSortColumn();
    m_revealColumn = revealColumn();
    // Qt makes its map of the rows when first asked, judging all of them in one go:
    // made now, while all fail at once, the steps' rows go into it.
    rowCount();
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
    if (column != sortColumn() || order != sortOrder())
        startPass(column, order);
}

bool SlicedFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_phase == Phase::Idle || sourceParent.isValid())
        return acceptsRow(sourceRow, sourceParent);
    if (sourceRow < 0 || size_t(sourceRow) >= m_rows.size())
        return false;
    RowState &state = m_rows[size_t(sourceRow)];
    if (m_revealing)
        return state == RowState::Shown;
    switch (state) {
    case RowState::Unjudged:
        return false;
    case RowState::Waiting:
        // Its cells changed: it waits for its turn only while it still passes.
        if (!acceptsRow(sourceRow, sourceParent))
            state = RowState::Out;
        return false;
    case RowState::Shown:
    case RowState::Out:
        break;
    }
    const bool passes = acceptsRow(sourceRow, sourceParent);
    state = passes ? RowState::Shown : RowState::Out;
    return passes;
}

bool SlicedFilterProxyModel::takeStep()
{
    switch (m_phase) {
    case Phase::Idle:
        return false;
    case Phase::Judge:
        judgeNextRows();
        break;
    case Phase::Order: {
        const auto before = [this](int a, int b) {
            return goesBefore(a, b);
        };
        int moves = 0;
        whileTimeLeft([&] { return m_order.step(1, before) && ++moves < SortMovesPerStep; });
        if (m_order.isDone())
            m_phase = Phase::Reveal;
        break;
    }
    case Phase::Reveal:
        revealNextRows();
        break;
    }
    return m_phase != Phase::Idle;
}

void SlicedFilterProxyModel::judgeNextRows()
{
    const int rows = int(m_rows.size());
    const int first = m_judged;
    const int end = std::min(rows, first + RowsPerStep);
    const bool sorted = sortColumn() >= 0;
    if (first < end) {
        whileTimeLeft([&] {
            const int row = m_judged++;
            const bool passes = acceptsRow(row, QModelIndex());
            m_rows[size_t(row)] = !passes ? RowState::Out : (sorted ? RowState::Waiting : RowState::Shown);
            if (passes && sorted)
                m_waiting.append(row);
            return m_judged < end;
        });
    }
    const int last = m_judged - 1;
    if (!sorted && last >= first)
        reveal(first, last);
    if (m_judged < rows)
        return;
    if (!sorted) {
        endPass();
        return;
    }
    m_order.start(std::move(m_waiting));
    m_waiting.clear();
    m_phase = Phase::Order;
}

void SlicedFilterProxyModel::whileTimeLeft(const std::function<bool()> &unit)
{
    // A filter's or a sort key's cost per row differs from machine to machine and from
    // filter to filter: a step ends once its time is spent, after at least a few units.
    QElapsedTimer clock;
    clock.start();
    for (int done = 1; unit(); ++done) {
        if (done % UnitsTimedEvery == 0 && clock.elapsed() >= StepTargetMs)
            return;
    }
}

void SlicedFilterProxyModel::revealNextRows()
{
    const QVector<int> &order = m_order.rows();
    int low = -1;
    int high = -1;
    for (int taken = 0; taken < RowsShownPerStep && m_revealed < order.size(); ++taken) {
        const int row = order.at(m_revealed++);
        // A row that left, failed since or came in its place meanwhile is not taken again.
        if (row < 0 || size_t(row) >= m_rows.size() || m_rows[size_t(row)] != RowState::Waiting)
            continue;
        m_rows[size_t(row)] = RowState::Shown;
        low = low < 0 ? row : std::min(low, row);
        high = std::max(high, row);
    }
    if (high >= 0)
        reveal(low, high);
    if (m_revealed >= order.size())
        endPass();
}

void SlicedFilterProxyModel::reveal(int first, int last)
{
    const QAbstractItemModel *source = sourceModel();
    if (m_revealColumn < 0 || m_revealColumn >= source->columnCount())
        return;
    m_revealing = true;
    QMetaObject::invokeMethod(this, "_q_sourceDataChanged", Qt::DirectConnection,
                              Q_ARG(QModelIndex, source->index(first, m_revealColumn)),
                              Q_ARG(QModelIndex, source->index(last, m_revealColumn)),
                              Q_ARG(QVector<int>, QVector<int>{RevealRole}));
    m_revealing = false;
}

int SlicedFilterProxyModel::revealColumn() const
{
    // Qt sorts every shown row in a span again when the span holds the sort column: each
    // step, all rows shown so far. A column the proxy hides is best, as no view hears of it.
    const int columns = sourceModel() ? sourceModel()->columnCount() : 0;
    int shownOther = -1;
    for (int column = 0; column < columns; ++column) {
        if (column == m_sortSourceColumn)
            continue;
        if (!filterAcceptsColumn(column, QModelIndex()))
            return column;
        if (shownOther < 0)
            shownOther = column;
    }
    // A source of one column, sorted: its shown rows in the span are sorted again.
    return shownOther >= 0 ? shownOther : columns - 1;
}

void SlicedFilterProxyModel::endPass()
{
    m_phase = Phase::Idle;
    m_rows = std::vector<RowState>();
    m_waiting.clear();
    m_order.clear();
    emit filterPassFinished();
}

int SlicedFilterProxyModel::sourceSortColumn() const
{
    // The proxy's columns are the source's that pass, in order.
    const int column = sortColumn();
    const int sourceColumns = sourceModel() ? sourceModel()->columnCount() : 0;
    for (int source = 0, proxy = 0; source < sourceColumns; ++source) {
        if (!filterAcceptsColumn(source, QModelIndex()))
            continue;
        if (proxy++ == column)
            return source;
    }
    return -1;
}

bool SlicedFilterProxyModel::goesBefore(int a, int b) const
{
    const QAbstractItemModel *source = sourceModel();
    const QModelIndex left = source->index(a, m_sortSourceColumn);
    const QModelIndex right = source->index(b, m_sortSourceColumn);
    return sortOrder() == Qt::AscendingOrder ? lessThan(left, right) : lessThan(right, left);
}

void SlicedFilterProxyModel::renumberRows(const std::function<int(int)> &map)
{
    QVector<int> waiting;
    waiting.reserve(m_waiting.size());
    for (int row : qAsConst(m_waiting)) {
        const int moved = map(row);
        if (moved >= 0)
            waiting.append(moved);
    }
    m_waiting = waiting;
    m_order.renumber(map);
}

void SlicedFilterProxyModel::onSourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    if (!isFilterPassPending() || parent.isValid() || first < 0 || size_t(first) > m_rows.size())
        return;
    const int count = last - first + 1;
    // Rows the pass has yet to reach wait for it; the others are judged as they come.
    const bool reached = m_phase != Phase::Judge || first < m_judged;
    m_rows.insert(m_rows.begin() + first, size_t(count), reached ? RowState::Out : RowState::Unjudged);
    if (first < m_judged)
        m_judged += count;
    renumberRows([first, count](int row) { return row >= first ? row + count : row; });
}

void SlicedFilterProxyModel::onSourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (!isFilterPassPending() || parent.isValid() || first < 0 || last < first ||
        size_t(last) >= m_rows.size())
        return;
    const int count = last - first + 1;
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    if (first < m_judged)
        m_judged -= std::min(last, m_judged - 1) - first + 1;
    renumberRows(
        [first, last, count](int row) { return row < first ? row : (row > last ? row - count : -1); });
}

void SlicedFilterProxyModel::holdRows()
{
    // Where the rows go is not known until the change is over: none passes meanwhile.
    m_pass->cancel();
    m_phase = Phase::Judge;
    m_judged = 0;
    m_rows.clear();
    m_waiting.clear();
    m_order.clear();
}

void SlicedFilterProxyModel::restartAfterReset()
{
    if (isFilterPassPending())
        startPass(sortColumn(), sortOrder());
}
