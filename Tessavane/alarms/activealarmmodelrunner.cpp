#include "activealarmmodelrunner.h"

#include "core/projectsettings.h"

#include <QSet>

ActiveAlarmModelRunner::ActiveAlarmModelRunner(ProjectSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_previous(QSharedPointer<ActiveAlarmSnapshot>::create())
{}

AlarmLog ActiveAlarmModelRunner::activeAlarmFromList(int alarmId) const
{
    return m_previous->find(alarmId);
}

void ActiveAlarmModelRunner::updateActiveAlarmsModel(QList<AlarmLog> alarms)
{
    bool anyTriggered = false;
    QSet<int> seen;
    seen.reserve(alarms.size());
    ActiveAlarmChanges changes;
    auto update = [&](const AlarmLog &next, ActiveAlarmColumns column) {
        emit updateAlog(next, column);
        changes.append({ActiveAlarmChange::Update, next, column});
    };
    for (const AlarmLog &next : alarms) {
        const auto found = m_previous->firstByAlarmId.constFind(next.alarmId);
        if (found == m_previous->firstByAlarmId.constEnd()) {
            emit insertAlog(next);
            changes.append({ActiveAlarmChange::Insert, next, AAC_State});
        } else {
            const AlarmLog &previous = m_previous->alarms.at(found.value());
            if (next.state != previous.state)
                update(next, AAC_State);
            if (next.acknowledger != previous.acknowledger)
                update(next, AAC_Acknowledger);
            if (next.ackMessage != previous.ackMessage)
                update(next, AAC_AckMessage);
            if (next.time2 != previous.time2 || next.time1 != previous.time1)
                update(next, AAC_EventTime);
        }
        seen.insert(next.alarmId);
        if (next.state == AlarmTriggered)
            anyTriggered = true;
    }
    for (const AlarmLog &previous : qAsConst(m_previous->alarms)) {
        if (!seen.contains(previous.alarmId)) {
            emit removeAlog(previous);
            changes.append({ActiveAlarmChange::Remove, previous, AAC_State});
        }
    }
    if (!changes.isEmpty())
        emit changesFound(changes);
    // Read here, on this thread, once per list: the setting is an atomic flag.
    if (m_settings->alarmSoundEnabled())
        emit playAlarmSound(anyTriggered);
    m_retired = m_previous;
    m_previous = QSharedPointer<ActiveAlarmSnapshot>::create(alarms);
    emit aaStateChanged(m_previous->alarms);
    emit snapshotReady(m_previous);
}

void ActiveAlarmModelRunner::resetData()
{
    m_retired = m_previous;
    m_previous = QSharedPointer<ActiveAlarmSnapshot>::create();
    emit resetDone();
}
