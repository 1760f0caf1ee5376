/*
 * Drives the alarm report page through its real widgets and checks the queries it builds, the
 * answers it shows, its navigation and its exports. Most tests create a PageFixture, which joins a
 * small alarm list, its filter, a picked list and an engine to one page, then find child widgets
 * by object name and click or set them. Queries are read back as JSON, while answers go through
 * the engine, whose worker must finish before its model is handed to the page. The filter and
 * column fitting also work in slices, so such results are waited for with QTRY macros. Warnings go
 * to a list instead of a message box.
 */
#include "alarms/alarmfiltermodel.h"
#include "reports/alarmreport/alarmreporting.h"
#include "reports/engine/reportdataengine.h"
#include "reports/queries/messagehandler.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// One page wired as the report window wires it: the project's alarms behind an
// alarm filter, an empty picked list, an engine, and warnings recorded.
class PageFixture
{
public:
    // The filter gets its source before the page gets the filter, and the page has its models
    // before the tree is sorted, since sorting acts on the model the tree shows. The presenter is
    // replaced last, and the one returned is kept for the destructor.
    PageFixture()
        : alarms(0, 4)
        , filter(nullptr, AlarmFilterModel::AllColumns)
        , picked(0, 2)
    {
        // The ids have different lengths on purpose: sorted as text, 100 would come before 11, but
        // sorted by value it comes last. The tests count on view rows 0, 1 and 2 being alarms 11,
        // 12 and 13.
        const QStringList rows[] = {{"11", "HighLevel", "Tank high", "A"},
                                    {"12", "LowLevel", "Tank low", "B"},
                                    {"13", "PumpTrip", "Pump", "A"},
                                    {"100", "BoilerTrip", "Boiler", "C"}};
        for (const QStringList &row : rows) {
            QList<QStandardItem *> items;
            for (const QString &text : row)
                items << new QStandardItem(text);
            alarms.appendRow(items);
        }
        filter.setSourceModel(&alarms);
        // Lets the lower-case "tank" typed in filtersOnChosenColumn match "Tank high" and "Tank
        // low".
        filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
        page.setAlarmModel(&filter);
        page.setSelectedAlarmModel(&picked);
        page.setReportEngine(&engine);
        child<QTreeView>("treeView_alarms")->sortByColumn(0, Qt::AscendingOrder);
        // Without this the rows could still be in source order or half sorted when a test calls
        // pick(), which addresses alarms by their row in the filter.
        filter.finishFilterPass(); // the rows are put in order in slices
        previous =
            MessageHandler::setPresenter([this](const MessageHandler::Box &box) { warnings << box.text; });
    }
    // The presenter holds a lambda that captures this fixture, so it has to be replaced before the
    // fixture goes. The destructor body runs before the members are destroyed, so warnings still
    // exists up to that point.
    ~PageFixture() { MessageHandler::setPresenter(previous); }

    // Finds a page widget by type and object name. A missing name ends the whole test run through
    // qFatal, so callers use the pointer without a null check; renaming a widget in the form
    // therefore means renaming it here.
    template <typename T>
    T *child(const char *name) const
    {
        T *widget = page.findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }

    // Selects a row of the filtered, sorted view, not of the source model. Select without Clear
    // adds to what is already selected, so pick(0) followed by pick(2) leaves both rows selected.
    void pick(int row)
    {
        QTreeView *tree = child<QTreeView>("treeView_alarms");
        tree->selectionModel()->select(filter.index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Goes through the query's JSON text instead of its fields, so the tests check what the
    // serialised query says. Text that fails to parse gives an empty object, and the value
    // comparisons then see defaults such as 0.
    QJsonObject latestJson() const
    {
        return QJsonDocument::fromJson(page.getLatestAlarmQuery().toJsonString().toUtf8()).object();
    }

    // Members are destroyed in reverse order, so the page goes before the engine and the models it
    // was given. Moving page above them would let it outlive objects it still points to.
    QStandardItemModel alarms;
    AlarmFilterModel filter;
    // Starts with no rows and two columns; the page fills in the id and the name of the alarms
    // added.
    QStandardItemModel picked;
    ReportDataEngine engine;
    AlarmReporting page;
    QStringList warnings;
    MessageHandler::Presenter previous;
};

// A packed answer with two alarms five minutes apart. The c0 to c2 prefixes give the column
// positions and are gone from the headers, so the view shows "Alarm" for c1.Alarm.
static QByteArray alarmAnswer()
{
    return qCompress(QByteArray("<Report>"
                                "<Row c0.Time=\"05.03.2024 10:00:00\" c1.Alarm=\"HighLevel\" c2.State=\"1\"/>"
                                "<Row c0.Time=\"05.03.2024 10:05:00\" c1.Alarm=\"LowLevel\" c2.State=\"2\"/>"
                                "</Report>"));
}

class TestAlarmReporting : public QObject
{
    Q_OBJECT
private slots:
    void picksEachAlarmOnce();
    void selectionListHeadedAndSortedById();
    void dateFieldsBesideTheirLabels();
    void filtersOnChosenColumn();
    void buildsQueryFromControls_data();
    void buildsQueryFromControls();
    void refusesRunWithoutAlarms();
    void runShowsAnswer();
    void showsSavedQuery_data();
    void showsSavedQuery();
    void navigation();
    void exportsAlarmLogs();
    void olderAlarmsPageBack();
};

void TestAlarmReporting::picksEachAlarmOnce()
{
    PageFixture f;
    f.pick(0);
    f.pick(2);
    // A whole-row selection gives one index per column; adding twice and a
    // double-click still leave one row per alarm.
    f.child<QPushButton>("pushButton_addSelectedAlarms")->click();
    f.child<QPushButton>("pushButton_addSelectedAlarms")->click();
    // The signal is emitted directly, with an index in column 2, so the handler has to find the
    // alarm from the row and not from the clicked cell. Alarm 11 is already picked, so the count
    // stays at two.
    emit f.child<QTreeView>("treeView_alarms")->doubleClicked(f.filter.index(0, 2));
    QCOMPARE(f.picked.rowCount(), 2);
    QCOMPARE(f.picked.index(0, 0).data().toString(), QString("11"));
    QCOMPARE(f.picked.index(0, 1).data().toString(), QString("HighLevel"));
    QCOMPARE(f.picked.index(1, 0).data().toString(), QString("13"));
    // The name cell must not be editable, or typing into the picked list would change a name that
    // came from the project.
    QVERIFY(!(f.picked.item(1, 1)->flags() & Qt::ItemIsEditable));
}

// The selection list names its columns and orders ids by value (100 after 13).
void TestAlarmReporting::selectionListHeadedAndSortedById()
{
    // Inserted as 100, 9, 13. A text sort would give 100, 13, 9, so only a comparison by value
    // gives the expected 9, 13, 100.
    QStandardItemModel alarms(0, 4);
    for (const char *id : {"100", "9", "13"})
        alarms.appendRow({new QStandardItem(id), new QStandardItem(QStringLiteral("A%1").arg(id)),
                          new QStandardItem, new QStandardItem});
    AlarmFilterModel filter(nullptr, AlarmFilterModel::FirstTwoAndFilterColumn);
    filter.setSourceModel(&alarms);
    AlarmReporting page;
    page.setAlarmModel(&filter);
    QTreeView *tree = page.findChild<QTreeView *>(QStringLiteral("treeView_alarms"));
    QVERIFY(tree);
    // The source model has no header labels, and QStandardItemModel would then answer "1" and "2",
    // so these names must be supplied between the source and the view.
    QCOMPARE(tree->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Alarm ID"));
    QCOMPARE(tree->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Alarm Name"));
    tree->sortByColumn(0, Qt::AscendingOrder);
    // The rows are put in order in slices.
    QTRY_VERIFY(!filter.isFilterPassPending());
    QStringList ids;
    for (int row = 0; row < filter.rowCount(); ++row)
        ids << filter.index(row, 0).data().toString();
    QCOMPARE(ids, (QStringList{"9", "13", "100"}));
}

// Each date field stands on its label's row, right of it, however wide the page.
void TestAlarmReporting::dateFieldsBesideTheirLabels()
{
    PageFixture f;
    // The extra width is the point of the test: a layout that stretches between label and field
    // would pull them apart on a wide page and fail the gap check below.
    f.page.resize(1600, 700);
    f.page.navigateTo(7);
    f.page.show();
    // Widget positions are only dependable once the window has been laid out and exposed; measured
    // earlier, the rectangles could be default ones.
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    const std::pair<const char *, const char *> rows[] = {{"label_18", "dateTimeEdit_start_alarms"},
                                                          {"label_17", "dateTimeEdit_end_alarms"}};
    for (const auto &row : rows) {
        auto *label = f.child<QLabel>(row.first);
        auto *field = f.child<QDateTimeEdit>(row.second);
        // Label and field may have different parents, so both rectangles are mapped to page
        // coordinates before they are compared.
        const QRect l(label->mapTo(&f.page, QPoint()), label->size());
        const QRect e(field->mapTo(&f.page, QPoint()), field->size());
        QVERIFY2(l.right() < e.left(), row.first);
        QVERIFY2(l.center().y() >= e.top() && l.center().y() <= e.bottom(), row.first);
        // Allows three layout spacings plus 20 pixels between label and field. With a spacing of 6
        // that is 38 pixels, so the limit follows the style in use instead of being one fixed
        // number.
        QVERIFY2(e.left() - l.right() <=
                     3 * f.page.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) + 20,
                 row.first);
        // The buddy link lets the label's shortcut move the focus to its field, so a label that
        // stands beside the right field must also be tied to it.
        QCOMPARE(label->buddy(), field);
    }
}

void TestAlarmReporting::filtersOnChosenColumn()
{
    PageFixture f;
    QLineEdit *text = f.child<QLineEdit>("lineEdit_alarmFilter");
    // The combo starts at "Alarm ID" and the filter follows it before any change.
    text->setText("12");
    QTRY_COMPARE(f.filter.rowCount(), 1);
    QCOMPARE(f.filter.index(0, 1).data().toString(), QString("LowLevel"));

    // The combo still points at the id column and no id contains "tank", so the list empties.
    // Switching to index 2 applies the same text to the descriptions without retyping and finds
    // two alarms.
    text->setText("tank");
    QTRY_COMPARE(f.filter.rowCount(), 0);
    f.child<QComboBox>("comboBox_tagFilterType_2")->setCurrentIndex(2);
    QTRY_COMPARE(f.filter.rowCount(), 2);
    QCOMPARE(f.filter.headerData(2, Qt::Horizontal).toString(), QString("Description"));
}

// The unit is the index in the combo box, and the expected timePeriod is one more: index 2 gives 3
// and index 0 gives 1. In the "last" rows timeValue is a length in milliseconds, in the "this"
// rows it is the plain shift from the spin box.
void TestAlarmReporting::buildsQueryFromControls_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("intervaltip");
    QTest::addColumn<int>("timePeriod");
    QTest::addColumn<qint64>("timeValue");
    // A positive span is the expected length in milliseconds; -1 marks the row whose start and end
    // are compared with today's and tomorrow's midnight instead.
    QTest::addColumn<qint64>("span");

    QTest::newRow("last 2 days") << "radioButton_dt_winlast_alarms" << 2 << 2 << 0 << 3
                                 << qint64(2) * 86400000 << qint64(2) * 86400000;
    QTest::newRow("last 5 minutes") << "radioButton_dt_winlast_alarms" << 5 << 0 << 0 << 1 << qint64(300000)
                                    << qint64(300000);
    // A year counts as 31556926 seconds, about 365.2422 days, and not as a calendar year, so the
    // period is a little longer than 365 days.
    QTest::newRow("last 1 year") << "radioButton_dt_winlast_alarms" << 1 << 5 << 0 << 6 << qint64(31556926000)
                                 << qint64(31556926000);
    // "This + 0" day: today's midnight to the next.
    QTest::newRow("this day") << "radioButton_thisDateTime_alarms" << 0 << 2 << 4 << 3 << qint64(0)
                              << qint64(-1);
    QTest::newRow("next hour") << "radioButton_thisDateTime_alarms" << 1 << 1 << 4 << 2 << qint64(1)
                               << qint64(3600000);
}

void TestAlarmReporting::buildsQueryFromControls()
{
    QFETCH(QString, mode);
    QFETCH(int, count);
    QFETCH(int, unit);
    PageFixture f;
    // Row 1 of the sorted view is alarm 12, the single id expected in itemIdList further down.
    f.pick(1);
    f.child<QPushButton>("pushButton_addSelectedAlarms")->click();

    const bool onDate = mode == "radioButton_thisDateTime_alarms";
    // The outer radio button has to be clicked first, as it brings up the stack page that holds
    // the controls set next: page 2 for "this" periods, page 1 for "last" ones.
    f.child<QAbstractButton>(onDate ? "radioButton_dt_ondt_alarms" : "radioButton_dt_winlast_alarms")
        ->click();
    QCOMPARE(f.child<QStackedWidget>("stackedWidget_datetime_alarms")->currentIndex(), onDate ? 2 : 1);
    if (onDate) {
        f.child<QAbstractButton>("radioButton_thisDateTime_alarms")->click();
        f.child<QSpinBox>("spinBox_thisShift_alarms")->setValue(count);
        f.child<QComboBox>("comboBox_dateType_alarms")->setCurrentIndex(unit);
    } else {
        f.child<QSpinBox>("spinBox_lastval_alarms")->setValue(count);
        f.child<QComboBox>("comboBox_lastunit_alarms")->setCurrentIndex(unit);
    }
    // Builds the query without starting a run, so no answer is needed and the latest query can be
    // read at once.
    QVERIFY(f.page.buildAlarmQuery());

    const QJsonObject json = f.latestJson();
    const QJsonObject interval = json.value("timeinterval").toObject();
    QTEST(interval.value("intervaltip").toInt(), "intervaltip");
    // Going through QVariant accepts a number as well as a numeric string, whereas
    // QJsonValue::toInt() would turn a string into 0. The millisecond values also need 64 bits.
    QTEST(interval.value("timePeriod").toVariant().toInt(), "timePeriod");
    QTEST(interval.value("timeValue").toVariant().toLongLong(), "timeValue");
    QCOMPARE(json.value("contentType").toInt(), 1);
    QCOMPARE(json.value("vtype").toInt(), 0);
    // One run asks for the newest 500 rows of its period, so a busy period still shows
    // its latest alarms.
    QCOMPARE(json.value("limitRowCount").toInt(), -500);
    QCOMPARE(json.value("alarmfilter").toObject().value("itemIdList").toVariant().toList(), QVariantList{12});

    QFETCH(qint64, span);
    const qint64 start = interval.value("startTime").toVariant().toLongLong();
    const qint64 end = interval.value("endTime").toVariant().toLongLong();
    // The period depends on the moment the query was built, so only its length can be compared
    // exactly. For "last 5 minutes", end minus start must be 300000.
    if (span > 0) {
        QCOMPARE(end - start, span);
    } else {
        const QDateTime midnight(QDate::currentDate(), QTime(0, 0));
        QCOMPARE(start, midnight.toMSecsSinceEpoch());
        // Adding a day keeps the local time at midnight, so the expected end is also right on a
        // day with 23 or 25 hours, where adding 86400000 milliseconds would miss it.
        QCOMPARE(end, midnight.addDays(1).toMSecsSinceEpoch());
    }
}

void TestAlarmReporting::refusesRunWithoutAlarms()
{
    PageFixture f;
    QSignalSpy started(&f.page, &AlarmReporting::alarmRunStarted);
    f.child<QPushButton>("pushButton_reportSelectedAlarms")->click();
    // A refused run must not emit alarmRunStarted, because a listener would take it for a query to
    // send. The one warning explains the refusal, and the Apply button stays enabled so the user
    // can try again.
    QCOMPARE(started.count(), 0);
    QCOMPARE(f.warnings.size(), 1);
    QCOMPARE(f.warnings.first(), QString("No tags selected ! "));
    QCOMPARE(f.child<QStackedWidget>("stackedWidget_alarmReport")->currentIndex(), 1);
    QVERIFY(f.child<QPushButton>("pushButton_applyAlarmFilter")->isEnabled());
}

void TestAlarmReporting::runShowsAnswer()
{
    PageFixture f;
    QSignalSpy started(&f.page, &AlarmReporting::alarmRunStarted);
    f.pick(0);
    f.child<QPushButton>("pushButton_addSelectedAlarms")->click();
    QDateTimeEdit *startEdit = f.child<QDateTimeEdit>("dateTimeEdit_start_alarms");
    QDateTimeEdit *endEdit = f.child<QDateTimeEdit>("dateTimeEdit_end_alarms");
    // No mode button is clicked here, so the page uses its start mode, the explicit interval,
    // which the query reports as intervaltip 2 with the two edited times.
    startEdit->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    endEdit->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(11, 0)));
    f.child<QPushButton>("pushButton_reportSelectedAlarms")->click();

