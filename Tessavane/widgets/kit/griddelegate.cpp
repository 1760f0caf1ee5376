#include "widgets/kit/griddelegate.h"

#include <QPainter>

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // The outline a one-pixel pen would stroke around the cell (its right and bottom edges
    // one pixel past the cell, where the next cell's outline begins), laid down as four
    // solid fills: no pen to set up and no painter state to save and restore per cell.
    const QRect &cell = option.rect;
    const QColor grey(Qt::lightGray);
    const int width = cell.width() + 1;
    const int sides = cell.height() - 1;
    painter->fillRect(cell.x(), cell.y(), width, 1, grey);
    painter->fillRect(cell.x(), cell.y() + cell.height(), width, 1, grey);
    if (sides > 0) {
        painter->fillRect(cell.x(), cell.y() + 1, 1, sides, grey);
        painter->fillRect(cell.x() + cell.width(), cell.y() + 1, 1, sides, grey);
    }
    QStyledItemDelegate::paint(painter, option, index);
}
