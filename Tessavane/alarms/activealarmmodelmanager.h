#pragma once

#include "activealarmcolumns.h"

#include "QorvexApi/user/alarmlog.h"

#include <QColor>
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

signals:
    void playAlarmSound(bool play);
    void modelUpdated();
    // The worker's latest list has been taken over: every change it found
    // before it has been applied.
    void activeAlarmListApplied();

private slots:
    void onWorkerResetDone();

private:
    QStandardItemModel *m_table;
    ActiveAlarmModelRunner *m_runner;
    QThread *m_thread;
    TagChannelItemModel *m_tchModel = nullptr;
    QList<int> m_tagIds; // tag of each row's alarm, in row order
    QList<AlarmLog> m_latest;
    bool m_soundDisabled = false;
    // Resets sent to the worker that it has not yet confirmed: findings of
    // comparisons made before them belong to the emptied table's past.
    int m_pendingResets = 0;
};
