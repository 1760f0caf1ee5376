#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

class QAbstractItemModel;
class QTreeView;

namespace vorn {
namespace core {
class WorkSlicer;
}
} // namespace vorn

// Fits the columns of a flat tree view to their header and their texts, as
// resizeColumnToContents does for a view scrolled to the top (the first rows,
// as many as the header's resize precision), but measures the rows in slices
// of the thread's turn: a result of a thousand rows does not hold the thread.
// The widths change once, when every row is measured; a fit started again, or
// a new model in the view, drops the one under way.
class SlicedColumnFit : public QObject
{
    Q_OBJECT
public:
    explicit SlicedColumnFit(QTreeView *view);
    // The view's one fit, made with the first call: a fit started for a newer
    // result of the view drops the one for the older.
    static SlicedColumnFit *of(QTreeView *view);

    // Fits every column to at least `minimumWidth` pixels.
    void start(int minimumWidth = 0);
    // In place of the header's resize-to-contents mode, which measures the rows in one
    // step at every change: the header becomes interactive and the columns are fitted
    // again, in slices, once the rows of the view's present model have changed.
    void followContents();
    void cancel();
    bool isRunning() const;

signals:
    // Every column has its fitted width.
    void fitted();

private:
    bool step();
    void apply();
    void contentsChanged();

    QTreeView *m_view;
    vorn::core::WorkSlicer *m_slicer;
    QPointer<QAbstractItemModel> m_model; // the model the fit under way measures
    QVector<int> m_widths;                // widest cell of each column so far
    int m_rows = 0;                       // rows to measure
    int m_nextRow = 0;
    int m_minimum = 0;
    QPointer<QAbstractItemModel> m_followed;
    QList<QMetaObject::Connection> m_followConnections;
    bool m_refitPosted = false;
};
