#include "Tessavane/core/coretestenv.h"

#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "reports/alarmreport/alarmreporting.h"
#include "reports/engine/reportdataengine.h"
#include "reports/window/reportwidget.h"
#include "widgets/kit/animatedtreeview.h"
#include "widgets/kit/iconcontrast.h"
#include "widgets/kit/lazypage.h"
#include "widgets/kit/mtreeview.h"

#include "reports/engine/slidingstackedwidget.h"
#include "reports/pickers/tagfiltermodel.h"
#include "reports/queries/messagehandler.h"
#include "reports/queries/savedfilters.h"
#include "reports/reportengine.h"
#include "reporttestdb.h"
#include "support/clippedby.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDomDocument>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

// The window as the Reports tab holds it: built into a lazy page that scrolls
// where the tab is narrower than the shown page needs.
struct ReportTab
{
    ReportWidget *window = nullptr;
    LazyPage page;
    QScrollArea *scroll = nullptr;

    explicit ReportTab(TagChannelItemModel *db)
        : page([this, db](QWidget *holder) { return window = new ReportWidget(db, holder); })
    {
        page.content();
        scroll = page.findChild<QScrollArea *>();
    }

    // Opens a tag-log page; true once the page's stack shows it at stackIndex.
    bool openTagPage(ReportWidget::PageID page, int stackIndex)
    {
        window->navigateTo(page);
        return QTest::qWaitFor(
            [this, stackIndex] {
                return window->form()->stackedWidget_tagReport->currentIndex() == stackIndex;
            },
            TestWait::Ms);
    }

    // What the open saved-filter column needs at least: its button, what the
    // panel's search field and list need, and the layout between them.
    int leastSavedColumn() const
    {
        Ui::ReportWidget *form = window->form();
        auto *panel = form->widget_savedContainer->findChild<SavedFilters *>();
        QGridLayout *column = form->gridLayout_savedFilters;
        const QMargins margins = column->contentsMargins();
        return margins.left() + margins.right() + column->horizontalSpacing() +
               QWidgetItem(form->pushButton_showHideSF).minimumSize().width() +
               (panel ? panel->minimumSizeHint().width() : 0);
    }

    // Shows the tab at `width`; true once the window fills the viewport unscrolled.
    bool showsWithoutSidewaysBar(int width)
    {
        page.resize(width, 2000);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            return false;
        return QTest::qWaitFor([this] { return window->width() == scroll->viewport()->width(); },
                               TestWait::Ms) &&
               !scroll->horizontalScrollBar()->isVisible();
    }
};

class TestReportWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsOnHome();
    void madeInStepsEndsAsMadeAtOnce();
    void partMadeWindowGoesCleanly();
    void ownsItsReportEngine();
    void scrollsOnlyForTheShownPage();
    void resultFitsBesideItsToolColumn();
    void navigation_data();
    void navigation();
    void answerShownInTable();
    void brokenAnswerGivesEmptyTable();
    void linkedQueryRefusesNonObjects_data();
    void linkedQueryRefusesNonObjects();
    void sameTagAddedOnce();
    void quickStepsEndOnAskedPage();
    void chartRangeBecomesQueryInterval();
    void filterBoxesNarrowTheLists_data();
    void filterBoxesNarrowTheLists();
    void savedListKeepsEveryKind();
    void tagIdsSortAsNumbers();
    void buttonFonts_data();
    void buttonFonts();
    void backArrowsStandOut();
    void homeTilesShowTheirWholeText();
    void savedPanelGivesWayBeforeTheTabScrolls();
    void buttonRowsGoUnderBeforeTheTabScrolls_data();
    void buttonRowsGoUnderBeforeTheTabScrolls();
    void filterBarKeepsItsFields_data();
    void filterBarKeepsItsFields();
    void enterOnAListDoesItsDoubleClick_data();
    void enterOnAListDoesItsDoubleClick();
    void exportWritesOrSaysWhyNot_data();
    void exportWritesOrSaysWhyNot();
    void exportedNamesAreTheServers();
    void exportWritesItsKindInItsFormat_data();
    void exportWritesItsKindInItsFormat();

private:
    // Clicks the export button, names the file in the save dialog and answers any message:
    // the message's text, or an empty text when none came.
    QString exportThrough(const QString &button, const QString &path);
    // Runs a report of that kind and hands over its answer; true once the answer is built.
    bool answerRun(int content, const QByteArray &answer);

    // The window as the Reports tab holds it, in place of the plain one.
    std::unique_ptr<ReportTab> tabInstead()
    {
        delete std::exchange(m_window, nullptr); // this one goes with the tab
        return std::make_unique<ReportTab>(&m_db->model);
    }

    CoreTestEnv m_env;
    ReportTestDb *m_db = nullptr;
    ReportWidget *m_window = nullptr;
};

void TestReportWidget::init()
{
    m_db = new ReportTestDb;
    m_window = new ReportWidget(&m_db->model, nullptr);
    m_window->tagFilter()->finishFilterPass(); // the tag list whole at once
}

void TestReportWidget::cleanup()
{
    delete m_window;
    delete m_db;
}

void TestReportWidget::startsOnHome()
{
    QCOMPARE(m_window->currentPage(), 0);
    QCOMPARE(m_window->pageHistory(), QList<int>{0});
    QCOMPARE(m_window->form()->stackedWidget->currentIndex(), 0);
    QVERIFY(!m_window->form()->toolButton_reportTemplates->isVisibleTo(m_window));
}

