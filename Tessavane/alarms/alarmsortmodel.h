#pragma once

#include "roworder.h"

#include <QAbstractProxyModel>
#include <QVector>

#include <functional>

// Sorts the rows of a flat list model (such as the filtered active-alarm table) by one
// column and keeps them sorted while the list lives: a changed row is found through a
// mapping and moved by binary search, an inserted row is put in its place the same way,
// so one change among many alarms costs the views a repaint of the rows it passed, not a
// new layout of every row, and costs this model work for the rows that move, not for the
// rows they pass (the order is a `RowOrder`).
// Only a sort request, a layout change or a reset of the source sorts every row again.
//
// The order follows the sort proxies of Qt: the first sort is stable (equal keys keep
// the source order); a row that changes or arrives later goes after the rows whose keys
// equal its own. A new sort column or direction keeps equal keys in the order shown before.
// Without a sort column the rows keep the source order.
class AlarmSortModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit AlarmSortModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Runs a change of the source that may take and bring back many rows at once (a new
    // filter text) and shows its outcome as one new layout: the rows that stay keep their
    // order, the rows that come back are sorted in as one block.
    void changeSourceInOneStep(const std::function<void()> &change);

    // Rows that changed places are told to the views once control is back in the event
    // loop; this tells them now, for whoever measures the rows in sight at once.
    void tellRowsChanged();

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_order; }

private:
    // The order of two source rows: true when row `a` goes before row `b`.
    bool before(int a, int b) const;
    bool keyLess(const QVariant &left, const QVariant &right) const;
    // From the cache of keys, uncopied: the searches compare many.
    const QVariant &key(int sourceRow) const { return m_keys.at(sourceRow); }
    QVariant readKey(int sourceRow) const; // from the source
    void readKeys();
    // Where a row with this key goes among the sorted rows, leaving out proxy row `skip`:
    // after every row whose key is not behind it.
    int upperBound(int sourceRow, int skip) const;
    // True when the row at this place is no longer in order with its neighbours.
    bool outOfPlace(int proxyRow) const;
    // Sorts source rows by key, equal keys in source order.
    void sortRows(QVector<int> &sourceRows) const;
    struct Block
    {
        int at = 0; // place among the rows there now
        QVector<int> rows;
    };
    // Among the rows shown, or among `count` rows told by `rowAt` (place -> source row).
    QVector<Block> placeRows(const QVector<int> &sortedRows) const;
    QVector<Block> placeRows(const QVector<int> &sortedRows, int count,
                             const std::function<int(int)> &rowAt) const;
    // The rows that stay with the blocks put in at their places.
    static QVector<int> merged(const QVector<int> &staying, const QVector<Block> &blocks);
    enum Start
    {
        FromSourceOrder,
        FromShownOrder
    };
    // Stable, starting from the source order or the order shown; reads every key again.
    void sortAll(Start start = FromSourceOrder);
    void reposition(int sourceRow);
    void resortRows(const QVector<int> &sourceRows);
    bool quietReorderKeepsPersistent(int low, int high) const;
    void emitRowsChanged(int low, int high);
    // Rows changed places since the last word to the views; -1 when none.
    int m_changedLow = -1;
    int m_changedHigh = -1;
    // Persistent indexes follow their source rows through a new order of the rows.
    QVector<int> persistentSourceRows() const;
    void remapPersistent(const QVector<int> &sourceRows);
    void resetFromSource();
    // Takes these places (ascending) out as one new layout.
    void removeAsNewLayout(const QVector<int> &proxyRows);
    // Rows leaving in more runs than this go as one new layout.
    static constexpr int MaxRemovalRuns = 8;

    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onLayoutAboutToBeChanged();
    void onLayoutChanged();
    void onAboutToReset();
    void onReset();

    // Source rows in the order shown.
    RowOrder m_rows;
    // The sort key of each source row, kept with the rows: comparisons read no cells, and
    // a change tells which rows changed their keys.
    QVector<QVariant> m_keys;
    int m_sortColumn = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    QVector<QMetaObject::Connection> m_connections;
    // Inside `changeSourceInOneStep`: rows are taken quietly and new ones wait here.
    bool m_oneStep = false;
    QVector<int> m_waiting;
    void saveLayout();
    void restoreLayout();
    // Persistent indexes and their source cells, kept across a layout change of the source.
    QModelIndexList m_layoutSaved;
    QList<QPersistentModelIndex> m_layoutSavedSource;
};
