#pragma once

#include "activealarmchange.h"
#include "activealarmcolumns.h"
#include "activealarmsnapshot.h"

#include "QorvexApi/user/alarmlog.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>

class ActiveAlarmModelRunner;
class QStandardItem;
class QStandardItemModel;
class QThread;
class TagChannelItemModel;

// Keeps the one live table of active alarms that every alarm view shares.
// Lists go to the comparison worker on its own thread; the worker's findings
// come back as queued signals and are applied here, cell by cell, so views
// keep their selection, sorting and scroll position.
class ActiveAlarmModelManager : public QObject
{
    Q_OBJECT
public:
    explicit ActiveAlarmModelManager(QObject *parent = nullptr);
    ~ActiveAlarmModelManager() override;

    void setTchModel(TagChannelItemModel *model) { m_tchModel = model; }
    QStandardItemModel *getActiveAlarmsModel() const { return m_table; }

    // Ends the worker's thread (at program end; nothing else stops it).
    void stopWorker();

    void initModel();
    void resetData();
    void updateActiveAlarmsModel(const QList<AlarmLog> &alarms);

    AlarmLog isTagAlarmed(int tagId) const;
    bool areTagsAlarmed(const QList<int> &tagIds) const;
    QStandardItem *getActiveAlarmWithID(int alarmId, int column) const;

    // Take the state as the server sent it: any number, not only the three known.
    static QString stateToString(int state);
    static QColor stateToColor(int state);
    static QStringList headerLabels();
    // Event time as shown: time1, or time2 when time1 is unset; empty when
    // neither is set.
    static QString eventTimeText(const AlarmLog &alarm);

public slots:
    void setSoundDisabled(bool disabled);
    void onInsertAlog(AlarmLog alarm);
    void onUpdateAlog(AlarmLog alarm, ActiveAlarmColumns column);
    void onRemoveAlog(AlarmLog alarm);
    void onAAStateChanged(QList<AlarmLog> alarms);
    // The worker's latest list, already indexed on its thread.
    void onSnapshotReady(ActiveAlarmSnapshotPtr snapshot);
    // Applies one list's findings in order: runs of inserts as one block of rows, runs of
    // removals as few blocks as the rows allow. Emits `modelUpdated()` once per change
    // applied, as the single-change slots do.
    void applyChanges(const ActiveAlarmChanges &changes);

signals:
    void playAlarmSound(bool play);
    void modelUpdated();
    // The worker's latest list has been taken over: every change it found
    // before it has been applied.
    void activeAlarmListApplied();

private slots:
    void onWorkerResetDone();

private:
    struct NewRow
    {
        QList<QStandardItem *> items;
        int alarmId;
        int tagId;
    };
    // The row of an alarm, or false when the tag database lacks a part of it.
    bool makeRow(const AlarmLog &alarm, NewRow *row) const;
    void appendRows(QVector<NewRow> &rows);
    void removeAlarms(const QVector<AlarmLog> &alarms);
    void rewrite(const AlarmLog &alarm, ActiveAlarmColumns column);
    void forgetRow(QStandardItem *idItem);

    QStandardItemModel *m_table;
    ActiveAlarmModelRunner *m_runner;
    QThread *m_thread;
    TagChannelItemModel *m_tchModel = nullptr;
    // Look-ups that keep a change among many alarms cheap: the column-3 item of each
    // row by alarm id and by tag id, in row order (rows are only appended, so the order
    // of insertion is the order of the rows), and the tag of each row.
    QHash<int, QVector<QStandardItem *>> m_rowsByAlarm;
    QHash<int, QVector<QStandardItem *>> m_rowsByTag;
    QHash<const QStandardItem *, int> m_tagOfRow;
    ActiveAlarmSnapshotPtr m_latest{new ActiveAlarmSnapshot}; // never null
    bool m_soundDisabled = false;
    // Resets sent to the worker that it has not yet confirmed: findings of
    // comparisons made before them belong to the emptied table's past.
    int m_pendingResets = 0;
};