// What a window is made of, in an order that does not depend on the order of
// making: each object's path of names, class and, for widgets, whether hidden,
// its text, and for stacks, their pages in order and the shown one.
static QStringList madeOf(QWidget *window)
{
    QStringList rows;
    for (QObject *object : window->findChildren<QObject *>()) {
        QString row;
        for (QObject *up = object; up && up != window; up = up->parent())
            row.prepend(up->objectName() + QLatin1Char('/'));
        row += QLatin1String(object->metaObject()->className());
        if (auto *widget = qobject_cast<QWidget *>(object))
            row += widget->isHidden() ? QLatin1String(" hidden") : QLatin1String(" shown");
        if (auto *button = qobject_cast<QAbstractButton *>(object))
            row += QLatin1Char(' ') + button->text();
        if (auto *label = qobject_cast<QLabel *>(object))
            row += QLatin1Char(' ') + label->text();
        if (auto *stack = qobject_cast<QStackedWidget *>(object)) {
            for (int i = 0; i < stack->count(); ++i)
                row += QLatin1Char(' ') + stack->widget(i)->objectName();
            row += QStringLiteral(" at %1").arg(stack->currentIndex());
        }
        if (auto *layout = qobject_cast<QLayout *>(object))
            row += QStringLiteral(" %1 items").arg(layout->count());
        rows << row;
    }
    rows.sort();
    return rows;
}

// A window made ahead of need comes a part a step, its frame first with the
// pages empty, and ends as one made at once.
void TestReportWidget::madeInStepsEndsAsMadeAtOnce()
{
    ReportWidget inSteps(&m_db->model, nullptr, ReportWidget::MadeInSteps);
    QVERIFY(inSteps.form()->page_0->children().isEmpty());
    QVERIFY(inSteps.form()->page_eventLogs->children().isEmpty());
    QVERIFY(!inSteps.engine());
    int steps = 1;
    while (inSteps.buildStep()) {
        ++steps;
        QVERIFY(steps < 100);
    }
    QVERIFY2(steps > Ui_ReportWidget::PartCount, qPrintable(QString::number(steps)));
    QVERIFY(!inSteps.buildStep());
    inSteps.tagFilter()->finishFilterPass();

    QCOMPARE(madeOf(&inSteps), madeOf(m_window));
    QCOMPARE(inSteps.currentPage(), m_window->currentPage());
    QCOMPARE(inSteps.pageHistory(), m_window->pageHistory());
    QCOMPARE(inSteps.form()->treeView_tags->model()->rowCount(),
             m_window->form()->treeView_tags->model()->rowCount());
}

// A window part made goes at any step (a project reload before it is whole)
// without touching what is not made yet.
void TestReportWidget::partMadeWindowGoesCleanly()
{
    for (int made = 0;; ++made) {
        auto *window = new ReportWidget(&m_db->model, nullptr, ReportWidget::MadeInSteps);
        bool more = true;
        for (int step = 0; step < made && more; ++step)
            more = window->buildStep();
        QSignalSpy gone(window, &QObject::destroyed);
        window->deleteLater();
        QTRY_COMPARE(gone.count(), 1);
        if (!more)
            break;
        QVERIFY(made < 100);
    }
}

// The window's engine is a report engine of its own, a direct child of the window.
void TestReportWidget::ownsItsReportEngine()
{
    QObject *engine = m_window->engine();
    QVERIFY(engine);
    QCOMPARE(
        static_cast<QObject *>(m_window->findChild<ReportEngine *>(QString(), Qt::FindDirectChildrenOnly)),
        engine);
}

// The Reports tab scrolls where the window is narrower than its page needs:
// the home tiles need less than the event log's page (its list made wider
// than the tiles, as a wide result would), and must not scroll for it while
// they are shown.
void TestReportWidget::scrollsOnlyForTheShownPage()
{
    const std::unique_ptr<ReportTab> tab = tabInstead();
    QVERIFY(tab->scroll);
    ReportWidget *window = tab->window;
    Ui::ReportWidget *form = window->form();
    QWidget *wide = form->page_eventLogs;
    form->treeView_eventLogs->setMinimumWidth(form->page_0->minimumSizeHint().width() + 100);
    const int savedColumn = form->widget_savedContainer->sizeHint().width();
    const int homeNeeds = form->page_0->minimumSizeHint().width() + savedColumn;
    const int wideNeeds = wide->minimumSizeHint().width() + savedColumn;
    QVERIFY2(homeNeeds + 40 < wideNeeds, "the fixture needs a wide page");
    // As wide as the home page needs, with room to spare, not as the wide page.
    QVERIFY(tab->showsWithoutSidewaysBar((homeNeeds + wideNeeds) / 2));

    // The wide page does scroll, and the home page no longer once back on it.
    window->navigateTo(8);
    QTRY_COMPARE(form->stackedWidget->currentWidget(), wide);
    QTRY_VERIFY(tab->scroll->horizontalScrollBar()->isVisible());
    window->navigateTo(ReportWidget::PageHome);
    QTRY_COMPARE(form->stackedWidget->currentIndex(), 0);
    QTRY_VERIFY(!tab->scroll->horizontalScrollBar()->isVisible());
}

// The result's time bar is wider than a small window leaves beside the result's
// tool column: its buttons then go under the time choices, so the result shows
// whole, without sideways scrolling.
void TestReportWidget::resultFitsBesideItsToolColumn()
{
    const std::unique_ptr<ReportTab> tab = tabInstead();
    QVERIFY(tab->scroll);
    ReportWidget *window = tab->window;
    Ui::ReportWidget *form = window->form();
    QVERIFY(tab->openTagPage(ReportWidget::PageChart, 3));
    // What the bar's parts need side by side: the tab is given no more, so
    // there is no room left for the tool column beside a one-row bar.
    const QMargins margins = form->widget_timeAxis->layout()->contentsMargins();
    int oneRow = margins.left() + margins.right() + form->widget_savedContainer->sizeHint().width();
    for (QWidget *part :
         form->widget_timeAxis->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!part->isHidden())
            oneRow += QWidgetItem(part).minimumSize().width();
    }
    QVERIFY(tab->showsWithoutSidewaysBar(oneRow));
    for (QWidget *button : {static_cast<QWidget *>(form->pushButton_goInterval),
                            static_cast<QWidget *>(form->pushButton_saveFilter)}) {
        const QRect shown(button->mapTo(window, QPoint()), button->size());
        QVERIFY2(window->rect().contains(shown), qPrintable(button->objectName()));
        QVERIFY(button->geometry().top() > form->stackedWidget_datetime->geometry().bottom());
    }
}

