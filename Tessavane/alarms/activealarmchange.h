#pragma once

#include "activealarmcolumns.h"

#include "QorvexApi/user/alarmlog.h"

#include <QMetaType>
#include <QVector>

// One finding of the comparison of two active-alarm lists: a row to insert, a row to
// rewrite or a row to remove, keyed by the entry's log id. A list's findings travel to the
// GUI thread together, so that they are applied in blocks rather than one queued event each.
struct ActiveAlarmChange
{
    enum Kind
    {
        Insert,
        Update,
        Remove
    };
    Kind kind = Insert;
    AlarmLog alarm;
    // For updates: the shown columns that changed, as 1 << column; 0 when only fields that
    // are not shown changed (the row keeps the new record all the same).
    int columns = 0;
};

using ActiveAlarmChanges = QVector<ActiveAlarmChange>;

Q_DECLARE_METATYPE(ActiveAlarmChange)
Q_DECLARE_METATYPE(ActiveAlarmChanges)
