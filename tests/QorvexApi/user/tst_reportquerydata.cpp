// The JSON form of the report query record, as the server and the saved
// queries hold it.

#include "QorvexApi/user/reportquerydata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <limits>

namespace {

// The text is parsed again, so the checks look at what a reader of the saved form would find. Text
// that holds no JSON object gives an empty one here, and the lookups then yield undefined values
// that fail the comparisons.
QJsonObject objectOf(const ReportQueryData &q)
{
    return QJsonDocument::fromJson(q.toJsonString().toUtf8()).object();
}

// The members valid, reservedInt and alarmfilter.filterKind stay as the constructor sets them,
// because they have no place in the text.
ReportQueryData everythingSet()
{
    ReportQueryData q;
    q.queryname = QStringLiteral("Haftalık \"özet\"");
    q.contentType = 2;
    q.reptypedef = {3, 22, 4, 1700000000000LL};
    // The start time lies in 1916, within the calendar, while the end time and the span take the
    // two ends of the 64-bit range. The lowest value is written as a subtraction because
    // 9223372036854775808 does not fit a long long before the minus sign applies.
    q.timeinterval = {1, -1700000000000LL, 9223372036854775807LL, -9223372036854775807LL - 1, 6};
    q.tagfilter.ftip = 3;
    q.tagfilter.itemIdList = {3, 1, 2};
    q.tagfilter.parentChannel = QStringLiteral("C");
    q.tagfilter.parentStation = QStringLiteral("S");
    q.tagfilter.keywords = QStringLiteral("k1 k2");
    q.alarmfilter.itemIdList = {-1, 0};
    q.alarmfilter.alarmclass = QStringLiteral("General");
    q.datarange = {5, 0.1f, -1.25f, 3.4e38f};
    q.reservedVal = 0.5;
    q.limitRowCount = 10000;
    q.vtype = 1;
    return q;
}

} // namespace

