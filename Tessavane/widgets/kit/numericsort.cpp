/*
 * Compares two cells as doubles when both convert, and otherwise leaves the pair to the proxy's
 * own order. lessThan() reads both cells under the sort role, compare() passes them through
 * toNumber(), and its result 2 signals the fallback.
 */
#include "numericsort.h"

#include <QString>

namespace NumericSort {

bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool toNumber(const QVariant &cell, double *value)
{
    bool ok = false;
    // A bool is not in the list, so it is tried as its text "true" or "false", which does not
    // parse, and counts as no number.
    if (isNumberType(cell.userType())) {
        *value = cell.toDouble(&ok);
        return ok;
    }
    // Ids are written in the C form whatever the locale.
    *value = cell.toString().trimmed().toDouble(&ok);
    return ok;
}

int compare(const QVariant &left, const QVariant &right)
{
    double l = 0;
    double r = 0;
    if (!toNumber(left, &l) || !toNumber(right, &r))
        return 2;
    return l < r ? -1 : (r < l ? 1 : 0);
}

} // namespace NumericSort

bool NumericSortProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int order = NumericSort::compare(left.data(sortRole()), right.data(sortRole()));
    return order == 2 ? QSortFilterProxyModel::lessThan(left, right) : order < 0;
}
