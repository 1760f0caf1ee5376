#include "Tessavane/core/coretestenv.h"
#include "charts/plot/plotterwidget.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "reports/engine/reportdataengine.h"
#include "reports/engine/reportplotwidget.h"
#include "reports/pickers/tagfiltermodel.h"
#include "reports/queries/messagehandler.h"
#include "reports/queries/savedfilters.h"
#include "reports/queries/timeintervalwidget.h"
#include "reports/window/reportwidget.h"
#include "widgets/kit/animatedtreeview.h"
#include "widgets/kit/mtreeview.h"

#include "demodefinitions.h"
#include "support/simsession.h"
#include "support/solidrows.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>

using namespace DemoDefinitions;

// A tag report against the simulated server in this process, over TLS: the
// operator picks a tag, starts reporting, switches to the table and pages on.
class TstReportRunIntegration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tableRunShowsRowsAndPagesOn_data();
    void tableRunShowsRowsAndPagesOn();
    void timeKindsReachTheServer_data();
    void timeKindsReachTheServer();
    void savedFiltersListedOnlyWhenSent();
    void pagingShowsEachRowOnce_data();
    void pagingShowsEachRowOnce();
    void lateAnswerShownUnlessSuperseded_data();
    void lateAnswerShownUnlessSuperseded();
    void lateTrendShownUnlessSuperseded_data();
    void lateTrendShownUnlessSuperseded();
    void trendMarkersStandOnEverySample();

private:
    void logIn();
    void pickTankLevel(ReportWidget &window, const QList<int> &ids = {TankLevel});
    void runTable(ReportWidget &window, bool withinTheLast, qint64 start, qint64 end,
                  const QList<int> &ids = {TankLevel});
    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
};

void TstReportRunIntegration::initTestCase()
{
    // Row times are local texts: no hour may come twice in a window.
    qputenv("TZ", "UTC");
    m_env = std::make_unique<CoreTestEnv>();
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QString error;
    QVERIFY2(tvtest::startDemo(*m_sim, &error), qPrintable(error));
}

void TstReportRunIntegration::cleanupTestCase()
{
    CoreApp::instance()->logOff();
    m_sim->stop();
}

void TstReportRunIntegration::logIn()
{
    QVERIFY(tvtest::logInToSim(*m_sim, QStringLiteral("operator")));
}