    QCOMPARE(started.count(), 1);
    QVERIFY(f.warnings.isEmpty());
    QPushButton *apply = f.child<QPushButton>("pushButton_applyAlarmFilter");
    // Disabled while the answer is awaited; the checks at the end show that setAlarmOutputModel()
    // enables it again.
    QVERIFY(!apply->isEnabled());
    const QJsonObject interval = f.latestJson().value("timeinterval").toObject();
    QCOMPARE(interval.value("intervaltip").toInt(), 2);
    QCOMPARE(interval.value("startTime").toVariant().toLongLong(), startEdit->dateTime().toMSecsSinceEpoch());
    QCOMPARE(interval.value("endTime").toVariant().toLongLong(), endEdit->dateTime().toMSecsSinceEpoch());

    // The window hands the parsed answer over.
    f.engine.parseDataToModel(alarmAnswer());
    QTRY_VERIFY(!f.engine.isParsingAnswer()); // the table is built on a worker
    // The engine and the page are told separately: the engine keeps the model for exports, the
    // page shows it. The parse has to be over first, as reportModel() is still the old model until
    // then.
    f.engine.setAlarmLogsModel(f.engine.reportModel());
    f.page.setAlarmOutputModel(f.engine.reportModel());
    QTreeView *history = f.child<QTreeView>("treeView_alarmHistory");
    // Sorting by time puts HighLevel (10:00) in row 0 and LowLevel (10:05) in row 1, which the
    // cell checks below rely on.
    history->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(history->model()->rowCount(), 2);
    QCOMPARE(history->model()->headerData(1, Qt::Horizontal).toString(), QString("Alarm"));
    QCOMPARE(history->model()->index(1, 1).data().toString(), QString("LowLevel"));
    QCOMPARE(history->model()->index(1, 2).data().toString(), QString("2"));
    // The columns are fitted in slices.
    QTRY_VERIFY(history->columnWidth(2) >= 150);
    // Times are shown whole, not cut to "05.03.2024 1...".
    const QString time = history->model()->index(0, 0).data().toString();
    QVERIFY(history->columnWidth(0) > history->fontMetrics().horizontalAdvance(time));
    QVERIFY(apply->isEnabled());
    // A short answer holds the whole period: nothing older to ask for.
    QVERIFY(!f.child<QPushButton>("pushButton_olderAlarms")->isEnabled());
}

