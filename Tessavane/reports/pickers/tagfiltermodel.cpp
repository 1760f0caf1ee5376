/*
 * Decides which rows and columns of the tag tree pass. A row with children passes by its children
 * alone; a leaf must pass the empty-text, logging, expression and condition tests in turn. The
 * tests read the source model, so columns the view does not get can still be tested.
 */
#include "tagfiltermodel.h"

#include "filtertext.h"

namespace {
const int IdColumn = 0;
const int NameColumn = 1;
const int IsLoggingColumn = 9;
} // namespace

TagFilterModel::TagFilterModel(QObject *parent)
    : SlicedFilterProxyModel(parent)
{}

void TagFilterModel::setFilterForColumn(int column, const QVariant &value)
{
    m_conditionColumn = column;
    m_conditionValue = value;
}

bool TagFilterModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    // Columns 0 and 1 keep their numbers in the result; a text column 5 becomes column 2 there.
    return sourceColumn == IdColumn || sourceColumn == NameColumn || sourceColumn == m_regexColumn;
}

bool TagFilterModel::acceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    const QModelIndex nameIndex = source->index(sourceRow, NameColumn, sourceParent);
    // The parent's own text is not tested, so typing a parent's name does not bring up its
    // children.
    if (source->hasChildren(nameIndex)) {
        const int children = source->rowCount(nameIndex);
        for (int child = 0; child < children; ++child) {
            if (acceptsRow(child, nameIndex))
                return true;
        }
        return false;
    }

    const QString expressionText = cellText(source, sourceRow, m_regexColumn, sourceParent);
    if (m_hideEmpty && expressionText.isEmpty())
        return false;
    // A cell that is no integer reads as 0: such a tag counts as not logged.
    if (m_loggedOnly && cellText(source, sourceRow, IsLoggingColumn, sourceParent).toInt() == 0)
        return false;
    if (!filterMatches(expressionText))
        return false;
    if (m_conditionColumn < 0)
        return true;
    return source->index(sourceRow, m_conditionColumn, sourceParent).data() == m_conditionValue;
}
