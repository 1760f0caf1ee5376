#pragma once

#include <QTableWidgetItem>

class QDataStream;
class TableItem;

// A cell of a table item: its shown text is its stored text worked out by the
// formula calculator each time it is read.
class Cell : public QTableWidgetItem
{
public:
    // Role of the cell's own int (below the user roles).
    static constexpr int ValueRole = 32;

    explicit Cell(TableItem *table);

    QTableWidgetItem *clone() const override;
    QVariant data(int role) const override;
    void setData(int role, const QVariant &value) override;

    TableItem *tableItem() const { return m_table; }

private:
    TableItem *m_table;
    int m_value = 0;

    friend QDataStream &operator<<(QDataStream &out, const Cell &cell);
    friend QDataStream &operator>>(QDataStream &in, Cell &cell);
};

QDataStream &operator<<(QDataStream &out, const Cell &cell);
QDataStream &operator>>(QDataStream &in, Cell &cell);
