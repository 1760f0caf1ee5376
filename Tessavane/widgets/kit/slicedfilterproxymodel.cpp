#include "widgets/kit/slicedfilterproxymodel.h"

#include "QorvexApi/slicing/workslicer.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QItemSelectionModel>

#include <algorithm>
#include <memory>

namespace {
// Qt 5's proxy has no public call that judges a span of rows again (Qt 6 has
// invalidateRowsFilter); its handler of the source's dataChanged does just that, for
// those rows only, and puts the rows that now pass in their places.
const char *const JudgeRowsSlot = "_q_sourceDataChanged(QModelIndex,QModelIndex,QVector<int>)";
// Its slot that forgets the map of the rows and makes it again as the rows are asked for,
// without a notice of its own: the caller tells the views of the new layout.
const char *const ClearMapSlot = "_q_clearMapping()";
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
        m_judgedAny = false;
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
                            if (m_sliced || isFilterPassPending())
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
    m_judgedAny = true;
    m_columns = acceptedColumns(); // Qt's proxy judges the columns again below
    if (metaObject()->indexOfMethod(JudgeRowsSlot) < 0 || metaObject()->indexOfMethod(ClearMapSlot) < 0) {
        // No way to judge part of the rows: in one pass.
        NumericSortProxyModel::sort(column, order);
        NumericSortProxyModel::invalidateFilter();
        return;
    }
    m_pass->cancel();
    emit rowsShownAnew();
    // The rows leave as one new layout, not as a removal of every row (Qt's proxy would
    // judge each and collect them all). The rows views hold (a current row, a selection,
    // told row by row under this hint) stay through the pass, so the views keep them.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_phase = Phase::Judge;
    m_judged = 0;
    m_rows.assign(size_t(sourceModel() ? sourceModel()->rowCount() : 0), RowState::Unjudged);
    for (int row : heldRows())
        m_rows[size_t(row)] = RowState::Shown;
    m_waiting.clear();
    // Once for the pass: a list grown row by row would be copied again and again.
    m_waiting.reserve(int(m_rows.size()));
    m_order.clear();
    m_revealed = 0;
    QMetaObject::invokeMethod(this, "_q_clearMapping", Qt::DirectConnection);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // The rows held are few: Qt's proxy sorts them in one short step, keeping them; the
    // rows then come in their places around them.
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
    // Qt's proxy would put every row in order in one go: the rows are shown again in
    // order, in slices.
    const bool sameOrder = column == sortColumn() && (column < 0 || order == sortOrder());
    if (sameOrder)
        return;
    // A list this short is put in order by Qt's proxy in one short step, which keeps the
    // selection and current row through the change.
    if (!sourceModel() || (!isFilterPassPending() && sourceModel()->rowCount() <= OneStepSortRows)) {
        NumericSortProxyModel::sort(column, order);
        return;
    }
    startPass(column, order);
}

void SlicedFilterProxyModel::setFilterRegExp(const QString &pattern)
{
    setFilterRegExp(QRegExp(pattern, m_expression.caseSensitivity(), QRegExp::RegExp));
}

void SlicedFilterProxyModel::setFilterRegExp(const QRegExp &expression)
{
    m_expression = expression;
    refilter();
}

void SlicedFilterProxyModel::setFilterCaseSensitivity(Qt::CaseSensitivity sensitivity)
{
    if (sensitivity == m_expression.caseSensitivity())
        return;
    m_expression.setCaseSensitivity(sensitivity);
    // The empty expression lets every text pass either way.
    if (!m_expression.isEmpty())
        refilter();
}

void SlicedFilterProxyModel::refilter()
{
    applyConditions();
    // Until Qt's proxy first judges a row, it shows none: it judges them by the new
    // expression when first asked.
    if (!sourceModel() || !m_judgedAny)
        return;
    if (metaObject()->indexOfMethod(JudgeRowsSlot) < 0) {
        NumericSortProxyModel::invalidateFilter();
        return;
    }
    // Other columns change the whole map of the rows: Qt judges them again with the rows.
    if ((m_phase != Phase::Idle && m_phase != Phase::Rejudge) || acceptedColumns() != m_columns) {
        // The rows not shown yet are judged by the new expression as the pass reaches them;
        // those reached already are judged again from the first.
        startPass(sortColumn(), sortOrder());
        return;
    }
    m_pass->cancel();
    m_phase = Phase::Rejudge;
    m_judged = 0;
    m_rows.assign(size_t(sourceModel()->rowCount()), RowState::Unjudged);
    m_waiting.clear();
    m_order.clear();
    m_sortSourceColumn = sourceSortColumn();
    m_revealColumn = revealColumn();
    m_pass->run();
}

