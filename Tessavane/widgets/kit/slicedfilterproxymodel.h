#pragma once

#include "widgets/kit/numericsort.h"
#include "widgets/kit/slicedmergesort.h"

#include <QRegExp>
#include <QVector>

#include <functional>
#include <vector>

namespace vorn {
namespace core {
class WorkSlicer;
}
} // namespace vorn

class QAbstractItemView;

// A filter proxy that can judge the rows of a big flat source in slices of sliced work
// (the thread's turn budget) instead of in one pass: Qt's proxy judges every row at once
// when a view first asks for its rows, which holds the thread for a plant's tags. While
// a pass runs, the rows not yet shown are left out, but for the rows views hold (a current
// row, a selection): those stay throughout, so a view keeps them. Unsorted, each step
// judges the next rows and shows those that pass. Sorted, the proxy shows no other row
// until every row is judged, then puts the rows that pass in order a bounded number of
// comparisons at a time, and shows them in that order, each step's rows after the last
// step's: Qt's proxy would put every row of a step in place on its own, or sort them all
// at once. A sort asked for meanwhile starts the pass again, sorted; so does a sort asked
// for later, as Qt's proxy would sort every row at once.
//
// The proxy keeps its filter expression itself and hides Qt's setters: each of those would
// judge every row in one go. A new expression is judged over the rows in slices while the
// rows shown keep their places; each step judges some rows and puts in or takes out those
// whose verdict changed, a few neighbours at a time, until its time is spent (Qt's proxy
// redoes much of its map of the rows for each span), so rows that stay keep their selection.
//
// Subclasses judge a row in acceptsRow, matching texts with filterMatches.
class SlicedFilterProxyModel : public NumericSortProxyModel
{
    Q_OBJECT
public:
    // A step judges rows, or makes moves of the sort (each at most one comparison of two
    // rows' cells), until its time is spent, and at most this many.
    static constexpr int RowsPerStep = 500;
    static constexpr int SortMovesPerStep = 1000;
    static constexpr int StepTargetMs = 4;
    // The clock is read once per so many rows or moves.
    static constexpr int UnitsTimedEvery = 32;
    // Rows shown per step, in order: Qt's proxy sorts them and finds their place.
    static constexpr int RowsShownPerStep = 200;
    // A new sort of at most so many source rows, outside a pass, is left to Qt's proxy.
    static constexpr int OneStepSortRows = 1000;
    // Neighbouring rows whose verdict a new expression changed, put in or taken out at once.
    static constexpr int RowsChangedAtOnce = 16;
    // Rows a sorted step shows are told in one notice while it spans at most so many
    // source rows for each of them.
    static constexpr int SpanPerRowShown = 4;

    explicit SlicedFilterProxyModel(QObject *parent = nullptr);

    // Judges the source's rows anew in slices, from the first; the proxy shows none of
    // them until the pass comes to them.
    void filterInSlices();
    bool isFilterPassPending() const { return m_phase != Phase::Idle; }
    // Judges every row left now: for whoever needs the whole result at once.
    void finishFilterPass();

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The expression a row's text must contain (the empty one lets every text pass). Each
    // setter judges the rows again in slices, even with the same expression: subclasses'
    // own conditions take effect this way.
    QRegExp filterRegExp() const { return m_expression; }
    Qt::CaseSensitivity filterCaseSensitivity() const { return m_expression.caseSensitivity(); }
    bool filterMatches(const QString &text) const
    {
        return matchesEveryText() || text.contains(m_expression);
    }
    // The empty expression: a subclass need not read a text to judge it.
    bool matchesEveryText() const { return m_expression.isEmpty(); }
    // Judges every row again in slices by the subclass's conditions.
    void refilter();