// Buttons by object name; "back" is any of the window's back buttons.
void TestReportWidget::navigation_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("history");
    QTest::addColumn<QList<int>>("signalled");
    QTest::addColumn<int>("mainStack");

    QTest::newRow("tags, stations, back")
        << QStringList{"toolButton_tags", "pushButton_stations", "pushButton_backToReportselection"} << 1
        << QList<int>{0, 1} << QList<int>{1, 2, 1} << 1;
    QTest::newRow("back from home keeps history")
        << QStringList{"pushButton_backToMain"} << 0 << QList<int>{0} << QList<int>{0} << 0;
    QTest::newRow("back then forward appends")
        << QStringList{"toolButton_tags", "pushButton_backToMain", "toolButton_tags"} << 1 << QList<int>{0, 1}
        << QList<int>{1, 0, 1} << 1;
    QTest::newRow("all tags") << QStringList{"toolButton_tags", "pushButton_allTags"} << 3
                              << QList<int>{0, 1, 3} << QList<int>{1, 3} << 1;
    QTest::newRow("events and back") << QStringList{"toolButton_events", "pushButton_back2_2"} << 0
                                     << QList<int>{0} << QList<int>{8, 0} << 0;
    // Table and chart are views of one result: Back leaves the result whatever
    // was switched on it.
    QTest::newRow("result views, back") << QStringList{"toolButton_tags",
                                                       "pushButton_allTags",
                                                       "pushButton_viewTableOrChart",
                                                       "pushButton_viewTableOrChart",
                                                       "pushButton_viewTableOrChart",
                                                       "pushButton_backToTagSelection"}
                                        << 3 << QList<int>{0, 1, 3} << QList<int>{1, 3, 5, 4, 5, 3} << 1;
    QTest::newRow("alarms") << QStringList{"toolButton_alarms"} << 6 << QList<int>{0, 6} << QList<int>{6}
                            << 2;
}

void TestReportWidget::navigation()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, page);
    QFETCH(QList<int>, history);
    QFETCH(QList<int>, signalled);
    QFETCH(int, mainStack);

    // A run without tags warns; the warning must not wait for a click here.
    const MessageHandler::Presenter previous =
        MessageHandler::setPresenter([](const MessageHandler::Box &) {});
    QSignalSpy spy(m_window, &ReportWidget::pageChanged);
    for (const QString &name : clicks) {
        auto *button = m_window->findChild<QAbstractButton *>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
    }
    MessageHandler::setPresenter(previous);
    QCOMPARE(m_window->currentPage(), page);
    QCOMPARE(m_window->pageHistory(), history);
    QList<int> got;
    for (const QList<QVariant> &args : spy)
        got.append(args.at(0).toInt());
    QCOMPARE(got, signalled);
    QCOMPARE(m_window->form()->stackedWidget->currentIndex(), mainStack);
}

void TestReportWidget::answerShownInTable()
{
    // Attributes out of column order: the number after "c" places the cell.
    const QByteArray xml = "<Report>"
                           "<Row c1.Value=\"1.5\" c0.Time=\"10:00\"/>"
                           "<Other c0.Time=\"skipped\"/>"
                           "<Row c1.Value=\"2.5\" c0.Time=\"10:01\"/>"
                           "</Report>";
    m_window->displayReportData(qCompress(xml));
    QTRY_VERIFY(!m_window->engine()->isParsingAnswer()); // the table is built on a worker
    QAbstractItemModel *model = m_window->form()->tableView_tagPeriodFilter->model();
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    // The view sorts, so find the rows by their time.
    QHash<QString, QString> valueByTime;
    for (int r = 0; r < model->rowCount(); ++r)
        valueByTime.insert(model->index(r, 0).data().toString(), model->index(r, 1).data().toString());
    QCOMPARE(valueByTime.value(QStringLiteral("10:00")), QStringLiteral("1.5"));
    QCOMPARE(valueByTime.value(QStringLiteral("10:01")), QStringLiteral("2.5"));
}

void TestReportWidget::brokenAnswerGivesEmptyTable()
{
    m_window->displayReportData(QByteArray("not compressed at all"));
    QTRY_VERIFY(!m_window->engine()->isParsingAnswer()); // the table is built on a worker
    QAbstractItemModel *model = m_window->form()->tableView_tagPeriodFilter->model();
    QVERIFY(!model || model->rowCount() == 0);
    m_window->displayReportData(qCompress("<Report><Row c0.A=\"x\""));
    QTRY_VERIFY(!m_window->engine()->isParsingAnswer()); // the table is built on a worker
    model = m_window->form()->tableView_tagPeriodFilter->model();
    QVERIFY(!model || model->rowCount() == 0);
}

void TestReportWidget::linkedQueryRefusesNonObjects_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("array") << QStringLiteral("[1, 2]");
    QTest::newRow("string") << QStringLiteral("\"{text}\"");
    QTest::newRow("broken object") << QStringLiteral("{\"queryname\": ");
    QTest::newRow("empty") << QString();
}

void TestReportWidget::linkedQueryRefusesNonObjects()
{
    QFETCH(QString, json);
    QSignalSpy spy(m_window, &ReportWidget::pageChanged);
    QVERIFY(!m_window->applyFilterFromJson(json));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(m_window->currentPage(), 0);
    QVERIFY(!m_window->isQueryPending());
}

