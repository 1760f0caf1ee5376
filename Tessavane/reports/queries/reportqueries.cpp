#include "reportqueries.h"

#include "core/serverclock.h"
#include "messagehandler.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDebug>
#include <QHash>

#include <algorithm>
#include <climits>

qint64 timeUnitLength(int index)
{
    switch (index) {
    case 1:
        return 3600000LL;
    case 2:
        return 86400000LL;
    case 3:
        return 604800000LL;
    case 4:
        return 2592000000LL; // 30 days
    case 5:
        return 31556926000LL; // 365.2422 days
    default:
        return 60000LL;
    }
}

namespace {

QDateTime localAt(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QDateTime localMidnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

} // namespace

void calculateShiftMinute(qint64 &ms, int n)
{
    const QDateTime dt = localAt(ms);
    const QDateTime start(dt.date(), QTime(dt.time().hour(), dt.time().minute()), Qt::LocalTime);
    ms = start.addSecs(qint64(n) * 60).toMSecsSinceEpoch();
}

void calculateShiftHour(qint64 &ms, int n)
{
    const QDateTime dt = localAt(ms);
    const QDateTime start(dt.date(), QTime(dt.time().hour(), 0), Qt::LocalTime);
    ms = start.addSecs(qint64(n) * 3600).toMSecsSinceEpoch();
}

void calculateShiftDay(qint64 &ms, int n)
{
    ms = localMidnight(localAt(ms).date().addDays(n)).toMSecsSinceEpoch();
}

void calculateShiftWeek(qint64 &ms, int n)
{
    const QDate date = localAt(ms).date();
    const QDate monday = date.addDays(-(date.dayOfWeek() - 1));
    ms = localMidnight(monday.addDays(qint64(n) * 7)).toMSecsSinceEpoch();
}

void calculateShiftMonth(qint64 &ms, int n)
{
    const QDate date = localAt(ms).date();
    ms = localMidnight(QDate(date.year(), date.month(), 1).addMonths(n)).toMSecsSinceEpoch();
}

void calculateShiftYear(qint64 &ms, int n)
{
    const QDate date = localAt(ms).date();
    ms = localMidnight(QDate(date.year(), 1, 1).addYears(n)).toMSecsSinceEpoch();
}

bool ReportQueries::updateValidity(ReportQueryData &query, bool quiet)
{
    int reason = -1;
    switch (query.contentType) {
    case RC_ALARMLOGS:
        if (query.alarmfilter.itemIdList.isEmpty())
            reason = MessageHandler::NoTagsSelected;
        break;
    case RC_TAGLOGS: {
        const TagFilterDef &f = query.tagfilter;
        if (f.ftip == 0 && f.itemIdList.isEmpty())
            reason = MessageHandler::NoTagsSelected;
        else if ((f.ftip == 1 && f.parentChannel.isEmpty()) || (f.ftip == 2 && f.parentStation.isEmpty()) ||
                 (f.ftip == 3 && f.keywords.isEmpty()))
            reason = MessageHandler::NoCriteriaEntered;
        break;
    }
    default:
        break;
    }
    query.valid = reason < 0;
    MessageHandler::Box box;
    if (query.valid || !MessageHandler::boxFor(reason, &box))
        return query.valid;
    if (quiet)
        qWarning().noquote() << "Saved query" << query.queryname << "is not usable:" << box.text;
    else
        MessageHandler::show(MessageHandler::WarningReason(reason));
    return query.valid;
}

void ReportQueries::convertTimeDefToTimeInterval(TimeIntervalDef &def)
{
    // Relative intervals are of the server's log: by the server's clock.
    convertTimeDefToTimeInterval(def, ServerClock::instance().nowMs());
}

void ReportQueries::convertTimeDefToTimeInterval(TimeIntervalDef &def, qint64 nowMs)
{
    using Shift = void (*)(qint64 &, int);
    static const Shift shifts[] = {calculateShiftMinute, calculateShiftHour,  calculateShiftDay,
                                   calculateShiftWeek,   calculateShiftMonth, calculateShiftYear};
    switch (def.intervaltip) {
    case 0:
        def.startTime = nowMs - def.timeValue;
        def.endTime = nowMs;
        break;
    case 3:
    case 4: {
        def.startTime = def.intervaltip == 3 ? def.timeValue : nowMs;
        if (def.timePeriod < 1 || def.timePeriod > 6)
            break;
        const Shift shift = shifts[def.timePeriod - 1];
        shift(def.startTime, def.intervaltip == 3 ? 0 : int(qint32(quint32(quint64(def.timeValue)))));
        def.endTime = def.startTime;
        shift(def.endTime, 1);
        break;
    }
    default:
        break;
    }
}

TimeIntervalDef ReportQueries::fixedWindow(TimeIntervalDef def, qint64 nowMs)
{
    const bool calendarUnit = def.intervaltip == 3 || def.intervaltip == 4;
    if (def.intervaltip != 0 && !(calendarUnit && def.timePeriod >= 1 && def.timePeriod <= 6))
        return def;
    convertTimeDefToTimeInterval(def, nowMs);
    // A calendar unit ends before the next unit's first moment; between-times
    // include their end.
    if (calendarUnit)
        def.endTime -= 1;
    def.intervaltip = 2;
    return def;
}

ReportQueryData ReportQueries::collectFilterData_events(const TimeIntervalDef &interval)
{
    ReportQueryData query;
    query.contentType = RC_EVENTLOGS;
    query.alarmfilter = AlarmFilterDef();
    query.timeinterval.intervaltip = interval.intervaltip;
    query.timeinterval.startTime = interval.startTime;
    query.timeinterval.endTime = interval.endTime;
    query.timeinterval.timeValue = interval.timeValue;
    query.timeinterval.timePeriod = interval.timePeriod;
    query.reptypedef.targetDatetime = 0;
    query.reptypedef.periodTip = 0;
    query.reptypedef.repTip = 0;
    query.reptypedef.timeFactor = 0;
    query.datarange.ftip = 0;
    updateValidity(query);
    return query;
}

void ReportQueries::getSelectedTagsIntoQuery(const QAbstractItemModel *chosenTags,
                                             const QAbstractItemModel *tagModel, ReportQueryData &query)
{
    QList<int> ids;
    if (chosenTags) {
        for (int row = 0; row < chosenTags->rowCount(); ++row) {
            bool ok = false;
            const int id = chosenTags->index(row, 0).data().toString().toInt(&ok, 10);
            if (ok && id >= 0)
                ids.append(id);
        }
    }

    // Row of each tag id in the tag model, looked up once.
    QHash<int, int> rowOfTag;
    if (tagModel && tagModel->columnCount() > 13) {
        for (int row = 0; row < tagModel->rowCount(); ++row) {
            bool ok = false;
            const int id = tagModel->index(row, 0).data().toString().toInt(&ok, 10);
            if (ok && !rowOfTag.contains(id))
                rowOfTag.insert(id, row);
        }
    }

    int minFreq = 10000;
    for (int id : qAsConst(ids)) {
        const auto it = rowOfTag.constFind(id);
        if (it == rowOfTag.constEnd())
            continue;
        const int freq = tagModel->index(it.value(), 13).data().toString().toInt(nullptr, 10);
        minFreq = std::min(minFreq, freq);
    }

    query.tagfilter.ftip = 0;
    query.tagfilter.itemIdList = ids;
    query.tagfilter.parentChannel.clear();
    query.tagfilter.parentStation.clear();
    query.tagfilter.keywords.clear();
    query.reservedVal = double(minFreq);
}
