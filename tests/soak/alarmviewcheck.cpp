/*
 * Recomputes from the table what an alarm list's filter and sort models ought to show, and returns
 * a sentence on the first disagreement. difference() stops early while a filter pass is pending,
 * then compares the filter with the table, and the sorted list with the filter only when the first
 * comparison found nothing. That order matters, because the sort check takes the filter's rows as
 * its reference.
 */
#include "alarmviewcheck.h"

#include "alarms/activealarmswidget.h"
#include "alarms/alarmfiltermodel.h"
#include "alarms/alarmsortmodel.h"
#include "widgets/kit/numericsort.h"

#include <QSet>
#include <QVariant>

namespace AlarmViewCheck {
namespace {

QString rowText(const QAbstractItemModel *model, int row)
{
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data(Qt::DisplayRole).toString();
    return cells.join(QLatin1String(" | "));
}

// -1, 0 or 1; 0 too for keys of kinds that do not compare (told apart by nothing).
int compareKeys(const QVariant &left, const QVariant &right)
{
    // The comparison goes by character code, not by locale, so "Z" comes before "a". A string
    // against a number falls through to 0, which the order check accepts in both directions.
    if (left.userType() == QMetaType::QString && right.userType() == QMetaType::QString) {
        const int c = left.toString().compare(right.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Numbers of two different types still compare, as doubles: 9 against 10.5 gives -1. A NaN is
    // neither smaller nor greater, so it gives 0.
    if (NumericSort::isNumberType(left.userType()) && NumericSort::isNumberType(right.userType())) {
        const double a = left.toDouble();
        const double b = right.toDouble();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    return 0;
}

// The filter's rows against the table's: each table row whose judged text
// matches, and no other.
QString filterDifference(const AlarmFilterModel *filter)
{
    const QAbstractItemModel *table = filter->sourceModel();
    QSet<int> passed;
    for (int row = 0; row < filter->rowCount(); ++row) {
        const int source = filter->mapToSource(filter->index(row, 0)).row();
        // An index that maps to nothing has row -1, so one test catches it together with a table
        // row shown twice.
        if (source < 0 || passed.contains(source))
            return QStringLiteral("the filter shows table row %1 twice or a row of no table").arg(source);
        passed.insert(source);
    }
    const int column = filter->judgedColumn();
    const QRegExp expression = filter->filterRegExp();
    // A column chosen since the last filter text judges only the rows that changed since:
    // no one column tells which rows pass.
    if (filter->filterColumn() != column && !expression.isEmpty())
        return QString();
    for (int row = 0; row < table->rowCount(); ++row) {
        // A judged column outside the table gives an empty text, so such rows pass only if the
        // expression matches the empty string. An empty expression matches any text, so all table
        // rows are then expected.
        const QString text = column >= 0 && column < table->columnCount()
                                 ? table->index(row, column).data(Qt::DisplayRole).toString()
                                 : QString();
        const bool matches = text.contains(expression);
        if (matches != passed.contains(row))
            return QStringLiteral("filter \"%1\" on column %2 %3 table row %4: %5")
                .arg(expression.pattern())
                .arg(column)
                .arg(matches ? QStringLiteral("leaves out") : QStringLiteral("shows"))
                .arg(row)
                .arg(rowText(table, row));
    }
    return QString();
}

// The sorted list's rows: the filter's, each once, in the order of the sort
// column (without one, in the filter's order).
QString sortDifference(const AlarmSortModel *sorter, const AlarmFilterModel *filter)
{
    // With equal counts, no repeats and each source row within range, the loop below proves that
    // no filter row is missing.
    if (sorter->rowCount() != filter->rowCount())
        return QStringLiteral("the sorted list shows %1 rows, its filter passes %2")
            .arg(sorter->rowCount())
            .arg(filter->rowCount());
    QSet<int> seen;
    const int column = sorter->sortColumn();
    // Turns the descending test into the ascending one: 5 before 3 compares as 1, times -1 gives
    // -1, which passes.
    const int direction = sorter->sortOrder() == Qt::AscendingOrder ? 1 : -1;
    int previous = -1;
    for (int row = 0; row < sorter->rowCount(); ++row) {
        const int source = sorter->mapToSource(sorter->index(row, 0)).row();
        if (source < 0 || source >= filter->rowCount() || seen.contains(source))
            return QStringLiteral("the sorted list's row %1 stands for filter row %2, shown already or none")
                .arg(row)
                .arg(source);
        seen.insert(source);
        if (previous >= 0) {
            // Neighbours are enough to prove the whole order. Equal keys give 0 and pass, so the
            // order among ties is not judged.
            const bool inOrder =
                column < 0 ? previous < source
                           : direction * compareKeys(filter->index(previous, column).data(Qt::DisplayRole),
                                                     filter->index(source, column).data(Qt::DisplayRole)) <=
                                 0;
            if (!inOrder)
                return QStringLiteral("the sorted list (column %1, %2) has \"%3\" before \"%4\" at row %5")
                    .arg(column)
                    .arg(direction > 0 ? QStringLiteral("ascending") : QStringLiteral("descending"))
                    .arg(rowText(filter, previous), rowText(filter, source))
                    .arg(row);
        }
        previous = source;
    }
    return QString();
}

} // namespace

QString difference(ActiveAlarmsWidget *alarms, bool *pending)
{
    const AlarmFilterModel *filter = alarms->filterModel();
    const AlarmSortModel *sorter = alarms->sortModel();
    *pending = filter->isFilterPassPending();
    // Without a source model there is nothing to compare: the result is empty and *pending is
    // false.
    if (*pending || !filter->sourceModel())
        return QString();
    QString why = filterDifference(filter);
    if (why.isEmpty())
        why = sortDifference(sorter, filter);
    return why;
}

} // namespace AlarmViewCheck
