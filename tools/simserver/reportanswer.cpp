/*
 * Answers a report query by computing its rows on the spot from the source's value function and
 * packing them as compressed XML. The query's interval is first resolved to a time window; the
 * content and report types then choose a step width and a callback that yields the rows of one
 * step time. One shared walker calls that callback along the window, forwards or backwards, and
 * enforces the row and step bounds, so the callbacks hold no paging logic. Nothing is remembered
 * between calls, so successive pages agree as long as the source answers the same for the same
 * time.
 */
#include "reportanswer.h"

#include "alarmengine.h"
#include "historyquery.h"
#include "queryperiod.h"

#include <QDateTime>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace simserver {

namespace {

// Indexed by the period number 1 to 6; slot 0 repeats the minute as the fallback for other
// numbers. Months and years have a fixed length of 30 and 365 days here, unlike the calendar units
// of QueryPeriod.
constexpr qint64 kUnitSeconds[] = {60, 60, 3600, 86400, 7 * 86400, 30 * 86400, 365 * 86400};

qint64 unitMs(int period)
{
    return kUnitSeconds[(period >= 1 && period <= 6) ? period : 0] * 1000;
}

// rows() passes 21 to 26 only, so the default stands for 26.
QString statisticName(int repTip)
{
    switch (repTip) {
    case 21:
        return QStringLiteral("Average");
    case 22:
        return QStringLiteral("Sum");
    case 23:
        return QStringLiteral("Maximum");
    case 24:
        return QStringLiteral("Minimum");
    case 25:
        return QStringLiteral("Median");
    default:
        return QStringLiteral("Change");
    }
}

// Smallest multiple of step at or above value. The double remainder is needed below zero, where %
// gives a negative result: for -70 and 60 it turns -10 into 50, so down is -120 and the answer
// -60.
qint64 ceilTo(qint64 value, qint64 step)
{
    const qint64 down = value - ((value % step) + step) % step;
    return down == value ? value : down + step;
}

} // namespace

QString ReportAnswer::timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// Range 4 includes both bounds and 5 is its exact opposite; an unknown type lets the value
// through. Callers drop NaN first, because it would pass type 6 and the default.
bool ReportAnswer::passes(const DataRangeDef &range, double value)
{
    switch (range.ftip) {
    case 1:
        return value == range.limitVal;
    case 2:
        return value < range.limitVal;
    case 3:
        return value > range.limitVal;
    case 4:
        return value >= range.lowerBound && value <= range.higherBound;
    case 5:
        return value < range.lowerBound || value > range.higherBound;
    case 6:
        return value != range.limitVal;
    default:
        return true;
    }
}

QList<int> ReportAnswer::selectedTags(const ReportQueryData &query) const
{
    // Listed ids when the filter names some; otherwise every tag the user may read.
    if (query.tagfilter.ftip != 0 || query.tagfilter.itemIdList.isEmpty())
        return mSource.tagIds;
    QList<int> out;
    for (int id : query.tagfilter.itemIdList) {
        // Unreadable ids and repeats are dropped, and the query's own order is kept. If no listed
        // id is left, the result is empty and rows() answers nothing instead of falling back to
        // all tags.
        if (mSource.tagIds.contains(id) && !out.contains(id))
            out.append(id);
    }
    return out;
}

QList<pAlarmItem_t> ReportAnswer::selectedAlarms(const ReportQueryData &query) const
{
    QList<pAlarmItem_t> out;
    for (const pAlarmItem_t &alarm : mSource.alarms) {
        const AlarmFilterDef &filter = query.alarmfilter;
        // Listed ids take precedence: the alarm class is compared only when the filter names no
        // ids.
        if (!filter.itemIdList.isEmpty() && !filter.itemIdList.contains(alarm.Id))
            continue;
        if (filter.itemIdList.isEmpty() && !filter.alarmclass.isEmpty() &&
            filter.alarmclass != alarm.alarm_class)
            continue;
        out.append(alarm);
    }
    return out;
}

