#pragma once

#include "activealarmcolumns.h"

#include "QorvexApi/user/alarmlog.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// The live table of active alarms: one row per active log entry of the server, found by
// its log id. Rows live in a vector with a log-id index, so a change costs a look-up, and
// removals go as blocks of neighbouring rows without touching the rows around them; the
// row numbers after a removal are counted again once, when next asked for. Rows that go
// scattered in many blocks for the table's size go as one new layout: each block costs every view's
// filter a pass over all its rows, the new layout one pass in all.
class ActiveAlarmTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The texts a row takes from the tag database when it is made; they never change.
    struct Fixed
    {
        int tagId = -1;
        int alarmId = -1; // as the database's id text reads
        QString idText;
        QString station;
        QString channel;
        QString alarmClass;
        QString name;
        QString description;
        QString tagName;
    };
    struct NewRow
    {
        AlarmLog alarm;
        Fixed fixed;
    };

    explicit ActiveAlarmTable(QObject *parent = nullptr);
    ~ActiveAlarmTable() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setHorizontalHeaderLabels(const QStringList &labels);
    // Empties the table.
    void clear();

    // Makes the rows, texts and all, outside the table, to be appended later as one block
    // with the others made meanwhile; a log id already in the table or made is left out.
    void prepareRows(const QVector<NewRow> &rows);
    int preparedRowCount() const { return int(m_prepared.size()); }
    // Appends the rows made by prepareRows as one block; returns how many went in.
    int appendPrepared();
    // Forgets the rows made and not appended (emptying the table does too).
    void discardPrepared();
    // Takes the rows of these log ids, in as few blocks as their places allow, or as one new
    // layout when they lie in more than MaxRemovalRuns blocks and more than
    // SortPassesPerRemovalRun times log2 of the table's rows. Returns how many rows went.
    int removeLogs(const QVector<int> &logIds);
    // Rewrites the given columns (a mask of 1 << column) of the row of this log id from the
    // record and keeps the record. Returns false when no row has that log id. Announces
    // nothing when `announce` is false: the caller announces the rows together.
    bool rewrite(const AlarmLog &alarm, int columnMask, bool announce = true);
    // Announces changed rows by one notice spanning them all.
    void announceRows(int firstRow, int lastRow);

    int rowOfLog(int logId) const; // -1 when absent
    // The first row, in table order, of a tag id; -1 when none.
    int firstRowOfTag(int tagId) const;
    bool hasTag(int tagId) const { return m_rowsByTag.contains(tagId); }
    AlarmLog alarmAt(int row) const;

private:
    struct Row
    {
        AlarmLog alarm;
        Fixed fixed;
        QString stateText;
        QString valueText;
        QString timeText;
        QColor colour;
        int row = 0; // valid below m_firstStale
        bool leaving = false;
    };
    // Rows leaving in more blocks than both of these go as one new layout.
    static constexpr int MaxRemovalRuns = 16;
    static constexpr int SortPassesPerRemovalRun = 2;
    static constexpr int AllColumns = (1 << AAC_ColumnCount) - 1;
    // Makes the texts of the row's changing columns in the mask from its record.
    void paint(Row &row, int columnMask) const;
    void renumber() const;
    // Drops the rows at these places (ascending) from the look-ups and marks them leaving.
    void forget(const QVector<int> &rows);
    // Takes the rows marked leaving; persistent indexes follow the rows that stay.
    void removeAsNewLayout();
    QString text(const Row &row, int column) const;
    // The typed value behind a cell's text, for the exports; invalid where the text is it.
    static QVariant value(const Row &row, int column);

    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<std::unique_ptr<Row>> m_prepared;
    QSet<int> m_preparedLogs;
    QHash<int, Row *> m_byLog;
    // Rows of each tag id in table order (rows are only appended).
    QHash<int, QVector<Row *>> m_rowsByTag;
    QStringList m_headers;
    mutable int m_firstStale = 0;
};
