#pragma once

#include "widgets/kit/slicedfilterproxymodel.h"
#include <QVariant>

// Lists logged tags whose text in a chosen column matches the expression,
// optionally only those whose cell in a condition column equals a value (the
// tags of one channel). A parent row passes while one of its children does.
// The setters only store their value: set the expression afterwards.
class TagFilterModel : public SlicedFilterProxyModel
{
    Q_OBJECT
public:
    explicit TagFilterModel(QObject *parent = nullptr);

    // Column -1 switches the condition off.
    void setFilterForColumn(int column, const QVariant &value);
    void setFilterRegexColumn(int column) { m_regexColumn = column; }
    void hideTagsWithNoDescription(bool hide) { m_hideEmpty = hide; }

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    bool acceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_conditionColumn = -1;
    QVariant m_conditionValue;
    int m_regexColumn = 1;
    bool m_hideEmpty = false;
    const bool m_loggedOnly = true;
};
