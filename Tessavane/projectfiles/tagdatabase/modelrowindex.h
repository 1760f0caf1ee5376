#pragma once

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QVarLengthArray>

class TagDatabaseItemModel;

// Finds the rows of one level of a tag database model (its top-level rows,
// or the child rows under them) by the integer value of an id column and by
// the text of a name column, in constant time. Each key keeps its rows in
// model order so a look-up gives the first match, as a scan would. The owner
// reports each appended row; removals, edits of the model and column changes
// make the index rebuild itself from the cells at the next look-up, and a
// reset empties it.
class ModelRowIndex : public QObject
{
    Q_OBJECT
public:
    enum Level
    {
        TopLevel,
        ChildLevel
    };

    // What the index knows of one row; the key texts are copies, kept in step.
    struct Entry
    {
        int topRow = -1;
        int childRow = -1; // -1 at the top level
        QString name;      // text of the name cell
        int id = 0;        // id cell text read with QString::toInt
        bool hasId = false;
        bool exactId = false; // id cell text is exactly QString::number(id)
    };

    // idColumn or nameColumn -1: that key is not kept.
    ModelRowIndex(TagDatabaseItemModel *model, Level level, int idColumn, int nameColumn,
                  QObject *parent = nullptr);

    // The owner appended this row (childRow -1 for a top-level row).
    void rowAppended(int topRow, int childRow);

    // First row whose id text reads (QString::toInt) as id; null when none.
    const Entry *firstById(int id) const;
    // First row whose id text is exactly QString::number(id).
    const Entry *firstByIdText(int id) const;
    // First row whose name text equals name exactly.
    const Entry *firstByName(const QString &name) const;
    // The cell in a column of the entry's row; invalid for a null entry or a missing cell.
    QModelIndex cell(const Entry *entry, int column) const;

private:
    using Bucket = QVarLengthArray<Entry, 1>;

    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onReset();
    void markStale() { m_stale = true; }
    void add(int topRow, int childRow);
    void ensureFresh() const;
    void rebuild();
    static void insertInOrder(Bucket &bucket, const Entry &entry);

    TagDatabaseItemModel *m_model;
    Level m_level;
    int m_idColumn;
    int m_nameColumn;
    bool m_stale = false;
    QHash<int, Bucket> m_byId;
    QHash<QString, Bucket> m_byName;
};
