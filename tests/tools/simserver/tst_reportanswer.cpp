/*
 * Checks how a report query becomes a period of time and then rows, using a made-up plant whose
 * values follow from the clock, so that expected rows can be worked out by hand. QueryPeriod is
 * tested alone first in its own table, and ReportAnswer is then tested through its rows and
 * through its packed answer. The current time is passed in as an argument, which keeps results
 * independent of the day the test runs. Expected texts and inputs both use local time.
 */
#include "queryperiod.h"
#include "reportanswer.h"

#include <QDateTime>
#include <QDomDocument>
#include <QtTest>

// QTest keeps table cells as QVariant, so a record type used as a column has to be known to the
// meta-type system.
Q_DECLARE_METATYPE(TimeIntervalDef)

using simserver::QueryPeriod;
using simserver::ReportAnswer;

namespace {

const qint64 kBase = QDateTime(QDate(2024, 3, 5), QTime(10, 0)).toMSecsSinceEpoch();

// Tag 1 counts the minutes since kBase; tag 2 is its negative; tag 3 is not readable.
ReportAnswer::Source plant()
{
    ReportAnswer::Source source;
    source.tagIds = {1, 2};
    source.valueAt = [](int tagId, qint64 t) {
        // The division is on integers, so a value holds for its whole minute: 10:30:59 still gives
        // 30.
        const double minutes = double((t - kBase) / 60000);
        if (tagId == 1)
            return minutes;
        if (tagId == 2)
            return -minutes;
        return std::numeric_limits<double>::quiet_NaN();
    };
    source.tagName = [](int tagId) {
        return QStringLiteral("Tag%1").arg(tagId);
    };
    pAlarmItem_t high;
    high.Id = 1;
    high.alarm_name = QStringLiteral("High");
    high.tagID = 1;
    high.comp_type = 0; // greater than
    // The comparison is strict: the 30 reached at 10:30 does not raise the alarm, the 31 at 10:31
    // does.
    high.limitVal = 30;
    source.alarms = {high};
    return source;
}

// Builds a query for an explicit start and end (interval kind 2). The sign of limit picks the
// side: positive counts from the start, negative from the end, and 0 sets no limit.
ReportQueryData query(int contentType, qint64 start, qint64 end, int limit, QList<int> tags = {1})
{
    ReportQueryData q;
    q.contentType = contentType;
    q.timeinterval.intervaltip = 2;
    q.timeinterval.startTime = start;
    q.timeinterval.endTime = end;
    q.limitRowCount = limit;
    q.tagfilter.itemIdList = tags;
    return q;
}

} // namespace

// QtTest runs each private slot and feeds it the rows of the slot with the same name plus _data,
// so the two names must change together.
class TestReportAnswer : public QObject
{
    Q_OBJECT
private slots:
    void paging_data();
    void paging();
    void contentKinds_data();
    void contentKinds();
    void answerIsPackedRows();
    void periodOfEachKind_data();
    void periodOfEachKind();
    void rowsStayInTheAskedPeriod_data();
    void rowsStayInTheAskedPeriod();
};

namespace {

const QString kTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

qint64 at(const QString &text)
{
    return QDateTime::fromString(text, kTimeFormat).toMSecsSinceEpoch();
}

// The meaning of value depends on kind: a length for 0 and 1, a date for 3, a shift for 4. Kind 2
// uses start and end instead.
TimeIntervalDef interval(int kind, qint64 value, int unit = 0, qint64 start = 0, qint64 end = 0)
{
    TimeIntervalDef def;
    def.intervaltip = kind;
    def.timeValue = value;
    def.timePeriod = unit;
    def.startTime = start;
    def.endTime = end;
    return def;
}

} // namespace

