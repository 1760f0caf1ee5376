/*
 * Turns a report query into JSON text and back. Writing runs from toJsonString() through
 * writeToJson(); reading runs from fromJsonString() through fromJson(), which overwrites the
 * members it knows one by one. The small helpers at the top absorb bad values: one of the wrong
 * type becomes 0 or an empty text instead of stopping the read. Only a text that does not yield a
 * JSON object is refused as a whole, and valid records which of the two happened.
 */
#include "QorvexApi/user/reportquerydata.h"
#include "QorvexApi/message/jsontext.h"
#include "QorvexApi/message/servertime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

namespace msg = vorn::ruvo::msg;

// A query's date, before 1970 as well as after, as far as the calendar
// reaches; one beyond it is no time.
qint64 queryTime(qint64 ms)
{
    return msg::isSpanMs(ms) ? ms : msg::NoTimeMs;
}

// A JSON number with a whole value that an int can hold; anything else is 0
// (an out-of-range number must not reach an int conversion).
int wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // 3.0 gives 3, while 2.5 and 3000000000 give 0. The finite test comes first, and the range
    // test must precede the cast, because casting a double outside int's range is undefined.
    if (!std::isfinite(d) || std::floor(d) != d || d < INT_MIN || d > INT_MAX)
        return 0;
    return static_cast<int>(d);
}

double realNumber(const QJsonValue &v)
{
    return v.isDouble() ? v.toDouble() : 0.0;
}

float narrowed(double d)
{
    // Converting a double beyond float's range is undefined, so such values become infinity with
    // the same sign: 1e39 gives +infinity and -1e39 gives -infinity, as FLT_MAX is about 3.4e38.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
        return d > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(d);
}

QString text(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

// 64-bit values travel as decimal strings so no JSON reader rounds them.
QJsonValue decimal(qint64 n)
{
    // A JSON number is commonly read as a double, which is exact only up to 2^53: 9007199254740993
    // would come back as 9007199254740992.
    return QString::number(n);
}

qint64 fromDecimal(const QJsonValue &v)
{
    // A plain JSON number is not accepted here: "5" gives 5, but 5 without quotes gives 0.
    if (!v.isString())
        return 0;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok, 10);
    // Trailing characters make the whole conversion fail, so "12ab" gives 0 and not 12.
    return ok ? n : 0;
}

QJsonArray idArray(const QList<int> &ids)
{
    QJsonArray a;
    for (int id : ids)
        a.append(id);
    return a;
}

QList<int> idList(const QJsonValue &v)
{
    QList<int> ids;
    const QJsonArray a = v.toArray(); // empty when absent or not an array
    ids.reserve(a.size());
    for (const QJsonValue &e : a)
        ids.append(wholeNumber(e));
    return ids;
}

QJsonObject nested(const QJsonObject &json, const char *key)
{
    return json.value(QLatin1String(key)).toObject(); // empty when absent or not an object
}

} // namespace

// Adds to the caller's object, so keys with other names already in it survive. Key names must
// match those in fromJson() exactly, since a mismatch raises no error and just reads back as 0 or
// empty.
void ReportQueryData::writeToJson(QJsonObject &json) const
{
    json[QStringLiteral("queryname")] = queryname;
    json[QStringLiteral("contentType")] = contentType;
    json[QStringLiteral("reservedVal")] = reservedVal;
    json[QStringLiteral("limitRowCount")] = limitRowCount;
    json[QStringLiteral("vtype")] = vtype;

    QJsonObject rt;
    rt[QStringLiteral("periodTip")] = reptypedef.periodTip;
    rt[QStringLiteral("repTip")] = reptypedef.repTip;
    rt[QStringLiteral("targetDatetime")] = decimal(reptypedef.targetDatetime);
    rt[QStringLiteral("timeFactor")] = reptypedef.timeFactor;
    json[QStringLiteral("reptypedef")] = rt;

    QJsonObject ti;
    ti[QStringLiteral("intervaltip")] = timeinterval.intervaltip;
    ti[QStringLiteral("startTime")] = decimal(timeinterval.startTime);
    ti[QStringLiteral("endTime")] = decimal(timeinterval.endTime);
    ti[QStringLiteral("timeValue")] = decimal(timeinterval.timeValue);
    ti[QStringLiteral("timePeriod")] = decimal(timeinterval.timePeriod);
    json[QStringLiteral("timeinterval")] = ti;

    QJsonObject dr;
    dr[QStringLiteral("ftip")] = datarange.ftip;
    // Each float is exactly representable as a double, so a finite bound comes back from
    // narrowed() unchanged.
    dr[QStringLiteral("higherBound")] = double(datarange.higherBound);
    dr[QStringLiteral("lowerBound")] = double(datarange.lowerBound);
    dr[QStringLiteral("limitVal")] = double(datarange.limitVal);
    json[QStringLiteral("datarange")] = dr;

    QJsonObject tf;
    tf[QStringLiteral("ftip")] = tagfilter.ftip;
    tf[QStringLiteral("parentChannel")] = tagfilter.parentChannel;
    tf[QStringLiteral("parentStation")] = tagfilter.parentStation;
    tf[QStringLiteral("keywords")] = tagfilter.keywords;
    tf[QStringLiteral("itemIdList")] = idArray(tagfilter.itemIdList);
    json[QStringLiteral("tagfilter")] = tf;

    QJsonObject af;
    af[QStringLiteral("alarmclass")] = alarmfilter.alarmclass;
    af[QStringLiteral("itemIdList")] = idArray(alarmfilter.itemIdList);
    json[QStringLiteral("alarmfilter")] = af;
}