// Walks the step times of [firstMs, endMs] forwards (limit >= 0) or backwards from the
// end (limit < 0) and collects the rows of each time until the row count is reached.
QList<ReportAnswer::Row> ReportAnswer::page(qint64 firstMs, qint64 endMs, qint64 stepMs, int limit, int cap,
                                            bool endInclusive, const RowsAt &rowsAt)
{
    // Zero asks for as many rows as the cap allows. The widening to 64 bits comes before abs()
    // because the most negative int has no positive counterpart.
    const int wanted = limit == 0 ? cap : std::min<qint64>(std::abs(qint64(limit)), cap);
    QList<Row> out;
    // Step times are multiples of the step counted from 1970, not from the window's start, so
    // overlapping windows hit the same times. A start at 12:00:30 with minute steps begins at
    // 12:01:00.
    const qint64 first = ceilTo(firstMs, stepMs);
    if (limit >= 0) {
        int steps = 0;
        // Steps are counted apart from rows: with minute steps, MaxSteps ends the walk after about
        // 138 days, and the rows found until then are returned.
        for (qint64 t = first;
             (endInclusive ? t <= endMs : t < endMs) && out.size() < wanted && steps < MaxSteps;
             t += stepMs, ++steps) {
            for (const Row &row : rowsAt(t)) {
                if (out.size() == wanted)
                    break;
                out.append(row);
            }
        }
        return out;
    }
    qint64 last = ceilTo(endMs, stepMs);
    // ceilTo() can land behind the end or on an excluded one; one step back gives the last time
    // inside. With minute steps, an end of 12:00:30 gives 12:00:00, and an excluded end of
    // 12:00:00 gives 11:59:00.
    if (last > endMs || (last == endMs && !endInclusive))
        last -= stepMs;
    int steps = 0;
    for (qint64 t = last; t >= first && out.size() < wanted && steps < MaxSteps; t -= stepMs, ++steps) {
        const QList<Row> rows = rowsAt(t);
        // The rows of one time are taken last first, so that the final reversal restores their
        // order along with the time order.
        for (int i = rows.size() - 1; i >= 0 && out.size() < wanted; --i)
            out.append(rows.at(i));
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Content types 1 and 2 are settled before the tags are looked up, so the tag filter and the
// report type do not affect alarm and event logs.
QList<ReportAnswer::Row> ReportAnswer::rows(const ReportQueryData &query, qint64 nowMs) const
{
    const QueryPeriod period = QueryPeriod::resolve(query.timeinterval, nowMs);
    if (period.isEmpty())
        return {};
    const qint64 start = period.startMs;
    const qint64 end = period.endMs;
    // A page counted back from the end holds the rows before it (the client's previous
    // page ends at the first time it shows); forwards the end itself belongs to the period.
    const bool endInclusive = period.endInclusive && query.limitRowCount >= 0;

    // "More than ... ago" reaches back years: the rows nearest to its bound are the ones
    // asked for, so a positive limit counts back from the end there.
    int limit = query.limitRowCount;
    // Zero must become -MaxRows, as page() would walk forwards for 0. endInclusive was set from
    // the query's own limit, so the changed sign does not cut off the bound itself.
    if (period.newestFirst && limit >= 0)
        limit = limit == 0 ? -MaxRows : -limit;
    const int repTip = query.reptypedef.repTip;
    const ValueAt &valueAt = mSource.valueAt;

    if (query.contentType == 1) {
        const QList<pAlarmItem_t> alarms = selectedAlarms(query);
        return page(start, end, TagLogStepMs, limit, MaxRows, endInclusive, [&](qint64 t) {
            QList<Row> out;
            for (const pAlarmItem_t &alarm : alarms) {
                // A row marks a change between two neighbouring minutes, so the value one step
                // earlier is read as well, even from before the window. An unreadable value counts
                // as the condition not holding.
                const double before = valueAt(alarm.tagID, t - TagLogStepMs);
                const double value = valueAt(alarm.tagID, t);
                const bool was = !std::isnan(before) && AlarmEngine::conditionHolds(alarm, before);
                const bool is = !std::isnan(value) && AlarmEngine::conditionHolds(alarm, value);
                if (was == is)
                    continue;
                out.append(Row{
                    {QStringLiteral("Time"), timeText(t)},
                    {QStringLiteral("Alarm"), alarm.alarm_name},
                    {QStringLiteral("State"), is ? QStringLiteral("Triggered") : QStringLiteral("Normal")},
                    {QStringLiteral("Value"), QString::number(value)},
                    {QStringLiteral("User"), QString()},
                    {QStringLiteral("Message"), QString()}});
            }
            return out;
        });
    }
    if (query.contentType == 2) {
        return page(start, end, EventStepMs, limit, MaxRows, endInclusive, [](qint64 t) {
            // Step times are whole hours, so this is the parity of the hours since 1970. Taking it
            // from the time instead of a counter keeps logins and logouts the same on whichever
            // page shows them.
            const bool login = (t / EventStepMs) % 2 == 0;
            return QList<Row>{
                Row{{QStringLiteral("Time"), timeText(t)},
                    {QStringLiteral("User"), QStringLiteral("operator")},
                    {QStringLiteral("Event"), login ? QStringLiteral("Login") : QStringLiteral("Logout")},
                    {QStringLiteral("Details"), QStringLiteral("Hourly plant round")}}};
        });
    }

    const QList<int> tags = selectedTags(query);
    if (tags.isEmpty())
        return {};
    auto tagName = [this](int id) {
        return mSource.tagName ? mSource.tagName(id) : QString::number(id);
    };

    if (query.contentType == 3 || (repTip >= 21 && repTip <= 26)) {
        const int period = (query.reptypedef.periodTip >= 1 && query.reptypedef.periodTip <= 6)
                               ? query.reptypedef.periodTip
                               : 1;
        const qint64 unit = unitMs(period);
        const HistoryQuery history(valueAt);
        // Content type 3 with a report type outside 21 to 26 gets the average.
        const int statistic = (repTip >= 21 && repTip <= 26) ? repTip : 21;
        const QString column = statisticName(statistic);
        // Each period [t, t + unit) becomes one row per tag, stamped with its start.
        return page(start, end, unit, limit, MaxStatisticRows, endInclusive, [&](qint64 t) {
            QList<Row> out;
            for (int id : tags) {
                // The statistic the database-query texts get, over one period.
                const double value = history.aggregate(id, statistic, period, 1, t + unit);
                if (std::isnan(value) || !passes(query.datarange, value))
                    continue;
                out.append(Row{{QStringLiteral("Time"), timeText(t)},
                               {QStringLiteral("Tag"), tagName(id)},
                               {column, QString::number(value)}});
            }
            return out;
        });
    }

    // The limit counts rows, not times: with three readable tags, no range filter and a limit of
    // 10, a forward page holds three full minutes and the first tag of the fourth.
    return page(start, end, TagLogStepMs, limit, MaxRows, endInclusive, [&](qint64 t) {
        QList<Row> out;
        for (int id : tags) {
            const double value = valueAt(id, t);
            if (std::isnan(value) || !passes(query.datarange, value))
                continue;
            out.append(Row{{QStringLiteral("Time"), timeText(t)},
                           {QStringLiteral("Tag"), tagName(id)},
                           {QStringLiteral("Value"), QString::number(value)}});
        }
        return out;
    });
}

QByteArray ReportAnswer::toXml(const QList<Row> &rows)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Report"));
    for (const Row &row : rows) {
        writer.writeStartElement(QStringLiteral("Row"));
        // The index in the name, as in "c0.Time", carries the column order, since XML gives
        // attributes none, and keeps equal column names apart.
        for (int c = 0; c < row.size(); ++c)
            writer.writeAttribute(QStringLiteral("c%1.%2").arg(c).arg(row.at(c).first), row.at(c).second);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

// qCompress() puts the unpacked length in four bytes before the zlib data, so the reader needs
// qUncompress() or must skip them. A query without rows still yields a document with an empty
// "Report" element.
QByteArray ReportAnswer::answer(const ReportQueryData &query, qint64 nowMs) const
{
    return qCompress(toXml(rows(query, nowMs)));
}

} // namespace simserver
