#pragma once

#include <QAbstractItemModel>
#include <QRegExp>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QString>

// Display text of one cell of a source model.
inline QString cellText(const QAbstractItemModel *model, int row, int column, const QModelIndex &parent)
{
    return model->index(row, column, parent).data().toString();
}

// The filters match when the text contains the expression anywhere, so the
// empty expression lets every text pass.
inline bool containsExpression(const QString &text, const QRegExp &expression)
{
    return text.indexOf(expression) != -1;
}

// The proxy's own expression, whichever of Qt's two setters set it: after
// setFilterRegularExpression, filterRegExp() reads empty (and the other way round),
// so a filter that read only one of them would let every row pass.
inline bool matchesProxyFilter(const QSortFilterProxyModel *proxy, const QString &text)
{
    const QRegularExpression expression = proxy->filterRegularExpression();
    if (!expression.pattern().isEmpty())
        return expression.match(text).hasMatch();
    return containsExpression(text, proxy->filterRegExp());
}