// The stretch each interval kind names, as the client's forms fill the record: lengths in
// milliseconds, dates in milliseconds, shifts as counts of units (local calendar).
void TestReportAnswer::periodOfEachKind_data()
{
    QTest::addColumn<TimeIntervalDef>("def");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("start"); // empty: the period is empty
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("endInclusive");
    const qint64 hour = 3600 * 1000;
    const qint64 day = 24 * hour;
    const QString now = QStringLiteral("05.03.2024 12:30:00"); // a Tuesday
    // The length is already in milliseconds, so unit 2 must not scale it again: 12:30 less 24
    // hours is 12:30 the day before.
    QTest::newRow("within the last 24 hours") << interval(0, 24 * hour, 2) << now << "04.03.2024 12:30:00"
                                              << "05.03.2024 12:30:00" << true;
    QTest::newRow("within the last 1 day") << interval(0, day, 3) << now << "04.03.2024 12:30:00"
                                           << "05.03.2024 12:30:00" << true;
    // A zero length gives an empty period, not the single instant now.
    QTest::newRow("within the last 0 ms") << interval(0, 0, 1) << now << ""
                                          << "" << true;
    // This period has no lower bound, so the start is left blank while the end is set; the end
    // itself is excluded.
    QTest::newRow("more than 2 hours ago") << interval(1, 2 * hour) << now << ""
                                           << "05.03.2024 10:30:00" << false;
    QTest::newRow("between") << interval(2, 0, 0, at("01.03.2024 08:00:00"), at("02.03.2024 09:00:00")) << now
                             << "01.03.2024 08:00:00"
                             << "02.03.2024 09:00:00" << true;
    QTest::newRow("between, reversed")
        << interval(2, 0, 0, at("02.03.2024 09:00:00"), at("01.03.2024 08:00:00")) << now << ""
        << "" << true;
    // The end is cut back to now, from 6 March 12:00 to 5 March 12:30.
    QTest::newRow("between, reaching the future")
        << interval(2, 0, 0, at("05.03.2024 12:00:00"), at("06.03.2024 12:00:00")) << now
        << "05.03.2024 12:00:00"
        << "05.03.2024 12:30:00" << true;
    // The date is rounded down to its unit and the period runs to the next boundary, which is
    // excluded: 07:08:09 gives 07:08:00 up to 07:09:00.
    QTest::newRow("on minute") << interval(3, at("04.03.2024 07:08:09"), 1) << now << "04.03.2024 07:08:00"
                               << "04.03.2024 07:09:00" << false;
    QTest::newRow("on hour") << interval(3, at("04.03.2024 07:08:09"), 2) << now << "04.03.2024 07:00:00"
                             << "04.03.2024 08:00:00" << false;
    QTest::newRow("on day") << interval(3, at("04.03.2024 07:08:09"), 3) << now << "04.03.2024 00:00:00"
                            << "05.03.2024 00:00:00" << false;
    // Weeks begin on Monday, so Sunday 3 March belongs to the week that began on 26 February.
    QTest::newRow("on the week of a Sunday")
        << interval(3, at("03.03.2024 18:00:00"), 4) << now << "26.02.2024 00:00:00"
        << "04.03.2024 00:00:00" << false;
    QTest::newRow("on February of a leap year")
        << interval(3, at("29.02.2024 10:00:00"), 5) << now << "01.02.2024 00:00:00"
        << "01.03.2024 00:00:00" << false;
    QTest::newRow("on year, 31 December")
        << interval(3, at("31.12.2023 23:59:00"), 6) << now << "01.01.2023 00:00:00"
        << "01.01.2024 00:00:00" << false;
    // Shifts count whole calendar units from the one holding now: at 12:30 the current hour begins
    // at 12:00, so -1 gives 11:00 to 12:00.
    QTest::newRow("previous hour") << interval(4, -1, 2) << now << "05.03.2024 11:00:00"
                                   << "05.03.2024 12:00:00" << false;
    // The current unit is not over yet, so it ends at now, and now is included.
    QTest::newRow("this day, up to now") << interval(4, 0, 3) << now << "05.03.2024 00:00:00"
                                         << "05.03.2024 12:30:00" << true;
    QTest::newRow("previous month on 15 March") << interval(4, -1, 5) << "15.03.2024 09:00:00"
                                                << "01.02.2024 00:00:00"
                                                << "01.03.2024 00:00:00" << false;
    // The current week began on 4 March; two weeks earlier is 19 February.
    QTest::newRow("two weeks back") << interval(4, -2, 4) << now << "19.02.2024 00:00:00"
                                    << "26.02.2024 00:00:00" << false;
    QTest::newRow("unknown unit") << interval(3, at("04.03.2024 07:08:09"), 9) << now << ""
                                  << "" << true;
    QTest::newRow("unknown kind") << interval(7, hour, 2) << now << ""
                                  << "" << true;
    // Such a shift would overflow date arithmetic, so a bounded one is expected: 1824 is 200 years
    // before 2024.
    QTest::newRow("hostile shift") << interval(4, std::numeric_limits<qint64>::min(), 6) << now
                                   << "01.01.1824 00:00:00"
                                   << "01.01.1825 00:00:00" << false;
}