void TestReportWidget::sameTagAddedOnce()
{
    m_window->form()->toolButton_tags->click();
    m_window->form()->pushButton_allTags->click();
    MTreeView *tags = m_window->form()->treeView_tags;
    QVERIFY(tags->model()->rowCount() >= 1);
    tags->selectionModel()->select(tags->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_window->form()->pushButton_addSelectedTags->click();
    m_window->form()->pushButton_addSelectedTags->click();
    QStandardItemModel *chosen = m_window->chosenTagModel();
    QCOMPARE(chosen->rowCount(), 1);
    // Id from column 0, name from column 1 of the same tag row.
    const QString id = chosen->item(0, 0)->text();
    QVERIFY(QStringList({"10", "11", "20"}).contains(id));
    QCOMPARE(chosen->item(0, 1)->text(), m_db->model.getTagModelItem(id.toInt(), 1).data().toString());
    m_window->form()->pushButton_clearSelectedTags->click();
    QCOMPARE(chosen->rowCount(), 0);
}

void TestReportWidget::quickStepsEndOnAskedPage()
{
    // "Back" while the tag pages still slide must not leave the channel page shown.
    SlidingStackedWidget *slides = m_window->form()->stackedWidget_tagReport;
    slides->setSpeed(20);
    m_window->show();
    m_window->form()->toolButton_tags->click();
    m_window->form()->pushButton_stations->click();
    m_window->form()->pushButton_backToReportselection->click();
    QCOMPARE(m_window->currentPage(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!slides->isSliding() && slides->currentIndex() == 0, TestWait::Ms);
    QTest::qWait(60);
    QCOMPARE(slides->currentIndex(), 0);
}

void TestReportWidget::chartRangeBecomesQueryInterval()
{
    const double lower = 1700000000.5;
    const double upper = 1700003600.25;
    m_window->onPlotRangeChanged(lower, upper);
    const ReportQueryData query = m_window->latestTagQuery();
    QCOMPARE(query.timeinterval.intervaltip, 2);
    QCOMPARE(query.timeinterval.startTime, qint64(1700000000500));
    QCOMPARE(query.timeinterval.endTime, qint64(1700003600250));
    QCOMPARE(query.reptypedef.repTip, 28); // a raw query keeps the shown range
    QCOMPARE(m_window->form()->dateTimeEdit_start->dateTime().toMSecsSinceEpoch(), qint64(1700000000500));
    QVERIFY(m_window->form()->radioButton_dt_interval->isChecked());
}

namespace {
int leafRows(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    int count = 0;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        count += model->hasChildren(index) ? leafRows(model, index) : 1;
    }
    return count;
}
} // namespace

// The filter boxes of the channel and tag pages, typed as an operator would (any case).
void TestReportWidget::filterBoxesNarrowTheLists_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<int>("rows");
    const QStringList allTags{"toolButton_tags", "pushButton_allTags"};
    const QStringList stations{"toolButton_tags", "pushButton_stations"};
    QTest::newRow("tags by name") << allTags << "lineEdit_tagFilter"
                                  << "SPEED"
                                  << "treeView_tags" << 1;
    QTest::newRow("tags, pattern") << allTags << "lineEdit_tagFilter"
                                   << "^pump"
                                   << "treeView_tags" << 2;
    QTest::newRow("tags, no match") << allTags << "lineEdit_tagFilter"
                                    << "flow"
                                    << "treeView_tags" << 0;
    QTest::newRow("tags, empty text") << allTags << "lineEdit_tagFilter"
                                      << ""
                                      << "treeView_tags" << 3;
    QTest::newRow("channels by name") << stations << "lineEdit_chfilter"
                                      << "tank"
                                      << "treeView_channels" << 1;
    QTest::newRow("channels, no match") << stations << "lineEdit_chfilter"
                                        << "boiler"
                                        << "treeView_channels" << 0;
}

void TestReportWidget::filterBoxesNarrowTheLists()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, tree);
    QFETCH(int, rows);
    for (const QString &name : clicks)
        m_window->findChild<QAbstractButton *>(name)->click();
    auto *edit = m_window->findChild<QLineEdit *>(box);
    edit->setText(QStringLiteral("x")); // a change even for the empty text
    edit->clear();
    QTest::keyClicks(edit, text);
    auto *view = m_window->findChild<QTreeView *>(tree);
    // The rows are judged again in slices.
    if (tree == QLatin1String("treeView_channels"))
        QTRY_COMPARE(view->model()->rowCount(), rows); // channels only, never their tags
    else
        QTRY_COMPARE(leafRows(view->model()), rows);
}

namespace {
QString savedJson(const char *name, int contentType)
{
    ReportQueryData q;
    q.queryname = QString::fromLatin1(name);
    q.contentType = contentType;
    q.tagfilter.itemIdList = {10};
    q.alarmfilter.itemIdList = {1};
    return q.toJsonString();
}

QStringList linkNames(SavedFilters *panel)
{
    QStringList names;
    for (QuerLink *link : panel->findChildren<QuerLink *>())
        names << link->getRepDat()->queryname;
    names.sort();
    return names;
}
} // namespace

// The server's list after a restart brings back every saved kind, and a second list
// adds rows for its own entries only.
void TestReportWidget::savedListKeepsEveryKind()
{
    SavedFilters *tagPanel = m_window->form()->widget_savedContainer->findChild<SavedFilters *>();
    SavedFilters *eventPanel = nullptr;
    for (SavedFilters *panel : m_window->findChildren<SavedFilters *>())
        if (panel != tagPanel)
            eventPanel = panel;
    QVERIFY(tagPanel && eventPanel);
    const QString sep = QStringLiteral(":::::");
    m_window->onGetReadFilterSettings(savedJson("stat", 3) + sep + savedJson("raw", 0) + sep +
                                      savedJson("alarms", 1) + sep + savedJson("events", 2) + sep);
    QCOMPARE(linkNames(tagPanel), (QStringList{"alarms", "raw", "stat"}));
    QCOMPARE(linkNames(eventPanel), QStringList{"events"});
    m_window->onGetReadFilterSettings(savedJson("daily", 3));
    QCOMPARE(linkNames(tagPanel), (QStringList{"alarms", "daily", "raw", "stat"}));
    QCOMPARE(tagPanel->savedQueries(), eventPanel->savedQueries()); // the window's one list
    QCOMPARE(tagPanel->savedQueries()->size(), 5);
}

