#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// Aggregation of a report answer.
struct ReportTypeDef
{
    int periodTip = 0; // 1 minute .. 6 year
    int repTip = 0;    // 0 raw, 21..26 aggregates, 28 chart trends
    int timeFactor = 0;
    qint64 targetDatetime = 0; // ms since 1970

    friend bool operator==(const ReportTypeDef &a, const ReportTypeDef &b)
    {
        return a.periodTip == b.periodTip && a.repTip == b.repTip && a.timeFactor == b.timeFactor &&
               a.targetDatetime == b.targetDatetime;
    }
};

// Time range of a query.
struct TimeIntervalDef
{
    int intervaltip = 2;  // 0 last, 1 older than, 2 between, 3 unit holding a date, 4 shifted unit
    qint64 startTime = 0; // ms since 1970 (UTC)
    qint64 endTime = 0;
    qint64 timeValue = 0;
    int timePeriod = 0; // 1 minute .. 6 year

    friend bool operator==(const TimeIntervalDef &a, const TimeIntervalDef &b)
    {
        return a.intervaltip == b.intervaltip && a.startTime == b.startTime && a.endTime == b.endTime &&
               a.timeValue == b.timeValue && a.timePeriod == b.timePeriod;
    }
};

// Which tags a query covers.
struct TagFilterDef
{
    TagFilterDef() = default;
    TagFilterDef(const TagFilterDef &) = default;
    TagFilterDef &operator=(const TagFilterDef &) = default;
    ~TagFilterDef() = default;

    int ftip = 0; // 0 listed ids, 1 channel, 2 station, 3 keywords
    QList<int> itemIdList;
    QString parentChannel;
    QString parentStation;
    QString keywords;

    friend bool operator==(const TagFilterDef &a, const TagFilterDef &b)
    {
        return a.ftip == b.ftip && a.itemIdList == b.itemIdList && a.parentChannel == b.parentChannel &&
               a.parentStation == b.parentStation && a.keywords == b.keywords;
    }
};

// Which alarms a query covers.
struct AlarmFilterDef
{
    int filterKind = 0; // 0 listed ids, 1 alarm class; kept in memory only
    QList<int> itemIdList;
    QString alarmclass;

    friend bool operator==(const AlarmFilterDef &a, const AlarmFilterDef &b)
    {
        return a.filterKind == b.filterKind && a.itemIdList == b.itemIdList && a.alarmclass == b.alarmclass;
    }
};

// Value condition on the logged values.
struct DataRangeDef
{
    int ftip = 0; // 0 none, 1 ==, 2 <, 3 >, 4 inside, 5 outside, 6 !=
    float limitVal = 0.0f;
    float lowerBound = 0.0f;
    float higherBound = 0.0f;

    friend bool operator==(const DataRangeDef &a, const DataRangeDef &b)
    {
        return a.ftip == b.ftip && a.limitVal == b.limitVal && a.lowerBound == b.lowerBound &&
               a.higherBound == b.higherBound;
    }
};

// One query against the server's logged history. Travels as JSON text and is
// also the stored form of saved queries.
class ReportQueryData
{
public:
    // A wire string holds at most this many bytes of UTF-8.
    static constexpr int MaxWireTextBytes = 32767;

    ReportQueryData() = default;
    ReportQueryData(const ReportQueryData &) = default;
    ReportQueryData &operator=(const ReportQueryData &) = default;
    ~ReportQueryData() = default;

    void writeToJson(QJsonObject &json) const;
    void fromJson(const QJsonObject &json);
    QString toJsonString() const;
    bool fromJsonString(const QString &text);

    // False when the JSON text is too long for one wire string; such a query
    // cannot be sent and the sender must report that to its caller.
    bool fitsOnWire() const;

    QString queryname;
    int contentType = 0; // 0 tag logs, 1 alarm logs, 2 event logs, 3 tag statistics
    ReportTypeDef reptypedef;
    TimeIntervalDef timeinterval;
    TagFilterDef tagfilter;
    AlarmFilterDef alarmfilter;
    DataRangeDef datarange;
    double reservedVal = -1.0;
    int limitRowCount = 0;
    int vtype = 0; // 0 table, 1 chart
    bool valid = false;
    int reservedInt = 0;

    friend bool operator==(const ReportQueryData &a, const ReportQueryData &b)
    {
        return a.queryname == b.queryname && a.contentType == b.contentType && a.reptypedef == b.reptypedef &&
               a.timeinterval == b.timeinterval && a.tagfilter == b.tagfilter &&
               a.alarmfilter == b.alarmfilter && a.datarange == b.datarange &&
               a.reservedVal == b.reservedVal && a.limitRowCount == b.limitRowCount && a.vtype == b.vtype &&
               a.valid == b.valid && a.reservedInt == b.reservedInt;
    }
    friend bool operator!=(const ReportQueryData &a, const ReportQueryData &b) { return !(a == b); }
};

Q_DECLARE_METATYPE(ReportQueryData)
