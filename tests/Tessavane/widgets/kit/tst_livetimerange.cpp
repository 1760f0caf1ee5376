#include "widgets/kit/livetimerange.h"

#include <QDateTimeEdit>
#include <QTest>
#include <QVBoxLayout>

// Two fields under a clock the test sets: built at 08:00, read at 15:00.
class RangeFixture
{
public:
    RangeFixture()
        : now(QDateTime(QDate(2026, 12, 14), QTime(8, 0)))
        , range(new LiveTimeRange(&start, &end, 3600, [this] { return now; }))
    {}

    QDateTimeEdit start;
    QDateTimeEdit end;
    QDateTime now;
    LiveTimeRange *range; // end's child
};

class TstLiveTimeRange : public QObject
{
    Q_OBJECT
private slots:
    void startsAsTheLastSpan();
    void untouchedFieldsFollowTheClock_data();
    void untouchedFieldsFollowTheClock();
    void shownFieldsMoveOnTheirOwn();
    void ownTimesShownBackKeepFollowing();
    void loneFieldShowsNow();
};

void TstLiveTimeRange::startsAsTheLastSpan()
{
    RangeFixture f;
    QCOMPARE(f.end.dateTime(), f.now);
    QCOMPARE(f.start.dateTime(), f.now.addSecs(-3600));
    QVERIFY(f.range->startFollows() && f.range->endFollows());
}

void TstLiveTimeRange::untouchedFieldsFollowTheClock_data()
{
    const QDateTime set(QDate(2026, 12, 14), QTime(6, 30));
    const QDateTime later(QDate(2026, 12, 14), QTime(15, 0));
    QTest::addColumn<bool>("setStart");
    QTest::addColumn<bool>("setEnd");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::newRow("none set: the last hour until now")
        << false << false << false << later.addSecs(-3600) << later;
    QTest::newRow("start set: until now") << true << false << false << set << later;
    QTest::newRow("end set: both kept")
        << false << true << false << QDateTime(QDate(2026, 12, 14), QTime(7, 0)) << set;
    QTest::newRow("reset after a set") << true << true << true << later.addSecs(-3600) << later;
}

void TstLiveTimeRange::untouchedFieldsFollowTheClock()
{
    QFETCH(bool, setStart);
    QFETCH(bool, setEnd);
    QFETCH(bool, reset);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    RangeFixture f;
    const QDateTime set(QDate(2026, 12, 14), QTime(6, 30));
    if (setStart)
        f.start.setDateTime(set);
    if (setEnd)
        f.end.setDateTime(set);
    f.now = QDateTime(QDate(2026, 12, 14), QTime(15, 0));
    if (reset)
        f.range->reset();
    f.range->refresh();
    QCOMPARE(f.start.dateTime(), start);
    QCOMPARE(f.end.dateTime(), end);
}

// A run reads the fields, they move on (the page holding them shows) and the
// run then shows its query, the times it read, on them: nobody chose those,
// so the fields go on following the clock, and the next run asks up to now.
void TstLiveTimeRange::ownTimesShownBackKeepFollowing()
{
    RangeFixture f;
    f.now = f.now.addSecs(1);
    f.range->refresh();
    const QDateTime readStart = f.start.dateTime();
    const QDateTime readEnd = f.end.dateTime();
    f.now = f.now.addMSecs(200);
    f.range->refresh();
    f.start.setDateTime(readStart);
    f.end.setDateTime(readEnd);
    QVERIFY(f.range->startFollows() && f.range->endFollows());
    f.now = QDateTime(QDate(2026, 12, 14), QTime(15, 0));
    f.range->refresh();
    QCOMPARE(f.end.dateTime(), f.now);
    QCOMPARE(f.start.dateTime(), f.now.addSecs(-3600));

    // A time the fields never showed is somebody's choice.
    f.end.setDateTime(f.now.addSecs(-60));
    QVERIFY(!f.range->endFollows());
}

// Fields that become visible show now, without a read.
void TstLiveTimeRange::shownFieldsMoveOnTheirOwn()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *start = new QDateTimeEdit;
    auto *end = new QDateTimeEdit;
    layout->addWidget(start);
    layout->addWidget(end);
    QDateTime now(QDate(2026, 12, 14), QTime(8, 0));
    new LiveTimeRange(start, end, 3600, [&now] { return now; });
    now = now.addSecs(7 * 3600);
    window.show();
    QCOMPARE(end->dateTime(), now);
    QCOMPARE(start->dateTime(), now.addSecs(-3600));
}

void TstLiveTimeRange::loneFieldShowsNow()
{
    QDateTimeEdit day;
    QDateTime now(QDate(2026, 12, 14), QTime(23, 50));
    LiveTimeRange range(nullptr, &day, 0, [&now] { return now; });
    now = now.addSecs(20 * 60);
    range.refresh();
    QCOMPARE(day.date(), QDate(2026, 12, 15));
}

QTEST_MAIN(TstLiveTimeRange)
#include "tst_livetimerange.moc"
