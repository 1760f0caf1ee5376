/*
 * Tests how report queries are put together and checked before they are sent: time units and
 * intervals, validity, warning boxes, picked tags, and the two editors that fill a query. The form
 * tests set controls, read them into a ReportQueryData, pass it through JSON text and load it into
 * a second form to see that the same query comes back. Message boxes are caught by a presenter
 * that init installs for each test and data row, so the tests can count them and do not block.
 * Where the result depends on the present moment, it is passed in as a number or bracketed by two
 * clock readings.
 */
#include "reports/queries/messagehandler.h"
#include "reports/queries/reportqueries.h"
#include "reports/queries/taglogqueryform.h"
#include "reports/queries/timeintervalwidget.h"

#include "core/serverclock.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

// The tag-log controls of the report window's form, without the window.
struct TagLogFormFixture
{
    // Member order matters here. The form is declared last and so destroyed first, while its
    // controls still exist. The three boxes go before root and detach from it, so root does not
    // delete them a second time.
    QWidget root;
    // Radio buttons exclude each other among children of one parent. Each group therefore gets its
    // own box; with root as common parent, choosing a time kind would uncheck the statistics
    // button.
    QWidget timeBox{&root};
    QWidget ondtBox{&root};
    QWidget contentBox{&root};
    TagLogControls c;
    std::unique_ptr<TagLogQueryForm> form;

    TagLogFormFixture()
    {
        // The position of a unit in this list is the index that timeUnitLength takes: 0 for
        // minutes up to 5 for years.
        const QStringList units = {"Minutes", "Hours", "Days", "Weeks", "Months", "Years"};
        c.radioButton_dt_interval = new QRadioButton(&timeBox);
        c.radioButton_dt_winlast = new QRadioButton(&timeBox);
        c.radioButton_dt_ondt = new QRadioButton(&timeBox);
        c.stackedWidget_datetime = new QStackedWidget(&root);
        // Three pages, one for each time button: 0 for the interval, 1 for the last period, 2 for
        // a calendar date.
        for (int i = 0; i < 3; ++i)
            c.stackedWidget_datetime->addWidget(new QWidget);
        c.dateTimeEdit_start = new QDateTimeEdit(&root);
        c.dateTimeEdit_end = new QDateTimeEdit(&root);
        c.spinBox_lastval = new QSpinBox(&root);
        // A new spin box allows 0 to 99; without wider limits, larger counts would be clamped.
        c.spinBox_lastval->setRange(1, 10000);
        c.comboBox_lastunit = new QComboBox(&root);
        c.comboBox_lastunit->addItems(units);
        c.comboBox_dateType = new QComboBox(&root);
        c.comboBox_dateType->addItems(units);
        c.radioButton_thisDateTime = new QRadioButton(&ondtBox);
        c.radioButton_specDateTime = new QRadioButton(&ondtBox);
        c.spinBox_thisShift = new QSpinBox(&root);
        // Shifts into the past are negative, and the default minimum of 0 would turn -1 into 0.
        c.spinBox_thisShift->setRange(-1000, 1000);
        c.dateEdit_multi = new QDateTimeEdit(&root);
        c.radioButton_alldata = new QRadioButton(&contentBox);
        c.radioButton_stats = new QRadioButton(&contentBox);
        c.comboBox_statsPeriod = new QComboBox(&root);
        c.comboBox_statsPeriod->addItems({"Minutes", "Hourly", "Daily", "Weekly", "Monthly", "Yearly"});
        c.comboBox_statsType = new QComboBox(&root);
        c.comboBox_statsType->addItems({"Averages", "Sums", "Maximums", "Minimums", "Medians", "Changes"});
        // The form is created after the last control has been assigned and filled, because it
        // works on the pointers held in c.
        form.reset(new TagLogQueryForm(c));
        form->initFilterView();
    }
};

class TstReportQueries : public QObject
{
    Q_OBJECT

    QList<MessageHandler::Box> shown;

    // Builds expected times in the local zone, as the intervals are cut at local midnight. The
    // expectations thus do not depend on the zone of the machine running the tests.
    static qint64 local(int y, int mo, int d, int h = 0, int mi = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toMSecsSinceEpoch();
    }

private slots:
    void init()
    {
        shown.clear();
        // The presenter captures this, so cleanup takes it out again after each test, whether or
        // not the test failed.
        MessageHandler::setPresenter([this](const MessageHandler::Box &box) { shown.append(box); });
    }
    void cleanup() { MessageHandler::setPresenter(nullptr); }