// "Older Alarms" asks for the newest rows up to the oldest one shown, within the run's
// period; the shown time itself is asked again rather than lost behind the limit.
void TestAlarmReporting::olderAlarmsPageBack()
{
    // The rows are deliberately out of order, with the oldest time, 09:15, in the middle. Taking
    // the first or last row as the oldest would give a wrong end time.
    ReportDataEngine engine;
    engine.parseDataToModel(qCompress(R"(<R><Row c0.Time="05.03.2024 10:31:00" c1.Alarm="High"/>)"
                                      R"(<Row c0.Time="05.03.2024 09:15:00" c1.Alarm="Low"/>)"
                                      R"(<Row c0.Time="05.03.2024 10:02:00" c1.Alarm="High"/></R>)"));
    QTRY_VERIFY(!engine.isParsingAnswer()); // the table is built on a worker
    ReportQueryData query;
    query.timeinterval.intervaltip = 0; // resolved to times when the run was built
    query.timeinterval.startTime = QDateTime(QDate(2024, 3, 5), QTime(8, 0)).toMSecsSinceEpoch();
    query.timeinterval.endTime = QDateTime(QDate(2024, 3, 5), QTime(11, 0)).toMSecsSinceEpoch();
    // Changes the query in place and returns whether there is an older page to ask for. The kind
    // becomes 2, so the explicit times count, and the start stays at 08:00.
    QVERIFY(AlarmReporting::olderPageRequest(query, engine.reportModel()));
    QCOMPARE(query.timeinterval.intervaltip, 2);
    QCOMPARE(query.timeinterval.startTime, QDateTime(QDate(2024, 3, 5), QTime(8, 0)).toMSecsSinceEpoch());
    // The end lies one millisecond past 09:15:00, so other alarms with that same time are still
    // inside the new period.
    QCOMPARE(query.timeinterval.endTime, QDateTime(QDate(2024, 3, 5), QTime(9, 15)).toMSecsSinceEpoch() + 1);
    QCOMPARE(query.limitRowCount, -AlarmReporting::AlarmRowLimit);

    // A message model has one cell and no time in it, so there is no oldest row to page back from
    // and the request is refused, as it is for a null model.
    QStandardItemModel timeout(1, 1);
    timeout.setItem(0, 0, new QStandardItem(QStringLiteral("Query Timed Out! No reply from server...")));
    QVERIFY(!AlarmReporting::olderPageRequest(query, &timeout));
    QVERIFY(!AlarmReporting::olderPageRequest(query, nullptr));
}

