#pragma once

#include <QDate>
#include <QTime>
#include <QtGlobal>

// One schedule entry as kept in a 32-bit tag: inactive, a weekly time window
// or a date range.
struct ScheduleEntry
{
    enum Kind
    {
        Inactive = 0,
        Weekly = 1,
        DateRange = 2
    };

    Kind kind = Inactive;
    quint8 weekdays = 0; // bit 0 Monday .. bit 6 Sunday
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    QDate startDate;
    QDate endDate;

    static ScheduleEntry decode(quint32 value);
    quint32 encode() const;

    // Years the 6-bit fields can hold.
    static constexpr int FirstYear = 2000;
    static constexpr int LastYear = 2063;
};
