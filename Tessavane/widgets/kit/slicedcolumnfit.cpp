/*
 * Measures a tree view's cells a few rows at a time and sets the column widths in one go at the
 * end. A fit begins in start(), which resets the counters and runs the slicer; the slicer calls
 * step() until it returns false, and the last step hands the gathered widths to apply(). Model
 * changes reach start() through one queued call, however many signals arrive before it runs. A
 * non-null m_model marks a fit under way.
 */
#include "widgets/kit/slicedcolumnfit.h"

#include "QorvexApi/slicing/workslicer.h"

#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace {
// Rows measured by one step, every column of each: a few dozen text layouts.
constexpr int RowsPerStep = 16;
} // namespace

SlicedColumnFit::SlicedColumnFit(QTreeView *view)
    : QObject(view)
    , m_view(view)
    , m_slicer(new vorn::core::WorkSlicer(
          "column fit", [this] { return step(); }, this))
{}

SlicedColumnFit *SlicedColumnFit::of(QTreeView *view)
{
    // The fit is the view's direct child, so the view itself remembers it and deletes it.
    auto *fit = view->findChild<SlicedColumnFit *>(QString(), Qt::FindDirectChildrenOnly);
    return fit ? fit : new SlicedColumnFit(view);
}

void SlicedColumnFit::start(int minimumWidth)
{
    cancel();
    m_model = m_view->model();
    if (!m_model)
        return;
    m_minimum = minimumWidth;
    m_widths.fill(-1, m_view->header()->count());
    const int rows = m_model->rowCount(m_view->rootIndex());
    const int precision = m_view->header()->resizeContentsPrecision();
    // A precision of 1000 with 5000 rows measures 1000; zero or a negative precision measures
    // every row.
    m_rows = precision > 0 ? std::min(rows, precision) : rows;
    m_nextRow = 0;
    m_slicer->run();
}

void SlicedColumnFit::followContents()
{
    // Dropped first, so that a second call does not leave each signal connected twice.
    for (const QMetaObject::Connection &connection : qAsConst(m_followConnections))
        disconnect(connection);
    m_followConnections.clear();
    m_followed = m_view->model();
    m_view->header()->setSectionResizeMode(QHeaderView::Interactive);
    if (!m_followed)
        return;
    const auto changed = [this] {
        contentsChanged();
    };
    m_followConnections = {
        connect(m_followed, &QAbstractItemModel::modelReset, this, changed),
        connect(m_followed, &QAbstractItemModel::layoutChanged, this, changed),
        connect(m_followed, &QAbstractItemModel::rowsInserted, this, changed),
        connect(m_followed, &QAbstractItemModel::rowsRemoved, this, changed),
        connect(m_followed, &QAbstractItemModel::dataChanged, this, changed),
        connect(m_followed, &QAbstractItemModel::headerDataChanged, this, changed),
    };
    contentsChanged();
}

void SlicedColumnFit::contentsChanged()
{
    // A burst of changes (a filter pass shows its rows in slices) makes one fit, after it.
    if (m_refitPosted)
        return;
    m_refitPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the fit starts, so that a change arriving between its steps posts
            // another.
            m_refitPosted = false;
            if (m_followed && m_view->model() == m_followed)
                start(m_minimum);
        },
        Qt::QueuedConnection);
}

void SlicedColumnFit::cancel()
{
    m_slicer->cancel();
    m_model.clear();
}

bool SlicedColumnFit::isRunning() const
{
    return m_slicer->isPending() || m_model;
}

bool SlicedColumnFit::step()
{
    // Another model in the view: whoever set it fits it.
    if (!m_model || m_view->model() != m_model) {
        m_model.clear();
        return false;
    }
    const QModelIndex root = m_view->rootIndex();
    // The row count is read afresh, as rows may go between steps. With 40 rows the steps end at
    // 16, 32 and 40.
    const int end = std::min({m_nextRow + RowsPerStep, m_rows, m_model->rowCount(root)});
    int tree = m_view->treePosition();
    if (tree < 0)
        tree = m_view->header()->logicalIndex(0);
    const int indent = m_view->rootIsDecorated() ? m_view->indentation() : 0;
    const int columns = std::min(int(m_widths.size()), m_model->columnCount(root));
    for (int row = m_nextRow; row < end; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = m_model->index(row, column, root);
            const int width = m_view->sizeHintForIndex(index).width() + (column == tree ? indent : 0);
            // The zero lifts the starting -1 and the negative width of an invalid size hint.
            m_widths[column] = std::max({m_widths.at(column), width, 0});
        }
    }
    m_nextRow = end;
    if (end < std::min(m_rows, m_model->rowCount(root)))
        return true;
    apply();
    return false;
}

void SlicedColumnFit::apply()
{
    m_model.clear();
    QHeaderView *header = m_view->header();
    const int columns = std::min(int(m_widths.size()), header->count());
    for (int column = 0; column < columns; ++column) {
        // A hidden header asks no room for its titles, leaving the cells and the minimum to
        // decide.
        const int title = header->isHidden() ? 0 : header->sectionSizeHint(column);
        header->resizeSection(column, std::max({m_widths.at(column), title, m_minimum}));
    }
    emit fitted();
}
