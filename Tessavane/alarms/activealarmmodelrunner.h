#pragma once

#include "activealarmchange.h"
#include "activealarmcolumns.h"
#include "activealarmlistdiff.h"

#include "QorvexApi/user/alarmlog.h"

#include <QList>
#include <QMutex>
#include <QObject>

class ProjectSettings;

// Compares each new active-alarm list with the previous one, on a thread of its own, and
// reports the differences: rows to insert, rows to rewrite, rows to remove. Lists come as
// the frames they were received in and are compared where they lie (ActiveAlarmListDiff).
// Entries are matched by log id, the server's own key of an active entry, so an alarm
// listed twice has two rows, each following its own entry.
//
// Lists offered while one is being compared or applied wait in one place, where a newer
// list replaces an older one: however fast lists arrive, only the newest is compared, and
// the GUI thread has at most one list's findings queued.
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

    // Thread-safe, from any thread: hands in a list; it replaces one still waiting. A list
    // equal to the last one compared, while nothing else is waiting or being compared and
    // every finding has been applied, is settled here on the calling thread: it has no
    // findings, and its sound is asked for at once. Returns true for such a list; no
    // `listCompared` follows for it.
    bool offer(const vorn::ruvo::user::AlarmLogFrame &frame);
    bool offer(const QList<AlarmLog> &alarms);
    // Thread-safe: the findings last sent have been applied; the next list may go.
    void findingsApplied();
    // Thread-safe: drops a list still waiting and has the previous list forgotten before
    // any list offered after this call is compared; `resetDone` follows.
    void requestReset();

    // Lists taken in, lists compared on the worker's thread and lists settled where they
    // were handed in, since the start (for tests and diagnostics).
    int offeredCount() const;
    int comparedCount() const;
    int settledOnOfferCount() const;

public slots:
    // Compares at once, on the calling thread.
    void updateActiveAlarmsModel(QList<AlarmLog> alarms);
    void resetData();
    void setSoundDisabled(bool disabled) { m_soundDisabled = disabled; }

signals:
    void insertAlog(AlarmLog alarm);
    void updateAlog(AlarmLog alarm, ActiveAlarmColumns column);
    void removeAlog(AlarmLog alarm);
    void playAlarmSound(bool play);
    void aaStateChanged(QList<AlarmLog> alarms);
    // The findings of one offered list (empty when it equals the previous one); emitted
    // once per compared offered list, after `playAlarmSound`. The next waiting list is
    // compared after `findingsApplied()`.
    void listCompared(ActiveAlarmChanges changes);
    // Emitted when a reset has been reached, after every signal of the
    // comparisons queued before it.
    void resetDone();

private slots:
    void work();

private:
    ActiveAlarmChanges compare(const vorn::ruvo::user::AlarmLogFrame &frame,
                               const vorn::ruvo::user::AlarmLogFrame &base = {}, int equalLead = 0);
    void announce(const ActiveAlarmChanges &changes);
    void scheduleLocked();
    void askForSound(bool anyTriggered);
    // Forgets the previous list.
    void forget();
    // Nothing waits, nothing is being compared or applied, no reset is pending.
    bool idleLocked() const;

    ProjectSettings *m_settings;
    ActiveAlarmListDiff m_previous;
    bool m_soundDisabled = false; // only kept; the sound follows the setting

    mutable QMutex m_mutex;
    vorn::ruvo::user::AlarmLogFrame m_waiting;
    // How many leading bytes of the waiting list equal those of `m_waitingBase`, found when it
    // was handed in; the worker need not compare them again while that is its kept list.
    vorn::ruvo::user::AlarmLogFrame m_waitingBase;
    int m_waitingLead = 0;
    // The list the worker compared last and keeps, and whether it has a triggered alarm.
    vorn::ruvo::user::AlarmLogFrame m_kept;
    bool m_haveKept = false;
    bool m_keptTriggered = false;
    bool m_comparing = false;
    int m_settledOnOffer = 0;
    bool m_hasWaiting = false;
    bool m_scheduled = false; // a compareWaiting is queued
    bool m_unapplied = false; // findings sent and not yet applied
    int m_resetsRequested = 0;
    int m_offered = 0;
    int m_compared = 0;
};
