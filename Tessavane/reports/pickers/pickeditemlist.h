#pragma once

#include <QList>
#include <QMap>
#include <QModelIndexList>
#include <QString>

class QStandardItemModel;

// A picked-item list: column 0 the id as decimal text, column 1 the name
// (checkable, both read-only), one row per id. The tag and alarm pickers share
// these steps.
namespace PickedItemList {

// Appends a row unless one already holds exactly this id text; true when added.
bool addItem(QStandardItemModel *list, const QString &idText, const QString &name);
// Removes the rows of the given indexes, the last row first.
void removeRows(QStandardItemModel *list, const QModelIndexList &indexes);
void setAllChecked(QStandardItemModel *list, bool checked);
// Column-1 names of the checked rows, in row order.
QStringList checkedNames(const QStandardItemModel *list);
QModelIndexList checkedIndexes(const QStandardItemModel *list);
// Writes the column-0 texts of every row, in row order, under the key of
// "reporter.ini" in the working folder.
void saveIds(const QStandardItemModel *list, const QString &key);

// Takes the check boxes off the list while a picker edits it, remembering
// each row's state by id, and puts them back afterwards.
class CheckStates
{
public:
    void hide(QStandardItemModel *list);
    // Rows added meanwhile come back unchecked.
    void restore(QStandardItemModel *list) const;

private:
    QMap<int, int> m_states;
};

} // namespace PickedItemList