// Ids are numbers: tag 9 sorts before tag 10, not after tag 20.
void TestReportWidget::tagIdsSortAsNumbers()
{
    m_db->tag(100, "TankTemperature", 2);
    m_db->tag(9, "PumpFlow", 1);
    MTreeView *tree = m_window->form()->treeView_tags;
    const QAbstractItemModel *model = tree->model();
    const auto leafIds = [model] {
        QList<int> ids;
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (model->hasChildren(index))
                    walk(index);
                else
                    ids << index.data().toInt();
            }
        };
        walk(QModelIndex());
        return ids;
    };

    // The list sorts, as its header shows, once the operator opens it.
    QVERIFY(!tree->isSortingEnabled());
    m_window->show();
    m_window->form()->toolButton_tags->click();
    m_window->form()->stackedWidget_tagReport->setCurrentIndex(2); // the tag list
    QTRY_VERIFY(tree->isVisible());
    QVERIFY(tree->isSortingEnabled());
    QTRY_VERIFY(!m_window->tagFilter()->isFilterPassPending());
    QList<int> ids = leafIds();
    QList<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    if (tree->header()->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(ids, sorted);

    m_window->form()->pushButton_allTags->click();
    tree->sortByColumn(0, Qt::AscendingOrder);
    // A new filter text and a new order are shown in slices.
    QTRY_VERIFY(!m_window->tagFilter()->isFilterPassPending());
    ids = leafIds();
    sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    QVERIFY(ids.contains(9) && ids.contains(100));
    QCOMPARE(ids, sorted);
}

void TestReportWidget::buttonFonts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("Apply") << "pushButton_goInterval" << 10 << true;
    QTest::newRow("Save This Filter") << "pushButton_saveFilter" << 10 << true;
    QTest::newRow("Tags Under Stations") << "pushButton_stations" << 10 << false;
    QTest::newRow("All Tags") << "pushButton_allTags" << 10 << false;
    QTest::newRow("Back of the kind page") << "pushButton_backToMain" << 10 << false;
    QTest::newRow("Back of the channel page") << "pushButton_backToReportselection" << 10 << false;
    QTest::newRow("Back of the tag page") << "pushButton_backToChannels" << 10 << false;
    QTest::newRow("Back of the result page") << "pushButton_backToTagSelection" << 9 << false;
    QTest::newRow("Table View") << "pushButton_viewTableOrChart" << 9 << false;
}

void TestReportWidget::buttonFonts()
{
    QFETCH(QString, button);
    QFETCH(int, points);
    QFETCH(bool, bold);
    auto *widget = m_window->findChild<QPushButton *>(button);
    QVERIFY(widget);
    QCOMPARE(widget->font().pointSize(), points);
    QCOMPARE(widget->font().bold(), bold);
}

// A back button's arrow is told from the button it lies on; one drawn in
// nearly the button's colour looks disabled. Buttons with a style sheet of
// their own lie on a background of their own choosing and are not checked.
void TestReportWidget::backArrowsStandOut()
{
    const QList<QPushButton *> buttons =
        m_window->findChildren<QPushButton *>(QRegularExpression("^pushButton_back"));
    int checked = 0;
    for (QPushButton *button : buttons) {
        if (button->icon().isNull() || !button->styleSheet().isEmpty())
            continue;
        const QColor ink = IconContrast::inkOf(button->icon(), button->iconSize());
        const double ratio = IconContrast::ratio(ink, button->palette().color(QPalette::Button));
        QVERIFY2(ratio >= IconContrast::Least,
                 qPrintable(QStringLiteral("%1: %2").arg(button->objectName()).arg(ratio)));
        ++checked;
    }
    QVERIFY(checked >= 5); // the four side-bar buttons and the alarm page's
}

// Texts longer than the tiles' least width, as a translation has them: the
// tab at the least width its home page asks shows each tile's text whole.
void TestReportWidget::homeTilesShowTheirWholeText()
{
    const std::unique_ptr<ReportTab> tab = tabInstead();
    QVERIFY(tab->scroll);
    Ui::ReportWidget *form = tab->window->form();
    const QList<QToolButton *> tiles{form->toolButton_tags, form->toolButton_alarms, form->toolButton_events};
    for (QToolButton *tile : tiles)
        tile->setText(tile->text() + QStringLiteral(" Kayıtları ve dahası"));
    const int savedColumn = form->widget_savedContainer->sizeHint().width();
    QVERIFY(tab->showsWithoutSidewaysBar(form->page_0->minimumSizeHint().width() + savedColumn));
    for (QToolButton *tile : tiles) {
        QVERIFY2(tile->width() >= tile->minimumSizeHint().width() &&
                     tile->width() >= tile->fontMetrics().horizontalAdvance(tile->text()),
                 qPrintable(QStringLiteral("%1: %2 of %3")
                                .arg(tile->objectName())
                                .arg(tile->width())
                                .arg(tile->minimumSizeHint().width())));
    }
}

