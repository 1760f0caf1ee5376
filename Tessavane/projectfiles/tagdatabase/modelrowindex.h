#pragma once

#include "projectfiles/tagdatabase/rowkeytable.h"

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QString>

class TagDatabaseItemModel;

// Finds the rows of one level of a tag database model (its top-level rows,
// or the child rows under them) by the integer value of an id column and by
// the text of a name column, in constant time. Each key keeps only its first
// row in model order, so a look-up gives the first match, as a scan would,
// in one hash probe. The owner reports each appended row, with its keys when
// it has them from the record; removals, edits of the model and column
// changes make the index rebuild itself from the cells at the next look-up,
// and a reset empties it.
class ModelRowIndex : public QObject
{
    Q_OBJECT
public:
    enum Level
    {
        TopLevel,
        ChildLevel
    };

    using Entry = ModelRowEntry;

    // idColumn or nameColumn -1: that key is not kept.
    ModelRowIndex(TagDatabaseItemModel *model, Level level, int idColumn, int nameColumn,
                  QObject *parent = nullptr);

    // The owner appended this row (childRow -1 for a top-level row); its
    // cells are read for the keys.
    void rowAppended(int topRow, int childRow);
    // The same for a row made from a fresh record, whose id cell shows
    // QString::number(id) and whose name cell shows name: nothing is read
    // back through the model.
    void rowAppended(int topRow, int childRow, int id, const QString &name);

    // First row whose id text reads (QString::toInt) as id; null when none.
    const Entry *firstById(int id) const;
    // First row whose id text is exactly QString::number(id).
    const Entry *firstByIdText(int id) const;
    // First row whose name text equals name exactly.
    const Entry *firstByName(const QString &name) const;
    // The cell in a column of the entry's row; invalid for a null entry or a missing cell.
    QModelIndex cell(const Entry *entry, int column) const;

private:
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onReset();
    void markStale() { m_stale = true; }
    void add(int topRow, int childRow);
    void add(Entry &&entry);
    void addById(Entry &&entry);
    void ensureFresh() const;
    void rebuild();
    void clearKeys();

    TagDatabaseItemModel *m_model;
    Level m_level;
    int m_idColumn;
    int m_nameColumn;
    bool m_stale = false;
    RowKeyTable<int> m_byId;
    // For an id whose first row's text is not exactly its number (an edited
    // "007"), the first row whose text is: rarely any.
    QHash<int, Entry> m_exactBehind;
    RowKeyTable<QString> m_byName;
};