    // Qt's setters, which would judge every row at once, are out of reach.
    void setFilterFixedString(const QString &) = delete;
    void setFilterWildcard(const QString &) = delete;
    void setFilterRegularExpression(const QString &) = delete;
    void setFilterRegularExpression(const QRegularExpression &) = delete;
    void setFilterKeyColumn(int) = delete;
    void setFilterRole(int) = delete;
    void setRecursiveFilteringEnabled(bool) = delete;
    QRegularExpression filterRegularExpression() const = delete;

public slots:
    void setFilterRegExp(const QString &pattern);
    void setFilterRegExp(const QRegExp &expression);
    void setFilterCaseSensitivity(Qt::CaseSensitivity sensitivity);

signals:
    // A pass starts that leaves out the rows shown, but those views hold, and shows them
    // again as it reaches them.
    void rowsShownAnew();
    void filterPassFinished();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const final;
    virtual bool acceptsRow(int sourceRow, const QModelIndex &sourceParent) const = 0;
    // For subclasses whose conditions changed: judges the rows again in slices.
    void invalidateFilter() { refilter(); }
    // Called as a new judging of the rows starts: a subclass takes in the settings that
    // take effect with the filter text, so that a pass under way judges every row alike.
    virtual void applyConditions() {}

private:
    enum class Phase
    {
        Idle,
        Judge,   // the next rows are judged (and shown, unsorted)
        Order,   // the rows that pass are put in order
        Reveal,  // ... and shown in that order
        Rejudge, // the rows shown stay while a new expression is judged over them
    };
    // What the pass knows of a top-level source row.
    enum class RowState : unsigned char
    {
        Unjudged, // not reached: left out
        Waiting,  // passes, to be shown in its turn
        Shown,    // in the proxy: judged live from now on
        Out,      // fails: judged live from now on
    };

    void startPass(int column, Qt::SortOrder order);
    bool takeStep();
    void judgeNextRows();
    void rejudgeNextRows();
    bool isShown(int sourceRow) const;
    QVector<bool> acceptedColumns() const;
    // Does units of work while `unit` says more is left, until the step's time is spent.
    static void whileTimeLeft(const std::function<bool()> &unit);
    void revealNextRows();
    // Shows the rows whose state says Shown between these source rows, `rows` of them.
    void revealScattered(int low, int high, int rows);
    // The top-level source rows of the proxy's persistent indexes.
    QVector<int> heldRows() const;
    // Lets Qt's proxy take in the rows whose state says Shown within these rows.
    void reveal(int first, int last);
    void endPass();
    int sourceSortColumn() const;
    // The one source column a step's notice names.
    int revealColumn() const;
    bool goesBefore(int a, int b) const;
    // Moves the rows the pass holds to their new numbers (-1: the row left).
    void renumberRows(const std::function<int(int)> &map);
    void onSourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void onSourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    // Leaves every top-level row out until the source's change is over and a pass starts again.
    void holdRows();
    void restartAfterReset();

    QRegExp m_expression;
    Phase m_phase = Phase::Idle;
    // The source's top-level rows before this one are judged.
    int m_judged = 0;
    mutable std::vector<RowState> m_rows; // per top-level source row, while a pass runs
    QVector<int> m_waiting;               // rows that pass, in source order, while judged
    SlicedMergeSort m_order;
    int m_sortSourceColumn = -1;
    int m_revealColumn = 0;
    int m_revealed = 0;               // of m_order's rows
    bool m_revealing = false;         // Qt's proxy is taking in the rows shown by a step
    bool m_sliced = false;            // judges in slices: again after a reset of the source
    mutable bool m_judgedAny = false; // Qt's proxy may show rows of this source
    mutable QVector<bool> m_columns;  // the source's columns shown, as Qt's proxy last judged them
    vorn::core::WorkSlicer *m_pass;
    QVector<QMetaObject::Connection> m_sourceConnections;
};

// Keeps the row a view shows as current (else its first selected row) in sight through the
// passes of its sliced filter proxy that show the rows anew: in sight as such a pass starts,
// the view scrolls to it once the pass is done. Qt's proxy sorts in one step under the
// rows in sight; here the rows come back a step at a time from the top.
void keepCurrentRowInSight(QAbstractItemView *view);
