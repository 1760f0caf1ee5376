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
    QMutexLocker lock(&m_mutex);
    // The list replaced here is released with the lock held only as long as a pointer
    // swap: the old list is freed by whoever drops the last reference.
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
    m_resetRequested = true;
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
    if (m_scheduled || !(m_resetRequested || (m_hasWaiting && !m_unapplied)))
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, "work", Qt::QueuedConnection);
}

void ActiveAlarmModelRunner::work()
{
    QList<AlarmLog> alarms;
    bool reset = false;
    {
        QMutexLocker lock(&m_mutex);
        m_scheduled = false;
        reset = m_resetRequested;
        m_resetRequested = false;
    }
    if (reset)
        resetData();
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
    auto update = [&](const AlarmLog &next, int columns) {
        for (int column = 0; column < AAC_ColumnCount; ++column) {
            if (columns & (1 << column))
                emit updateAlog(next, ActiveAlarmColumns(column));
        }
        changes.append({ActiveAlarmChange::Update, next, columns});
    };

    // The server sends its entries in the same order list after list: walked side by
    // side, an unchanged list costs one pass of plain comparisons and no look-up.
    bool sameEntries = alarms.size() == m_previous.size();
    for (int i = 0; sameEntries && i < alarms.size(); ++i)
        sameEntries = alarms.at(i).logId == m_previous.at(i).logId;
    if (sameEntries) {
        for (int i = 0; i < alarms.size(); ++i) {
            const AlarmLog &next = alarms.at(i);
            const AlarmLog &previous = m_previous.at(i);
            if (next.state == AlarmTriggered)
                anyTriggered = true;
            if (next == previous)
                continue;
            update(next, changedColumns(next, previous));
        }
        // Equal log ids in the same places: the index of the previous list still holds.
    } else {
        if (!m_previousIndexed) {
            m_previousByLog.clear();
            m_previousByLog.reserve(m_previous.size());
            for (int i = 0; i < m_previous.size(); ++i)
                m_previousByLog.insert(m_previous.at(i).logId, i);
            m_previousIndexed = true;
        }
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
            if (next.state == AlarmTriggered)
                anyTriggered = true;
            const auto found = m_previousByLog.constFind(next.logId);
            if (found == m_previousByLog.constEnd()) {
                emit insertAlog(next);
                changes.append({ActiveAlarmChange::Insert, next, 0});
                continue;
            }
            const AlarmLog &previous = m_previous.at(found.value());
            if (next != previous)
                update(next, changedColumns(next, previous));
        }
        for (const AlarmLog &previous : qAsConst(m_previous)) {
            if (!nextByLog.contains(previous.logId)) {
                emit removeAlog(previous);
                changes.append({ActiveAlarmChange::Remove, previous, 0});
            }
        }
        alarms = unique;
        m_previousByLog.swap(nextByLog);
    }
    // Read here, on this thread, once per list: the setting is an atomic flag.
    if (m_settings->alarmSoundEnabled())
        emit playAlarmSound(anyTriggered);
    m_previous = alarms;
    if (isSignalConnected(QMetaMethod::fromSignal(&ActiveAlarmModelRunner::aaStateChanged)))
        emit aaStateChanged(m_previous);
    return changes;
}

void ActiveAlarmModelRunner::resetData()
{
    m_previous.clear();
    m_previousByLog.clear();
    m_previousIndexed = true;
    emit resetDone();
}
