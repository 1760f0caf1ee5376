#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVarLengthArray>

class QModelIndex;
class QStandardItem;
class QStandardItemModel;

// Finds the rows of one level of a QStandardItemModel (the top-level rows, or
// the child rows under the column-0 items of the top-level rows) by the
// integer value of an id column and by the text of a name column, in constant
// time. Each key keeps its rows in model order so a look-up gives the first
// match, as a scan would. The index follows the model through its signals:
// appended, inserted and removed rows are applied as they happen, a reset
// empties it, and changes that may alter keys or order (edited key cells,
// moves, sorts, column shifts) make it rebuild itself at the next look-up.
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
        QStandardItem *anchor = nullptr; // the id cell, or the name cell when there is none
        QString name;                    // text of the name cell
        int id = 0;                      // id cell text read with QString::toInt
        bool hasId = false;
        bool hasName = false;
        bool exactId = false; // id cell text is exactly QString::number(id)
    };

    // idColumn or nameColumn -1: that key is not kept.
    ModelRowIndex(QStandardItemModel *model, Level level, int idColumn, int nameColumn,
                  QObject *parent = nullptr);

    // First row whose id text reads (QString::toInt) as id; null when none.
    const Entry *firstById(int id) const;
    // First row whose id text is exactly QString::number(id).
    const Entry *firstByIdText(int id) const;
    // First row whose name text equals name exactly.
    const Entry *firstByName(const QString &name) const;
    // The cell in a column of the entry's row; null for a null entry or a missing cell.
    QStandardItem *cell(const Entry *entry, int column) const;

private:
    using Bucket = QVarLengthArray<Entry, 1>;

    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void onColumnsChanged(const QModelIndex &parent, int first, int last);
    void onReset();
    void markStale() { m_stale = true; }

    bool isOurLevel(const QModelIndex &parent) const;
    template <typename F>
    void forRowsUnder(const QModelIndex &parent, int first, int last, F f) const;
    Entry entryOf(QStandardItem *rowParent, int row) const;
    void addRow(QStandardItem *rowParent, int row);
    void removeRow(QStandardItem *rowParent, int row);
    void ensureFresh() const;
    void rebuild();

    static void insertInOrder(Bucket &bucket, const Entry &entry);
    template <typename Key>
    static void removeFrom(QHash<Key, Bucket> &hash, const Key &key, const QStandardItem *anchor);

    QStandardItemModel *m_model;
    Level m_level;
    int m_idColumn;
    int m_nameColumn;
    bool m_stale = false;
    QHash<int, Bucket> m_byId;
    QHash<QString, Bucket> m_byName;
};
