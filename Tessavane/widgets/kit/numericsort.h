#pragma once

#include <QSortFilterProxyModel>
#include <QVariant>

// Sort order of list cells that hold numbers as text (tag and alarm ids): two
// cells that both read as numbers compare by value, so 9 comes before 10.
namespace NumericSort {

// Whether values of this meta type are numbers (not bool).
bool isNumberType(int type);

// The cell as a number; false when it is no number (an empty cell is none).
bool toNumber(const QVariant &cell, double *value);

// -1, 0 or 1 when both cells are numbers; 2 when they must compare as text.
int compare(const QVariant &left, const QVariant &right);

} // namespace NumericSort

// A filter proxy whose sorting puts numeric cells in numeric order and the
// others as the proxy's own text order does.
class NumericSortProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