// A long translation leaves the home tiles little room: the open saved-filter
// panel gives up its preferred width down to its least before the tab scrolls,
// and its search field and list still show whole.
void TestReportWidget::savedPanelGivesWayBeforeTheTabScrolls()
{
    const std::unique_ptr<ReportTab> tab = tabInstead();
    QVERIFY(tab->scroll);
    Ui::ReportWidget *form = tab->window->form();
    form->pushButton_showHideSF->click();
    auto *panel = form->widget_savedContainer->findChild<SavedFilters *>();
    QVERIFY(panel);
    QVERIFY(panel->isVisibleTo(tab->window));
    const int leastColumn = tab->leastSavedColumn();
    QVERIFY2(leastColumn < form->widget_savedContainer->sizeHint().width(), "the panel has room to give");
    // At exactly the least width the bar can show for a moment while the
    // layout settles: what counts is that it goes.
    tab->page.resize(form->page_0->minimumSizeHint().width() + leastColumn, 2000);
    tab->page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab->page));
    QTRY_VERIFY(tab->window->width() == tab->scroll->viewport()->width() &&
                !tab->scroll->horizontalScrollBar()->isVisible());
    for (QWidget *part :
         {static_cast<QWidget *>(panel->findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"))),
          static_cast<QWidget *>(panel)}) {
        QVERIFY(part);
        const QWidget *cut = tvtest::clippedBy(part, tab->window);
        QVERIFY2(!cut, qPrintable(part->objectName() + QStringLiteral(" cut by ") +
                                  (cut ? cut->objectName() : QString())));
    }
}

// Translated texts (the Turkish ones are about twice the English) make a
// page's row of buttons wider than a small screen leaves it beside the open
// saved filters: the row's last buttons go under the others, and the page
// shows whole without sideways scrolling.
void TestReportWidget::buttonRowsGoUnderBeforeTheTabScrolls_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("row");
    QTest::newRow("event logs' buttons")
        << int(ReportWidget::PageEventLogs) << QStringLiteral("widget_eventlogsButtons");
    QTest::newRow("alarm history's time bar")
        << int(ReportWidget::PageAlarmHistory) << QStringLiteral("widget_timeAxis_2");
    QTest::newRow("alarm history's exports")
        << int(ReportWidget::PageAlarmHistory) << QStringLiteral("widget_exports");
}

void TestReportWidget::buttonRowsGoUnderBeforeTheTabScrolls()
{
    QFETCH(int, page);
    QFETCH(QString, row);
    const std::unique_ptr<ReportTab> tab = tabInstead();
    QVERIFY(tab->scroll);
    ReportWidget *window = tab->window;
    window->form()->pushButton_showHideSF->click();
    window->navigateTo(page);
    QWidget *bar = window->findChild<QWidget *>(row);
    QVERIFY(bar);
    QTRY_VERIFY(bar->isVisibleTo(window));
    const QList<QAbstractButton *> buttons = bar->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (!button->text().isEmpty())
            button->setText(button->text() + QStringLiteral(" Olarak Dışa"));
    }
    // The row's parts side by side and the saved filters beside them: the page
    // around the row needs more, so the row must take a second line to fit.
    const QMargins margins = bar->layout()->contentsMargins();
    int oneRow = margins.left() + margins.right() + tab->leastSavedColumn();
    for (QWidget *part : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!part->isHidden())
            oneRow += QWidgetItem(part).minimumSize().width();
    }
    QVERIFY(tab->showsWithoutSidewaysBar(oneRow));
    for (QAbstractButton *button : buttons) {
        if (!button->isVisibleTo(window))
            continue;
        const QWidget *cut = tvtest::clippedBy(button, window);
        QVERIFY2(!cut, qPrintable(button->objectName() + QStringLiteral(" cut by ") +
                                  (cut ? cut->objectName() : QString())));
    }
}

// A pane narrower than its filter bar: the field chooser shows its longest
// field name and the search box stays whole; the check box goes under them.
// The alarm page as the reported case: a small screen (1024 wide, less the
// page selector) with the saved filters open, and chooser texts that come
// after the first show, longer (as a translation's are): the chooser follows.
void TestReportWidget::filterBarKeepsItsFields_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("fields"); // label, chooser, search box, check box
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("savedOpen");
    QTest::addColumn<QString>("longer"); // added to every chooser text
    QTest::newRow("tag logs, narrow pane")
        << int(ReportWidget::PageTags)
        << QStringList{QStringLiteral("label_13"), QStringLiteral("comboBox_tagFilterType"),
                       QStringLiteral("lineEdit_tagFilter"), QStringLiteral("checkBox_hdTags")}
        << QSize(500, 800) << false << QString();
    QTest::newRow("alarm logs, small screen, longer texts")
        << int(ReportWidget::PageAlarmSelection)
        << QStringList{QStringLiteral("label_15"), QStringLiteral("comboBox_tagFilterType_2"),
                       QStringLiteral("lineEdit_alarmFilter"), QStringLiteral("checkBox_hdAlarms")}
        << QSize(930, 700) << true << QStringLiteral(" Numarası");
}

void TestReportWidget::filterBarKeepsItsFields()
{
    QFETCH(int, page);
    QFETCH(QStringList, fields);
    QFETCH(QSize, size);
    QFETCH(bool, savedOpen);
    QFETCH(QString, longer);
    const std::unique_ptr<ReportTab> tab = tabInstead();
    QVERIFY(tab->scroll);
    ReportWidget *window = tab->window;
    if (savedOpen)
        window->form()->pushButton_showHideSF->click();
    if (page == ReportWidget::PageTags)
        QVERIFY(tab->openTagPage(ReportWidget::PageTags, 2));
    else
        window->navigateTo(page);
    tab->page.resize(size);
    tab->page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab->page));
    QList<QWidget *> parts;
    for (const QString &name : qAsConst(fields)) {
        parts.append(window->findChild<QWidget *>(name));
        QVERIFY2(parts.last(), qPrintable(name));
    }
    auto *chooser = qobject_cast<QComboBox *>(parts.at(1));
    QVERIFY(chooser);
    QTRY_VERIFY(chooser->isVisible());
    for (int i = 0; i < chooser->count(); ++i)
        chooser->setItemText(i, chooser->itemText(i) + longer);
    int longest = 0;
    for (int i = 0; i < chooser->count(); ++i)
        longest = std::max(longest, chooser->fontMetrics().horizontalAdvance(chooser->itemText(i)));
    QTRY_VERIFY2(chooser->width() > longest, qPrintable(QString::number(chooser->width())));
    // Each field whole inside everything it lies in, up to the window (which
    // the tab scrolls).
    for (QWidget *field : qAsConst(parts)) {
        const QWidget *cut = tvtest::clippedBy(field, window);
        QVERIFY2(!cut, qPrintable(field->objectName() + QStringLiteral(" cut by ") +
                                  (cut ? cut->objectName() : QString())));
    }
}

