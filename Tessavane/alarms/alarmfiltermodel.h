#pragma once

#include "widgets/kit/slicedfilterproxymodel.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QVector>

// The filter between an alarm list and its view: rows pass when the filter
// expression matches the text of one chosen column; a row with children stays
// while any child passes. Can narrow the columns to the first two plus the
// filter column.
class AlarmFilterModel : public SlicedFilterProxyModel
{
    Q_OBJECT
public:
    enum VisibleColumns
    {
        FirstTwoAndFilterColumn = 0,
        AllColumns = 1
    };

    AlarmFilterModel(QObject *parent, int visibleColumns);
    void setSourceModel(QAbstractItemModel *source) override;

    // Takes effect for the shown rows and columns at the next change of the filter text;
    // a row that changes in the source is judged by it as it changes.
    void setFilterColumn(int column) { m_filterColumn = column; }
    int filterColumn() const { return m_filterColumn; }
    // The column the rows were last judged by all together: the filter column as of the
    // last new filter text.
    int judgedColumn() const { return m_judgedColumn; }

protected:
    void applyConditions() override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    bool acceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // A row the source changed (or brought) since the last filter text whose verdict by the
    // filter column of that moment differs from the one by the column of the text: every
    // later judging of it (a pass over all rows, a new layout of the source) keeps that
    // verdict.
    struct ChangedRow
    {
        QPersistentModelIndex row; // column 0
        bool passes;
    };
    // Told before Qt's proxy judges the rows, so the verdict is there when it asks.
    void noteChangedRows(const QModelIndex &parent, int first, int last, bool withChildren);
    void noteAllRowsChanged();
    void forgetChangedRows();
    bool matchesIn(int sourceRow, const QModelIndex &sourceParent, int column) const;
    // The place in m_changed of a row (its column-0 index); -1 when it has none.
    int changedRowAt(const QModelIndex &first) const;

    int m_visibleColumns;
    QVector<QMetaObject::Connection> m_sourceConnections;
    int m_filterColumn = -1;
    // The column of the last new filter text: the shown columns, and the rows but those
    // changed since.
    int m_judgedColumn = -1;
    mutable QVector<ChangedRow> m_changed;
    mutable QHash<QModelIndex, int> m_changedAt;
    mutable bool m_changedMoved = false; // the source's rows moved: m_changedAt is made anew
};
