#pragma once

#include "widgets/kit/numericsort.h"

#include <QVector>

namespace vorn {
namespace core {
class WorkSlicer;
}
} // namespace vorn

// A filter proxy that can judge the rows of a big flat source in slices of sliced work
// (the thread's turn budget) instead of in one pass: Qt's proxy judges every row at once
// when a view first asks for its rows, which holds the thread for a plant's tags. While
// a pass runs, the rows not yet judged are left out; each step judges the next rows and
// shows those that pass, in the order the proxy gives them. A sort asked for meanwhile
// waits for the end of the pass: rows added to a sorted list one slice at a time would
// each be put in place on their own. A change of the filter during the pass judges the
// rows reached so far again, the rest as the pass reaches them.
//
// Subclasses judge a row in acceptsRow.
class SlicedFilterProxyModel : public NumericSortProxyModel
{
    Q_OBJECT
public:
    // Rows judged per step: a few hundred microseconds of cell reads.
    static constexpr int RowsPerStep = 500;

    explicit SlicedFilterProxyModel(QObject *parent = nullptr);

    // Judges the source's rows anew in slices, from the first; the proxy shows none of
    // them until the pass comes to them.
    void filterInSlices();
    bool isFilterPassPending() const { return m_judged >= 0; }
    // Judges every row left now: for whoever needs the whole result at once.
    void finishFilterPass();

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void filterPassFinished();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const final;
    virtual bool acceptsRow(int sourceRow, const QModelIndex &sourceParent) const = 0;

private:
    bool judgeNextRows();
    void judgeAgain(int first, int last);
    void endPass();
    void onSourceRowsInserted(const QModelIndex &parent, int first, int last);
    void onSourceRowsRemoved(const QModelIndex &parent, int first, int last);

    // The source's top-level rows before this one are judged; -1 when every row is.
    int m_judged = -1;
    vorn::core::WorkSlicer *m_pass;
    QVector<QMetaObject::Connection> m_sourceConnections;
    bool m_sortDue = false;
    int m_dueColumn = -1;
    Qt::SortOrder m_dueOrder = Qt::AscendingOrder;
};