// The reverse of buildsQueryFromControls: stored values have to come back as control settings. For
// "last 3 hours", 10800000 milliseconds with timePeriod 2 become the count 3 and the unit "Hours".
void TestAlarmReporting::showsSavedQuery_data()
{
    QTest::addColumn<int>("intervaltip");
    QTest::addColumn<int>("timePeriod");
    QTest::addColumn<qint64>("timeValue");
    QTest::addColumn<int>("timeStack");
    QTest::addColumn<QString>("checkedMode");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("unitText");

    QTest::newRow("last 2 years") << 0 << 6 << qint64(2) * 31556926000 << 1 << "radioButton_dt_winlast_alarms"
                                  << 2 << "Years";
    QTest::newRow("last 3 hours") << 0 << 2 << qint64(3) * 3600000 << 1 << "radioButton_dt_winlast_alarms"
                                  << 3 << "Hours";
    // Kind 4 stores the shift itself, so -1 goes to the spin box unchanged and timePeriod 4
    // selects "Week"; no division by a unit length takes place.
    QTest::newRow("previous week") << 4 << 4 << qint64(-1) << 2 << "radioButton_dt_ondt_alarms" << -1
                                   << "Week";
    // Kind 1 is not shown: the controls keep their start state.
    QTest::newRow("older than") << 1 << 3 << qint64(5) << 0 << "radioButton_dt_interval_alarms" << 0
                                << "Hours";
}