// Enter on a picked row of a list does what a double click on it does.
void TestReportWidget::enterOnAListDoesItsDoubleClick_data()
{
    QTest::addColumn<bool>("picked");
    QTest::newRow("picked row") << true;
    QTest::newRow("current, not picked") << false;
}

void TestReportWidget::enterOnAListDoesItsDoubleClick()
{
    QFETCH(bool, picked);
    m_window->show();
    m_window->navigateTo(ReportWidget::PageTags);
    Ui::ReportWidget *form = m_window->form();
    QTreeView *tags = form->treeView_tags;
    QTRY_VERIFY(tags->isVisible());
    QTRY_VERIFY(tags->model()->rowCount() > 0);
    const QModelIndex first = tags->model()->index(0, 0);
    tags->setFocus();
    tags->selectionModel()->setCurrentIndex(first, picked ? QItemSelectionModel::ClearAndSelect
                                                          : QItemSelectionModel::Clear);
    QSignalSpy doubleClicks(tags, &QAbstractItemView::doubleClicked);
    QTest::keyClick(tags, Qt::Key_Return);
    QCOMPARE(doubleClicks.count(), picked ? 1 : 0);
    QCOMPARE(form->treeView_selectedTags->model()->rowCount(), picked ? 1 : 0);
}

// Every export button ends in a written file or a message saying it wrote none: with no
// result to write yet, with an answer that holds no row, and with a result but a folder
// that does not exist. An export of no result, or of an answer without rows (which names no
// column), says there is nothing to export (but the alarm HTML and XML ones, which write a
// file saying so).
void TestReportWidget::exportWritesOrSaysWhyNot_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("content"); // the kind of the run answered, -1 for none
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("nothing"); // nothing to export
    const QByteArray empty = "<Report/>";
    for (const char *kind : {"period_csv", "period_excell", "period_html", "period_xml", "eventLogs_csv",
                             "eventLogs_xls", "eventLogs_html", "eventLogs_xml", "alarmLogs_csv",
                             "alarmLogs_xls", "alarmLogs_html", "alarmLogs_xml"}) {
        const QString button = QStringLiteral("toolButton_export_filter_") + QLatin1String(kind);
        const bool writesItsOwnNote =
            button.contains(QLatin1String("alarmLogs")) &&
            (button.endsWith(QLatin1String("html")) || button.endsWith(QLatin1String("xml")));
        QTest::newRow(kind) << button << -1 << QByteArray() << true << !writesItsOwnNote;
        if (writesItsOwnNote)
            continue;
        const int content = button.contains(QLatin1String("alarmLogs"))   ? RC_ALARMLOGS
                            : button.contains(QLatin1String("eventLogs")) ? RC_EVENTLOGS
                                                                          : RC_TAGLOGS;
        QTest::newRow(qPrintable(QStringLiteral("%1, empty answer").arg(QLatin1String(kind))))
            << button << content << empty << true << true;
    }
    const QByteArray tagRow = "<Report><Row c0.Time=\"10:00\" c1.Value=\"1.5\"/></Report>";
    QTest::newRow("tag result, no such folder")
        << "toolButton_export_filter_period_csv" << int(RC_TAGLOGS) << tagRow << false << false;
    QTest::newRow("tag result, no such folder, xlsx")
        << "toolButton_export_filter_period_excell" << int(RC_TAGLOGS) << tagRow << false << false;
}

bool TestReportWidget::answerRun(int content, const QByteArray &answer)
{
    // The run of that kind, then its answer as the connection hands it over.
    ReportQueryData query;
    query.contentType = content;
    query.valid = true;
    if (content == RC_ALARMLOGS)
        m_window->form()->widget_alarmReporting->applyFilterAlarms(&query);
    else if (content == RC_EVENTLOGS)
        m_window->applyFilterEvents(&query);
    m_window->displayReportData(qCompress(answer));
    // The table is built on a worker.
    return QTest::qWaitFor([this] { return !m_window->engine()->isParsingAnswer(); }, TestWait::Ms);
}

QString TestReportWidget::exportThrough(const QString &button, const QString &path)
{
    QString told;
    // The file dialog gets the path; a message, whether it waits for its answer or
    // not, is read and closed.
    const auto answer = [&] {
        if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            files->selectFile(path);
            static_cast<QDialog *>(files)->accept();
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                told = box->text();
                box->done(QMessageBox::Ok);
            }
        }
    };
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, answer);
    answering.start(10);
    auto *widget = m_window->findChild<QAbstractButton *>(button);
    if (!widget)
        return QStringLiteral("no button %1").arg(button);
    widget->click();
    answering.stop();
    answer();
    return told;
}

void TestReportWidget::exportWritesOrSaysWhyNot()
{
    QFETCH(QString, button);
    QFETCH(int, content);
    QFETCH(QByteArray, answer);
    QFETCH(bool, writable);
    QFETCH(bool, nothing);
    if (content >= 0)
        QVERIFY(answerRun(content, answer));
    QTemporaryDir dir;
    const QString path = dir.filePath(writable ? QStringLiteral("export") : QStringLiteral("gone/export"));
    const QString told = exportThrough(button, path);
    // Typed without an extension, the name gets the chosen type's.
    const QFileInfoList made =
        QFileInfo(path).dir().entryInfoList({QFileInfo(path).fileName() + ".*"}, QDir::Files);
    const bool written = made.size() == 1 && made.constFirst().size() > 0;
    if (nothing) {
        QCOMPARE(told, QStringLiteral("There is nothing to export."));
        QVERIFY(made.isEmpty());
        return;
    }
    // One or the other, never both, never neither.
    QVERIFY2(written == told.isEmpty(),
             qPrintable(QStringLiteral("written: %1, told: \"%2\"").arg(written).arg(told)));
    QVERIFY2(written || told.contains(QDir::toNativeSeparators(path)), qPrintable(told));
}

