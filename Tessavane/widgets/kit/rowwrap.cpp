/*
 * Moves a grid's trailing widgets between their recorded cells and a row below, depending on the
 * bar's width. The constructor notes the cells and filters the bar's events; a resize or layout
 * request then leads to arrange(), which measures both groups, sets the bar's minimum width and
 * moves widgets only when the outcome differs from m_wrapped.
 */
#include "widgets/kit/rowwrap.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

// The grid must already be set on a widget: that widget becomes the owner and the watched bar.
RowWrap::RowWrap(QGridLayout *grid, const QList<QWidget *> &trailing)
    : QObject(grid->parentWidget())
    , m_bar(grid->parentWidget())
    , m_grid(grid)
{
    for (QWidget *widget : trailing) {
        const int index = grid->indexOf(widget);
        if (index < 0)
            continue;
        Cell cell{widget, 0, 0, 1, 1};
        grid->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
        m_cells.append(cell);
    }
    // The bar's minimum width is set here, from the narrower arrangement, not
    // from the layout's current one; the height still follows the layout.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    m_bar->installEventFilter(this);
    arrange();
}

bool RowWrap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar && m_grid &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        arrange();
    return false;
}

QList<QWidget *> RowWrap::trailing() const
{
    QList<QWidget *> widgets;
    for (const Cell &cell : m_cells) {
        if (cell.widget)
            widgets.append(cell.widget);
    }
    return widgets;
}

QList<QWidget *> RowWrap::leading() const
{
    const QList<QWidget *> tail = trailing();
    QList<QWidget *> widgets;
    for (int i = 0; i < m_grid->count(); ++i) {
        // While wrapped, the second row is itself an item of the grid; being a layout, it has no
        // widget and is skipped.
        QWidget *widget = m_grid->itemAt(i)->widget();
        if (widget && !tail.contains(widget))
            widgets.append(widget);
    }
    return widgets;
}

// What the widgets need side by side: their own minimums and the spacing.
int RowWrap::rowWidth(const QList<QWidget *> &widgets) const
{
    int width = 0;
    int shown = 0;
    for (QWidget *widget : widgets) {
        QWidgetItem item(widget);
        // A hidden widget takes no room, so it adds neither width nor a gap.
        if (item.isEmpty())
            continue;
        width += item.minimumSize().width();
        ++shown;
    }
    return width + std::max(0, shown - 1) * std::max(0, m_grid->horizontalSpacing());
}

void RowWrap::arrange()
{
    // Setting the minimum width or moving widgets can resize the bar, which leads back here
    // through eventFilter().
    if (m_arranging)
        return;
    m_arranging = true;
    QWidget *bar = m_bar;
    const QMargins margins = m_grid->contentsMargins();
    const int lead = rowWidth(leading());
    const int tail = rowWidth(trailing());
    const int spacing = lead > 0 && tail > 0 ? std::max(0, m_grid->horizontalSpacing()) : 0;
    const int oneRow = margins.left() + lead + spacing + tail + margins.right();
    const int twoRows = margins.left() + std::max(lead, tail) + margins.right();
    bar->setMinimumWidth(twoRows);

    // With margins of 9, groups of 300 and 200 and a spacing of 6, one row needs 524 and two need
    // 318: a bar of 400 wraps, one of 524 does not. The minimum of 318 is what lets the bar get
    // narrow enough to wrap.
    const bool wrap = bar->width() < oneRow;
    if (wrap != m_wrapped) {
        m_wrapped = wrap;
        // Made at the first wrap and kept, empty, after unwrapping. The leading stretch pushes the
        // widgets to the right.
        if (wrap && !m_under) {
            m_under = new QHBoxLayout;
            m_under->setContentsMargins(0, 0, 0, 0);
            m_under->addStretch();
            m_grid->addLayout(m_under, m_grid->rowCount(), 0, 1, m_grid->columnCount());
        }
        for (const Cell &cell : qAsConst(m_cells)) {
            if (!cell.widget)
                continue;
            if (wrap) {
                m_grid->removeWidget(cell.widget);
                m_under->addWidget(cell.widget);
            } else {
                m_under->removeWidget(cell.widget);
                m_grid->addWidget(cell.widget, cell.row, cell.column, cell.rowSpan, cell.columnSpan);
            }
        }
    }
    m_arranging = false;
}