void TestAlarmReporting::showsSavedQuery()
{
    QFETCH(int, intervaltip);
    QFETCH(int, timePeriod);
    QFETCH(qint64, timeValue);
    QFETCH(int, timeStack);
    QFETCH(QString, checkedMode);
    QFETCH(int, count);
    QFETCH(QString, unitText);
    PageFixture f;
    QSignalSpy started(&f.page, &AlarmReporting::alarmRunStarted);
    ReportQueryData query;
    query.contentType = 1;
    query.timeinterval.intervaltip = intervaltip;
    query.timeinterval.timePeriod = timePeriod;
    query.timeinterval.timeValue = timeValue;
    f.page.updateGuiForAlarmFilter(&query);

    // Showing a saved query only fills in the controls. If it started a run, opening a query would
    // send it before the user had a chance to look at it.
    QCOMPARE(started.count(), 0);
    QCOMPARE(f.child<QStackedWidget>("stackedWidget_datetime_alarms")->currentIndex(), timeStack);
    QVERIFY(f.child<QAbstractButton>(checkedMode.toLatin1().constData())->isChecked());
    if (intervaltip == 0) {
        QCOMPARE(f.child<QSpinBox>("spinBox_lastval_alarms")->value(), count);
        QCOMPARE(f.child<QComboBox>("comboBox_lastunit_alarms")->currentText(), unitText);
    } else if (intervaltip == 4) {
        QVERIFY(f.child<QAbstractButton>("radioButton_thisDateTime_alarms")->isChecked());
        QCOMPARE(f.child<QSpinBox>("spinBox_thisShift_alarms")->value(), count);
        QCOMPARE(f.child<QComboBox>("comboBox_dateType_alarms")->currentText(), unitText);
    } else {
        // An untouched unit combo reads "Hours". The row's timePeriod is 3, which would select
        // another unit, so this shows that the query was not applied in part.
        QCOMPARE(f.child<QComboBox>("comboBox_lastunit_alarms")->currentText(), unitText);
    }
}

