#pragma once

#include <QAbstractItemModel>
#include <QString>

// Display text of one cell of a source model.
inline QString cellText(const QAbstractItemModel *model, int row, int column, const QModelIndex &parent)
{
    return model->index(row, column, parent).data().toString();
}
