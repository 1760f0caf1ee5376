#include "activealarmmodelrunner.h"

#include "core/projectsettings.h"

#include <QMetaMethod>
#include <QMutexLocker>
#include <QSet>

namespace {

int changedColumns(const AlarmLog &next, const AlarmLog &previous)
{
    int columns = 0;
    if (next.state != previous.state)
        columns |= 1 << AAC_State;
    if (next.acknowledger != previous.acknowledger)
        columns |= 1 << AAC_Acknowledger;
    if (next.ackMessage != previous.ackMessage)
        columns |= 1 << AAC_AckMessage;
    if (next.time2 != previous.time2 || next.time1 != previous.time1)
        columns |= 1 << AAC_EventTime;
    return columns;
}

} // namespace

ActiveAlarmModelRunner::ActiveAlarmModelRunner(ProjectSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{}

AlarmLog ActiveAlarmModelRunner::activeAlarmFromList(int alarmId) const
{
    for (const AlarmLog &alarm : m_previous) {
        if (alarm.alarmId == alarmId)
            return alarm;
    }
    return AlarmLog();
}

void ActiveAlarmModelRunner::offer(const QList<AlarmLog> &alarms)
{
    QList<AlarmLog> replaced; // freed after the lock is let go
    QMutexLocker lock(&m_mutex);
    replaced.swap(m_waiting);
    m_waiting = alarms;
    m_hasWaiting = true;
    ++m_offered;
    scheduleLocked();
}

void ActiveAlarmModelRunner::findingsApplied()
{
    QMutexLocker lock(&m_mutex);
    m_unapplied = false;
    scheduleLocked();
}

void ActiveAlarmModelRunner::requestReset()
{
    QList<AlarmLog> dropped;
    QMutexLocker lock(&m_mutex);
    dropped.swap(m_waiting);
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

void ActiveAlarmModelRunner::scheduleLocked()
{
    if (m_scheduled || !(m_resetsRequested > 0 || (m_hasWaiting && !m_unapplied)))
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, "work", Qt::QueuedConnection);
}

void ActiveAlarmModelRunner::work()
{
    QList<AlarmLog> alarms;
    int resets = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_scheduled = false;
        resets = m_resetsRequested;
        m_resetsRequested = 0;
    }
    // One confirmation per request: the GUI thread counts them.
    if (resets > 0)
        forgetPrevious();
    for (int i = 0; i < resets; ++i)
        emit resetDone();
    {
        QMutexLocker lock(&m_mutex);
        if (!m_hasWaiting || m_unapplied || m_scheduled)
            return;
        alarms.swap(m_waiting);
        m_hasWaiting = false;
        m_unapplied = true;
        ++m_compared;
    }
    emit listCompared(compare(alarms));
}

void ActiveAlarmModelRunner::updateActiveAlarmsModel(QList<AlarmLog> alarms)
{
    compare(alarms);
}

ActiveAlarmChanges ActiveAlarmModelRunner::compare(QList<AlarmLog> alarms)
{
    bool anyTriggered = false;
    ActiveAlarmChanges changes;
    // The server sends its entries in the same order list after list: walked side by
    // side, an unchanged list costs one pass of plain comparisons and no look-up. The
    // first entry out of step sends the list the long way.
    bool inStep = alarms.size() == m_previous.size();
    for (int i = 0; inStep && i < alarms.size(); ++i) {
        const AlarmLog &next = alarms.at(i);
        const AlarmLog &previous = m_previous.at(i);
        if (next.logId != previous.logId) {
            inStep = false;
            break;
        }
        anyTriggered = anyTriggered || next.state == AlarmTriggered;
        if (next != previous)
            changes.append({ActiveAlarmChange::Update, next, changedColumns(next, previous)});
    }
    // With equal log ids in the same places the index of the previous list still holds.
    if (!inStep) {
        anyTriggered = false;
        changes.clear();
        // A log id listed again within one list is the same entry: the first counts.
        QHash<int, int> nextByLog;
        nextByLog.reserve(alarms.size());
        QList<AlarmLog> unique;
        unique.reserve(alarms.size());
        for (const AlarmLog &next : qAsConst(alarms)) {
            if (nextByLog.contains(next.logId))
                continue;
            nextByLog.insert(next.logId, unique.size());
            unique.append(next);
            anyTriggered = anyTriggered || next.state == AlarmTriggered;
            const auto found = m_previousByLog.constFind(next.logId);
            if (found == m_previousByLog.constEnd()) {
                changes.append({ActiveAlarmChange::Insert, next, 0});
                continue;
            }
            const AlarmLog &previous = m_previous.at(found.value());
            if (next != previous)
                changes.append({ActiveAlarmChange::Update, next, changedColumns(next, previous)});
        }
        for (const AlarmLog &previous : qAsConst(m_previous)) {
            if (!nextByLog.contains(previous.logId))
                changes.append({ActiveAlarmChange::Remove, previous, 0});
        }
        alarms = unique;
        m_previousByLog.swap(nextByLog);
    }
    announce(changes);
    // Read here, on this thread, once per list: the setting is an atomic flag.
    m_lastTriggered = anyTriggered ? 1 : 0;
    if (m_settings->alarmSoundEnabled())
        emit playAlarmSound(anyTriggered);
    m_previous.swap(alarms); // the list before goes here, on this thread
    if (isSignalConnected(QMetaMethod::fromSignal(&ActiveAlarmModelRunner::aaStateChanged)))
        emit aaStateChanged(m_previous);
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

void ActiveAlarmModelRunner::forgetPrevious()
{
    m_previous.clear();
    m_previousByLog.clear();
    m_lastTriggered = -1;
}

void ActiveAlarmModelRunner::repeatSound()
{
    if (m_lastTriggered >= 0 && m_settings->alarmSoundEnabled())
        emit playAlarmSound(m_lastTriggered == 1);
}

void ActiveAlarmModelRunner::resetData()
{
    forgetPrevious();
    emit resetDone();
}
