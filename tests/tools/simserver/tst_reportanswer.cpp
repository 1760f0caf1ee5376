#include "reportanswer.h"

#include <QDateTime>
#include <QDomDocument>
#include <QtTest>

using simserver::ReportAnswer;

namespace {

const qint64 kBase = QDateTime(QDate(2024, 3, 5), QTime(10, 0)).toMSecsSinceEpoch();

// Tag 1 counts the minutes since kBase; tag 2 is its negative; tag 3 is not readable.
ReportAnswer::Source plant()
{
    ReportAnswer::Source source;
    source.tagIds = {1, 2};
    source.valueAt = [](int tagId, qint64 t) {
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
    high.limitVal = 30;
    source.alarms = {high};
    return source;
}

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

class TestReportAnswer : public QObject
{
    Q_OBJECT
private slots:
    void paging_data();
    void paging();
    void contentKinds_data();
    void contentKinds();
    void answerIsPackedRows();
};

void TestReportAnswer::paging_data()
{
    QTest::addColumn<ReportQueryData>("q");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    const qint64 hour = 3600 * 1000;
    QTest::newRow("first N from start") << query(0, kBase, kBase + hour, 5) << 5 << "05.03.2024 10:00:00"
                                        << "05.03.2024 10:04:00";
    QTest::newRow("last N before end") << query(0, kBase, kBase + hour, -3) << 3 << "05.03.2024 10:57:00"
                                       << "05.03.2024 10:59:00";
    QTest::newRow("no limit: whole window") << query(0, kBase, kBase + hour, 0) << 61 << "05.03.2024 10:00:00"
                                            << "05.03.2024 11:00:00";
    QTest::newRow("two tags, limit cuts a minute")
        << query(0, kBase, kBase + hour, 3, {1, 2}) << 3 << "05.03.2024 10:00:00"
        << "05.03.2024 10:01:00";
    QTest::newRow("unreadable tag gives nothing") << query(0, kBase, kBase + hour, 10, {3}) << 0 << ""
                                                  << "";
    QTest::newRow("reversed window: last hour before now")
        << query(0, kBase + hour, kBase, 0) << 61 << "05.03.2024 11:00:00"
        << "05.03.2024 12:00:00";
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
    const auto result = ReportAnswer(plant()).rows(q, kBase + 24 * 3600 * 1000);
    QCOMPARE(result.size(), rows);
    if (rows > 0) {
        QStringList names;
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
    QCOMPARE(row.attribute("c0.Time"), QStringLiteral("05.03.2024 10:00:00"));
    QCOMPARE(row.attribute("c1.Tag"), QStringLiteral("Tag1"));
    QVERIFY(!row.attribute("c2.Value").isEmpty());
    QCOMPARE(doc.documentElement().elementsByTagName("Row").size(), 2);

    const QByteArray empty = ReportAnswer(plant()).answer(query(0, kBase, kBase + 60000, 0, {3}), kBase);
    QVERIFY(doc.setContent(qUncompress(empty)));
    QVERIFY(doc.documentElement().firstChildElement("Row").isNull());
}

QTEST_GUILESS_MAIN(TestReportAnswer)
#include "tst_reportanswer.moc"
