#ifndef SIMSERVER_QUERYPERIOD_H
#define SIMSERVER_QUERYPERIOD_H

#include "QorvexApi/user/reportquerydata.h"

namespace simserver {

// The stretch of history a report or trend query asks for, resolved at `nowMs` from the
// query's interval kind alone: the client's own start and end times are read only for
// "between". Times are milliseconds since 1970; calendar units follow local time.
struct QueryPeriod
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool endInclusive = true; // calendar units end where the next one starts
    bool newestFirst = false; // "more than ... ago": the rows nearest to the bound matter

    bool isEmpty() const { return endMs < startMs || (endMs == startMs && !endInclusive); }
    bool contains(qint64 ms) const { return ms >= startMs && (endInclusive ? ms <= endMs : ms < endMs); }

    // Kinds: 0 within the last timeValue ms; 1 more than timeValue ms ago (bounded to
    // `OlderHorizonMs` before that); 2 between startTime and endTime; 3 the calendar unit
    // timePeriod that holds the date timeValue; 4 the unit timePeriod of now shifted by
    // timeValue units. An unknown kind or unit, or a reversed window, is empty; nothing
    // reaches past `nowMs`.
    static QueryPeriod resolve(const TimeIntervalDef &interval, qint64 nowMs);

    // Start of the calendar unit (1 minute .. 6 year) holding `ms`, moved by `shift` units.
    // -1 for an unknown unit or a date outside the calendar.
    static qint64 unitStart(qint64 ms, int unit, qint64 shift);

    static constexpr qint64 OlderHorizonMs = 10LL * 365 * 86400 * 1000;
};

} // namespace simserver

#endif // SIMSERVER_QUERYPERIOD_H
