/*
 * Turns an interval definition into a start and end in milliseconds. resolve handles each interval
 * kind, using unitStart for those made of calendar units, and finally cuts the period off at the
 * present. A period whose end lies before its start is empty, which is also the outcome for
 * unknown kinds and unusable values.
 */
#include "queryperiod.h"

#include <QDateTime>
#include <algorithm>

namespace simserver {

namespace {

// Bounds the numbers a hostile query can bring: two hundred years either way.
constexpr qint64 kMaxSpanMs = 200LL * 366 * 86400 * 1000;
constexpr qint64 kMaxShiftUnits = 200LL * 366 * 24 * 60;

} // namespace

// Works in local time, so days and longer units start at local midnight. Each start falls on a
// whole second, so the failure value -1 cannot be mistaken for one.
qint64 QueryPeriod::unitStart(qint64 ms, int unit, qint64 shift)
{
    if (unit < 1 || unit > 6 || ms < -kMaxSpanMs || ms > kMaxSpanMs)
        return -1;
    shift = std::clamp(shift, -kMaxShiftUnits, kMaxShiftUnits);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms);
    const QDate day = at.date();
    const QTime time = at.time();
    QDateTime start;
    switch (unit) {
    case 1:
        start = QDateTime(day, QTime(time.hour(), time.minute())).addSecs(shift * 60);
        break;
    case 2:
        start = QDateTime(day, QTime(time.hour(), 0)).addSecs(shift * 3600);
        break;
    case 3:
        start = QDateTime(day.addDays(shift), QTime(0, 0));
        break;
    case 4:
        // Weeks start on Monday, day 1: for a Wednesday, day 3, the offset is 1 - 3 = -2 days.
        start = QDateTime(day.addDays(1 - day.dayOfWeek() + 7 * shift), QTime(0, 0));
        break;
    case 5:
        // Shifting from the first of the month avoids landing on a day the target month lacks. The
        // tighter clamp, 200 years in months, also makes the cast to int lossless.
        start = QDateTime(
            QDate(day.year(), day.month(), 1).addMonths(int(std::clamp<qint64>(shift, -2400, 2400))),
            QTime(0, 0));
        break;
    default:
        start = QDateTime(QDate(day.year(), 1, 1).addYears(int(std::clamp<qint64>(shift, -200, 200))),
                          QTime(0, 0));
        break;
    }
    return start.isValid() ? start.toMSecsSinceEpoch() : -1;
}

QueryPeriod QueryPeriod::resolve(const TimeIntervalDef &interval, qint64 nowMs)
{
    QueryPeriod period;
    period.startMs = 0;
    period.endMs = -1; // empty until a kind fills it
    switch (interval.intervaltip) {
    case 0:
        if (interval.timeValue > 0) {
            period.endMs = nowMs;
            period.startMs = nowMs - std::min(interval.timeValue, kMaxSpanMs);
        }
        break;
    case 1:
        if (interval.timeValue >= 0) {
            period.endMs = nowMs - std::min(interval.timeValue, kMaxSpanMs);
            // "Older than" has no natural start, so the period reaches back a fixed horizon from
            // its end.
            period.startMs = period.endMs - OlderHorizonMs;
            period.endInclusive = false;
            period.newestFirst = true;
        }
        break;
    case 2:
        period.startMs = interval.startTime;
        period.endMs = interval.endTime;
        break;
    case 3:
    case 4: {
        const qint64 at = interval.intervaltip == 3 ? interval.timeValue : nowMs;
        // Kind 3 takes the unit containing a given time, kind 4 a unit counted from now:
        // timePeriod 3 with timeValue -1 is yesterday.
        const qint64 shift = interval.intervaltip == 3 ? 0 : interval.timeValue;
        const qint64 start = unitStart(at, interval.timePeriod, shift);
        if (start == -1)
            break;
        // The end is the start of the next unit, not a fixed length added, so months of different
        // lengths and days with a clock change come out right.
        const qint64 end = unitStart(start, interval.timePeriod, 1);
        if (end == -1)
            break;
        period.startMs = start;
        period.endMs = end;
        period.endInclusive = false;
        break;
    }
    default:
        break;
    }
    // For today this replaces next midnight by the present moment. A period wholly in the future
    // ends up with its end before its start, and so empty.
    if (period.endMs > nowMs) { // no history from the future
        period.endMs = nowMs;
        period.endInclusive = true;
    }
    return period;
}

} // namespace simserver
