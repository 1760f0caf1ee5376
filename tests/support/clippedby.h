#pragma once

#include <QRect>
#include <QWidget>

namespace tvtest {

// The first widget between `widget` and `top` (top left out) that cuts off
// part of it, or null when every one of them shows it whole.
inline QWidget *clippedBy(QWidget *widget, const QWidget *top)
{
    for (QWidget *holder = widget->parentWidget(); holder && holder != top; holder = holder->parentWidget()) {
        if (!holder->rect().contains(QRect(widget->mapTo(holder, QPoint()), widget->size())))
            return holder;
    }
    return nullptr;
}

} // namespace tvtest
