/*
 * Packs a schedule entry into 32 bits and unpacks it again. The low two bits choose the layout, 1
 * for weekly and 2 for a date range; decode and encode must keep the same bit positions.
 */
#include "scheduleentry.h"

namespace {

quint32 bits(quint32 v, int from, int count)
{
    return (v >> from) & ((1u << count) - 1);
}

// Masking first keeps an oversized value from spilling into the next field; count must stay below
// 32.
quint32 put(quint32 field, int from, int count)
{
    return (field & ((1u << count) - 1)) << from;
}

} // namespace

ScheduleEntry ScheduleEntry::decode(quint32 v)
{
    ScheduleEntry e;
    switch (v & 3) {
    case 1:
        e.kind = Weekly;
        e.weekdays = quint8(bits(v, 2, 7));
        e.startHour = int(bits(v, 10, 5));
        e.startMinute = int(bits(v, 15, 6));
        e.endHour = int(bits(v, 21, 5));
        e.endMinute = int(bits(v, 26, 6));
        break;
    case 2:
        e.kind = DateRange;
        // Years count from 2000 in six bits, up to 2063. For 2024-03-15 the start part is 24<<11 |
        // 3<<7 | 15<<2 = 49596. An impossible day or month gives an invalid QDate.
        e.startDate = QDate(int(bits(v, 11, 6)) + 2000, int(bits(v, 7, 4)), int(bits(v, 2, 5)));
        e.endDate = QDate(int(bits(v, 26, 6)) + 2000, int(bits(v, 22, 4)), int(bits(v, 17, 5)));
        break;
    default:
        break;
    }
    return e;
}

quint32 ScheduleEntry::encode() const
{
    switch (kind) {
    case Weekly:
        return 1u | put(weekdays, 2, 7) | put(quint32(startHour), 10, 5) | put(quint32(startMinute), 15, 6) |
               put(quint32(endHour), 21, 5) | put(quint32(endMinute), 26, 6);
    case DateRange:
        return 2u | put(quint32(startDate.day()), 2, 5) | put(quint32(startDate.month()), 7, 4) |
               put(quint32(startDate.year() - 2000), 11, 6) | put(quint32(endDate.day()), 17, 5) |
               put(quint32(endDate.month()), 22, 4) | put(quint32(endDate.year() - 2000), 26, 6);
    default:
        return 0;
    }
}
