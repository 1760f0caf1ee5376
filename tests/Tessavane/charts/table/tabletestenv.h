/*
 * Builds a TableItem from plain cell texts, so a test can write a table as nested lists and read
 * back what it shows. The constructor fills the records, build() makes the item from them, and
 * shown() asks that item, so build() must come first.
 */
#pragma once

#include "charts/table/tableitem.h"
#include "support/tagtestenv.h"

#include <memory>

// A table record of the given cell texts, rows of equal or differing length.
class TableFixture
{
public:
    explicit TableFixture(const QList<QStringList> &texts, int width = 300, int height = 200)
    {
        m_root.W = width;
        m_root.H = height;
        m_root.LayerId = 77;
        m_data.rootData = &m_root;
        for (const QStringList &row : texts) {
            QList<TableCellData> cells;
            for (const QString &text : row) {
                TableCellData cell;
                cell.text = text;
                cells.append(cell);
            }
            m_data.rows.append(cells);
        }
    }
    TableItem *build()
    {
        m_item = std::make_unique<TableItem>(nullptr, &m_data);
        return m_item.get();
    }
    TableItemLoadData_t &data() { return m_data; }
    TableItem *item() const { return m_item.get(); }
    QString shown(int row, int column) const { return m_item->getItemText(row, column, Qt::DisplayRole); }

private:
    RootScadaData m_root;
    TableItemLoadData_t m_data;
    // Declared last and so destroyed first, while the records it was built from still exist.
    std::unique_ptr<TableItem> m_item;
};