class TestReportQueryData : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecord()
    {
        const QJsonObject o = objectOf(ReportQueryData());
        // The fallback -9 tells a missing key from a stored number.
        QCOMPARE(o.value("timeinterval").toObject().value("intervaltip").toInt(-9), 2);
        QCOMPARE(o.value("reservedVal").toDouble(), -1.0);
        QCOMPARE(o.value("vtype").toInt(-9), 0);
        // A JSON number 0 does not equal the text "0", so this fixes the type of these keys as
        // well as their value.
        for (const char *key : {"startTime", "endTime", "timeValue", "timePeriod"})
            QCOMPARE(o.value("timeinterval").toObject().value(key), QJsonValue(QStringLiteral("0")));
        QCOMPARE(o.value("reptypedef").toObject().value("targetDatetime"), QJsonValue(QStringLiteral("0")));
        // An absent key reads as undefined, which differs from an empty array, so the key must be
        // written even when the list is empty.
        QCOMPARE(o.value("tagfilter").toObject().value("itemIdList"), QJsonValue(QJsonArray()));
        QCOMPARE(o.value("alarmfilter").toObject().value("itemIdList"), QJsonValue(QJsonArray()));
        QCOMPARE(o.value("queryname"), QJsonValue(QString()));
        // Memory-only members stay out of the text.
        QVERIFY(!o.contains("valid"));
        QVERIFY(!o.contains("reservedInt"));
        QVERIFY(!o.value("alarmfilter").toObject().contains("filterKind"));
    }

    // 64-bit values travel as decimal strings, so none is rounded through a
    // double; everything else comes back equal, the memory-only members keep
    // the target's values and valid becomes true.
    void roundTrip()
    {
        const ReportQueryData sent = everythingSet();
        const QString text = sent.toJsonString();
        // The quotes belong to the searched text. As a bare number the value would pass through a
        // double, which can only hold it as 9223372036854775808.
        QVERIFY(text.contains(QStringLiteral("\"9223372036854775807\"")));
        QVERIFY(text.contains(QStringLiteral("\"-9223372036854775808\"")));
        QVERIFY(text.contains(QStringLiteral("\"6\""))); // the time unit as a string too

        ReportQueryData target;
        target.alarmfilter.filterKind = 1;
        target.reservedInt = 42;
        QVERIFY(target.fromJsonString(text));
        // Only the two extreme values need correcting below. The start time is negative too, yet
        // it comes back unchanged.
        ReportQueryData expected = sent;
        // Times beyond the calendar read as not set; a span beyond it as none.
        expected.timeinterval.endTime = -1;
        expected.timeinterval.timeValue = 0;
        expected.valid = true;
        expected.alarmfilter.filterKind = 1;
        expected.reservedInt = 42;
        QCOMPARE(target, expected);
        QCOMPARE(target.datarange.limitVal, 0.1f);
    }

    // Wrong JSON types and unparsable decimal strings read as 0 or empty;
    // absent keys do not bring back the constructor's defaults.
    void lenientReading_data()
    {
        // Each row's member names an entry of the map in lenientReading(), and expected has the
        // type stored there: 64-bit for whole numbers, double for real ones, or a text or a list.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("expected");

        // The time is a plausible one, but as a JSON number it has the wrong type for this key and
        // is dropped to 0.
        QTest::newRow("time as a number")
            << QByteArray(R"({"timeinterval":{"startTime":1700000000000}})") << "startTime" << QVariant(0LL);
        QTest::newRow("unit as decimal text")
            << QByteArray(R"({"timeinterval":{"timePeriod":"3"}})") << "timePeriod" << QVariant(3LL);
        QTest::newRow("negative decimal text")
            << QByteArray(R"({"reptypedef":{"targetDatetime":"-1"}})") << "targetDatetime" << QVariant(-1LL);
        QTest::newRow("time beyond the calendar")
            << QByteArray(R"({"timeinterval":{"endTime":"9223372036854775807"}})") << "endTime"
            << QVariant(-1LL);
        QTest::newRow("time before the calendar")
            << QByteArray(R"({"timeinterval":{"startTime":"-9223372036854775808"}})") << "startTime"
            << QVariant(-1LL);
        // About 58 days before 1970. A negative time is a real time and must not be mistaken for
        // one that is not set.
        QTest::newRow("time before 1970") << QByteArray(R"({"timeinterval":{"startTime":"-5000000000"}})")
                                          << "startTime" << QVariant(-5000000000LL);
        // This is 9999-12-31 23:59:59.999 UTC in milliseconds, and it must come back unchanged.
        QTest::newRow("last time of the calendar")
            << QByteArray(R"({"reptypedef":{"targetDatetime":"253402300799999"}})") << "targetDatetime"
            << QVariant(253402300799999LL);
        QTest::newRow("span beyond the calendar")
            << QByteArray(R"({"timeinterval":{"timeValue":"-9223372036854775808"}})") << "timeValue"
            << QVariant(0LL);
        // Small negative spans are kept; only those beyond the calendar fall to 0, as in the row
        // before.
        QTest::newRow("units back from now")
            << QByteArray(R"({"timeinterval":{"timeValue":"-3"}})") << "timeValue" << QVariant(-3LL);
        // The leading digits are not used on their own: the result is 0 and not 12.
        QTest::newRow("decimal text not whole")
            << QByteArray(R"({"timeinterval":{"endTime":"12x"}})") << "endTime" << QVariant(0LL);
        // The constructor sets 2 here, so 0 proves that the absent object was read as empty and
        // not skipped.
        QTest::newRow("no time interval") << QByteArray("{}") << "intervaltip" << QVariant(0LL);
        QTest::newRow("time interval not an object")
            << QByteArray(R"({"timeinterval":[1]})") << "intervaltip" << QVariant(0LL);
        QTest::newRow("no reserved value") << QByteArray("{}") << "reservedVal" << QVariant(0.0);
        // A fraction is neither cut to 1 nor rounded to 2.
        QTest::newRow("number not whole")
            << QByteArray(R"({"contentType":1.5})") << "contentType" << QVariant(0LL);
        QTest::newRow("number out of range")
            << QByteArray(R"({"limitRowCount":1e30})") << "limitRowCount" << QVariant(0LL);
        // Unlike the whole numbers above, a float too large for its type becomes infinity and not
        // 0.
        QTest::newRow("float out of range") << QByteArray(R"({"datarange":{"limitVal":1e300}})") << "limitVal"
                                            << QVariant(double(std::numeric_limits<float>::infinity()));
        QTest::newRow("text of another type")
            << QByteArray(R"({"queryname":5})") << "queryname" << QVariant(QString());
        // Elements that are not whole numbers become 0 instead of being left out, so the list
        // keeps its length and positions: 5, "x", 2.5 gives 5, 0, 0.
        QTest::newRow("id list of mixed values") << QByteArray(R"({"tagfilter":{"itemIdList":[5,"x",2.5]}})")
                                                 << "itemIdList" << QVariant(QVariantList{5, 0, 0});
        // The target starts with 99 and 98 in this list, so an absent key has to clear it.
        QTest::newRow("id list absent")
            << QByteArray(R"({"tagfilter":{}})") << "itemIdList" << QVariant(QVariantList{});
    }

    void lenientReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, member);
        QFETCH(QVariant, expected);

        ReportQueryData q;
        q.tagfilter.itemIdList = {99, 98}; // replaced, not appended to
        q.queryname = QStringLiteral("old");
        // Members of the wrong type do not make the reading fail; it succeeds as long as the text
        // is a JSON object.
        QVERIFY(q.fromJsonString(QString::fromUtf8(json)));
        QVERIFY(q.valid);

        QVariantList ids;
        for (int id : q.tagfilter.itemIdList)
            ids << id;
        // The map is filled for every row and only the named member is compared, so a new row may
        // need a new entry here.
        const QMap<QString, QVariant> actual{
            {"startTime", qint64(q.timeinterval.startTime)},
            {"timePeriod", qint64(q.timeinterval.timePeriod)},
            {"endTime", qint64(q.timeinterval.endTime)},
            {"timeValue", qint64(q.timeinterval.timeValue)},
            {"targetDatetime", qint64(q.reptypedef.targetDatetime)},
            {"intervaltip", qint64(q.timeinterval.intervaltip)},
            {"reservedVal", q.reservedVal},
            {"contentType", qint64(q.contentType)},
            {"limitRowCount", qint64(q.limitRowCount)},
            {"limitVal", double(q.datarange.limitVal)},
            {"queryname", q.queryname},
            {"itemIdList", ids},
        };
        // Without this check a misspelt member would be compared as an invalid variant, and the
        // failure would point at the wrong cause.
        QVERIFY(actual.contains(member));
        QCOMPARE(actual.value(member), expected);
    }

    void notAnObject_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("array") << "[1, 2]";
        QTest::newRow("empty") << "";
        QTest::newRow("not json") << "{\"queryname\": ";
        QTest::newRow("number") << "5";
    }

    void notAnObject()
    {
        QFETCH(QString, text);
        // The target starts full and valid, so a reader that cleared or filled members before
        // finding out that the text is no object would be noticed.
        ReportQueryData q = everythingSet();
        q.valid = true;
        QVERIFY(!q.fromJsonString(text));
        ReportQueryData expected = everythingSet();
        QCOMPARE(q, expected); // only valid changed, to false
    }

    void writeToJsonKeepsOtherKeys()
    {
        // The object already holds one key the record does not know and one it writes itself, to
        // show that the first survives and the second is replaced, not merged.
        QJsonObject o;
        o.insert("extra", 1);
        o.insert("tagfilter", QJsonObject{{"stale", true}});
        ReportQueryData().writeToJson(o);
        QCOMPARE(o.value("extra").toInt(), 1);
        QVERIFY(!o.value("tagfilter").toObject().contains("stale")); // nested objects are written whole
    }
};

// No application object is created, as nothing here needs an event loop. The moc output is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_APPLESS_MAIN(TestReportQueryData)
#include "tst_reportquerydata.moc"