// Picks the tags (the tank level unless told) on the all-tags page.
void TstReportRunIntegration::pickTankLevel(ReportWidget &window, const QList<int> &ids)
{
    TagFilterModel *tags = window.tagFilter();
    tags->finishFilterPass(); // the tag list whole at once
    window.form()->toolButton_tags->click();
    window.form()->pushButton_allTags->click();
    QItemSelection picked;
    const auto pick = [&](const QModelIndex &index) {
        if (ids.contains(index.data().toString().toInt()))
            picked.select(index, index);
    };
    for (int row = 0; row < tags->rowCount(); ++row) {
        const QModelIndex channel = tags->index(row, 0);
        for (int child = 0; child < tags->rowCount(channel); ++child)
            pick(tags->index(child, 0, channel));
        pick(channel);
    }
    QCOMPARE(picked.indexes().size(), ids.size());
    window.form()->treeView_tags->selectionModel()->select(picked, QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
    window.form()->pushButton_addSelectedTags->click();
    QCOMPARE(window.chosenTagModel()->rowCount(), ids.size());
}

// Paging holds for fixed times and for an interval relative to now alike: ">>" on a
// "within the last" result must not ask the server for the newest rows again.
void TstReportRunIntegration::tableRunShowsRowsAndPagesOn_data()
{
    QTest::addColumn<bool>("withinTheLast");
    QTest::newRow("between two times") << false;
    QTest::newRow("within the last 8 days") << true;
}

void TstReportRunIntegration::tableRunShowsRowsAndPagesOn()
{
    QFETCH(bool, withinTheLast);
    logIn();
    if (QTest::currentTestFailed())
        return;
    CoreApp *core = CoreApp::instance();
    ReportWidget window(core->getTagChannelItemModel(), nullptr);
    connect(core, &CoreApp::reportDataReceived, &window, &ReportWidget::displayReportData);
    Ui::ReportWidget *ui = window.form();
    pickTankLevel(window);
    if (QTest::currentTestFailed())
        return;

    ui->radioButton_dt_interval->click();
    ui->pushButton_reportSelectedTags->click();
    QCOMPARE(window.currentPage(), int(ReportWidget::PageChart));
    QVERIFY(window.latestTagQuery().valid);
    QCOMPARE(window.latestTagQuery().tagfilter.itemIdList, QList<int>{TankLevel});

    // The table runs the query at once; the chart's range may have moved its interval.
    window.on_pushButton_viewTableOrChart_clicked(false);
    QCOMPARE(window.currentPage(), int(ReportWidget::PageTable));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isQueryPending(), TestWait::Ms);
    QVERIFY(ui->tableView_tagPeriodFilter->model()->rowCount() > 0);

    // Apply eight days of one sample a minute: more than one page of 10000 rows.
    if (withinTheLast) {
        ui->radioButton_dt_winlast->click();
        ui->spinBox_lastval->setValue(8);
        ui->comboBox_lastunit->setCurrentIndex(2); // days
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        ui->dateTimeEdit_start->setDateTime(now.addDays(-8));
        ui->dateTimeEdit_end->setDateTime(now);
    }
    ui->pushButton_goInterval->click();
    QVERIFY(window.isQueryPending());
    QTRY_VERIFY_WITH_TIMEOUT(!window.isQueryPending(), TestWait::Ms);
    QAbstractItemModel *first = ui->tableView_tagPeriodFilter->model();
    QCOMPARE(first->rowCount(), 10000);
    QVERIFY(!window.endOfData());
    const auto lastTime = [](QAbstractItemModel *model) {
        qint64 last = -1;
        for (int row = 0; row < model->rowCount(); ++row)
            last = qMax(last, QDateTime::fromString(model->index(row, 0).data().toString(),
                                                    QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                                  .toMSecsSinceEpoch());
        return last;
    };
    const qint64 firstPageEnd = lastTime(first);
    QVERIFY(firstPageEnd > 0);

    // The next page starts at the first page's last time and ends the data.
    ui->pushButton_nextRecords->click();
    QCOMPARE(window.pageCounter(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(ui->tableView_tagPeriodFilter->model() != first, TestWait::Ms);
    QAbstractItemModel *second = ui->tableView_tagPeriodFilter->model();
    QTRY_VERIFY_WITH_TIMEOUT(second->rowCount() > 0, TestWait::Ms);
    QVERIFY(second->rowCount() < 10000);
    QVERIFY(window.endOfData());
    for (int row = 0; row < second->rowCount(); ++row)
        QVERIFY(QDateTime::fromString(second->index(row, 0).data().toString(),
                                      QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                    .toMSecsSinceEpoch() >= firstPageEnd);
}

namespace {

const qint64 MinuteMs = 60 * 1000;
const qint64 HourMs = 60 * MinuteMs;
const qint64 DayMs = 24 * HourMs;

void check(QAbstractButton *button)
{
    if (!button->isChecked())
        button->click();
}

qint64 hourStart(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), 0)).toMSecsSinceEpoch();
}

qint64 dayStart(const QDate &d)
{
    return QDateTime(d, QTime(0, 0)).toMSecsSinceEpoch();
}

QList<qint64> columnTimes(const QAbstractItemModel *model)
{
    QList<qint64> times;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QDateTime t = QDateTime::fromString(model->index(row, 0).data().toString(),
                                                  QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (t.isValid())
            times << t.toMSecsSinceEpoch();
    }
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

// Each time kind, set on the client's forms as an operator sets it, goes to the simulated
// server and comes back as rows (or trend samples) that lie in the period asked for, and
// reach its start: a period cut to the last hour or stretched over years fails.
void TstReportRunIntegration::timeKindsReachTheServer_data()
{
    QTest::addColumn<QString>("view"); // table, chart, events
    QTest::addColumn<QString>("kind"); // winlast, previous-hour, yesterday, morethan
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("unit"); // index of the unit boxes: 0 minutes .. 5 years
    QTest::newRow("table, within the last 1 day") << "table"
                                                  << "winlast" << 1 << 2;
    QTest::newRow("table, within the last 3 hours") << "table"
                                                    << "winlast" << 3 << 1;
    QTest::newRow("table, the previous hour") << "table"
                                              << "previous-hour" << -1 << 1;
    QTest::newRow("table, on yesterday's date") << "table"
                                                << "yesterday" << 0 << 2;
    QTest::newRow("chart, within the last 6 hours") << "chart"
                                                    << "winlast" << 6 << 1;
    QTest::newRow("chart, the previous hour") << "chart"
                                              << "previous-hour" << -1 << 1;
    QTest::newRow("events, within the last 5 hours") << "events"
                                                     << "winlast" << 5 << 1;
    QTest::newRow("events, more than 3 hours ago") << "events"
                                                   << "morethan" << 3 << 1;
}

void TstReportRunIntegration::timeKindsReachTheServer()
{
    QFETCH(QString, view);
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(int, unit);
    logIn();
    if (QTest::currentTestFailed())
        return;
    CoreApp *core = CoreApp::instance();
    ReportWidget window(core->getTagChannelItemModel(), nullptr);
    connect(core, &CoreApp::reportDataReceived, &window, &ReportWidget::displayReportData);
    Ui::ReportWidget *ui = window.form();
    const qint64 unitMs[] = {MinuteMs, HourMs, DayMs};
    const QDateTime now = QDateTime::currentDateTime();

    // The period the kind names, from the operator's side: [start, end).
    qint64 start = 0;
    qint64 end = now.toMSecsSinceEpoch();
    if (kind == QLatin1String("winlast")) {
        start = end - count * unitMs[unit];
    } else if (kind == QLatin1String("previous-hour")) {
        end = hourStart(now);
        start = end - HourMs;
    } else if (kind == QLatin1String("yesterday")) {
        start = dayStart(now.date().addDays(-1));
        end = dayStart(now.date());
    } else {
        end -= count * unitMs[unit];
    }

    QList<qint64> times;
    if (view == QLatin1String("events")) {
        ui->toolButton_events->click();
        auto *editor = window.findChild<TimeIntervalWidget *>();
        QVERIFY(editor);
        const bool within = kind == QLatin1String("winlast");
        check(editor->findChild<QRadioButton *>(within ? "radioButton_withinlast" : "radioButton_morethan"));
        editor->findChild<QSpinBox *>(within ? "spinBox_lastval" : "spinBox_moreval")->setValue(count);
        editor->findChild<QComboBox *>(within ? "comboBox_lastunit" : "comboBox_moreunit")
            ->setCurrentIndex(unit);
        ui->toolButton_applyEventFilter->click();
        QVERIFY(window.isQueryPending());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isQueryPending(), TestWait::Ms);
        times = columnTimes(ui->treeView_eventLogs->model());
    } else {
        pickTankLevel(window);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy trends(window.engine(), &ReportDataEngine::trendReady);
        ui->pushButton_reportSelectedTags->click(); // the chart page, last hour
        if (view == QLatin1String("table"))
            window.on_pushButton_viewTableOrChart_clicked(false);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!trends.isEmpty(), TestWait::Ms); // the first plot's answer
        QTRY_VERIFY_WITH_TIMEOUT(!window.isQueryPending(), TestWait::Ms);
        trends.clear();
        if (kind == QLatin1String("winlast")) {
            check(ui->radioButton_dt_winlast);
            ui->spinBox_lastval->setValue(count);
            ui->comboBox_lastunit->setCurrentIndex(unit);
        } else {
            check(ui->radioButton_dt_ondt);
            ui->comboBox_dateType->setCurrentIndex(unit);
            if (kind == QLatin1String("previous-hour")) {
                check(ui->radioButton_thisDateTime);
                ui->spinBox_thisShift->setValue(count);
            } else {
                check(ui->radioButton_specDateTime);
                ui->dateEdit_multi->setDateTime(now.addDays(-1));
            }
        }
        ui->pushButton_goInterval->click();
        if (view == QLatin1String("table")) {
            QVERIFY(window.isQueryPending());
            QTRY_VERIFY_WITH_TIMEOUT(!window.isQueryPending(), TestWait::Ms);
            times = columnTimes(ui->tableView_tagPeriodFilter->model());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!trends.isEmpty(), TestWait::Ms);
            for (const TagLog &sample : trends.last().at(1).value<QList<TagLog>>())
                if (sample.tagId == TankLevel)
                    times << sample.time;
            std::sort(times.begin(), times.end());
        }
    }

    QVERIFY2(!times.isEmpty(), "no rows for the period");
    const qint64 slack = 2 * MinuteMs; // the server's clock ran on while the client asked
    if (kind == QLatin1String("morethan")) {
        QVERIFY(times.last() < end);
        QVERIFY2(times.last() >= end - HourMs - slack, "the rows nearest to the bound come first");
    } else {
        QVERIFY2(times.first() >= start - slack,
                 qPrintable(QDateTime::fromMSecsSinceEpoch(times.first()).toString()));
        QVERIFY2(times.first() <= start + (view == "events" ? HourMs : slack),
                 "the period starts where asked");
        QVERIFY(times.last() <= end + slack);
        if (kind != QLatin1String("winlast"))
            QVERIFY(times.last() < end);
    }
}

