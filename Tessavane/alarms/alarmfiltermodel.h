#pragma once

#include "widgets/kit/slicedfilterproxymodel.h"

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
    void applyConditions() override { m_judgedColumn = m_filterColumn; }
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    bool acceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_visibleColumns;
    QVector<QMetaObject::Connection> m_layoutConnections;
    int m_filterColumn = -1;
    int m_judgedColumn = -1; // the column of the last pass over all rows
    // The source is laying its rows out anew: the rows are judged again by the column
    // they were last filtered by, for nothing changed in them.
    bool m_sourceLayoutChanging = false;
};
