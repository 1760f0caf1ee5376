/*
 * Keeps one raw text per cell and works out the shown text at each read, so no formula result is
 * stored. Writes to the display, tooltip and edit roles all land in that raw text; display and
 * tooltip reads pass the cell's position to the calculator. The stream operators carry the raw
 * text, the look and the int.
 */
#include "cell.h"

#include "calculator.h"

#include <QBrush>
#include <QDataStream>
#include <QFont>
#include <QTableWidget>

Cell::Cell(TableItem *table)
    : QTableWidgetItem(0)
    , m_table(table)
{
    setData(Qt::TextAlignmentRole, int(Qt::AlignLeft | Qt::AlignVCenter));
    setData(Qt::BackgroundRole, QBrush(Qt::white));
    setData(Qt::ForegroundRole, QBrush(Qt::black));
}

QTableWidgetItem *Cell::clone() const
{
    // The base assignment copies neither the table nor m_value, so the copy has no position until
    // it is inserted.
    auto *copy = new Cell(m_table);
    *static_cast<QTableWidgetItem *>(copy) = *this; // the item's data
    copy->m_value = m_value;
    return copy;
}

QVariant Cell::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString stored = QTableWidgetItem::data(Qt::EditRole).toString();
        // The slash escapes a formula: "/=A1" is shown as "=A1" without calculation.
        if (stored.startsWith(QLatin1String("/=")))
            return stored.mid(1);
        QTableWidget *widget = tableWidget();
        // A cell outside a table is calculated as row -1, column -1.
        const int r = widget ? widget->row(this) : -1;
        const int c = widget ? widget->column(this) : -1;
        return Calculator::calculator()->calculate(m_table, r, c);
    }
    case Qt::EditRole:
        return QTableWidgetItem::data(Qt::EditRole);
    case ValueRole:
        return m_value;
    default:
        return QTableWidgetItem::data(role);
    }
}

void Cell::setData(int role, const QVariant &value)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::EditRole:
        QTableWidgetItem::setData(Qt::EditRole, value);
        break;
    case ValueRole:
        m_value = value.toInt(); // no view notification
        break;
    default:
        QTableWidgetItem::setData(role, value);
    }
}

QDataStream &operator<<(QDataStream &out, const Cell &cell)
{
    // operator>> must read in this same order; the edit role saves a formula as typed, not its
    // result.
    out << qint32(cell.data(Qt::TextAlignmentRole).toInt()) << cell.data(Qt::BackgroundRole).value<QBrush>()
        << cell.data(Qt::ForegroundRole).value<QBrush>() << cell.data(Qt::FontRole).value<QFont>()
        << qint32(cell.m_value) << cell.data(Qt::EditRole).toString();
    return out;
}

QDataStream &operator>>(QDataStream &in, Cell &cell)
{
    qint32 alignment = 0;
    QBrush background;
    QBrush foreground;
    QFont font;
    qint32 value = 0;
    QString text;
    in >> alignment >> background >> foreground >> font >> value >> text;
    cell.setData(Qt::TextAlignmentRole, int(alignment));
    cell.setData(Qt::BackgroundRole, background);
    cell.setData(Qt::ForegroundRole, foreground);
    cell.setData(Qt::FontRole, font);
    cell.m_value = value;
    cell.setData(Qt::EditRole, text);
    return in;
}
