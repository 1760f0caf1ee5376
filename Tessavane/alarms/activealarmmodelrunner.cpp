#include "activealarmmodelrunner.h"

#include "core/projectsettings.h"

#include <QMutexLocker>

ActiveAlarmModelRunner::ActiveAlarmModelRunner(ProjectSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{}

void ActiveAlarmModelRunner::updateActiveAlarmsModel(const vorn::ruvo::user::AlarmLogFrame &frame,
                                                     bool mayCompareHere)
{
    ActiveAlarmListDiff::KnownLead lead;
    if (takeRepeat(frame, &lead) || (mayCompareHere && compareHere(frame, lead)))
        return;
    vorn::ruvo::user::AlarmLogFrame replaced; // freed after the lock is let go
    vorn::ruvo::user::AlarmLogFrame lastOffered = frame;
    QMutexLocker lock(&m_mutex);
    std::swap(replaced, m_waiting);
    std::swap(lastOffered, m_lastOffered);
    // The bytes found alike are worth something only while the list compared against is
    // the one the worker keeps: the one offered before, when no list is replaced here.
    std::swap(lead, m_waitingLead);
    m_hasLastOffered = true;
    ++m_offerSerial;
    m_waiting = frame;
    m_hasWaiting = true;
    m_waitingSounded = false;
    m_soundOwed.append({frame, false});
    ++m_offered;
    scheduleLocked();
}

bool ActiveAlarmModelRunner::takeRepeat(const vorn::ruvo::user::AlarmLogFrame &frame,
                                        ActiveAlarmListDiff::KnownLead *lead)
{
    vorn::ruvo::user::AlarmLogFrame last;
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_hasLastOffered)
            return false;
        last = m_lastOffered;
        serial = m_offerSerial;
    }
    // Compared outside the lock: the bytes of a frame never change. How far they are alike
    // goes with a changed list to the worker, which need not compare those bytes again.
    const int alike = last.commonLead(frame);
    if (alike != frame.size() || last.size() != frame.size()) {
        *lead = ActiveAlarmListDiff::KnownLead{last, alike};
        return false;
    }
    bool owed = false;
    {
        QMutexLocker lock(&m_mutex);
        // A reset or another list meanwhile: this one is not known to be a repeat any more.
        if (m_offerSerial != serial)
            return false;
        ++m_offered;
        ++m_repeated;
        // Its sound is that of the list before it, asked for after that one's.
        owed = soundOwedLocked();
        if (owed) {
            m_soundOwed.append({vorn::ruvo::user::AlarmLogFrame(), true});
            scheduleLocked();
        }
    }
    if (!owed)
        askSound(m_lastTriggered.load());
    emit listTaken(0);
    return true;
}

void ActiveAlarmModelRunner::askSound(bool triggered)
{
    m_lastTriggered.store(triggered);
    // Read at each list: the setting is an atomic flag.
    if (m_settings->alarmSoundEnabled())
        emit playAlarmSound(triggered);
}

bool ActiveAlarmModelRunner::compareHere(const vorn::ruvo::user::AlarmLogFrame &frame,
                                         const ActiveAlarmListDiff::KnownLead &lead)
{
    if (frame.size() > m_inlineCompareBytes.load() ||
        ActiveAlarmListDiff::unknownBytes(frame, lead) > InlineUnknownBytes)
        return false;
    vorn::ruvo::user::AlarmLogFrame lastOffered = frame; // the one replaced, freed after the lock
    {
        QMutexLocker lock(&m_mutex);
        // The kept list is the worker's while anything is on its way to or through it; when
        // nothing is, taking the comparison here keeps the lists in order, and the worker
        // does not touch the kept list until this one's comparison lets it go.
        if (m_hasWaiting || m_comparing || m_unapplied || m_scheduled || m_resetsRequested > 0 ||
            soundOwedLocked())
            return false;
        std::swap(lastOffered, m_lastOffered);
        m_hasLastOffered = true;
        ++m_offerSerial;
        ++m_offered;
        ++m_compared;
        m_comparing = true;
    }
    compareTaken(frame, lead);
    return true;
}

void ActiveAlarmModelRunner::findingsApplied()
{
    QMutexLocker lock(&m_mutex);
    m_unapplied = false;
    scheduleLocked();
}

