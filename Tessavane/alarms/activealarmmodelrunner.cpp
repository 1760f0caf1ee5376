#include "activealarmmodelrunner.h"

#include "core/projectsettings.h"

#include <QMetaMethod>
#include <QMutexLocker>

ActiveAlarmModelRunner::ActiveAlarmModelRunner(ProjectSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{}

AlarmLog ActiveAlarmModelRunner::activeAlarmFromList(int alarmId) const
{
    return m_previous.firstOfAlarm(alarmId);
}

bool ActiveAlarmModelRunner::offer(const QList<AlarmLog> &alarms)
{
    return offer(vorn::ruvo::user::AlarmLogFrame::fromList(alarms));
}

bool ActiveAlarmModelRunner::offer(const vorn::ruvo::user::AlarmLogFrame &frame)
{
    // Most lists the server pushes are the last one again. Compared here, where the list
    // arrives, such a list wakes no other thread but the sound's; a changed list is compared
    // on by the worker from its first difference.
    vorn::ruvo::user::AlarmLogFrame base;
    {
        QMutexLocker lock(&m_mutex);
        if (m_haveKept && idleLocked())
            base = m_kept;
    }
    const int lead = base.bytes() ? ActiveAlarmListDiff::equalLead(frame, base) : 0;
    const bool same = base.bytes() && frame.size() == base.size() && lead == frame.size();
    // Whoever wants every list's copy gets it from the worker.
    const bool copiesHeard =
        isSignalConnected(QMetaMethod::fromSignal(&ActiveAlarmModelRunner::aaStateChanged));
    vorn::ruvo::user::AlarmLogFrame replaced; // freed after the lock is let go
    bool settled = false;
    bool triggered = false;
    {
        QMutexLocker lock(&m_mutex);
        ++m_offered;
        if (same && !copiesHeard && m_haveKept && idleLocked() && m_kept.bytes() == base.bytes()) {
            settled = true;
            triggered = m_keptTriggered;
            ++m_settledOnOffer;
        } else {
            std::swap(replaced, m_waiting);
            m_waiting = frame;
            m_hasWaiting = true;
            m_waitingBase = base;
            m_waitingLead = lead;
            scheduleLocked();
        }
    }
    if (settled)
        askForSound(triggered);
    return settled;
}

bool ActiveAlarmModelRunner::idleLocked() const
{
    return !m_hasWaiting && !m_scheduled && !m_unapplied && !m_comparing && m_resetsRequested == 0;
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
    vorn::ruvo::user::AlarmLogFrame droppedBase;
    QMutexLocker lock(&m_mutex);
    std::swap(dropped, m_waiting);
    std::swap(droppedBase, m_waitingBase);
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

int ActiveAlarmModelRunner::settledOnOfferCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_settledOnOffer;
}

void ActiveAlarmModelRunner::scheduleLocked()
{
    if (m_scheduled || !(m_resetsRequested > 0 || (m_hasWaiting && !m_unapplied)))
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, "work", Qt::QueuedConnection);
}

void ActiveAlarmModelRunner::work()
{
    vorn::ruvo::user::AlarmLogFrame frame;
    vorn::ruvo::user::AlarmLogFrame base;
    int lead = 0;
    int resets = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_scheduled = false;
        resets = m_resetsRequested;
    }
    // One confirmation per request: the GUI thread counts them.
    if (resets > 0)
        forget();
    {
        QMutexLocker lock(&m_mutex);
        m_resetsRequested -= resets;
    }
    for (int i = 0; i < resets; ++i)
        emit resetDone();
    {
        QMutexLocker lock(&m_mutex);
        if (!m_hasWaiting || m_unapplied || m_scheduled)
            return;
        std::swap(frame, m_waiting);
        std::swap(base, m_waitingBase);
        lead = m_waitingLead;
        m_hasWaiting = false;
        m_unapplied = true;
        ++m_compared;
    }
    emit listCompared(compare(frame, base, lead));
}

void ActiveAlarmModelRunner::updateActiveAlarmsModel(QList<AlarmLog> alarms)
{
    compare(vorn::ruvo::user::AlarmLogFrame::fromList(alarms));
}

ActiveAlarmChanges ActiveAlarmModelRunner::compare(const vorn::ruvo::user::AlarmLogFrame &frame,
                                                   const vorn::ruvo::user::AlarmLogFrame &base, int equalLead)
{
    {
        QMutexLocker lock(&m_mutex);
        m_comparing = true;
    }
    const ActiveAlarmChanges changes = m_previous.next(frame, base, equalLead);
    vorn::ruvo::user::AlarmLogFrame replaced = m_previous.frame(); // freed after the lock is let go
    {
        QMutexLocker lock(&m_mutex);
        std::swap(replaced, m_kept);
        m_haveKept = m_previous.hasList();
        m_keptTriggered = m_previous.anyTriggered();
        m_comparing = false;
    }
    announce(changes);
    askForSound(m_previous.anyTriggered());
    if (isSignalConnected(QMetaMethod::fromSignal(&ActiveAlarmModelRunner::aaStateChanged)))
        emit aaStateChanged(m_previous.entries());
    return changes;
}

void ActiveAlarmModelRunner::announce(const ActiveAlarmChanges &changes)
{
    // One signal per finding for whoever listens to them one by one; unheard they cost
    // nothing but this check.
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&ActiveAlarmModelRunner::insertAlog)) ||
                       isSignalConnected(QMetaMethod::fromSignal(&ActiveAlarmModelRunner::updateAlog)) ||
                       isSignalConnected(QMetaMethod::fromSignal(&ActiveAlarmModelRunner::removeAlog));
    if (!heard)
        return;
    for (const ActiveAlarmChange &change : changes) {
        switch (change.kind) {
        case ActiveAlarmChange::Insert:
            emit insertAlog(change.alarm);
            break;
        case ActiveAlarmChange::Update:
            for (int column = 0; column < AAC_ColumnCount; ++column) {
                if (change.columns & (1 << column))
                    emit updateAlog(change.alarm, ActiveAlarmColumns(column));
            }
            break;
        case ActiveAlarmChange::Remove:
            emit removeAlog(change.alarm);
            break;
        }
    }
}

void ActiveAlarmModelRunner::askForSound(bool anyTriggered)
{
    // Read where the list is settled, once per list: the setting is an atomic flag.
    if (m_settings->alarmSoundEnabled())
        emit playAlarmSound(anyTriggered);
}

void ActiveAlarmModelRunner::forget()
{
    m_previous.clear();
    vorn::ruvo::user::AlarmLogFrame dropped; // freed after the lock is let go
    QMutexLocker lock(&m_mutex);
    std::swap(dropped, m_kept);
    m_haveKept = false;
}

void ActiveAlarmModelRunner::resetData()
{
    forget();
    emit resetDone();
}
