#pragma once

#include "projectfiles/tagdatabase/rowkeytable.h"

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QString>

#include <vector>

class TagDatabaseItemModel;

// Finds the rows of one level of a tag database model (its top-level rows,
// or the child rows under them) by the integer value of an id column or by
// the text of a name column, in constant time; an entry also tells the other
// of the two cells of its row. Each key keeps only its first
// row in model order, so a look-up gives the first match, as a scan would,
// in one hash probe. The owner reports each appended row, with its keys when
// it has them from the record; removals, edits of the model and column
// changes make the index rebuild itself from the cells at the next look-up,
// and a reset empties it. An index built on first need keeps no keys until
// it is first asked: appends cost it nothing when nothing looks rows up.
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

    enum Keys
    {
        ById = 1,
        ByName = 2,
        ByIdAndName = ById | ByName
    };

    enum Building
    {
        AsRowsAppend,
        OnFirstLookUp
    };

    // idColumn or nameColumn -1: the row has no such cell to tell or find it by.
    ModelRowIndex(TagDatabaseItemModel *model, Level level, int idColumn, int nameColumn, Keys keys,
                  Building building = AsRowsAppend, QObject *parent = nullptr);

    // Room for this many rows' keys without growing.
    void reserve(int rows);
    // A row named name is about to be appended: its key's place is fetched
    // while the caller does its other work.
    void prefetch(const QString &name) const
    {
        if (m_byNameKept && !m_stale)
            m_byName.prefetch(name);
    }
    // The owner appended this row (childRow -1 for a top-level row); its
    // cells are read for the keys.
    void rowAppended(int topRow, int childRow);
    // The same for a row made from a record, whose id cell shows
    // QString::number(id) and whose name cell shows name: nothing is read
    // back through the model. name is the record's own string, which the
    // index reads until the row's records are dropped (a reset of the model).
    void rowAppended(int topRow, int childRow, int id, const QString &name);

    // First row whose id text reads (QString::toInt) as id; null when none
    // (and in an index not by id).
    const Entry *firstById(int id) const
    {
        ensureFresh();
        return m_byId.find(id);
    }
    // First row whose id text is exactly QString::number(id).
    const Entry *firstByIdText(int id) const;
    // First row whose name text equals name exactly (in an index by name).
    const Entry *firstByName(const QString &name) const
    {
        ensureFresh();
        return m_byName.find(name);
    }
    // The cell in a column of the entry's row; invalid for a null entry or a missing cell.
    QModelIndex cell(const Entry *entry, int column) const;

private:
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onReset();
    void onColumnsInserted(const QModelIndex &parent, int first, int last);
    void markStale() { m_stale = true; }
    void add(int topRow, int childRow);
    void add(int topRow, int childRow, int id, bool hasId, bool exactId, const QString &name);
    void addById(const Entry &entry);
    void ensureFresh() const
    {
        if (m_stale)
            const_cast<ModelRowIndex *>(this)->rebuild();
    }
    void rebuild();
    void clearKeys();

    TagDatabaseItemModel *m_model;
    Level m_level;
    int m_idColumn;
    int m_nameColumn;
    bool m_byIdKept;
    bool m_byNameKept;
    Building m_building;
    bool m_stale = false;
    RowIdTable m_byId;
    // For an id whose first row's text is not exactly its number (an edited
    // "007"), the first row whose text is: rarely any.
    QHash<int, Entry> m_exactBehind;
    RowKeyTable<QString> m_byName;
    // The key texts read from cells, which no record holds.
    std::vector<QString> m_cellTexts;
};
