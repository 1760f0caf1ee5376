#pragma once

#include "activealarmcolumns.h"

#include "QorvexApi/user/alarmlog.h"

#include <QMetaType>
#include <QVector>

// One finding of the comparison of two active-alarm lists: a row to insert, one cell to
// rewrite or a row to remove. A list's findings travel to the GUI thread together, so
// that they are applied in blocks rather than one queued event each.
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
    ActiveAlarmColumns column = AAC_State; // for updates
};

using ActiveAlarmChanges = QVector<ActiveAlarmChange>;

Q_DECLARE_METATYPE(ActiveAlarmChange)
Q_DECLARE_METATYPE(ActiveAlarmChanges)
