#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

enum AlarmState
{
    AlarmIdle = 0,
    AlarmTriggered = 1,
    AlarmAcknowledged = 2
};

// One active alarm as the server reports it. A default record stands for
// "no alarm": its ids and its three times are -1.
struct AlarmLog
{
    int logId = -1;
    int alarmId = -1;
    double value = 0.0;
    int state = AlarmIdle; // an AlarmState; 16 bits on the wire
    qint64 time1 = -1;     // event times, ms since 1970; -1 when not set
    qint64 time2 = -1;
    qint64 time3 = -1;
    bool flag = false; // not on the wire
    QString acknowledger;
    QString ackMessage;

    friend bool operator==(const AlarmLog &a, const AlarmLog &b)
    {
        return a.logId == b.logId && a.alarmId == b.alarmId &&
               (a.value == b.value || (a.value != a.value && b.value != b.value)) && a.state == b.state &&
               a.time1 == b.time1 && a.time2 == b.time2 && a.time3 == b.time3 && a.flag == b.flag &&
               a.acknowledger == b.acknowledger && a.ackMessage == b.ackMessage;
    }
    friend bool operator!=(const AlarmLog &a, const AlarmLog &b) { return !(a == b); }
};

Q_DECLARE_METATYPE(AlarmLog)
