#pragma once

#include "QorvexApi/user/alarmlogframe.h"

#include <QList>

// The records of an active-alarm frame, decoded as a reader of the whole list would.
inline QList<AlarmLog> decodedAlarms(const vorn::ruvo::user::AlarmLogFrame &frame)
{
    QList<AlarmLog> alarms;
    int offset = vorn::ruvo::user::AlarmLogFrame::FirstRecord;
    for (int i = 0; i < frame.announcedCount(); ++i) {
        const int span = frame.recordSpan(offset);
        if (span == 0)
            break;
        alarms.append(frame.record(offset, span));
        offset += span;
    }
    return alarms;
}