void ActiveAlarmModelRunner::requestReset()
{
    vorn::ruvo::user::AlarmLogFrame dropped;
    vorn::ruvo::user::AlarmLogFrame lastOffered;
    QMutexLocker lock(&m_mutex);
    ActiveAlarmListDiff::KnownLead droppedLead;
    std::swap(dropped, m_waiting);
    std::swap(droppedLead, m_waitingLead);
    std::swap(lastOffered, m_lastOffered);
    m_hasLastOffered = false;
    ++m_offerSerial;
    m_hasWaiting = false;
    ++m_resetsRequested;
    scheduleLocked();
}

int ActiveAlarmModelRunner::offeredCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_offered;
}

int ActiveAlarmModelRunner::comparedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_compared;
}

int ActiveAlarmModelRunner::repeatedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_repeated;
}

bool ActiveAlarmModelRunner::isSettled() const
{
    QMutexLocker lock(&m_mutex);
    return !m_hasWaiting && !m_comparing && !m_unapplied && m_resetsRequested == 0 && !m_scheduled &&
           !soundOwedLocked();
}

void ActiveAlarmModelRunner::scheduleLocked()
{
    if (m_scheduled ||
        !(m_resetsRequested > 0 || !m_soundOwed.isEmpty() || (m_hasWaiting && !m_unapplied && !m_comparing)))
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &ActiveAlarmModelRunner::work, Qt::QueuedConnection);
}

void ActiveAlarmModelRunner::work()
{
    vorn::ruvo::user::AlarmLogFrame frame;
    ActiveAlarmListDiff::KnownLead lead;
    int resets = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_scheduled = false;
        resets = m_resetsRequested;
        m_resetsRequested = 0;
    }
    // One confirmation per request: the GUI thread counts them.
    if (resets > 0)
        m_previous.clear();
    for (int i = 0; i < resets; ++i)
        emit resetDone();
    QVector<OwedSound> owed;
    bool take = false;
    bool sounded = false;
    {
        QMutexLocker lock(&m_mutex);
        std::swap(owed, m_soundOwed);
        m_sounding = !owed.isEmpty();
        take = m_hasWaiting && !m_unapplied && !m_comparing && !m_scheduled;
        if (take) {
            std::swap(frame, m_waiting);
            std::swap(lead, m_waitingLead);
            sounded = m_waitingSounded;
            m_hasWaiting = false;
            m_comparing = true;
            ++m_compared;
        }
    }
    // In the lists' order. The list taken is the newest of them, followed only by its
    // repeats: its comparison asks for its sound. Any other is read for a triggered record.
    bool compared = false;
    for (const OwedSound &list : qAsConst(owed)) {
        if (list.repeat) {
            askSound(m_lastTriggered.load());
        } else if (take && !sounded && !compared && list.frame.isSameFrame(frame)) {
            // Once: one frame's bytes may be offered twice here, around a reset.
            compareTaken(frame, lead);
            compared = true;
        } else {
            askSound(ActiveAlarmListDiff::anyTriggeredIn(list.frame));
            QMutexLocker lock(&m_mutex);
            if (m_hasWaiting && m_waiting.isSameFrame(list.frame))
                m_waitingSounded = true;
        }
    }
    if (take && !compared)
        compareTaken(frame, lead, !sounded);
    QMutexLocker lock(&m_mutex);
    m_sounding = false;
    scheduleLocked();
}

void ActiveAlarmModelRunner::compareTaken(const vorn::ruvo::user::AlarmLogFrame &frame,
                                          const ActiveAlarmListDiff::KnownLead &lead, bool asksSound)
{
    const ActiveAlarmChanges changes = compare(frame, lead, asksSound);
    const bool found = !changes.isEmpty();
    {
        QMutexLocker lock(&m_mutex);
        m_comparing = false;
        // A list equal to the last has nothing for the GUI thread: it is not woken, and
        // the next list may be compared at once.
        m_unapplied = found;
        if (!found)
            scheduleLocked();
    }
    if (found)
        emit listCompared(changes);
    emit listTaken(changes.size());
}

ActiveAlarmChanges ActiveAlarmModelRunner::compare(const vorn::ruvo::user::AlarmLogFrame &frame,
                                                   const ActiveAlarmListDiff::KnownLead &lead, bool asksSound)
{
    const ActiveAlarmChanges changes = m_previous.next(frame, lead);
    if (asksSound)
        askSound(m_previous.anyTriggered());
    else
        m_lastTriggered.store(m_previous.anyTriggered());
    return changes;
}

void ActiveAlarmModelRunner::resetData()
{
    m_previous.clear();
    m_lastTriggered.store(false);
    emit resetDone();
}
