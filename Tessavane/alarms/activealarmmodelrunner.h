#pragma once

#include "activealarmchange.h"
#include "activealarmcolumns.h"
#include "activealarmlistdiff.h"

#include "QorvexApi/user/alarmlog.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QVector>

#include <atomic>

class ProjectSettings;

// Compares each new active-alarm list with the previous one, on a thread of its own, and
// reports the differences: rows to insert, rows to rewrite, rows to remove. Lists come as
// the frames they were received in and are compared where they lie (ActiveAlarmListDiff).
// Entries are matched by log id, the server's own key of an active entry, so an alarm
// listed twice has two rows, each following its own entry.
//
// Lists offered while one is being compared or applied wait in one place, where a newer
// list replaces an older one: however fast lists arrive, only the newest is compared, and
// the GUI thread has at most one list's findings queued. A list whose bytes equal the last
// one offered is recognised where it is offered and is not compared: the list before it was
// or will be compared, and this one would find nothing more. A small list offered while
// nothing is on its way is compared where it is offered, too: its comparison costs less than
// waking the worker and being woken back, and its findings go straight to their receiver.
//
// Every list asks for its sound, in the order the lists come, whether or not it is compared:
// the worker reads a list it cannot compare at once (one replaced, or one waiting while the
// GUI thread applies findings) for a triggered record only, so an alarm raised and gone
// while the GUI thread is busy is still heard, and a held alarm sounds again list by list.
// Such lists are held until the worker has read them: as many as come during one comparison.
// The order holds for lists offered from one thread, as the connection offers them.
class ActiveAlarmModelRunner : public QObject
{
    Q_OBJECT
public:
    // The settings object is made on the GUI thread by the caller; only its
    // atomic sound flag is read here.
    explicit ActiveAlarmModelRunner(ProjectSettings *settings, QObject *parent = nullptr);

    // Thread-safe, from any thread (lists from one thread keep their order): hands in a
    // list, as the frame it came in, to be compared with the previous one; it replaces one
    // still waiting. A list equal to the last offered one ends here, on the calling thread,
    // and asks for the sound of the list before it: at once when every list before it has
    // asked for its own, else after them, on the worker.
    // With `mayCompareHere`, a small list may be compared here too (see InlineCompareBytes),
    // its findings sent on the calling thread: the caller says so only when the receiver
    // takes them as they come, with nothing of its own (a reset) still to hear first.
    void updateActiveAlarmsModel(const vorn::ruvo::user::AlarmLogFrame &frame, bool mayCompareHere = false);
    // Lists of at most this many bytes (a few thousand alarms) are compared on the offering
    // thread when no other list is waiting, being compared or being applied; larger ones
    // always go to the worker, so that the offering thread is never held for long.
    static constexpr int InlineCompareBytes = 512 * 1024;
    // What a comparison costs grows with the records that differ, and a storm that churns,
    // a flood, or the first list after a reset (every project load asks one) differ in every
    // record: a list is compared where it is offered only when at most this many of its
    // bytes lie between its equal lead and equal end with the last list (a few dozen alarms).
    static constexpr int InlineUnknownBytes = 4096;
    // For tests: 0 sends every list to the worker.
    void setInlineCompareBytes(int bytes) { m_inlineCompareBytes.store(bytes); }

    // Thread-safe: the findings last sent have been applied; the next list may go.
    void findingsApplied();
    // Thread-safe: drops a list still waiting and has the previous list forgotten before
    // any list offered after this call is compared; `resetDone` follows.
    void requestReset();

    // Lists taken in, lists compared, and lists that ended where they were offered, equal to
    // the last, since the start (for tests and diagnostics).
    int offeredCount() const;
    int comparedCount() const;
    int repeatedCount() const;
    // Thread-safe: true when no list waits, none is being compared, the findings sent have
    // been applied and every list offered has asked for its sound.
    bool isSettled() const;

public slots:
    void resetData();
    void setSoundDisabled(bool disabled) { m_soundDisabled = disabled; }

signals:
    void playAlarmSound(bool play);
    // The findings of one offered list, emitted after `playAlarmSound` when it differs from
    // the previous one; the next waiting list is compared after `findingsApplied()`. A list
    // equal to the previous one has no findings and leaves the receiver asleep.
    void listCompared(ActiveAlarmChanges changes);
    // Emitted on the worker's thread when an offered list has been compared, with the
    // number of its findings (0: it equals the previous one), after `listCompared`; for a
    // list equal to the last offered one, on the offering thread as it is offered, with 0.
    void listTaken(int findings);
    // Emitted when a reset has been reached, after every signal of the
    // comparisons queued before it.
    void resetDone();

private slots:
    void work();

private:
    ActiveAlarmChanges compare(const vorn::ruvo::user::AlarmLogFrame &frame,
                               const ActiveAlarmListDiff::KnownLead &lead = ActiveAlarmListDiff::KnownLead(),
                               bool asksSound = true);
    // Compares a list taken for comparison and sends its findings; on the calling thread.
    // A list that asked for its sound while it waited does not ask again.
    void compareTaken(const vorn::ruvo::user::AlarmLogFrame &frame,
                      const ActiveAlarmListDiff::KnownLead &lead, bool asksSound = true);
    // Asks for the sound of a list whose records are (not) triggered, when the setting is on.
    void askSound(bool triggered);
    // Some list offered has not asked for its sound yet.
    bool soundOwedLocked() const { return !m_soundOwed.isEmpty() || m_sounding; }
    // Compares a small list here when nothing is pending; false when it must go to the worker.
    bool compareHere(const vorn::ruvo::user::AlarmLogFrame &frame,
                     const ActiveAlarmListDiff::KnownLead &lead);
    void scheduleLocked();
    // Ends a list equal to the last offered one; false when it must be compared, with what
    // the look found in `lead`: how far it equals the last offered one.
    bool takeRepeat(const vorn::ruvo::user::AlarmLogFrame &frame, ActiveAlarmListDiff::KnownLead *lead);

    ProjectSettings *m_settings;
    ActiveAlarmListDiff m_previous;
    bool m_soundDisabled = false; // only kept; the sound follows the setting

    mutable QMutex m_mutex;
    vorn::ruvo::user::AlarmLogFrame m_waiting;
    ActiveAlarmListDiff::KnownLead m_waitingLead; // how far the waiting list equals the one before it
    vorn::ruvo::user::AlarmLogFrame m_lastOffered;
    bool m_hasLastOffered = false;            // none after a reset
    quint64 m_offerSerial = 0;                // counts changes of the last offered list
    std::atomic<bool> m_lastTriggered{false}; // of the last list that asked for its sound
    std::atomic<int> m_inlineCompareBytes{InlineCompareBytes};
    // The lists offered for the worker whose sound is still to be asked for, in their order;
    // a list equal to the one before it has no frame.
    struct OwedSound
    {
        vorn::ruvo::user::AlarmLogFrame frame;
        bool repeat = false;
    };
    QVector<OwedSound> m_soundOwed;
    bool m_sounding = false;       // the worker asks for sounds it took from the queue
    bool m_waitingSounded = false; // the waiting list has asked for its sound
    bool m_hasWaiting = false;
    bool m_scheduled = false; // a compareWaiting is queued
    bool m_unapplied = false; // findings sent and not yet applied
    bool m_comparing = false; // a list is taken and not yet compared (by the worker or an offerer)
    int m_resetsRequested = 0;
    int m_offered = 0;
    int m_compared = 0;
    int m_repeated = 0;
};
