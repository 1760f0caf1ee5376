#pragma once

#include <QAbstractItemModel>
#include <QRegExp>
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