namespace {

// Names the query in the naming dialog that the next save opens.
void nameNextSave(const QString &name)
{
    QTimer::singleShot(0, [name] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_filtername"))->setText(name);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

QStringList savedNames(const ReportWidget &window)
{
    // The panels keep the window's one list of saved queries.
    QStringList names;
    const auto *panel = window.findChild<SavedFilters *>();
    if (panel && panel->savedQueries()) {
        for (const ReportQueryData &q : qAsConst(*panel->savedQueries()))
            names << q.queryname;
    }
    return names;
}

// A report window as the client makes one, with the server's saved list taken in.
struct ListedWindow
{
    ReportWidget window;
    explicit ListedWindow(TagChannelItemModel *model)
        : window(model, nullptr)
    {
        QObject::connect(Comm::instance(), &Comm::savedReportQueriesReceived, &window,
                         &ReportWidget::onGetReadFilterSettings);
    }
};

} // namespace

// A saved filter is listed once it has gone to the server, and so comes back in a
// window made afresh, as after a restart; one too long for the wire is not listed
// and the operator is told; a removal that went out takes it off the server too.
void TstReportRunIntegration::savedFiltersListedOnlyWhenSent()
{
    logIn();
    if (QTest::currentTestFailed())
        return;
    QList<MessageHandler::Box> shown;
    const MessageHandler::Presenter previous =
        MessageHandler::setPresenter([&shown](const MessageHandler::Box &box) { shown.append(box); });
    TagChannelItemModel *model = CoreApp::instance()->getTagChannelItemModel();
    QSignalSpy lists(Comm::instance(), &Comm::savedReportQueriesReceived);

    ReportQueryData query;
    query.tagfilter.itemIdList = {TankLevel};
    {
        ListedWindow first(model);
        QVERIFY(lists.wait(TestWait::Ms));
        nameNextSave(QStringLiteral("Tank level nightly"));
        first.window.saveLatestQuery(query);
        QVERIFY(savedNames(first.window).contains(QStringLiteral("Tank level nightly")));
        QVERIFY(shown.isEmpty());

        ReportQueryData huge = query;
        for (int id = 0; id < 20000; ++id)
            huge.tagfilter.itemIdList.append(id);
        nameNextSave(QStringLiteral("Every tag"));
        first.window.saveLatestQuery(huge);
        QVERIFY(!savedNames(first.window).contains(QStringLiteral("Every tag")));
        QCOMPARE(shown.size(), 1);
        MessageHandler::Box tooLarge;
        QVERIFY(MessageHandler::boxFor(MessageHandler::FilterTooLarge, &tooLarge));
        QCOMPARE(shown.first().text, tooLarge.text);
    }
    lists.clear();
    {
        ListedWindow again(model);
        QVERIFY(lists.wait(TestWait::Ms));
        QVERIFY(savedNames(again.window).contains(QStringLiteral("Tank level nightly")));
        QVERIFY(!savedNames(again.window).contains(QStringLiteral("Every tag")));
        QuerLinkWidget *row = nullptr;
        for (QuerLinkWidget *r : again.window.findChildren<QuerLinkWidget *>())
            if (r->getRepDat()->queryname == QLatin1String("Tank level nightly"))
                row = r;
        QVERIFY(row);
        row->getLinkRemover()->click();
        QVERIFY(!savedNames(again.window).contains(QStringLiteral("Tank level nightly")));
    }
    lists.clear();
    {
        ListedWindow third(model);
        QVERIFY(lists.wait(TestWait::Ms));
        QVERIFY(!savedNames(third.window).contains(QStringLiteral("Tank level nightly")));
    }
    QCOMPARE(shown.size(), 1);
    MessageHandler::setPresenter(previous);
}

// The tank level picked, the chart started, then the table run on the interval given:
// between two times, or within the last (end - start) in whole days.
void TstReportRunIntegration::runTable(ReportWidget &window, bool withinTheLast, qint64 start, qint64 end,
                                       const QList<int> &ids)
{
    Ui::ReportWidget *ui = window.form();
    pickTankLevel(window, ids);
    if (QTest::currentTestFailed())
        return;
    ui->radioButton_dt_interval->click();
    ui->pushButton_reportSelectedTags->click();
    window.on_pushButton_viewTableOrChart_clicked(false);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isQueryPending(), TestWait::Ms);
    if (withinTheLast) {
        ui->radioButton_dt_winlast->click();
        ui->spinBox_lastval->setValue(int((end - start) / DayMs));
        ui->comboBox_lastunit->setCurrentIndex(2); // days
    } else {
        ui->dateTimeEdit_start->setDateTime(QDateTime::fromMSecsSinceEpoch(start));
        ui->dateTimeEdit_end->setDateTime(QDateTime::fromMSecsSinceEpoch(end));
    }
    QSignalSpy shown(window.engine(), &ReportDataEngine::reportModelReady);
    ui->pushButton_goInterval->click();
    QVERIFY(shown.wait(TestWait::Ms));
}

namespace {

// The row times the tag table shows.
QList<qint64> shownTimes(ReportWidget &window)
{
    QList<qint64> times;
    const QAbstractItemModel *model = window.form()->tableView_tagPeriodFilter->model();
    for (int row = 0; row < model->rowCount(); ++row)
        times << QDateTime::fromString(model->index(row, 0).data().toString(),
                                       QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                     .toMSecsSinceEpoch();
    std::sort(times.begin(), times.end());
    return times;
}

// The rows the tag table shows: time and tag, in time order.
QList<QPair<qint64, QString>> shownRows(ReportWidget &window)
{
    QList<QPair<qint64, QString>> rows;
    const QAbstractItemModel *model = window.form()->tableView_tagPeriodFilter->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << qMakePair(QDateTime::fromString(model->index(row, 0).data().toString(),
                                                QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                              .toMSecsSinceEpoch(),
                          model->index(row, 1).data().toString());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Presses ">>" or "<<": the page answered, or the box saying there is none. "2" presses
// ">>" and again as soon as its answer comes, while that answer is still being read.
QString page(ReportWidget &window, QChar step)
{
    QMetaObject::Connection again;
    if (step == QLatin1Char('2')) {
        again = QObject::connect(CoreApp::instance(), &CoreApp::reportDataReceived, &window, [&] {
            QObject::disconnect(again);
            window.form()->pushButton_nextRecords->click();
        });
    }
    QString box;
    QTimer::singleShot(0, [&box] {
        if (auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box = shown->text();
            shown->accept();
        }
    });
    QSignalSpy answered(window.engine(), &ReportDataEngine::reportModelReady);
    (step == QLatin1Char('<') ? window.form()->pushButton_prevRecords : window.form()->pushButton_nextRecords)
        ->click();
    if (box.isEmpty() && !answered.wait(TestWait::Ms))
        return QStringLiteral("no answer");
    QObject::disconnect(again);
    return box;
}

} // namespace

// Paged on and back in any order, each page number shows the same rows every time,
// and the pages together show each row of the window once: a minute's sample of each
// tag. With three tags a page edge falls among the rows of one time.
void TstReportRunIntegration::pagingShowsEachRowOnce_data()
{
    QTest::addColumn<bool>("withinTheLast");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("tags");
    const QList<int> one{TankLevel};
    const QList<int> three{TankLevel, TankTemp, ValvePos};
    QTest::newRow("interval: on to the end, then back") << false << "" << one;
    QTest::newRow("interval: >> << >>") << false << "><>" << one;
    QTest::newRow("interval: >> >> << << >>") << false << ">><<>" << one;
    QTest::newRow("within the last: >> << >>") << true << "><>" << one;
    QTest::newRow("three tags: >> << >>") << false << "><>" << three;
    QTest::newRow(">> pressed again while its answer is read") << false << "2" << one;
}

void TstReportRunIntegration::pagingShowsEachRowOnce()
{
    QFETCH(bool, withinTheLast);
    QFETCH(QString, steps);
    QFETCH(QList<int>, tags);
    logIn();
    if (QTest::currentTestFailed())
        return;
    CoreApp *core = CoreApp::instance();
    ReportWidget window(core->getTagChannelItemModel(), nullptr);
    connect(core, &CoreApp::reportDataReceived, &window, &ReportWidget::displayReportData);
    // Fifteen days of one sample a minute of one tag, five days of three: three pages
    // of at most 10000 rows.
    const qint64 end = QDateTime::currentMSecsSinceEpoch() / MinuteMs * MinuteMs - HourMs;
    const qint64 start = end - 15 / tags.size() * DayMs;
    runTable(window, withinTheLast, start, end, tags);
    if (QTest::currentTestFailed())
        return;

    using Rows = QList<QPair<qint64, QString>>;
    QMap<int, Rows> pages{{0, shownRows(window)}};
    const auto step = [&](QChar direction) {
        const QString box = page(window, direction);
        if (!box.isEmpty())
            return box;
        const Rows rows = shownRows(window);
        const int at = window.pageCounter();
        if (pages.contains(at) && pages.value(at) != rows)
            return QStringLiteral("page %1 changed").arg(at);
        pages.insert(at, rows);
        return QString();
    };
    for (QChar direction : steps)
        QCOMPARE(step(direction), QString());
    // On to the end, then back to the start.
    QString box;
    for (int guard = 0; guard < 10 && box.isEmpty(); ++guard)
        box = step(QLatin1Char('>'));
    QCOMPARE(box, QStringLiteral("No more new data on this interval"));
    box.clear();
    for (int guard = 0; guard < 10 && box.isEmpty(); ++guard)
        box = step(QLatin1Char('<'));
    QCOMPARE(box, QStringLiteral("No more previous data on this interval"));
    QCOMPARE(pages.size(), 3);

    // In page order, every minute holds one row of each tag, none twice.
    Rows joined;
    for (const Rows &rows : qAsConst(pages))
        joined += rows;
    Rows sorted = joined;
    std::sort(sorted.begin(), sorted.end());
    QVERIFY(joined == sorted);
    QList<qint64> all;
    for (int i = 0; i < joined.size(); ++i) {
        if (i > 0 && joined.at(i) == joined.at(i - 1))
            QFAIL(qPrintable(QStringLiteral("row %1 twice").arg(i)));
        if (all.isEmpty() || all.last() != joined.at(i).first)
            all << joined.at(i).first;
    }
    QCOMPARE(joined.size(), all.size() * tags.size());
    QVERIFY(!all.isEmpty());
    for (int i = 1; i < all.size(); ++i)
        QVERIFY2(all.at(i) == all.at(i - 1) + MinuteMs,
                 qPrintable(QStringLiteral("row %1: %2 after %3")
                                .arg(i)
                                .arg(QDateTime::fromMSecsSinceEpoch(all.at(i)).toString(Qt::ISODate))
                                .arg(QDateTime::fromMSecsSinceEpoch(all.at(i - 1)).toString(Qt::ISODate))));
    if (!withinTheLast) {
        QCOMPARE(all.first(), start);
        QCOMPARE(all.last(), end);
    }
}

// An answer slower than the query's wait still shows, after the timeout text; once a
// newer query is sent, the older one's answer is dropped and the newer one's shows.
void TstReportRunIntegration::lateAnswerShownUnlessSuperseded_data()
{
    QTest::addColumn<bool>("newer");
    QTest::newRow("slower than the wait") << false;
    QTest::newRow("a newer query sent meanwhile") << true;
}

void TstReportRunIntegration::lateAnswerShownUnlessSuperseded()
{
    QFETCH(bool, newer);
    logIn();
    if (QTest::currentTestFailed())
        return;
    CoreApp *core = CoreApp::instance();
    ReportWidget window(core->getTagChannelItemModel(), nullptr);
    connect(core, &CoreApp::reportDataReceived, &window, &ReportWidget::displayReportData);
    Ui::ReportWidget *ui = window.form();
    const qint64 end = QDateTime::currentMSecsSinceEpoch() / MinuteMs * MinuteMs - HourMs;
    runTable(window, false, end - HourMs, end);
    if (QTest::currentTestFailed())
        return;

    // The answer waits until the test has seen the notice.
    tvtest::HeldAnswers held(*m_sim, PendingRequests::ReportQuery);
    QSignalSpy answers(core, &CoreApp::reportDataReceived);
    ui->dateTimeEdit_start->setDateTime(QDateTime::fromMSecsSinceEpoch(end - 2 * HourMs));
    ui->pushButton_goInterval->click();
    QTRY_COMPARE_WITH_TIMEOUT(ui->tableView_tagPeriodFilter->model()->index(0, 0).data().toString(),
                              QStringLiteral("Query Timed Out! No reply from server..."), TestWait::Ms);
    QVERIFY(answers.isEmpty());
    qint64 asked = end - 2 * HourMs;
    if (newer) {
        QTest::ignoreMessage(QtWarningMsg, "A report answer came after a newer query was sent; dropped");
        asked = end - 3 * HourMs;
        ui->dateTimeEdit_start->setDateTime(QDateTime::fromMSecsSinceEpoch(asked));
        ui->pushButton_goInterval->click();
    }
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(shownTimes(window).size() > 1, TestWait::Ms);
    QCOMPARE(shownTimes(window).first(), asked);
    QCOMPARE(answers.size(), 1);
}

// A trend answer slower than the request's wait: the chart says it is late, then draws
// it; asked anew meanwhile, it draws the newer answer only.
void TstReportRunIntegration::lateTrendShownUnlessSuperseded_data()
{
    QTest::addColumn<bool>("newer");
    QTest::newRow("slower than the wait") << false;
    QTest::newRow("a newer request sent meanwhile") << true;
}

void TstReportRunIntegration::lateTrendShownUnlessSuperseded()
{
    QFETCH(bool, newer);
    logIn();
    if (QTest::currentTestFailed())
        return;
    CoreApp *core = CoreApp::instance();
    ReportWidget window(core->getTagChannelItemModel(), nullptr);
    Ui::ReportWidget *ui = window.form();
    pickTankLevel(window);
    if (QTest::currentTestFailed())
        return;

    // The answer waits until the test has seen the notice.
    tvtest::HeldAnswers held(*m_sim, PendingRequests::TrendData);
    PlotterWidget *plot = ui->widget_plot->plot();
    QCPGraph *graph = nullptr;
    const auto firstSampleSeconds = [&plot, &graph]() -> double {
        graph = plot->plot()->graphCount() > 0 ? plot->plot()->graph(0) : nullptr;
        return graph && !graph->data()->isEmpty() ? graph->data()->constBegin()->key : -1.0;
    };
    ui->pushButton_reportSelectedTags->click(); // the chart page, the last hour
    const QString late = QStringLiteral("The server did not answer the trend request within 1 s.");
    QTRY_COMPARE_WITH_TIMEOUT(plot->notice(), late, TestWait::Ms);
    QCOMPARE(firstSampleSeconds(), -1.0);
    qint64 asked = window.latestTagQuery().timeinterval.startTime;
    if (newer) {
        asked -= HourMs;
        ReportQueryData query = window.latestTagQuery();
        query.timeinterval.startTime = asked;
        window.queryResultOnChart(&query);
    }
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(firstSampleSeconds() > 0, TestWait::Ms);
    QVERIFY(plot->notice().isEmpty());
    // A sample a minute from the first minute asked for (the older answer came first).
    const qint64 first = qint64(firstSampleSeconds()) * 1000;
    QVERIFY2(first > asked - 1000 && first < asked + MinuteMs,
             qPrintable(QStringLiteral("%1 for %2").arg(first).arg(asked)));
}

// Every new graph of a chart marks its samples with a disc of size 6 (8 pixels
// across with the pen): where the samples of a flat stretch crowd each pixel
// column, their discs make a band as high as a disc, on screen and in saved
// charts, not the 2-pixel line alone.
void TstReportRunIntegration::trendMarkersStandOnEverySample()
{
    logIn();
    if (QTest::currentTestFailed())
        return;
    CoreApp *core = CoreApp::instance();
    ReportWidget window(core->getTagChannelItemModel(), nullptr);
    Ui::ReportWidget *ui = window.form();
    pickTankLevel(window, {Setpoint}); // a constant: one flat line
    if (QTest::currentTestFailed())
        return;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui->radioButton_fixValAxis->click(); // -20 to 120
    PlotterWidget *plotter = ui->widget_plot->plot();
    QCustomPlot *plot = plotter->plot();
    ui->pushButton_reportSelectedTags->click(); // the chart page, the last hour
    QTRY_VERIFY(plot->graphCount() == 1 && plot->graph(0)->dataCount() > 100);
    plot->replot();
    QCOMPARE(plot->yAxis->range(), QCPRange(-20, 120));
    // More samples than columns: the stretch where markers used to be left out.
    QVERIFY2(plot->graph(0)->dataCount() > 2 * plot->axisRect()->width(),
             qPrintable(QStringLiteral("%1 samples, %2 columns")
                            .arg(plot->graph(0)->dataCount())
                            .arg(plot->axisRect()->width())));

    QTemporaryDir dir;
    QList<QPair<QString, QImage>> pictures{{QStringLiteral("screen"), plot->grab().toImage()}};
    for (const QString &name : {QStringLiteral("chart.png"), QStringLiteral("chart.bmp")}) {
        QVERIFY(plotter->savePlotTo(dir.filePath(name)));
        pictures.append({name, QImage(dir.filePath(name))});
    }
    const QRgb pen = QColor(QString::fromLatin1(PlotterWidget::Palette[0])).rgb();
    const int y = qRound(plot->yAxis->coordToPixel(75.0));
    const QRect area = plot->axisRect()->rect();
    for (const auto &picture : qAsConst(pictures)) {
        QCOMPARE(picture.second.size(), plot->size());
        for (int x = area.left() + area.width() / 3; x < area.left() + 2 * area.width() / 3; x += 7) {
            const int rows = tvtest::solidRows(picture.second, x, y, pen);
            QVERIFY2(rows >= 5, qPrintable(QStringLiteral("%1: %2 rows of the pen's colour at x %3")
                                               .arg(picture.first)
                                               .arg(rows)
                                               .arg(x)));
        }
    }
}

QTEST_MAIN(TstReportRunIntegration)
#include "tst_reportrunintegration.moc"
