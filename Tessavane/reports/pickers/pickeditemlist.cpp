/*
 * Adds, removes, checks and saves the rows of two-column lists held in a QStandardItemModel. The
 * id identifies a row, while the check state sits on the name item. CheckStates needs hide before
 * restore on the same list; between the two, no row reads as checked. A cell without an item is
 * skipped or read as an empty value.
 */
#include "pickeditemlist.h"

#include <QSettings>
#include <QStandardItemModel>

#include <algorithm>

namespace PickedItemList {

namespace {
const int IdColumn = 0;
const int NameColumn = 1;

QStandardItem *readOnlyItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// A missing or non-numeric id gives 0, so all such rows share one remembered state in CheckStates.
int idOfRow(const QStandardItemModel *list, int row)
{
    return list->item(row, IdColumn) ? list->item(row, IdColumn)->text().toInt() : 0;
}

bool isChecked(const QStandardItem *item)
{
    return item && item->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}
} // namespace

bool addItem(QStandardItemModel *list, const QString &idText, const QString &name)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        const QStandardItem *id = list->item(row, IdColumn);
        // Texts are compared, not numbers: "7" and "07" are two ids.
        if (id && id->text() == idText)
            return false;
    }
    list->appendRow({readOnlyItem(idText), readOnlyItem(name)});
    return true;
}

void removeRows(QStandardItemModel *list, const QModelIndexList &indexes)
{
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        // A selection can hold one index per column. Removing row 2 twice would also take the row
        // that moved up into its place.
        if (index.isValid() && !rows.contains(index.row()))
            rows << index.row();
    }
    // Highest row first, so the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        list->removeRow(row);
}

void setAllChecked(QStandardItemModel *list, bool checked)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        if (QStandardItem *name = list->item(row, NameColumn))
            name->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList checkedNames(const QStandardItemModel *list)
{
    QStringList names;
    for (const QModelIndex &index : checkedIndexes(list))
        names << index.data().toString();
    return names;
}

QModelIndexList checkedIndexes(const QStandardItemModel *list)
{
    QModelIndexList indexes;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QStandardItem *name = list->item(row, NameColumn);
        if (isChecked(name))
            indexes << name->index();
    }
    return indexes;
}

void saveIds(const QStandardItemModel *list, const QString &key)
{
    QStringList ids;
    for (int row = 0; row < list->rowCount(); ++row)
        ids << (list->item(row, IdColumn) ? list->item(row, IdColumn)->text() : QString());
    QSettings settings(QStringLiteral("reporter.ini"), QSettings::IniFormat);
    settings.setValue(key, ids);
}

// A second hide without a restore between would find no boxes and record every row as unchecked.
void CheckStates::hide(QStandardItemModel *list)
{
    for (int row = 0; row < list->rowCount(); ++row) {
        QStandardItem *name = list->item(row, NameColumn);
        if (!name)
            continue;
        m_states.insert(idOfRow(list, row), isChecked(name) ? Qt::Checked : Qt::Unchecked);
        // Views draw a box only where this role holds a value; setting Unchecked would leave an
        // empty box.
        name->setData(QVariant(), Qt::CheckStateRole);
    }
}

void CheckStates::restore(QStandardItemModel *list) const
{
    for (int row = 0; row < list->rowCount(); ++row) {
        QStandardItem *name = list->item(row, NameColumn);
        if (!name)
            continue;
        name->setCheckable(true);
        // States go by id, not by row: id 5, checked, then removed and added again, comes back
        // checked.
        name->setCheckState(Qt::CheckState(m_states.value(idOfRow(list, row), Qt::Unchecked)));
    }
}

} // namespace PickedItemList