bool SlicedFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_judgedAny) {
        // Qt's proxy makes its map of the rows: it judged the columns just before.
        m_judgedAny = true;
        m_columns = acceptedColumns();
    }
    if (m_phase == Phase::Idle || sourceParent.isValid())
        return acceptsRow(sourceRow, sourceParent);
    if (sourceRow < 0 || size_t(sourceRow) >= m_rows.size())
        return m_phase == Phase::Rejudge && acceptsRow(sourceRow, sourceParent);
    RowState &state = m_rows[size_t(sourceRow)];
    if (m_revealing)
        return state == RowState::Shown;
    // A row the new expression has yet to reach is judged by it when Qt asks (its cells
    // changed, or it came): the sweep finds it right when it gets there.
    if (m_phase == Phase::Rejudge)
        return acceptsRow(sourceRow, sourceParent);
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
    case Phase::Rejudge:
        rejudgeNextRows();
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
    QVector<int> leaving; // rows held through the pass that fail now
    if (first < end) {
        whileTimeLeft([&] {
            const int row = m_judged++;
            const bool passes = acceptsRow(row, QModelIndex());
            RowState &state = m_rows[size_t(row)];
            if (state == RowState::Shown) {
                // Held: it stays where it is while it passes.
                if (!passes) {
                    state = RowState::Out;
                    leaving.append(row);
                }
            } else {
                state = !passes ? RowState::Out : (sorted ? RowState::Waiting : RowState::Shown);
                if (passes && sorted)
                    m_waiting.append(row);
            }
            return m_judged < end;
        });
    }
    const int last = m_judged - 1;
    if (!sorted && last >= first) {
        reveal(first, last);
    } else {
        for (int row : qAsConst(leaving))
            reveal(row, row);
    }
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

void SlicedFilterProxyModel::rejudgeNextRows()
{
    const int rows = int(m_rows.size());
    const int end = std::min(rows, m_judged + RowsPerStep);
    const QAbstractItemModel *source = sourceModel();
    QVector<int> parents; // shown parents that stay: their children are judged again
    // Neighbouring rows whose verdict changed go to Qt's proxy together once their run
    // ends, in the source's order: each row that comes back goes after those that came
    // before it, as if all came at once. Qt's cost for a run grows with the rows shown (in
    // a sorted proxy, for each of its rows): runs are short, and the clock is read after each.
    int runFirst = -1;
    int runLast = -1;
    const auto applyRun = [&] {
        const bool any = runFirst >= 0;
        if (any)
            reveal(runFirst, runLast);
        runFirst = -1;
        return any;
    };
    QElapsedTimer clock;
    clock.start();
    for (int done = 1; m_judged < end; ++done) {
        const int row = m_judged++;
        const bool passes = acceptsRow(row, QModelIndex());
        m_rows[size_t(row)] = passes ? RowState::Shown : RowState::Out;
        bool applied = false;
        if (passes != isShown(row)) {
            if (runFirst >= 0 && (runLast != row - 1 || runLast - runFirst + 1 >= RowsChangedAtOnce))
                applied = applyRun();
            if (runFirst < 0)
                runFirst = row;
            runLast = row;
        } else {
            applied = applyRun();
            if (passes && source->hasChildren(source->index(row, 0)))
                parents.append(row);
        }
        if ((applied || done % UnitsTimedEvery == 0) && clock.elapsed() >= StepTargetMs)
            break;
    }
    applyRun();
    // Qt judges a parent's rows only once a view has opened it: the others cost nothing.
    for (int row : qAsConst(parents)) {
        const QModelIndex parent = source->index(row, 0);
        const int children = source->rowCount(parent);
        if (children > 0 && m_revealColumn >= 0 && m_revealColumn < source->columnCount(parent))
            QMetaObject::invokeMethod(this, "_q_sourceDataChanged", Qt::DirectConnection,
                                      Q_ARG(QModelIndex, source->index(0, m_revealColumn, parent)),
                                      Q_ARG(QModelIndex, source->index(children - 1, m_revealColumn, parent)),
                                      Q_ARG(QVector<int>, QVector<int>{RevealRole}));
    }
    if (m_judged >= rows)
        endPass();
}