void TestReportAnswer::periodOfEachKind()
{
    QFETCH(TimeIntervalDef, def);
    QFETCH(QString, now);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, endInclusive);
    const QueryPeriod period = QueryPeriod::resolve(def, at(now));
    // A blank end, not a blank start, marks the rows that expect an empty period; endInclusive is
    // not compared for them.
    if (end.isEmpty()) {
        QVERIFY(period.isEmpty());
        return;
    }
    QVERIFY(!period.isEmpty());
    if (!start.isEmpty())
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(period.startMs).toString(kTimeFormat), start);
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(period.endMs).toString(kTimeFormat), end);
    QCOMPARE(period.endInclusive, endInclusive);
}

// Every report kind answers from the asked period only, whatever the interval kind.
void TestReportAnswer::rowsStayInTheAskedPeriod_data()
{
    QTest::addColumn<int>("contentType");
    QTest::addColumn<TimeIntervalDef>("def");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    const qint64 hour = 3600 * 1000;
    // now: 05.03.2024 12:00:00
    QTest::newRow("tags, within the last 2 hours")
        << 0 << interval(0, 2 * hour, 2) << 0 << 121 << "05.03.2024 10:00:00"
        << "05.03.2024 12:00:00";
    // The excluded end leaves out the next midnight, so the day has 24 * 60 = 1440 rows.
    QTest::newRow("tags, on a day") << 0 << interval(3, at("04.03.2024 15:30:00"), 3) << 10000 << 1440
                                    << "04.03.2024 00:00:00"
                                    << "04.03.2024 23:59:00";
    QTest::newRow("tags, previous hour") << 0 << interval(4, -1, 2) << 10000 << 60 << "05.03.2024 11:00:00"
                                         << "05.03.2024 11:59:00";
    // Events fall on the full hour and 11:00 is excluded. With no start to count from, a positive
    // limit takes the newest rows, still listed oldest first: 08:00, 09:00, 10:00.
    QTest::newRow("events, more than 1 hour ago: the newest")
        << 2 << interval(1, hour) << 3 << 3 << "05.03.2024 08:00:00"
        << "05.03.2024 10:00:00";
    QTest::newRow("events, within the last 3 hours")
        << 2 << interval(0, 3 * hour) << 0 << 4 << "05.03.2024 09:00:00"
        << "05.03.2024 12:00:00";
    QTest::newRow("alarms, this day") << 1 << interval(4, 0, 3) << 500 << 1 << "05.03.2024 10:31:00"
                                      << "05.03.2024 10:31:00";
    // Tag 1 is negative before kBase, so the alarm cannot rise on the previous day.
    QTest::newRow("alarms, previous day") << 1 << interval(4, -1, 3) << 500 << 0 << ""
                                          << "";
}

void TestReportAnswer::rowsStayInTheAskedPeriod()
{
    QFETCH(int, contentType);
    QFETCH(TimeIntervalDef, def);
    QFETCH(int, limit);
    QFETCH(int, rows);
    QFETCH(QString, first);
    QFETCH(QString, last);
    ReportQueryData q = query(contentType, 0, 0, limit);
    q.timeinterval = def;
    // Names the plant's alarm explicitly; contentKinds leaves this filter empty and still expects
    // the alarm row.
    q.alarmfilter.itemIdList = {1};
    const auto result = ReportAnswer(plant()).rows(q, kBase + 2 * 3600 * 1000);
    QCOMPARE(result.size(), rows);
    // first() and last() must not be called on an empty list. The first cell of a row holds its
    // time.
    if (rows > 0) {
        QCOMPARE(result.first().first().second, first);
        QCOMPARE(result.last().first().second, last);
    }
}