void TestAlarmReporting::navigation()
{
    PageFixture f;
    QSignalSpy navigate(&f.page, &AlarmReporting::navigateRequested);
    QStackedWidget *stack = f.child<QStackedWidget>("stackedWidget_alarmReport");
    f.page.navigateTo(7);
    QCOMPARE(stack->currentIndex(), 1);
    // 7 opens the report part of the page, while 3 is not a target here and must leave the stack
    // where it is instead of resetting it.
    f.page.navigateTo(3);
    QCOMPARE(stack->currentIndex(), 1);
    f.child<QPushButton>("pushButton_backToAlarmSelection")->click();
    QCOMPARE(stack->currentIndex(), 0);
    f.child<QPushButton>("pushButton_backToReportMain")->click();
    // Going back to the report's main page is not done by this widget; it emits one request with
    // target 0 and leaves the switching to whoever listens.
    QCOMPARE(navigate.count(), 1);
    QCOMPARE(navigate.first().first().toInt(), 0);
}

void TestAlarmReporting::exportsAlarmLogs()
{
    PageFixture f;
    QTemporaryDir dir;
    const QString fileName = dir.filePath("alarms.html");
    // Gives an empty array when the file can't be opened, so a file that was not written fails the
    // comparison instead of stopping the test.
    auto read = [&fileName] {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // With no answer at hand the export still succeeds, and the file holds a failure text, so the
    // return value tells only whether the file was written.
    QVERIFY(f.page.writeAlarmLogs(ModelExporter::Html, fileName));
    QCOMPARE(read(), QByteArray("Report Generation Failure"));

    f.engine.parseDataToModel(alarmAnswer());
    QTRY_VERIFY(!f.engine.isParsingAnswer()); // the table is built on a worker
    f.engine.setAlarmLogsModel(f.engine.reportModel());
    f.page.setAlarmOutputModel(f.engine.reportModel());
    // The export follows the view: column 2 is hidden in the tree, so its header "State" must be
    // missing from the HTML while the other columns stay.
    f.child<QTreeView>("treeView_alarmHistory")->setColumnHidden(2, true);
    QVERIFY(f.page.writeAlarmLogs(ModelExporter::Html, fileName));
    QByteArray html = read();
    QVERIFY(html.contains("LowLevel"));
    QVERIFY(!html.contains("State"));

    // A timeout shows its own text but the export still writes the last answer.
    QStandardItemModel timedOut(1, 1);
    timedOut.setItem(0, 0, new QStandardItem("Query Timed Out! No reply from server..."));
    f.page.setAlarmOutputModel(&timedOut);
    QVERIFY(f.page.writeAlarmLogs(ModelExporter::Xml, fileName));
    QVERIFY(read().contains("HighLevel"));
}

// Supplies main() with an application object, which widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestAlarmReporting)
#include "tst_alarmreporting.moc"