    void unitTable_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("minutes") << 0 << 60000LL;
        QTest::newRow("hours") << 1 << 3600000LL;
        QTest::newRow("days") << 2 << 86400000LL;
        QTest::newRow("weeks") << 3 << 604800000LL;
        QTest::newRow("months are 30 days") << 4 << 2592000000LL;
        // 365.2422 days are 31556926.08 seconds; the table holds whole seconds, so the expected
        // value ends in 000 milliseconds.
        QTest::newRow("years are 365.2422 days") << 5 << 31556926000LL;
        // Index -1 is what a combo box reports without a selection.
        QTest::newRow("no selection counts as minutes") << -1 << 60000LL;
        QTest::newRow("past the end counts as minutes") << 6 << 60000LL;
    }
    void unitTable()
    {
        QFETCH(int, index);
        QFETCH(qint64, ms);
        QCOMPARE(timeUnitLength(index), ms);
    }

    // Calendar intervals of kinds 3 and 4, in local time.
    void calendarIntervals_data()
    {
        QTest::addColumn<int>("kind");
        // Units count from 1 for minutes to 6 for years here, one more than the index used in
        // unitTable.
        QTest::addColumn<int>("unit");
        // The meaning depends on the kind: for kind 3 it is a moment inside the wanted period, for
        // kind 4 a number of periods counted from now.
        QTest::addColumn<qint64>("timeValue");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        const qint64 mar15 = local(2024, 3, 15, 10, 37);
        // Month -1 seen from 15 March is February. The end is the first moment of the following
        // period, 1 March, not the last moment of February.
        QTest::newRow("last month from 15 March")
            << 4 << 5 << -1LL << mar15 << local(2024, 2, 1) << local(2024, 3, 1);
        QTest::newRow("month of a leap February")
            << 3 << 5 << local(2024, 2, 29, 13) << mar15 << local(2024, 2, 1) << local(2024, 3, 1);
        QTest::newRow("year of 31 December")
            << 3 << 6 << local(2023, 12, 31, 23, 59) << mar15 << local(2023, 1, 1) << local(2024, 1, 1);
        // Weeks begin on Monday: Sunday 17 March 2024 belongs to the week from the 11th up to the
        // 18th.
        QTest::newRow("week of a Sunday")
            << 3 << 4 << local(2024, 3, 17, 18) << mar15 << local(2024, 3, 11) << local(2024, 3, 18);
        QTest::newRow("this hour") << 4 << 2 << 0LL << mar15 << local(2024, 3, 15, 10)
                                   << local(2024, 3, 15, 11);
        // 10:37 less two gives the minute from 10:35 to 10:36.
        QTest::newRow("minute two back")
            << 4 << 1 << -2LL << mar15 << local(2024, 3, 15, 10, 35) << local(2024, 3, 15, 10, 36);
        // Kind 3 takes its period from timeValue, so now can be 0 here without changing the
        // result.
        QTest::newRow("day") << 3 << 3 << local(2024, 3, 15, 10, 37) << 0LL << local(2024, 3, 15)
                             << local(2024, 3, 16);
        // For unit 9 the start takes the raw timeValue, 1234, and the end keeps the 77 set in the
        // test body.
        QTest::newRow("unknown unit keeps end") << 3 << 9 << 1234LL << mar15 << 1234LL << 77LL;
    }
    void calendarIntervals()
    {
        QFETCH(int, kind);
        QFETCH(int, unit);
        QFETCH(qint64, timeValue);
        QFETCH(qint64, now);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        TimeIntervalDef def;
        def.intervaltip = kind;
        def.timePeriod = unit;
        def.timeValue = timeValue;
        // A value that no calendar row expects, so an end that was not written is noticed.
        def.endTime = 77;
        ReportQueries::convertTimeDefToTimeInterval(def, now);
        QCOMPARE(def.startTime, start);
        QCOMPARE(def.endTime, end);
    }

    void relativeAndFixedKinds()
    {
        // Kind 0 counts back from now: the end is now itself and the start lies timeValue
        // milliseconds earlier, here two days.
        TimeIntervalDef last;
        last.intervaltip = 0;
        last.timeValue = 2 * 86400000LL;
        ReportQueries::convertTimeDefToTimeInterval(last, 1000000000000LL);
        QCOMPARE(last.startTime, 1000000000000LL - 2 * 86400000LL);
        QCOMPARE(last.endTime, 1000000000000LL);

        // For these kinds the conversion must leave the start and end alone, even with a timeValue
        // set. Kind 7 stands in for a number the conversion has no rule for.
        for (int kind : {1, 2, 7}) {
            TimeIntervalDef def;
            def.intervaltip = kind;
            def.startTime = 5;
            def.endTime = 6;
            def.timeValue = 99;
            ReportQueries::convertTimeDefToTimeInterval(def, 1000);
            QCOMPARE(def.startTime, 5LL);
            QCOMPARE(def.endTime, 6LL);
        }
    }

    // The window every page of one table result asks for: fixed times.
    void fixedPagingWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("unit");
        QTest::addColumn<qint64>("timeValue");
        QTest::addColumn<int>("fixedKind");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        // Has to be the same moment that the test body passes to fixedWindow, since the first
        // row's result is counted from it.
        const qint64 now = local(2024, 3, 15, 10, 37);
        // A moving window becomes kind 2 with its two times written out. Otherwise later pages
        // would be cut from a window that has moved on, and rows could shift between pages.
        QTest::newRow("within the last 2 days")
            << 0 << 3 << 2 * 86400000LL << 2 << now - 2 * 86400000LL << now;
        // The calendar kinds end one millisecond before the next period here, whereas
        // convertTimeDefToTimeInterval gives the next period's start. Yesterday thus ends at the
        // last millisecond of 14 March.
        QTest::newRow("yesterday") << 4 << 3 << -1LL << 2 << local(2024, 3, 14) << local(2024, 3, 15) - 1;
        QTest::newRow("a date's month")
            << 3 << 5 << local(2024, 2, 29, 13) << 2 << local(2024, 2, 1) << local(2024, 3, 1) - 1;
        QTest::newRow("between stays") << 2 << 0 << 0LL << 2 << 5LL << 6LL;
        // Kind 1 keeps its kind and both of its times, so it is not turned into a window with
        // fixed ends.
        QTest::newRow("more than ago stays") << 1 << 0 << 99LL << 1 << 5LL << 6LL;
        // A unit that cannot be converted must leave the whole definition as it was: kind 4 stays,
        // and so do the times 5 and 6.
        QTest::newRow("unknown unit stays") << 4 << 9 << 0LL << 4 << 5LL << 6LL;
    }
    void fixedPagingWindow()
    {
        QFETCH(int, kind);
        QFETCH(int, unit);
        QFETCH(qint64, timeValue);
        QFETCH(int, fixedKind);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        TimeIntervalDef def;
        def.intervaltip = kind;
        def.timePeriod = unit;
        def.timeValue = timeValue;
        def.startTime = 5;
        def.endTime = 6;
        const TimeIntervalDef fixed = ReportQueries::fixedWindow(def, local(2024, 3, 15, 10, 37));
        QCOMPARE(fixed.intervaltip, fixedKind);
        QCOMPARE(fixed.startTime, start);
        QCOMPARE(fixed.endTime, end);
    }

    void validity_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("ftip");
        QTest::addColumn<QList<int>>("tags");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QList<int>>("alarms");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("warning");
        // A typed empty list, because the data column expects exactly QList<int>; a bare {} would
        // not name a type for the stream operator.
        const QList<int> none;
        QTest::newRow("tags listed") << 0 << 0 << QList<int>{4} << "" << none << true << "";
        QTest::newRow("no tags") << 0 << 0 << none << "" << none << false << "No tags selected ! ";
        QTest::newRow("empty channel")
            << 0 << 1 << none << "" << none << false << "No criteria is entered ! ";
        QTest::newRow("empty station")
            << 0 << 2 << none << "" << none << false << "No criteria is entered ! ";
        QTest::newRow("empty keywords")
            << 0 << 3 << none << "" << none << false << "No criteria is entered ! ";
        QTest::newRow("keywords given") << 0 << 3 << none << "pump" << none << true << "";
        QTest::newRow("alarms listed") << 1 << 0 << none << "" << QList<int>{2} << true << "";
        // Alarm queries share the tag text: an empty alarm list also reports "No tags selected !
        // ", with the trailing blank as part of the comparison.
        QTest::newRow("no alarms") << 1 << 0 << none << "" << none << false << "No tags selected ! ";
        QTest::newRow("events") << 2 << 0 << none << "" << none << true << "";
        // Content 3 passes with an empty tag list, unlike content 0 with the same filter.
        QTest::newRow("statistics without tags") << 3 << 0 << none << "" << none << true << "";
    }
    void validity()
    {
        QFETCH(int, content);
        QFETCH(int, ftip);
        QFETCH(QList<int>, tags);
        QFETCH(QString, criterion);
        QFETCH(QList<int>, alarms);
        QFETCH(bool, valid);
        QFETCH(QString, warning);
        ReportQueryData q;
        q.contentType = content;
        q.tagfilter.ftip = ftip;
        q.tagfilter.itemIdList = tags;
        // One text goes into all three criteria, so a row needs no separate column for the field
        // its kind reads.
        q.tagfilter.parentChannel = q.tagfilter.parentStation = q.tagfilter.keywords = criterion;
        q.alarmfilter.itemIdList = alarms;
        // Starts with the opposite of the expected answer, so the later check proves that
        // updateValidity writes the flag as well as returning it.
        q.valid = !valid;
        QCOMPARE(ReportQueries::updateValidity(q), valid);
        QCOMPARE(q.valid, valid);
        // init empties the list before each data row, so the count belongs to this row alone: one
        // box for an invalid query and none for a valid one.
        QCOMPARE(shown.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QCOMPARE(shown.first().text, warning);
            QCOMPARE(shown.first().icon, QMessageBox::Warning);
        }
    }

    void messageTexts_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Stored as int because the icon column is declared as int, which the data stream checks
        // strictly.
        const int warn = QMessageBox::Warning, info = QMessageBox::Information;
        QTest::newRow("0") << 0 << true << warn << "VEVAV Ededodir"
                           << "PGSQL driver error! Application will exit.";
        QTest::newRow("3") << 3 << true << warn << "VEVAV Ededodir"
                           << "Userdata table: \"sca_users\" does nor exist in the database! ";
        QTest::newRow("6") << 6 << true << warn << "VEVAV Ededodir"
                           << "No tags selected ! ";
        QTest::newRow("7") << 7 << true << warn << "VEVAV Ededodir"
                           << "No criteria is entered ! ";
        QTest::newRow("8") << 8 << true << info << "VEVAV Ededodir"
                           << "Database server connection established. ";
        QTest::newRow("10") << 10 << true << info << "VEVAV Ededodir"
                            << "Language update will take effect after restart";
        // An empty expected text means that the wording is left open; the test then asks just for
        // a text that is not empty.
        QTest::newRow("11") << 11 << true << info << "Tessavane" << QString();
        // The saved-query requests that did not reach the server.
        for (int reason : {12, 13, 14})
            QTest::newRow(qPrintable(QString::number(reason)))
                << reason << true << warn << "Saved Filters" << QString();
        // Numbers without a message of their own must show nothing at all, on either side of the
        // known range.
        QTest::newRow("15") << 15 << false << 0 << ""
                            << "";
        QTest::newRow("-1") << -1 << false << 0 << ""
                            << "";
    }
    void messageTexts()
    {
        QFETCH(int, reason);
        QFETCH(bool, known);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, text);
        MessageHandler::show(MessageHandler::WarningReason(reason));
        QCOMPARE(shown.size(), known ? 1 : 0);
        // Leaves before first() is called, which must not be used on an empty list.
        if (!known)
            return;
        QCOMPARE(int(shown.first().icon), icon);
        QCOMPARE(shown.first().title, title);
        if (!text.isEmpty())
            QCOMPARE(shown.first().text, text);
        else
            QVERIFY(!shown.first().text.isEmpty());
    }

    void selectedTags()
    {
        // Five picked rows, of which "-1" and "x" are no usable ids and must be skipped, leaving
        // 3, 5 and 7.
        QStandardItemModel chosen(0, 2);
        for (const char *id : {"3", "-1", "5", "7", "x"})
            chosen.appendRow({new QStandardItem(id), new QStandardItem("name")});
        QStandardItemModel tags(0, 31);
        // Builds a tag row of 31 cells with the id in column 0 and the frequency in column 13; the
        // cells between stay empty.
        const auto addTag = [&](const QString &id, const QString &freq) {
            QList<QStandardItem *> row;
            for (int col = 0; col < 31; ++col)
                row << new QStandardItem(col == 0 ? id : col == 13 ? freq : QString());
            tags.appendRow(row);
        };
        addTag("3", "500");
        addTag("5", "2000");
        addTag("7", "0.5");

        ReportQueryData q;
        // A leftover station filter: collecting tags must switch the kind back to 0 and clear the
        // station text, or the old criterion would go along with the new ids.
        q.tagfilter.ftip = 2;
        q.tagfilter.parentStation = "old";
        ReportQueries::getSelectedTagsIntoQuery(&chosen, &tags, q);
        QCOMPARE(q.tagfilter.itemIdList, (QList<int>{3, 5, 7}));
        QCOMPARE(q.tagfilter.ftip, 0);
        QVERIFY(q.tagfilter.parentStation.isEmpty());
        QCOMPARE(q.reservedVal, 0.0); // "0.5" is no integer

        // Rows are removed from the bottom up so that the first removal does not move the second.
        // Tags 3 and 5 remain, next to the skipped "-1", and the smaller of 500 and 2000 is
        // expected.
        chosen.removeRow(4);
        chosen.removeRow(3);
        ReportQueries::getSelectedTagsIntoQuery(&chosen, &tags, q);
        QCOMPARE(q.reservedVal, 500.0);

        // With nothing picked the value is 10000, and the ids left in q by the call before must be
        // cleared.
        QStandardItemModel empty(0, 2);
        ReportQueries::getSelectedTagsIntoQuery(&empty, &tags, q);
        QCOMPARE(q.reservedVal, 10000.0);
        QVERIFY(q.tagfilter.itemIdList.isEmpty());
    }

    void eventQuery()
    {
        // Kind 1 with two minutes. Event queries need neither tags nor alarms, so the query is
        // valid and no box appears.
        TimeIntervalDef t;
        t.intervaltip = 1;
        t.timeValue = 120000;
        const ReportQueryData q = ReportQueries::collectFilterData_events(t);
        QCOMPARE(q.contentType, 2);
        QCOMPARE(q.timeinterval, t); // no conversion for event queries
        QVERIFY(q.valid);
        QVERIFY(shown.isEmpty());
    }

    // Query JSON fields built from the tag-log form's states.
    void tagFormToQuery_data()
    {
        QTest::addColumn<QString>("time");
        // Here unit is the index in the combo box; the timePeriod expected further on is one
        // higher, for example 2 for days becomes 3. The interval row has no unit and expects 0.
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("stats");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("timePeriod");
        QTest::addColumn<qint64>("timeValue");
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("periodTip");
        QTest::addColumn<int>("repTip");
        QTest::addColumn<int>("vtype");
        // Page 4 gives vtype 1 and page 5 gives 0; any other page leaves the value that was there.
        QTest::newRow("within last 2 days, raw, chart")
            << "winlast" << 2 << 2 << false << 4 << 0 << 3 << 2 * 86400000LL << 0 << 2 << 0 << 1;
        QTest::newRow("interval, raw, table")
            << "interval" << 0 << 0 << false << 5 << 2 << 0 << 0LL << 0 << 2 << 0 << 0;
        // "Hourly" at index 1 and "Medians" at index 4 together give report type 25, and the
        // content becomes 3 instead of 0.
        QTest::newRow("this month shifted -1, hourly medians")
            << "this" << 4 << -1 << true << 4 << 4 << 5 << -1LL << 3 << 2 << 25 << 1;
        // The -1 is no shift here: it tells the test body to skip the plain comparison, because
        // the real value is a date and is checked under kind 3.
        QTest::newRow("specific day, other page keeps vtype")
            << "onDate" << 2 << 0 << false << 0 << 3 << 3 << -1LL << 0 << 2 << 0 << 7;
    }
    void tagFormToQuery()
    {
        QFETCH(QString, time);
        QFETCH(int, unit);
        QFETCH(int, value);
        QFETCH(bool, stats);
        QFETCH(int, page);
        TagLogFormFixture f;
        const qint64 now = local(2024, 3, 15, 10, 37);
        // 14:00 is chosen to differ from midnight: the picked moment must arrive whole in
        // timeValue, while start and end are cut to the day.
        const QDateTime day(QDate(2024, 3, 15), QTime(14, 0));
        f.c.dateTimeEdit_start->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        f.c.dateTimeEdit_end->setDateTime(QDateTime(QDate(2024, 3, 2), QTime(8, 0)));
        // Nothing is clicked for the interval row, so it also checks that a fresh form starts with
        // the fixed interval, and likewise with raw data when stats is false.
        if (time == "winlast") {
            f.c.radioButton_dt_winlast->click();
            f.c.comboBox_lastunit->setCurrentIndex(unit);
            f.c.spinBox_lastval->setValue(value);
        } else if (time == "this" || time == "onDate") {
            f.c.radioButton_dt_ondt->click();
            f.c.comboBox_dateType->setCurrentIndex(unit);
            (time == "this" ? f.c.radioButton_thisDateTime : f.c.radioButton_specDateTime)->click();
            f.c.spinBox_thisShift->setValue(value);
            f.c.dateEdit_multi->setDateTime(day);
        }
        if (stats) {
            f.c.radioButton_stats->click();
            f.c.comboBox_statsPeriod->setCurrentIndex(1);
            f.c.comboBox_statsType->setCurrentIndex(4);
        }
        QCOMPARE(f.c.stackedWidget_datetime->currentIndex(), time == "interval"  ? 0
                                                             : time == "winlast" ? 1
                                                                                 : 2);
        QCOMPARE(f.c.comboBox_statsType->isEnabled(), stats);

        ReportQueryData q;
        // A value neither chart nor table would set, so the row for another page can show that it
        // stays untouched.
        q.vtype = 7;
        // One tag is enough to make the query valid; without it the read below would return false
        // and show a box.
        q.tagfilter.itemIdList = {1};
        QVERIFY(f.form->readGuiSettingsIntoQuery(q, page, now));

        // Compare through the JSON text, as the query travels.
        ReportQueryData sent;
        QVERIFY(sent.fromJsonString(q.toJsonString()));
        QFETCH(int, kind);
        QFETCH(int, timePeriod);
        QFETCH(qint64, timeValue);
        QFETCH(int, content);
        QFETCH(int, periodTip);
        QFETCH(int, repTip);
        QFETCH(int, vtype);
        // The limit is not set by this test, so the 500 comes from the form.
        QCOMPARE(sent.limitRowCount, 500);
        QCOMPARE(sent.timeinterval.intervaltip, kind);
        QCOMPARE(sent.timeinterval.timePeriod, timePeriod);
        // Both rows with a negative value skip this check. For the shifted month the start and end
        // below show that -1 was used.
        if (timeValue >= 0)
            QCOMPARE(sent.timeinterval.timeValue, timeValue);
        QCOMPARE(sent.contentType, content);
        QCOMPARE(sent.reptypedef.periodTip, periodTip);
        QCOMPARE(sent.reptypedef.repTip, repTip);
        QCOMPARE(sent.vtype, vtype);

        // The converted times travel with the query besides the kind and unit, so each kind has
        // its own pair to compare.
        switch (kind) {
        case 0:
            QCOMPARE(sent.timeinterval.endTime, now);
            QCOMPARE(sent.timeinterval.startTime, now - timeValue);
            break;
        case 2:
            QCOMPARE(sent.timeinterval.startTime, local(2024, 3, 1, 8));
            QCOMPARE(sent.timeinterval.endTime, local(2024, 3, 2, 8));
            break;
        case 3:
            QCOMPARE(sent.timeinterval.timeValue, day.toMSecsSinceEpoch());
            QCOMPARE(sent.timeinterval.startTime, local(2024, 3, 15));
            QCOMPARE(sent.timeinterval.endTime, local(2024, 3, 16));
            break;
        case 4:
            // Now is in March and the shift is -1, which gives February, ending at the start of
            // March.
            QCOMPARE(sent.timeinterval.startTime, local(2024, 2, 1));
            QCOMPARE(sent.timeinterval.endTime, local(2024, 3, 1));
            break;
        }

        // Shown again, the form reads back the same query.
        TagLogFormFixture g;
        g.form->updateGuiForFilter(&sent);
        ReportQueryData again = sent;
        // The same page and now are passed again: for kind 0 the start is counted back from now,
        // so another moment would give another start.
        QVERIFY(g.form->readGuiSettingsIntoQuery(again, page, now));
        QCOMPARE(again.timeinterval.intervaltip, kind);
        QCOMPARE(again.timeinterval.timePeriod, timePeriod);
        QCOMPARE(again.reptypedef.repTip, repTip);
        QCOMPARE(again.timeinterval.startTime, sent.timeinterval.startTime);
    }

    void tagFormWithoutTagsWarns()
    {
        TagLogFormFixture f;
        ReportQueryData q;
        // No ids are set, so the read must fail and leave a single warning. The time does not
        // matter, which is why now is 0.
        QVERIFY(!f.form->readGuiSettingsIntoQuery(q, 4, 0));
        QVERIFY(!q.valid);
        QCOMPARE(shown.size(), 1);
    }

    void dateTypeFormats()
    {
        TagLogFormFixture f;
        // One format for each date type index. Minutes and hours share the first one, with the
        // minutes fixed at 00.
        const QStringList formats = {
            "hh:00 / dd.MM.yyyy", "hh:00 / dd.MM.yyyy", "dd.MM.yyyy", "dd.MM.yyyy", "MM-yyyy", "yyyy"};
        // A combo box signals just real changes of its index. Counting down reaches index 0 from
        // 1, so its format is set by a change and not left over from the start.
        for (int i = 5; i >= 0; --i) {
            f.c.comboBox_dateType->setCurrentIndex(i);
            QCOMPARE(f.c.dateEdit_multi->displayFormat(), formats.at(i));
        }
    }

    // The event-log time editor: read and shown again.
    void timeIntervalEditor_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("timeValue");
        QTest::addColumn<int>("unitIndex");
        QTest::addColumn<int>("count");
        // The editor shows the largest unit that divides the value without remainder: 21 days are
        // 3 weeks, but no whole number of 30-day months.
        QTest::newRow("within last 3 weeks") << 0 << 3 * 604800000LL << 3 << 3;
        // 90 minutes are 1.5 hours, so hours do not divide it and minutes remain.
        QTest::newRow("90 minutes") << 0 << 90 * 60000LL << 0 << 90;
        QTest::newRow("7 days show as a week") << 1 << 7 * 86400000LL << 3 << 1;
        QTest::newRow("two years") << 1 << 2 * 31556926000LL << 5 << 2;
        // 0 is divisible by the longest unit too, so years are chosen, and the count is raised
        // from 0 to 1.
        QTest::newRow("count 0 shows as 1") << 0 << 0LL << 5 << 1;
    }
    void timeIntervalEditor()
    {
        QFETCH(int, kind);
        QFETCH(qint64, timeValue);
        QFETCH(int, unitIndex);
        QFETCH(int, count);
        TimeIntervalWidget w;
        TimeIntervalDef def;
        def.intervaltip = kind;
        def.timeValue = timeValue;
        w.setTimeinterval(def);
        // Kind 0 uses the "last" pair of controls and kind 1 the "more" pair. The pair of the
        // other kind must be disabled, as must the dates.
        auto *spin = w.findChild<QSpinBox *>(kind == 0 ? "spinBox_lastval" : "spinBox_moreval");
        auto *combo = w.findChild<QComboBox *>(kind == 0 ? "comboBox_lastunit" : "comboBox_moreunit");
        auto *other = w.findChild<QSpinBox *>(kind == 0 ? "spinBox_moreval" : "spinBox_lastval");
        QVERIFY(spin && combo && other);
        QCOMPARE(combo->currentIndex(), unitIndex);
        QCOMPARE(spin->value(), count);
        QVERIFY(spin->isEnabled());
        QVERIFY(!other->isEnabled());
        QVERIFY(!w.findChild<QDateTimeEdit *>("dateTimeEdit_start")->isEnabled());

        const TimeIntervalDef read = w.timeinterval();
        QCOMPARE(read.intervaltip, kind);
        QCOMPARE(read.timePeriod, 0);
        // The value is rebuilt from what is shown. That matters for the row with count 0: it reads
        // back as one year, 31556926000, and not as 0.
        QCOMPARE(read.timeValue, timeUnitLength(unitIndex) * count);
    }

    // A form built in the morning and used in the afternoon: its untouched
    // "Between ... and" ends at the afternoon's now, not at the morning's.
    // The server's clock is moved seven hours on to play the wait.
    void untouchedBetweenEndsNow_data()
    {
        QTest::addColumn<bool>("eventEditor");
        QTest::newRow("event-log editor") << true;
        QTest::newRow("tag-log form") << false;
    }
    void untouchedBetweenEndsNow()
    {
        QFETCH(bool, eventEditor);
        // The clock is one shared instance, so anything an earlier test noted must be gone before
        // the editors are built.
        ServerClock::instance().reset();
        // Both editors are built before the clock moves, as this order plays the morning and the
        // afternoon.
        TimeIntervalWidget editor;
        TagLogFormFixture tagForm;
        const qint64 later = 7 * 3600 * 1000LL;
        // Tells the clock a server time seven hours ahead of the local time given beside it, so
        // nowMs() runs ahead by that much from here on.
        ServerClock::instance().note(QDateTime::currentMSecsSinceEpoch() + later,
                                     QDateTime::currentMSecsSinceEpoch());
        // Taken before and after the read, so that the expected end lies between two known moments
        // and a slow run does not matter.
        const qint64 before = ServerClock::instance().nowMs();
        TimeIntervalDef read;
        if (eventEditor) {
            read = editor.timeinterval();
        } else {
            ReportQueryData query;
            // The query has no tags, so the read reports it as invalid and the presenter records a
            // box; the time interval is filled in all the same. No now is passed, so the form has
            // to find it itself.
            tagForm.form->readGuiSettingsIntoQuery(query, TagLogQueryForm::TablePage);
            read = query.timeinterval;
        }
        const qint64 after = ServerClock::instance().nowMs();
        // Reset before the checks, because a failing check returns at once and would leave the
        // clock shifted for the following tests.
        ServerClock::instance().reset();
        QCOMPARE(read.intervaltip, 2);
        // Minutes are what the fields show; the seconds may be dropped.
        QVERIFY2(read.endTime >= before - 60000 && read.endTime <= after,
                 qPrintable(QStringLiteral("%1 not in %2..%3").arg(read.endTime).arg(before).arg(after)));
        // The untouched interval is one hour long, give or take the seconds dropped from either
        // field.
        QVERIFY(std::abs(read.endTime - read.startTime - 3600000) <= 60000);
    }

    void timeIntervalEditorBetween()
    {
        TimeIntervalWidget w;
        auto *between = w.findChild<QRadioButton *>("radioButton_betrween");
        auto *within = w.findChild<QRadioButton *>("radioButton_withinlast");
        auto *start = w.findChild<QDateTimeEdit *>("dateTimeEdit_start");
        // A fresh editor starts with the "between" choice, kind 2, and its date fields open for
        // input.
        QVERIFY(between->isChecked());
        QVERIFY(start->isEnabled());
        QCOMPARE(w.timeinterval().intervaltip, 2);

        TimeIntervalDef def;
        def.intervaltip = 2;
        // Whole minutes, as the seconds could be lost in the fields and the exact comparison at
        // the end would fail.
        def.startTime = local(2024, 1, 2, 3, 4);
        def.endTime = local(2024, 1, 3, 3, 4);
        w.setTimeinterval(def);
        auto *lastunit = w.findChild<QComboBox *>("comboBox_lastunit");
        QCOMPARE(lastunit->currentIndex(), 5); // 0 is divisible by every unit

        // Switching away and back keeps the dates.
        within->click();
        // The date field is disabled while "within last" is chosen but must keep its content, so
        // that going back yields the same start and end.
        QVERIFY(!start->isEnabled());
        QCOMPARE(w.timeinterval().intervaltip, 0);
        between->click();
        QVERIFY(start->isEnabled());
        const TimeIntervalDef read = w.timeinterval();
        QCOMPARE(read.intervaltip, 2);
        QCOMPARE(read.startTime, def.startTime);
        QCOMPARE(read.endTime, def.endTime);
    }
};

QTEST_MAIN(TstReportQueries)
#include "tst_reportqueries.moc"
