#pragma once

#include <QAbstractItemModel>
#include <QBasicTimer>
#include <QHash>
#include <QVector>

#include <vector>

// Where the cells of one kind of row come from: a row is a record number in
// the tag record store, and the source turns it into cell data and flags.
class TagDatabaseRowSource
{
public:
    virtual ~TagDatabaseRowSource() = default;
    virtual int columnCount() const = 0;
    virtual QVariant cell(quint32 record, int column, int role) const = 0;
    virtual bool isEditable(quint32 record, int column) const = 0;
};

// One of the tag database's item models: top-level rows, each with optional
// child rows under its column-0 cell (channels with their tags, alarm classes
// with their alarms), or a flat table. A row holds only the number of its
// record; the cells are made from the shared record when asked for, so a tag
// shown in two models costs two numbers, not two rows of items.
//
// Behaves as the item-per-cell model it replaces: cells take edited values
// of any role (kept beside the records, per model), removing rows is allowed,
// header texts can be set, and clearing drops rows, columns and headers.
//
// Appended rows are announced in blocks: an append only records the row, and
// announceAppended() tells views and proxies of all rows appended since, one
// insertion per parent. Until then the item-model interface (row counts,
// indexes, data) shows the rows announced so far only, so what a view sees
// always matches what it was told. The announcement runs when the event loop
// next turns, or earlier when the owner asks for it.
class TagDatabaseItemModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // childSource null: a flat model.
    TagDatabaseItemModel(const TagDatabaseRowSource *topSource, const TagDatabaseRowSource *childSource,
                         QObject *parent = nullptr);

    // Building, as the tag database adds records. Both return the new row,
    // announced later (announceAppended).
    int appendTopRow(quint32 record);
    int appendChildRow(int topRow, quint32 record);
    // Room for this many top-level rows without growing.
    void reserveRows(int rows) { m_rows.reserve(size_t(qMax(rows, 0))); }
    // Announces every row appended since the last announcement.
    void announceAppended();
    // Drops every row, edit and header; the column count becomes columns
    // (a fresh row brings it back to its source's count).
    void clearRows(int columns = 0);

    // Rows as appended, announced or not.
    quint32 topRecord(int row) const { return m_rows[size_t(row)].record; }
    quint32 childRecord(int topRow, int row) const { return m_rows[size_t(topRow)].children.at(row); }
    int topRowCount() const { return int(m_rows.size()); }
    int childRowCount(int topRow) const { return m_rows[size_t(topRow)].children.size(); }
    // The index of an announced cell; topRow -1 is none, childRow -1 means the top-level row itself.
    QModelIndex cell(int topRow, int childRow, int column) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct TopRow
    {
        TopRow(quint32 record, quint32 serial)
            : record(record)
            , serial(serial)
        {}
        quint32 record;
        quint32 serial; // stable name of the row for its children's indexes
        QVector<quint32> children;
        int shownChildren = 0; // the first ones, announced
    };
    using EditKey = QPair<quint64, int>;

    int topRowOfSerial(quint32 serial) const;
    EditKey editKey(const QModelIndex &index, int role) const;
    void growColumns(int columns);
    void announceLater();
    bool insertionsObserved() const;

    const TagDatabaseRowSource *m_top;
    const TagDatabaseRowSource *m_child;
    int m_topColumns; // the top source's, which never changes
    std::vector<TopRow> m_rows;
    int m_shownRows = 0;         // the first top-level rows, announced
    QVector<int> m_grownParents; // announced top-level rows with children to announce
    QBasicTimer m_announceTimer;
    bool m_announcing = false;
    int m_columns;
    quint32 m_nextSerial = 1;
    mutable QHash<quint32, int> m_rowOfSerial; // rebuilt after removals
    mutable bool m_serialsStale = false;
    QHash<EditKey, QVariant> m_edits;
    QHash<QPair<int, int>, QVariant> m_headers; // (orientation << 16 | section, role)
};
