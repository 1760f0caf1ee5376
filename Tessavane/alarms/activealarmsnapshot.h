#pragma once

#include "QorvexApi/user/alarmlog.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSharedPointer>

// A compared active-alarm list with its look-up by alarm id, made once on the worker
// thread and shared read-only with the GUI thread: the GUI thread neither indexes ten
// thousand alarms per list nor frees the list it replaces (the worker keeps each list
// until the next one has taken its place on both threads).
struct ActiveAlarmSnapshot
{
    QList<AlarmLog> alarms;
    QHash<int, int> firstByAlarmId; // alarm id -> its first entry in `alarms`

    explicit ActiveAlarmSnapshot(const QList<AlarmLog> &list = {})
        : alarms(list)
    {
        firstByAlarmId.reserve(alarms.size());
        for (int i = alarms.size() - 1; i >= 0; --i)
            firstByAlarmId.insert(alarms.at(i).alarmId, i);
    }

    // The first entry with that alarm id, or a record whose alarmId is -1.
    AlarmLog find(int alarmId) const
    {
        const auto it = firstByAlarmId.constFind(alarmId);
        return it == firstByAlarmId.constEnd() ? AlarmLog() : alarms.at(it.value());
    }
};

using ActiveAlarmSnapshotPtr = QSharedPointer<const ActiveAlarmSnapshot>;

Q_DECLARE_METATYPE(ActiveAlarmSnapshotPtr)
