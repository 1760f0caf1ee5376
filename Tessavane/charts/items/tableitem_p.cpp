/*
 * A table whose cells fill its viewport, with the drawing it needs while being edited. paintEvent
 * lets the table paint itself, applies the style sheet when tableStyle gives a new text, and adds
 * the dashed frame and handles if the table is selected. It does not draw the tabs or the mask:
 * those wait for a caller to pass a painter to their methods, and the mouse-over flags then choose
 * the tab colour. The static rectangle methods hold the geometry that the drawing uses.
 */
#include "tableitem_p.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

namespace {
const QColor SelectionBlue(0x21, 0x96, 0xF3);
constexpr double Handle = 8;
} // namespace

TableItem_p::TableItem_p(QWidget *parent)
    : QTableWidget(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden headers still size the cells: the last column and row stretch over the space left.
    verticalHeader()->setStretchLastSection(true);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    horizontalHeader()->hide();
}

void TableItem_p::setSelected(bool selected)
{
    m_selected = selected;
    if (!selected) {
        // The current cell is kept apart from the selection, so both have to be dropped.
        setCurrentCell(-1, -1);
        clearSelection();
    }
}

void TableItem_p::setMouseOver_addCol(bool over)
{
    m_overAddCol = over;
    viewport()->update();
}

void TableItem_p::setMouseOver_addRow(bool over)
{
    m_overAddRow = over;
    viewport()->update();
}

void TableItem_p::setMouseOver_removeCol(bool over)
{
    m_overRemoveCol = over;
    viewport()->update();
}

void TableItem_p::setMouseOver_removeRow(bool over)
{
    m_overRemoveRow = over;
    viewport()->update();
}

QString TableItem_p::tableStyle() const
{
    // The record's text replaces only the background rule; the grid lines and the red selected
    // cell stay. The record is read at each paint, so it must stay alive as long as it is set
    // here.
    const QString body =
        m_record && !m_record->StyleSheet.isEmpty()
            ? m_record->StyleSheet
            : QStringLiteral("alternate-background-color: #F8F8F8;background-color: #FFFFFF;");
    return QStringLiteral(
               "QTableView{%1}QTableView::item { border-left: 1px solid #E4E4E4; border-top:  1px solid "
               "#E4E4E4; }QTableView::item:selected{border: 2px solid rgb(255, 0, 0);color: rgb(255, 0, 0);}")
        .arg(body);
}

void TableItem_p::paintEvent(QPaintEvent *event)
{
    QTableWidget::paintEvent(event);
    QPainter painter(viewport());
    const QString style = tableStyle();
    // setStyleSheet makes the widget restyle and repaint, so calling it at each paint would keep
    // the table repainting without end.
    if (style != m_appliedStyle) {
        m_appliedStyle = style;
        setStyleSheet(style);
    }
    if (!m_selected)
        return;
    const QRect r = event->rect();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(SelectionBlue), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(QRect(QPoint(r.left() + 2, r.top() + 2), QPoint(r.right() - 4, r.bottom() - 4)));
    drawResizeControls(&painter, r);
}

QRectF TableItem_p::resizeRect(const QRectF &rect, int number)
{
    // In a rectangle of 200 x 100 at the origin, handle 0 starts at (192, 92), 1 at (92, 92) and 3
    // at (0, 42). Left and top are fixed at 0, so the rectangle has to start at the origin.
    const double right = rect.x() + rect.width();
    const double bottom = rect.y() + rect.height();
    QPointF corner;
    switch (number) {
    case 0:
        corner = {right - Handle, bottom - Handle};
        break;
    case 1:
        corner = {right / 2 - Handle, bottom - Handle};
        break;
    case 2:
        corner = {0, bottom - Handle};
        break;
    case 3:
        corner = {0, bottom / 2 - Handle};
        break;
    case 4:
        corner = {0, 0};
        break;
    case 5:
        corner = {right / 2 - Handle, 0};
        break;
    case 6:
        corner = {right - Handle, 0};
        break;
    case 7:
        corner = {right - Handle, bottom / 2 - Handle};
        break;
    default:
        return QRectF();
    }
    return QRectF(corner, QSizeF(Handle, Handle));
}

