/*
 * Exercises the report plots through their widgets: a plot built with a time span moves a query
 * back along the calendar and names itself after that span, while one built without a span leaves
 * the query alone. Other tests cover the dialog that supplies such a span, the remove button, and
 * the line style rows that follow each data answer. Queries hold milliseconds, but expectations
 * are local wall-clock text, so main fixes the time zone before the tests run.
 */
#include "charts/plot/linestylechooser.h"
#include "charts/plot/linestylewidget.h"
#include "charts/plot/myqcplotwidget.h"
#include "charts/plot/plotterwidget.h"
#include "reports/engine/addnewchartdialog.h"
#include "reports/engine/reportplotwidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <ctime>

namespace {

// Text without a zone is read as local time, so the result depends on the TZ value set in main.
qint64 localMs(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm")).toMSecsSinceEpoch();
}

// Goes back through local time as well, so a comparison checks the wall clock, not a fixed
// distance in milliseconds.
QString localText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Arguments run from the smallest unit to the largest: span(30, 2, 0, 0, 0, 0) is two and a half
// hours.
TimespanDifference span(int minutes, int hours, int days, int weeks, int months, int years)
{
    TimespanDifference s;
    s.minutes = minutes;
    s.hours = hours;
    s.days = days;
    s.weeks = weeks;
    s.months = months;
    s.years = years;
    return s;
}

} // namespace

// QTest::addColumn and QFETCH carry the span in a QVariant, which needs the type declared here, at
// global scope.
Q_DECLARE_METATYPE(TimespanDifference)

class TestReportPlots : public QObject
{
    Q_OBJECT
private slots:
    void shift_data();
    void shift();
    void mainPlotNeverShifts();
    void dialogDefaultsToOneDay();
    void removeEmitsOnce();
    void newAnswerStartsFreshLineStyleRows();
};

void TestReportPlots::shift_data()
{
    QTest::addColumn<TimespanDifference>("span");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("shifted");
    QTest::addColumn<QString>("title");
    // February 2023 has no 31st, so the day is clamped to the 28th. Summer time began between the
    // two dates, so going back 31 times 24 hours would give 09:00 instead of 10:00.
    QTest::newRow("1 month from 31 March") << span(0, 0, 0, 0, 1, 0) << "2023-03-31 10:00"
                                           << "2023-02-28 10:00"
                                           << "Trend Plot - 1 months ";
    QTest::newRow("1 day across DST keeps wall clock") << span(0, 0, 1, 0, 0, 0) << "2023-03-27 10:00"
                                                       << "2023-03-26 10:00"
                                                       << "Trend Plot - 1 days ";
    QTest::newRow("1 week") << span(0, 0, 0, 1, 0, 0) << "2023-06-15 08:30"
                            << "2023-06-08 08:30"
                            << "Trend Plot - 1 weeks ";
    // 01:00 less two hours is 23:00 on the previous day, and 30 minutes less is 22:30. The title
    // names just the units that are not zero, smallest first, each followed by a space.
    QTest::newRow("minutes and hours") << span(30, 2, 0, 0, 0, 0) << "2023-06-15 01:00"
                                       << "2023-06-14 22:30"
                                       << "Trend Plot - 30 minutes 2 hours ";
    // 2023 is not a leap year, so the day falls back to the 28th.
    QTest::newRow("1 year from 29 February") << span(0, 0, 0, 0, 0, 1) << "2024-02-29 12:00"
                                             << "2023-02-28 12:00"
                                             << "Trend Plot - 1 years ";
}

void TestReportPlots::shift()
{
    QFETCH(TimespanDifference, span);
    QFETCH(QString, start);
    QFETCH(QString, shifted);
    QFETCH(QString, title);

    ReportPlotWidget plot(span);
    QCOMPARE(plot.title(), title);
    ReportQueryData query;
    // Starts at 0 so that the 2 expected below can only come from applyTimespan, which changes the
    // query in place.
    query.timeinterval.intervaltip = 0;
    query.timeinterval.startTime = localMs(start);
    query.timeinterval.endTime = localMs(start) + 3600 * 1000;
    plot.applyTimespan(query);
    QCOMPARE(localText(query.timeinterval.startTime), shifted);
    QCOMPARE(query.timeinterval.intervaltip, 2);

    // The plot asks for its own shifted range.
    ReportQueryData again;
    // A fresh query is needed because the first one has already been moved; in the week row, a
    // second shift would end on 1 June instead of 8 June.
    again.timeinterval.startTime = localMs(start);
    again.timeinterval.endTime = localMs(start) + 3600 * 1000;
    plot.plotQuery(again);
    QCOMPARE(localText(plot.plot()->activeQuery().timeinterval.startTime), shifted);
}

