#pragma once

#include <QHeaderView>
#include <QTreeView>

// Gives every column of a result view at least `minimum` pixels and as much as its
// header and shown texts need, so that a time such as "05.03.2024 10:31:00" is never cut.
inline void fitResultColumns(QTreeView *view, int minimum)
{
    const int columns = view->model() ? view->model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        view->resizeColumnToContents(column);
        if (view->columnWidth(column) < minimum)
            view->setColumnWidth(column, minimum);
    }
}