void TestReportAnswer::paging_data()
{
    QTest::addColumn<ReportQueryData>("q");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    const qint64 hour = 3600 * 1000;
    QTest::newRow("first N from start") << query(0, kBase, kBase + hour, 5) << 5 << "05.03.2024 10:00:00"
                                        << "05.03.2024 10:04:00";
    // Counting back starts before the end, giving 10:57, 10:58 and 10:59; without a limit the row
    // at 11:00 is included.
    QTest::newRow("last N before end") << query(0, kBase, kBase + hour, -3) << 3 << "05.03.2024 10:57:00"
                                       << "05.03.2024 10:59:00";
    QTest::newRow("no limit: whole window") << query(0, kBase, kBase + hour, 0) << 61 << "05.03.2024 10:00:00"
                                            << "05.03.2024 11:00:00";
    // The limit counts rows, not minutes: both tags at 10:00, then only one of them at 10:01.
    QTest::newRow("two tags, limit cuts a minute")
        << query(0, kBase, kBase + hour, 3, {1, 2}) << 3 << "05.03.2024 10:00:00"
        << "05.03.2024 10:01:00";
    QTest::newRow("unreadable tag gives nothing") << query(0, kBase, kBase + hour, 10, {3}) << 0 << ""
                                                  << "";
    QTest::newRow("reversed window: nothing") << query(0, kBase + hour, kBase, 0) << 0 << ""
                                              << "";
    // 400 hours hold 24001 minute samples, so the cap decides the count. The times are left blank
    // because they would depend on MaxRows.
    QTest::newRow("huge limit capped")
        << query(0, kBase - 400 * hour, kBase, 1000000) << ReportAnswer::MaxRows << ""
        << "";
}

void TestReportAnswer::paging()
{
    QFETCH(ReportQueryData, q);
    QFETCH(int, rows);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const auto result = ReportAnswer(plant()).rows(q, kBase + 2 * 3600 * 1000);
    QCOMPARE(result.size(), rows);
    // Tests the text rather than the row count, since the capped case has rows but no times to
    // compare.
    if (!first.isEmpty()) {
        QCOMPARE(result.first().first().second, first);
        QCOMPARE(result.last().first().second, last);
    }
}

void TestReportAnswer::contentKinds_data()
{
    QTest::addColumn<ReportQueryData>("q");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("rows");
    const qint64 hour = 3600 * 1000;
    QTest::newRow("tag log") << query(0, kBase, kBase + 60000, 0) << QStringList{"Time", "Tag", "Value"} << 2;
    // Tag 1 rises above 30 at 10:31 and stays there.
    QTest::newRow("alarm log") << query(1, kBase, kBase + hour, 0)
                               << QStringList{"Time", "Alarm", "State", "Value", "User", "Message"} << 1;
    QTest::newRow("event log") << query(2, kBase, kBase + 3 * hour, 0)
                               << QStringList{"Time", "User", "Event", "Details"} << 4;
    // The end is included, so it stops one millisecond short of 13:00; otherwise a fourth hour
    // would begin. That leaves the hours from 10:00, 11:00 and 12:00.
    ReportQueryData stats = query(3, kBase, kBase + 3 * hour - 1, 0);
    stats.reptypedef.repTip = 23;
    stats.reptypedef.periodTip = 2; // hour
    QTest::newRow("hourly maximum") << stats << QStringList{"Time", "Tag", "Maximum"} << 3;
}

void TestReportAnswer::contentKinds()
{
    QFETCH(ReportQueryData, q);
    QFETCH(QStringList, columns);
    QFETCH(int, rows);
    // Now lies a day after kBase, so the windows reaching 13:00 are not cut back to it.
    const auto result = ReportAnswer(plant()).rows(q, kBase + 24 * 3600 * 1000);
    QCOMPARE(result.size(), rows);
    if (rows > 0) {
        QStringList names;
        // Cells are kept in order, so this compares the order of the columns as well as their
        // names.
        for (const auto &cell : result.first())
            names << cell.first;
        QCOMPARE(names, columns);
    }
}

void TestReportAnswer::answerIsPackedRows()
{
    const QByteArray packed =
        ReportAnswer(plant()).answer(query(0, kBase, kBase + 60000, 0), kBase + 3600000);
    QDomDocument doc;
    QVERIFY(doc.setContent(qUncompress(packed)));
    const QDomElement row = doc.documentElement().firstChildElement("Row");
    // Attribute order carries no meaning in XML, so the number in front of each name tells the
    // column's position.
    QCOMPARE(row.attribute("c0.Time"), QStringLiteral("05.03.2024 10:00:00"));
    QCOMPARE(row.attribute("c1.Tag"), QStringLiteral("Tag1"));
    QVERIFY(!row.attribute("c2.Value").isEmpty());
    QCOMPARE(doc.documentElement().elementsByTagName("Row").size(), 2);

    // With no rows the answer must still unpack to a well-formed document, just without Row
    // elements.
    const QByteArray empty = ReportAnswer(plant()).answer(query(0, kBase, kBase + 60000, 0, {3}), kBase);
    QVERIFY(doc.setContent(qUncompress(empty)));
    QVERIFY(doc.documentElement().firstChildElement("Row").isNull());
}

// Runs on QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestReportAnswer)
#include "tst_reportanswer.moc"
