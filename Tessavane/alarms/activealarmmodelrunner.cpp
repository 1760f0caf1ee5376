#include "activealarmmodelrunner.h"

#include "core/projectsettings.h"

#include <QSet>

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

void ActiveAlarmModelRunner::updateActiveAlarmsModel(QList<AlarmLog> alarms)
{
    bool anyTriggered = false;
    QSet<int> seen;
    for (const AlarmLog &next : alarms) {
        const AlarmLog previous = activeAlarmFromList(next.alarmId);
        if (previous.alarmId == -1) {
            emit insertAlog(next);
        } else {
            if (next.state != previous.state)
                emit updateAlog(next, AAC_State);
            if (next.acknowledger != previous.acknowledger)
                emit updateAlog(next, AAC_Acknowledger);
            if (next.ackMessage != previous.ackMessage)
                emit updateAlog(next, AAC_AckMessage);
            if (next.time2 != previous.time2 || next.time1 != previous.time1)
                emit updateAlog(next, AAC_EventTime);
        }
        seen.insert(next.alarmId);
        if (next.state == AlarmTriggered)
            anyTriggered = true;
    }
    for (const AlarmLog &previous : qAsConst(m_previous)) {
        if (!seen.contains(previous.alarmId))
            emit removeAlog(previous);
    }
    // Read here, on this thread, once per list: the setting is an atomic flag.
    if (m_settings->alarmSoundEnabled())
        emit playAlarmSound(anyTriggered);
    m_previous = alarms;
    emit aaStateChanged(m_previous);
}

void ActiveAlarmModelRunner::resetData()
{
    m_previous.clear();
    emit resetDone();
}