QVector<bool> SlicedFilterProxyModel::acceptedColumns() const
{
    const int columns = sourceModel() ? sourceModel()->columnCount() : 0;
    QVector<bool> accepted(columns);
    for (int column = 0; column < columns; ++column)
        accepted[column] = filterAcceptsColumn(column, QModelIndex());
    return accepted;
}

bool SlicedFilterProxyModel::isShown(int sourceRow) const
{
    // Any column the proxy shows tells whether the row is in its map.
    const QAbstractItemModel *source = sourceModel();
    const int columns = source->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (filterAcceptsColumn(column, QModelIndex()))
            return mapFromSource(source->index(sourceRow, column)).isValid();
    }
    return false;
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
    int shownNow = 0;
    for (int taken = 0; taken < RowsShownPerStep && m_revealed < order.size(); ++taken) {
        const int row = order.at(m_revealed++);
        // A row that left, failed since or came in its place meanwhile is not taken again.
        if (row < 0 || size_t(row) >= m_rows.size() || m_rows[size_t(row)] != RowState::Waiting)
            continue;
        m_rows[size_t(row)] = RowState::Shown;
        ++shownNow;
        low = low < 0 ? row : std::min(low, row);
        high = std::max(high, row);
    }
    if (high >= 0)
        revealScattered(low, high, shownNow);
    if (m_revealed >= order.size())
        endPass();
}

void SlicedFilterProxyModel::revealScattered(int low, int high, int rows)
{
    // Qt's proxy goes through every row of a notice and tells the views of every shown row
    // in it: rows in their sorted order lie all over the source, and a notice from the
    // lowest to the highest would cost the views every row shown so far, at each step.
    // Unless they lie close with no other shown row between them, they are put in by Qt's
    // own judging of the rows, which passes over the rows that stay without a word to the
    // views, and places the new ones.
    if (high - low < SpanPerRowShown * rows) {
        int shown = 0;
        for (int row = low; row <= high; ++row)
            shown += m_rows[size_t(row)] == RowState::Shown ? 1 : 0;
        // Only the step's own rows between them: no view hears of a row that stays.
        if (shown == rows) {
            reveal(low, high);
            return;
        }
    }
    m_revealing = true;
    NumericSortProxyModel::invalidateFilter();
    m_revealing = false;
}

QVector<int> SlicedFilterProxyModel::heldRows() const
{
    QVector<int> rows;
    const QModelIndexList held = persistentIndexList();
    for (QModelIndex index : held) {
        while (index.parent().isValid())
            index = index.parent();
        const QModelIndex source = mapToSource(index);
        if (source.isValid() && size_t(source.row()) < m_rows.size())
            rows.append(source.row());
    }
    return rows;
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

void keepCurrentRowInSight(QAbstractItemView *view)
{
    auto *proxy = view ? qobject_cast<SlicedFilterProxyModel *>(view->model()) : nullptr;
    const char *const watched = "keepsCurrentRowInSight";
    if (!proxy || view->property(watched).value<QObject *>() == proxy)
        return;
    view->setProperty(watched, QVariant::fromValue<QObject *>(proxy));
    const auto heldRow = [view] {
        const QModelIndex current = view->currentIndex();
        if (current.isValid() || !view->selectionModel())
            return current;
        return view->selectionModel()->selectedIndexes().value(0);
    };
    auto row = std::make_shared<QPersistentModelIndex>();
    QObject::connect(proxy, &SlicedFilterProxyModel::rowsShownAnew, view, [view, heldRow, row] {
        const QModelIndex held = heldRow();
        const bool inSight = held.isValid() && view->viewport()->rect().intersects(view->visualRect(held));
        *row = inSight ? QPersistentModelIndex(held) : QPersistentModelIndex();
    });
    QObject::connect(proxy, &SlicedFilterProxyModel::filterPassFinished, view, [view, row] {
        const QPersistentModelIndex held = std::exchange(*row, QPersistentModelIndex());
        if (held.isValid())
            view->scrollTo(held);
    });
}
