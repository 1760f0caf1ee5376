#pragma once

#include "activealarmchange.h"
#include "activealarmcolumns.h"
#include "activealarmsnapshot.h"

#include "QorvexApi/user/alarmlog.h"

#include <QHash>
#include <QList>
#include <QObject>

class ProjectSettings;

// Compares each new active-alarm list with the previous one, on a thread of
// its own, and reports the differences as signals carrying copies: rows to
// insert, single cells to rewrite, rows to remove.
class ActiveAlarmModelRunner : public QObject
{
    Q_OBJECT
public:
    // The settings object is made on the GUI thread by the caller; only its
    // atomic sound flag is read here.
    explicit ActiveAlarmModelRunner(ProjectSettings *settings, QObject *parent = nullptr);

    // The first entry of the previous list with that alarm id, or a record
    // whose alarmId is -1.
    AlarmLog activeAlarmFromList(int alarmId) const;

public slots:
    void updateActiveAlarmsModel(QList<AlarmLog> alarms);
    void resetData();
    void setSoundDisabled(bool disabled) { m_soundDisabled = disabled; }

signals:
    void insertAlog(AlarmLog alarm);
    void updateAlog(AlarmLog alarm, ActiveAlarmColumns column);
    void removeAlog(AlarmLog alarm);
    void playAlarmSound(bool play);
    void aaStateChanged(QList<AlarmLog> alarms);
    // The same list with its look-up, emitted right after `aaStateChanged`.
    void snapshotReady(ActiveAlarmSnapshotPtr snapshot);
    // Every insert, update and removal of one list, in the order of the signals above;
    // emitted just before `playAlarmSound`.
    void changesFound(ActiveAlarmChanges changes);
    // Emitted when a reset has been reached, after every signal of the
    // comparisons queued before it.
    void resetDone();

private:
    ProjectSettings *m_settings;
    QSharedPointer<ActiveAlarmSnapshot> m_previous; // never null
    // The list before the previous one, released here when the next list comes: by then
    // the GUI thread has let go of it, so it is freed on this thread.
    QSharedPointer<ActiveAlarmSnapshot> m_retired;
    bool m_soundDisabled = false; // only kept; the sound follows the setting
};