void TableItem_p::drawResizeControls(QPainter *painter, QRect rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 8; ++i) {
        const QRectF handle = resizeRect(rect, i);
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter->setBrush(Qt::white);
        painter->drawEllipse(handle);
        painter->setPen(SelectionBlue);
        painter->setBrush(SelectionBlue);
        painter->drawEllipse(QRectF(handle.topLeft() + QPointF(2, 2), QSizeF(4, 4)));
    }
    painter->restore();
}

QRectF TableItem_p::addColRect(const QRectF &rect)
{
    const double right = rect.x() + rect.width();
    const double bottom = rect.y() + rect.height();
    // For 200 x 100 this starts at (190, 30) and removeColRect at (190, 50), so the two tabs meet
    // on the middle line.
    return QRectF(right - 10, bottom / 2 - 20, 10, 20);
}

QRectF TableItem_p::removeColRect(const QRectF &rect)
{
    const double right = rect.x() + rect.width();
    const double bottom = rect.y() + rect.height();
    return QRectF(right - 10, bottom / 2, 10, 20);
}

QRectF TableItem_p::addRowRect(const QRectF &rect)
{
    const double right = rect.x() + rect.width();
    const double bottom = rect.y() + rect.height();
    // For 200 x 100 the row tabs start at (80, 90) and (100, 90), side by side around the middle.
    return QRectF(right / 2 - 20, bottom - 10, 20, 10);
}

QRectF TableItem_p::removeRowRect(const QRectF &rect)
{
    const double right = rect.x() + rect.width();
    const double bottom = rect.y() + rect.height();
    return QRectF(right / 2, bottom - 10, 20, 10);
}

void TableItem_p::drawTab(QPainter *painter, const QPolygonF &shape, const QRectF &box, const QString &text,
                          bool over)
{
    // Pen, brush and font change below, and the caller goes on using its painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(over ? QColor(0x00, 0x00, 0xff) : QColor(0xa0, 0xa0, 0xa4));
    painter->drawPolygon(shape);
    QFont font = painter->font();
    font.setWeight(75);
    font.setPointSize(12);
    painter->setFont(font);
    painter->setPen(Qt::white);
    // The sign is centred in the plain rectangle, not in the wider shape.
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

// Each tab is its rectangle with the corner on the table's middle line that
// faces into the table moved 5 pixels further in.
void TableItem_p::drawAddColButton(QPainter *painter, QRect rect)
{
    const QRectF b = addColRect(rect);
    // For 200 x 100 the slanted edge runs from (190, 30) to (185, 50), where that of the remove
    // tab begins.
    const QPolygonF shape({b.topRight(), b.topLeft(), QPointF(b.left() - 5, b.bottom()), b.bottomRight()});
    drawTab(painter, shape, b, QStringLiteral("+"), m_overAddCol);
}

void TableItem_p::drawRemoveColButton(QPainter *painter, QRect rect)
{
    const QRectF b = removeColRect(rect);
    const QPolygonF shape({QPointF(b.left() - 5, b.top()), b.topRight(), b.bottomRight(), b.bottomLeft()});
    drawTab(painter, shape, b, QStringLiteral("-"), m_overRemoveCol);
}

void TableItem_p::drawAddRowButton(QPainter *painter, QRect rect)
{
    const QRectF b = addRowRect(rect);
    const QPolygonF shape({b.topLeft(), QPointF(b.right(), b.top() - 5), b.bottomRight(), b.bottomLeft()});
    drawTab(painter, shape, b, QStringLiteral("+"), m_overAddRow);
}

void TableItem_p::drawRemoveRowButton(QPainter *painter, QRect rect)
{
    const QRectF b = removeRowRect(rect);
    const QPolygonF shape({QPointF(b.left(), b.top() - 5), b.topRight(), b.bottomRight(), b.bottomLeft()});
    drawTab(painter, shape, b, QStringLiteral("-"), m_overRemoveRow);
}

void TableItem_p::drawMask(QPainter *painter)
{
    // An alpha of 32 out of 255 only dims the cells.
    painter->fillRect(QRect(0, 0, width(), height()), QColor(50, 50, 50, 32));
}
