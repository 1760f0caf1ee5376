#include "activealarmmodelrunner.h"

#include "core/projectsettings.h"

#include <QSet>

ActiveAlarmModelRunner::ActiveAlarmModelRunner(ProjectSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{}

AlarmLog ActiveAlarmModelRunner::activeAlarmFromList(int alarmId) const
{
    const auto it = m_previousIndex.constFind(alarmId);
    return it == m_previousIndex.constEnd() ? AlarmLog() : m_previous.at(it.value());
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
        const auto found = m_previousIndex.constFind(next.alarmId);
        if (found == m_previousIndex.constEnd()) {
            emit insertAlog(next);
            changes.append({ActiveAlarmChange::Insert, next, AAC_State});
        } else {
            const AlarmLog &previous = m_previous.at(found.value());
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
    for (const AlarmLog &previous : qAsConst(m_previous)) {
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
    m_previous = alarms;
    m_previousIndex.clear();
    m_previousIndex.reserve(m_previous.size());
    for (int i = m_previous.size() - 1; i >= 0; --i)
        m_previousIndex.insert(m_previous.at(i).alarmId, i);
    emit aaStateChanged(m_previous);
}

void ActiveAlarmModelRunner::resetData()
{
    m_previous.clear();
    m_previousIndex.clear();
    emit resetDone();
}