// Missing keys reset their members and do not keep the old values, so the result depends on the
// JSON alone. valid is left untouched; fromJsonString() looks after it.
void ReportQueryData::fromJson(const QJsonObject &json)
{
    queryname = text(json.value(QLatin1String("queryname")));
    contentType = wholeNumber(json.value(QLatin1String("contentType")));
    reservedVal = realNumber(json.value(QLatin1String("reservedVal")));
    limitRowCount = wholeNumber(json.value(QLatin1String("limitRowCount")));
    vtype = wholeNumber(json.value(QLatin1String("vtype")));

    const QJsonObject rt = nested(json, "reptypedef");
    reptypedef.periodTip = wholeNumber(rt.value(QLatin1String("periodTip")));
    reptypedef.repTip = wholeNumber(rt.value(QLatin1String("repTip")));
    // Saved and linked queries come from outside: their times get a time's
    // range, so nothing computed from them overflows.
    reptypedef.targetDatetime = queryTime(fromDecimal(rt.value(QLatin1String("targetDatetime"))));
    reptypedef.timeFactor = wholeNumber(rt.value(QLatin1String("timeFactor")));

    const QJsonObject ti = nested(json, "timeinterval");
    timeinterval.intervaltip = wholeNumber(ti.value(QLatin1String("intervaltip")));
    timeinterval.startTime = queryTime(fromDecimal(ti.value(QLatin1String("startTime"))));
    timeinterval.endTime = queryTime(fromDecimal(ti.value(QLatin1String("endTime"))));
    timeinterval.timeValue = msg::rangedSpanMs(fromDecimal(ti.value(QLatin1String("timeValue"))));
    const qint64 period = fromDecimal(ti.value(QLatin1String("timePeriod")));
    // Written as a 64-bit decimal but held to int's range on reading: "3000000000" exceeds
    // 2147483647 and gives 0, where a bare cast would give an unrelated number.
    timeinterval.timePeriod = (period >= INT_MIN && period <= INT_MAX) ? int(period) : 0;

    const QJsonObject dr = nested(json, "datarange");
    datarange.ftip = wholeNumber(dr.value(QLatin1String("ftip")));
    datarange.higherBound = narrowed(realNumber(dr.value(QLatin1String("higherBound"))));
    datarange.lowerBound = narrowed(realNumber(dr.value(QLatin1String("lowerBound"))));
    datarange.limitVal = narrowed(realNumber(dr.value(QLatin1String("limitVal"))));

    const QJsonObject tf = nested(json, "tagfilter");
    tagfilter.ftip = wholeNumber(tf.value(QLatin1String("ftip")));
    tagfilter.parentChannel = text(tf.value(QLatin1String("parentChannel")));
    tagfilter.parentStation = text(tf.value(QLatin1String("parentStation")));
    tagfilter.keywords = text(tf.value(QLatin1String("keywords")));
    tagfilter.itemIdList = idList(tf.value(QLatin1String("itemIdList")));

    const QJsonObject af = nested(json, "alarmfilter");
    alarmfilter.alarmclass = text(af.value(QLatin1String("alarmclass")));
    alarmfilter.itemIdList = idList(af.value(QLatin1String("itemIdList")));
}

QString ReportQueryData::toJsonString() const
{
    QJsonObject json;
    writeToJson(json);
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
}

bool ReportQueryData::fromJsonString(const QString &jsonText)
{
    // Cleared before parsing, so a failed read leaves the object marked invalid while its other
    // members keep their earlier values. The text "{}" is an object and succeeds, with the members
    // at 0 or empty where their keys are missing.
    valid = false;
    const QJsonDocument doc = JsonText::read(jsonText);
    if (!doc.isObject())
        return false;
    fromJson(doc.object());
    valid = true;
    return true;
}

bool ReportQueryData::fitsOnWire() const
{
    // Counts UTF-8 bytes, not characters, so a letter such as "ş" takes two. The text measured is
    // the indented form, whose spaces and line breaks count as well.
    return toJsonString().toUtf8().size() <= MaxWireTextBytes;
}