void TestReportPlots::mainPlotNeverShifts()
{
    ReportPlotWidget plot;
    // The default constructor takes no span, which is what marks the plot as not shifted.
    QVERIFY(!plot.isShifted());
    ReportQueryData query;
    query.timeinterval.startTime = localMs("2023-03-31 10:00");
    query.timeinterval.endTime = query.timeinterval.startTime + 1000;
    plot.plotQuery(query);
    // Compared in raw milliseconds, so even a shift of less than a minute would show.
    QCOMPARE(plot.plot()->activeQuery().timeinterval.startTime, query.timeinterval.startTime);
    QCOMPARE(plot.plot()->activeQuery().timeinterval.endTime, query.timeinterval.endTime);
}

void TestReportPlots::dialogDefaultsToOneDay()
{
    AddNewChartDialog dialog;
    // OK is clicked with the inputs untouched and without exec(), so the span read next is made of
    // the dialog's defaults.
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    const TimespanDifference s = dialog.prevDef();
    QCOMPARE(s.days, 1);
    QCOMPARE(s.minutes + s.hours + s.weeks + s.months + s.years, 0);
    QCOMPARE(ReportPlotWidget::titleFor(s), QStringLiteral("Trend Plot - 1 days "));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestReportPlots::removeEmitsOnce()
{
    ReportPlotWidget comparison(span(0, 0, 1, 0, 0, 0));
    // The spy has to be connected before the click, or the signal would be missed.
    QSignalSpy spy(&comparison, &ReportPlotWidget::deleteMe);
    comparison.findChild<QToolButton *>("toolButton_removePlot")->click();
    QCOMPARE(spy.count(), 1);
    // The signal carries the sender, so a receiver with several plots knows which one to remove.
    QCOMPARE(spy.at(0).at(0).value<ReportPlotWidget *>(), &comparison);

    ReportPlotWidget main;
    main.setPermanent();
    // A child of a hidden window reports isVisible() as false anyway, so the check means something
    // only once the plot is shown.
    main.show();
    QVERIFY(!main.findChild<QToolButton *>("toolButton_removePlot")->isVisible());
}

// Each answer brings fresh rows, even for the graphs the last answer drew.
void TestReportPlots::newAnswerStartsFreshLineStyleRows()
{
    ReportPlotWidget main;
    PlotterWidget *plotter = main.plot();
    // Connected before plotQuery so the first request is caught; its first argument is needed to
    // answer it.
    QSignalSpy requests(plotter, &PlotterWidget::requestTrendDataFromServer);
    ReportQueryData query;
    query.timeinterval.intervaltip = 2;
    query.timeinterval.startTime = 900000;
    query.timeinterval.endTime = 2100000;
    query.tagfilter.itemIdList = {1, 2};
    main.plotQuery(query);
    QVERIFY(!requests.isEmpty());
    // Captures by reference, so requests.last() is looked up at each call and the second call
    // answers the second request. Every answer holds six samples, three for each of the two tags.
    const auto answer = [&] {
        QList<TagLog> samples;
        for (int tag : {1, 2}) {
            for (qint64 ms : {1000000, 1500000, 2000000}) {
                TagLog log;
                log.tagId = tag;
                log.value = double(tag);
                log.time = ms;
                samples.append(log);
            }
        }
        plotter->onTrendReady(requests.last().at(0).toLongLong(), samples);
    };
    answer();
    auto *chooser = main.findChild<LineStyleChooser *>(QStringLiteral("widget_lineStyle"));
    QVERIFY(chooser);
    QCOMPARE(chooser->lines().size(), 2);
    LineStyleWidget *row = chooser->lines().first();
    // Moves three settings off their defaults, so a row carried over to the next answer would be
    // noticed.
    row->styleBox()->setCurrentIndex(2);
    row->visibilityButton()->click();
    row->fillButton()->click();

    // The operator moves the range: the same tags' graphs take the new answer.
    const QList<QCPGraph *> graphs = plotter->getTagGraph().second;
    // Emitting the canvas signal directly stands in for the mouse, and the count below expects
    // exactly one further request at once.
    emit plotter->canvas()->requestRangeData(1200.0, 1400.0);
    QCOMPARE(requests.size(), 2);
    answer();
    // The graph pointers must be the same and in the same order: graphs are reused while their
    // rows start over.
    QCOMPARE(plotter->getTagGraph().second, graphs);
    // The list is fetched again rather than reusing row, which belongs to the previous answer.
    const QList<LineStyleWidget *> rows = chooser->lines();
    QCOMPARE(rows.size(), 2);
    for (LineStyleWidget *fresh : rows) {
        QCOMPARE(fresh->styleBox()->currentIndex(), 0);
        QVERIFY(!fresh->visibilityButton()->isChecked());
        QVERIFY(!fresh->fillButton()->isChecked());
    }
}

int main(int argc, char **argv)
{
    // A zone with daylight saving, so the calendar shifts are checked across it.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the new TZ value before Qt converts any time, which is why main
    // is written by hand here.
    tzset();
    QApplication app(argc, argv);
    TestReportPlots test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportplots.moc"