// Other programs read the exports: the names in them are the server's, whatever the
// interface language, as in the result the window shows.
void TestReportWidget::exportedNamesAreTheServers()
{
    // Any language: every text of the program comes out changed.
    class EveryText : public QTranslator
    {
    public:
        bool isEmpty() const override { return false; }
        QString translate(const char *, const char *source, const char *, int) const override
        {
            return QStringLiteral("tr") + QString::fromUtf8(source);
        }
    } language;
    ReportQueryData events;
    events.contentType = 2;
    events.valid = true;
    m_window->applyFilterEvents(&events);
    m_window->displayReportData(qCompress("<Report><Row c0.Time=\"10:00\" c1.Event=\"Pump on\"/></Report>"));
    QTRY_VERIFY(!m_window->engine()->isParsingAnswer()); // the table is built on a worker
    QCoreApplication::installTranslator(&language);
    const QAbstractItemModel *shown = m_window->form()->treeView_eventLogs->model();
    QCOMPARE(shown->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time"));

    QTemporaryDir dir;
    QCOMPARE(exportThrough("toolButton_export_filter_eventLogs_xml", dir.filePath("events.xml")), QString());
    QCOMPARE(exportThrough("toolButton_export_filter_eventLogs_csv", dir.filePath("events.csv")), QString());
    QCoreApplication::removeTranslator(&language);
    QFile xml(dir.filePath("events.xml"));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QVERIFY(doc.setContent(&xml));
    const QDomElement row = doc.documentElement().firstChildElement("Row");
    QCOMPARE(row.attribute("c0.Time"), QStringLiteral("10:00"));
    QCOMPARE(row.attribute("c1.Event"), QStringLiteral("Pump on"));
    QFile csv(dir.filePath("events.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readLine(), QByteArray("Time ; Event\n"));
}

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The worksheet and its strings: the rest of a workbook carries the time it was made.
QByteArray xlsxCells(const QString &path)
{
    QByteArray cells;
    for (const char *entry : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QLatin1String(entry)});
        if (!unzip.waitForFinished(TestWait::Ms) || unzip.exitCode() != 0)
            return QByteArray();
        cells += unzip.readAllStandardOutput();
    }
    return cells;
}
} // namespace

// Each export button writes the result of its own kind in its own format: the file holds
// what the client's export of that result gives, and the text formats the bytes pinned here.
void TestReportWidget::exportWritesItsKindInItsFormat_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("pinned"); // the file's bytes, where a text format pins them
    const QByteArray csv = "Time ; Value\n10:00 ; 1.5 \n";
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> \n<ExportXML> \n"
                           "  <Row c0.Time = \"10:00\" c1.Value = \"1.5\"  /> \n</ExportXML>";
    const struct
    {
        const char *button;
        int content;
    } kinds[] = {{"period", RC_TAGLOGS}, {"eventLogs", RC_EVENTLOGS}, {"alarmLogs", RC_ALARMLOGS}};
    for (const auto &kind : kinds) {
        const QString prefix = QStringLiteral("toolButton_export_filter_") + QLatin1String(kind.button);
        const bool tags = kind.content == RC_TAGLOGS;
        QTest::newRow(qPrintable(prefix + "_csv"))
            << prefix + "_csv" << kind.content << int(ModelExporter::Csv) << csv;
        QTest::newRow(qPrintable(prefix + "_xlsx")) << prefix + (tags ? "_excell" : "_xls") << kind.content
                                                    << int(ModelExporter::Xlsx) << QByteArray();
        QTest::newRow(qPrintable(prefix + "_html"))
            << prefix + "_html" << kind.content << int(ModelExporter::Html) << QByteArray();
        QTest::newRow(qPrintable(prefix + "_xml"))
            << prefix + "_xml" << kind.content << int(ModelExporter::Xml) << xml;
    }
}

void TestReportWidget::exportWritesItsKindInItsFormat()
{
    QFETCH(QString, button);
    QFETCH(int, content);
    QFETCH(int, format);
    QFETCH(QByteArray, pinned);
    QVERIFY(answerRun(content, "<Report><Row c0.Time=\"10:00\" c1.Value=\"1.5\"/></Report>"));
    ReportDataEngine *engine = m_window->engine();
    QAbstractItemModel *result = content == RC_ALARMLOGS   ? engine->alarmLogsModel()
                                 : content == RC_EVENTLOGS ? engine->eventLogsModel()
                                                           : engine->reportModel();
    QVERIFY(result);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export"));
    QCOMPARE(exportThrough(button, path), QString());
    const QFileInfoList made = QDir(dir.path()).entryInfoList({QStringLiteral("export.*")}, QDir::Files);
    QCOMPARE(made.size(), 1);
    const QString written = made.constFirst().filePath();
    const auto kind = ReportEngine::ExportFormat(format);
    if (kind == ModelExporter::Xlsx) {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is needed to read the workbook");
        const QString expected = dir.filePath(QStringLiteral("expected.xlsx"));
        QVERIFY(ReportEngine::writeXlsxToFile(result, expected));
        QCOMPARE(xlsxCells(written), xlsxCells(expected));
        QVERIFY(!xlsxCells(written).isEmpty());
        return;
    }
    const QByteArray bytes = fileBytes(written);
    QCOMPARE(bytes, ReportEngine::exportModelTo(kind, result, {}));
    if (!pinned.isEmpty())
        QCOMPARE(bytes, pinned);
    if (kind == ModelExporter::Html)
        QVERIFY(bytes.contains("10:00") && bytes.contains("1.5"));
}

QTEST_MAIN(TestReportWidget)
#include "tst_reportwidget.moc"
