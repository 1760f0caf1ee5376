#include "mainwindowtestenv.h"

#include "QorvexApi/message/message.h"
#include "QorvexApi/user/datawriterequestmessage.h"
#include "QorvexApi/user/tagrequestmessage.h"
#include "alarms/activealarmswidget.h"
#include "app/mainwindow.h"
#include "app/profilelistdialog.h"
#include "charts/items/lcddisplay.h"
#include "charts/items/qmeter.h"
#include "charts/items/qneedle.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "core/projectfolder.h"
#include "core/projectreadahead.h"
#include "core/serverclock.h"
#include "pages/items/scadaobject.h"
#include "pages/pagestore.h"
#include "pages/scadaengine.h"
#include "pages/scadascene.h"
#include "pages/scadaview.h"
#include "pages/sdialog.h"
#include "pages/texts/scheduleitem.h"
#include "pages/texts/webframeitem.h"
#include "pages/texts/webpage.h"
#include "projectfiles/tagdatabase/definitionscache.h"
#include "reports/queries/messagehandler.h"
#include "reports/queries/timeintervalwidget.h"
#include "reports/window/navbar.h"
#include "reports/window/reportwidget.h"
#include "ui_mainwindow.h"
#include "widgets/kit/datetimetyping.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/overlays.h"
#include "widgets/kit/slicedfilterproxymodel.h"

#include "support/largestallocation.h"
#include "support/onestepperturn.h"
#include "support/paintedarea.h"
#include "support/simserverfixture.h"
#include "userstore.h"

#include "widgets/kit/statusmesagedialog.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QGraphicsItem>
#include <QLineEdit>
#include <QMenu>

#include <QAbstractItemView>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

#include <memory>
#include <utility>

// The real main window against the simulated server in this process (real
// TLS on loopback, the demo project), driven through its own login page,
// actions and widgets as an operator drives it. Timings are shortened: state
// steps of 20 ms, a 1 s watchdog where silence is tested.
class TstMainWindowFlows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loginAsEachDemoUserOpensEveryPage_data();
    void loginAsEachDemoUserOpensEveryPage();
    void logOutWhilePagesAreBuilt();
    void loadProgressPaintsWithTheEventLoop_data();
    void loadProgressPaintsWithTheEventLoop();
    void loadProgressShowsEveryPageWhenEachTurnIsOneStep();
    void teardownWaitsForThePagesToLoad();
    void closeAskedWhileATeardownWaits_data();
    void closeAskedWhileATeardownWaits();
    void closeAskedAgainWhenAReloadEndsTheQuestion();
    void logOutClearsPasswordUnlessRemembered_data();
    void logOutClearsPasswordUnlessRemembered();
    void exitWhileLoggedIn();
    void lostConnectionMarksValuesStale_data();
    void lostConnectionMarksValuesStale();
    void silentServerShownStaleWithinPolls();
    void reconnectAfterSilenceIsPrompt();
    void liveSoonAfterASilenceLongerThanTheWatchdog();
    void recoveryWaitsForASlowLogin();
    void liveChartRunsWhileItsTrendAnswerIsLate();
    void chartOpenedAfterTheServersClockStepsBack();
    void lateWritesJudgedByTheServersAcknowledgements_data();
    void lateWritesJudgedByTheServersAcknowledgements();
    void informationFloodCanBeReadThrough();
    void turnedAwayRecovery_data();
    void turnedAwayRecovery();
    void freshStartIntoBrokenVersionKeepsAsking_data();
    void freshStartIntoBrokenVersionKeepsAsking();
    void freshStartIntoCutDownloadRunsTheCache();
    void brokenNewVersionLeavesPagesRunning_data();
    void brokenNewVersionLeavesPagesRunning();
    void brokenCacheOfTheServersVersionIsDownloadedAtOnce();
    void clearCacheClearsWhatTheCacheHolds();
    void versionBumpReloadsBookmarkedPage();
    void newVersionWithoutTheBookmarkedPageOpensTheFirst();
    void rightsOfARecoveryLoginHoldAtOnce_data();
    void rightsOfARecoveryLoginHoldAtOnce();
    void rightsChangeWhileTheCacheStandsInRebuildsTheCache();
    void profileLogin();
    void pageCommands();
    void zoomedFarTheGaugePaintsWithinTheView_data();
    void zoomedFarTheGaugePaintsWithinTheView();
    void resizedWindowRefitsPage();
    void detachArguments_data();
    void detachArguments();
    void fittedFrame_data();
    void fittedFrame();
    void restoredGeometryStaysOnScreen();
    void setValueOfferedUnlessRoleBarsWrites_data();
    void setValueOfferedUnlessRoleBarsWrites();
    void setValueTypingReplacesTheValue_data();
    void setValueTypingReplacesTheValue();
    void unloadWhileLoopRuns_data();
    void unloadWhileLoopRuns();
    void dialogPageOpensWholeInFront();
    void reportDateFieldsTakeTypedDigits();
    void reportPagesReadAsTheOperatorExpects();
    void webviewTabOpensOnItsHomePage();
    void reportPagesTakeThePageSelectorsRoom_data();
    void reportPagesTakeThePageSelectorsRoom();
    void popupOfTheReportsTabGoesWithIt_data();
    void popupOfTheReportsTabGoesWithIt();

private:
    void newWindow();
    void login(const QString &user, const QString &password);
    bool waitPages(int timeoutMs = TestWait::Ms);
    Ui::MainWindow *ui() const { return m_window->form(); }
    PageStore *store() const { return PageStore::instance(); }
    QList<ScadaPageData *> tabPages() const;
    bool openTab(ScadaPageData *page);
    // Opens the tab page of that name; false when there is none.
    bool openTab(const QString &name);
    // The line-trend chart of the page shown.
    RealTimeChartItem *shownChart() const;
    // The client shows its pages, logged in, with fresh values and no overlay.
    bool live() const;
    bool waitValues();
    // The band that tells the operator the server's project version did not load.
    QLabel *projectNotice() const
    {
        return m_window->findChild<QLabel *>(QStringLiteral("label_projectNotice"));
    }
    bool noticeShown() const { return projectNotice() && projectNotice()->isVisible(); }
    void countSent(); // counts what Comm sends into m_sent
    // The overview's setpoint object, on the page shown.
    ScadaObject *openSetpoint(QPointer<ScadaView> *view);
    // Right-clicks the object and, when its menu offers "Set value" (enabled
    // says whether it may be chosen), takes it and hands the value dialog to
    // the handler. False when the menu held no such entry.
    bool setValueFromMenu(ScadaView *view, ScadaObject *object, bool *enabled,
                          std::function<void(StatusMesageDialog *)> onDialog);

    std::unique_ptr<MainWindowTestEnv> m_env;
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
    int m_port = 0;
    std::unique_ptr<MainWindow> m_window;
    QHash<int, int> m_sent; // message id, times sent
};

void TstMainWindowFlows::initTestCase()
{
    // The browser engine aborts offscreen: frames get a plain widget.
    WebFrameItem::setViewFactory([] { return new QWidget; });
    m_env = std::make_unique<MainWindowTestEnv>();
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QVERIFY2(m_sim->isValid(), qPrintable(m_sim->errorString()));
    WebPage::setDefaultViewFactory([](QWidget *host) { return new QWidget(host); });
    QString error;
    QVERIFY2(m_sim->buildDemo(&error), qPrintable(error));
    // A login that may write (no role bars it) without the write-rights bit the
    // demo's tags carry: the server, not the client, judges its writes.
    simserver::UserStore users;
    const QString usersFile = m_sim->filePath(QStringLiteral("users.json"));
    QVERIFY2(users.load(usersFile, &error), qPrintable(error));
    users.setUser({QStringLiteral("fitter"), 0x1, 0, 0}, QStringLiteral("fitter"), 10);
    QVERIFY2(users.save(usersFile, &error), qPrintable(error));

    simserver::SimOptions options = m_sim->options();
    options.partSize = 64 * 1024;
    options.alarmPushMs = 500;
    QVERIFY2(m_sim->start(options, &error), qPrintable(error));
    m_port = m_sim->port();

    QSettings client(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                     QStringLiteral("SentrovaClient"));
    client.setValue(QStringLiteral("Remote/Remember"), false);
}

void TstMainWindowFlows::cleanupTestCase()
{
    m_sim->stop();
}

void TstMainWindowFlows::init()
{
    ProjectSettings::instance()->setRememberUser(false);
    ProjectSettings::instance()->setWindowGeometry(QByteArray());
    InstantSettings::instance()->setServerPort(0);
    newWindow();
}

void TstMainWindowFlows::cleanup()
{
    if (Comm::instance())
        Comm::instance()->setMessageTap(nullptr);
    m_sent.clear();
    m_sim->server()->executeCommand(QStringLiteral("silent 0"));
    m_sim->server()->executeCommand(QStringLiteral("write-acks named"));
    m_sim->server()->executeCommand(QStringLiteral("hold-answers off"));
    m_sim->server()->executeCommand(QStringLiteral("slow-login 0"));
    m_sim->server()->executeCommand(QStringLiteral("clock-offset 0"));
    // Deleted while logged in, as the program ends after Exit.
    m_window.reset();
    m_sim->server()->executeCommand(QStringLiteral("refuse-logins off"));
    m_sim->server()->executeCommand(QStringLiteral("version-zero off"));
    m_sim->server()->executeCommand(QStringLiteral("api-version 105"));
    m_sim->server()->executeCommand(QStringLiteral("grant admin 3 0 0")); // the demo's own
    m_sim->server()->executeCommand(QStringLiteral("broken-project off"));
    QTest::qWait(50); // the server sees the disconnection
}

void TstMainWindowFlows::newWindow()
{
    m_window = std::make_unique<MainWindow>(nullptr, QStringList{QStringLiteral("tessavane")});
    m_window->show();
    CoreApp::instance()->setStepInterval(20);
}

void TstMainWindowFlows::login(const QString &user, const QString &password)
{
    ui()->lineEdit_userName->setText(user);
    ui()->lineEdit_password->setText(password);
    ui()->lineEdit_address->setText(QStringLiteral("localhost:%1").arg(m_port));
    QTest::mouseClick(ui()->pushButton_login, Qt::LeftButton);
}

bool TstMainWindowFlows::waitPages(int timeoutMs)
{
    return QTest::qWaitFor(
        [this] {
            return ui()->stackedWidget->currentWidget() == ui()->page_scada && store()->currentTabWindow() &&
                   CoreApp::instance()->appState() == A_RUNNING;
        },
        timeoutMs);
}

QList<ScadaPageData *> TstMainWindowFlows::tabPages() const
{
    QList<ScadaPageData *> pages;
    for (ScadaPageData *page : store()->getPages()) {
        // A map page opens a browser view at once.
        if (page->window.pageType == PageTypeTab && page->window.tabIndex >= 0 && !page->window.isMapPage())
            pages << page;
    }
    return pages;
}

bool TstMainWindowFlows::openTab(ScadaPageData *page)
{
    m_window->tabWidget()->setCurrentIndex(page->window.tabIndex);
    return QTest::qWaitFor(
        [this, page] {
            const pWindowListItem_t *w = store()->currentTabWindow();
            return w && w->pageId == page->window.pageId && w->objectsCreated;
        },
        TestWait::Ms);
}

bool TstMainWindowFlows::openTab(const QString &name)
{
    for (ScadaPageData *page : tabPages()) {
        if (page->window.pageName == name)
            return openTab(page);
    }
    return false;
}

RealTimeChartItem *TstMainWindowFlows::shownChart() const
{
    const pWindowListItem_t *shown = store()->currentTabWindow();
    if (!shown || !shown->scene)
        return nullptr;
    for (QGraphicsItem *item : shown->scene->items()) {
        if (auto *chart = dynamic_cast<RealTimeChartItem *>(item); chart && chart->getWidget_plot())
            return chart;
    }
    return nullptr;
}

bool TstMainWindowFlows::live() const
{
    return m_window->disableOverlay()->isHidden() && !Comm::instance()->valuesStale() &&
           CoreApp::instance()->appState() == A_RUNNING;
}

bool TstMainWindowFlows::waitValues()
{
    Comm *comm = Comm::instance();
    return QTest::qWaitFor(
        [comm] {
            for (const pEtiketDef_t &tag : CoreApp::instance()->tags()) {
                if (comm->tagTable().peek(tag.Id)->status != TagValueTable::NoValueStatus)
                    return true;
            }
            return false;
        },
        TestWait::Ms);
}

void TstMainWindowFlows::countSent()
{
    Comm::instance()->setMessageTap(
        [this](const vorn::ruvo::msg::Message &message) { ++m_sent[message.getMsgId()]; });
}

void TstMainWindowFlows::loginAsEachDemoUserOpensEveryPage_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("reports");
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("operator") << "operator" << true;
    QTest::newRow("viewer") << "viewer" << false;
}

void TstMainWindowFlows::loginAsEachDemoUserOpensEveryPage()
{
    QFETCH(QString, user);
    QFETCH(bool, reports);
    // Channels, tags and alarms loading from the cache is shown.
    bool progressShown = false;
    connect(CoreApp::instance(), &CoreApp::progressValue, this,
            [this, &progressShown] { progressShown |= ui()->progressBar->isVisible(); });
    login(user, user);
    QVERIFY(!ui()->pushButton_login->isEnabled());
    QVERIFY(waitPages());
    QVERIFY(progressShown);
    QVERIFY(ui()->progressBar->isHidden());
    QVERIFY(ui()->actionReports->isEnabled());
    QCOMPARE(store()->reportsTabIndex() >= 0, reports);
    const QList<ScadaPageData *> pages = tabPages();
    QVERIFY(!pages.isEmpty());
    for (ScadaPageData *page : pages) {
        QVERIFY2(openTab(page), qPrintable(page->window.pageName));
        QVERIFY(page->window.view && page->window.view->isVisible());
        // Its file read (the older form included): the page has its items.
        QVERIFY2(!page->window.view->scene()->items().isEmpty(), qPrintable(page->window.pageName));
    }
}

void TstMainWindowFlows::logOutWhilePagesAreBuilt()
{
    // Log out as soon as the first page is prepared; the rest are never built.
    bool loggedOut = false;
    connect(ui()->progressBar, &QProgressBar::valueChanged, this, [this, &loggedOut] {
        if (!loggedOut && store()->count() > 0 && CoreApp::instance()->appState() == A_GETTING_READY) {
            loggedOut = true;
            ui()->actionLog_out->trigger();
        }
    });
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(QTest::qWaitFor([&loggedOut] { return loggedOut; }, TestWait::Ms));
    QTest::qWait(300); // steps that would follow
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_intro);
    QCOMPARE(ui()->label_info->text(), QStringLiteral("Logged Out"));
    QVERIFY(ui()->pushButton_login->isEnabled());
    QCOMPARE(store()->count(), 0);
    QVERIFY(!CoreApp::instance()->isStateTimerActive());
    QCOMPARE(Comm::instance()->conState(), E_CLINETSTATE_DISCONNECTED);

    // The next login works as ever.
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
}

// Tens of thousands of tags and a hundred pages report their progress far more often than
// the screen can show it: whatever sets the bar's value during a login (the download, the
// components, the definitions, the pages), the bar paints with a pass of the event loop,
// never before the loop runs again.
void TstMainWindowFlows::loadProgressPaintsWithTheEventLoop_data()
{
    QTest::addColumn<bool>("cached"); // the project is in the cache, else it is downloaded
    QTest::newRow("downloaded") << false;
    QTest::newRow("cached") << true;
}

void TstMainWindowFlows::loadProgressPaintsWithTheEventLoop()
{
    QFETCH(bool, cached);
    if (cached) {
        login(QStringLiteral("admin"), QStringLiteral("admin"));
        QVERIFY(waitPages());
        ui()->actionLog_out->trigger();
    } else {
        ui()->actionClearCache->trigger();
    }
    QProgressBar *bar = ui()->progressBar;
    bool valueUnpainted = false; // set since the event loop last ran
    int paintsAtOnce = 0;
    int values = 0;
    QObject context; // the connections go with the test
    connect(bar, &QProgressBar::valueChanged, &context, [&] {
        valueUnpainted = true;
        ++values;
    });
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    const auto passBegins = [&] {
        valueUnpainted = false;
    };
    connect(dispatcher, &QAbstractEventDispatcher::awake, &context, passBegins);
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context, passBegins);
    tvtest::PaintedArea counter(bar, [&] {
        if (valueUnpainted)
            ++paintsAtOnce;
    });
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(values > 0);
    // How often the bar paints depends on how many turns the load took.
    QCOMPARE(paintsAtOnce, 0);
}

// The bar paints once a turn, with the value it was last given: when every turn is a single
// step, each page prepared shows its own value.
void TstMainWindowFlows::loadProgressShowsEveryPageWhenEachTurnIsOneStep()
{
    QProgressBar *bar = ui()->progressBar;
    QList<QPair<int, int>> painted; // maximum, value
    tvtest::PaintedArea counter(bar, [&] { painted << qMakePair(bar->maximum(), bar->value()); });
    const OneStepPerTurn oneStep;
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    const int pages = store()->count();
    QVERIFY(pages > 1);
    for (int i = 0; i < pages; ++i)
        QVERIFY2(painted.contains(qMakePair(pages, i)),
                 qPrintable(QStringLiteral("page %1 of %2").arg(i).arg(pages)));
}

// The pages are prepared with the event loop running between them. A teardown asked for
// then (a page evicted, splits removed, a project unloaded) must wait until the pages are
// in, as it waits for a dialog: run under the preparing loop it frees what the loop holds.
void TstMainWindowFlows::teardownWaitsForThePagesToLoad()
{
    bool asked = false;
    bool ran = false;
    bool ranWhileLoading = false;
    QObject context;
    connect(ui()->progressBar, &QProgressBar::valueChanged, this, [&] {
        if (asked || store()->count() == 0)
            return;
        asked = true;
        QTimer::singleShot(0, &context, [&] {
            NestedLoop::tearDown(&context, [&] {
                ran = true;
                ranWhileLoading = ui()->progressBar->isVisible();
            });
        });
    });
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QTRY_VERIFY(ran);
    QVERIFY(asked);
    QVERIFY(!ranWhileLoading);
}

void TstMainWindowFlows::logOutClearsPasswordUnlessRemembered_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("not remembered") << false;
    QTest::newRow("remembered") << true;
}

void TstMainWindowFlows::logOutClearsPasswordUnlessRemembered()
{
    QFETCH(bool, remember);
    ui()->checkBox_remember->setChecked(remember);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    ui()->actionLog_out->trigger();
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_intro);
    QCOMPARE(ui()->lineEdit_userName->text(), QStringLiteral("operator"));
    QCOMPARE(ui()->lineEdit_password->text().isEmpty(), !remember);
    // One click on the button logs nobody in without the password.
    QTest::mouseClick(ui()->pushButton_login, Qt::LeftButton);
    QCOMPARE(CoreApp::instance()->isStateTimerActive(), remember);
}

void TstMainWindowFlows::exitWhileLoggedIn()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(openTab(tabPages().last()));
    // Exit ends the program's event loop with 0 ...
    QTimer::singleShot(0, ui()->actionExit, &QAction::trigger);
    QCOMPARE(QCoreApplication::exec(), 0);
    // ... after writing the settings; then the window goes as main() lets it go.
    QVERIFY(m_env->clientSettingsText().contains("WindowGeometry"));
    m_window.reset();
    QVERIFY(!PageStore::instance());
    newWindow(); // and a new one starts cleanly
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
}

void TstMainWindowFlows::lostConnectionMarksValuesStale_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("watchdogMs");
    QTest::addColumn<int>("shownWithinMs");
    // Silence is known when the watchdog runs out, while the server is still silent (8 s);
    // a closed socket at once, long before its watchdog would run out. The bounds leave a slow
    // machine seconds of room.
    QTest::newRow("silent") << "silent 8" << 1000 << 6000;
    QTest::newRow("drop") << "drop" << 20000 << 10000;
}

void TstMainWindowFlows::lostConnectionMarksValuesStale()
{
    QFETCH(QString, command);
    QFETCH(int, watchdogMs);
    QFETCH(int, shownWithinMs);
    Comm *comm = Comm::instance();
    comm->setWatchdogInterval(watchdogMs);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    const int pages = store()->count();
    QVERIFY(waitValues());
    QVERIFY(!comm->valuesStale());

    QSignalSpy stale(comm, &Comm::valuesStaleChanged);
    QElapsedTimer clock;
    clock.start();
    m_sim->server()->executeCommand(command);
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isVisible(); }, shownWithinMs));
    QVERIFY2(clock.elapsed() < shownWithinMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(comm->valuesStale());
    QCOMPARE(stale.size(), 1);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);

    // Back: band gone, same pages, values fresh again.
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isHidden(); }, TestWait::Ms));
    QVERIFY(QTest::qWaitFor([comm] { return !comm->valuesStale(); }, TestWait::Ms));
    QCOMPARE(stale.size(), 2);
    QCOMPARE(store()->count(), pages);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);
}

// The server falls silent with the watchdog far off: the values are marked
// stale after a few poll periods, with no recovery, and are fresh again once
// the server answers.
void TstMainWindowFlows::silentServerShownStaleWithinPolls()
{
    enum
    {
        TagRequest = 16
    };
    Comm *comm = Comm::instance();
    comm->setWatchdogInterval(600000);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    QVERIFY(QTest::qWaitFor([comm] { return !comm->valuesStale(); }, TestWait::Ms));
    countSent();
    m_sim->server()->executeCommand(QStringLiteral("silent 3600"));
    QVERIFY(QTest::qWaitFor([comm] { return comm->valuesStale(); }, TestWait::Ms));
    // Counted in poll periods: one request each, one of them perhaps answered
    // before the silence began.
    QVERIFY2(m_sent.value(TagRequest) <= Comm::StalePollPeriods + 2,
             qPrintable(QString::number(m_sent.value(TagRequest))));
    QVERIFY(m_window->disableOverlay()->isHidden());
    QCOMPARE(CoreApp::instance()->appState(), A_RUNNING);

    m_sim->server()->executeCommand(QStringLiteral("silent 0"));
    QVERIFY(QTest::qWaitFor([comm] { return !comm->valuesStale(); }, TestWait::Ms));
    QVERIFY(m_window->disableOverlay()->isHidden());
}

// The connection is lost while the server is silent, so the next connection
// is made but never greeted. Once the server speaks again the client is live
// at the next attempt, far within the watchdog, and keeps its pages without a
// download.
void TstMainWindowFlows::reconnectAfterSilenceIsPrompt()
{
    enum
    {
        ProjectRequest = 32
    };
    Comm *comm = Comm::instance();
    // Waiting for the acceptance of a silent server does not count against
    // the attempt: the watchdog ends it, and the next attempt logs in.
    comm->setWatchdogInterval(2000);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    const int pages = store()->count();
    countSent();
    m_sim->server()->executeCommand(QStringLiteral("silent 3600"));
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isVisible(); }, TestWait::Ms));
    QVERIFY(comm->valuesStale());
    // Connected on both ends: the server has greeted it, in silence.
    simserver::SimServer *server = m_sim->server();
    QVERIFY(QTest::qWaitFor(
        [comm, server] {
            return (comm->conState() == E_CLINETSTATE_CONNECTION_PENDING ||
                    comm->conState() == E_CLINETSTATE_CONNECTION_ACCEPTED) &&
                   server->sessionCount() > server->loggedInCount();
        },
        TestWait::Ms));
    m_sim->server()->executeCommand(QStringLiteral("silent 0"));
    QVERIFY(QTest::qWaitFor(
        [this, comm] {
            return m_window->disableOverlay()->isHidden() && !comm->valuesStale() &&
                   CoreApp::instance()->appState() == A_RUNNING;
        },
        TestWait::Ms));
    QCOMPARE(m_sent.value(ProjectRequest), 0);
    QCOMPARE(store()->count(), pages);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);
}

// The server falls silent for longer than the watchdog: the link is dropped and made
// again while the server is still silent, so the new connection is never greeted. Once the
// server speaks again the client is live within seconds, far within another watchdog
// period, with its pages kept.
void TstMainWindowFlows::liveSoonAfterASilenceLongerThanTheWatchdog()
{
    const int watchdogMs = 10000;
    const int silentS = 11;
    Comm *comm = Comm::instance();
    comm->setWatchdogInterval(watchdogMs);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    QVERIFY(QTest::qWaitFor([this] { return live(); }, TestWait::Ms));
    const int pages = store()->count();
    QElapsedTimer silence;
    silence.start();
    m_sim->server()->executeCommand(QStringLiteral("silent %1").arg(silentS));
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isVisible(); }, TestWait::Ms));
    // The server speaks again.
    QVERIFY(
        QTest::qWaitFor([&silence, silentS] { return silence.elapsed() >= silentS * 1000; }, TestWait::Ms));
    QElapsedTimer back;
    back.start();
    QVERIFY(QTest::qWaitFor([this] { return live(); }, TestWait::Ms));
    // An attempt left waiting for a greeting lost in the silence would take about as long
    // as the watchdog; the bound leaves a slow machine seconds.
    QVERIFY2(back.elapsed() < watchdogMs / 2, qPrintable(QString::number(back.elapsed())));
    QCOMPARE(store()->count(), pages);
}

// A server that answers logins late, but within the watchdog: the recovery after a
// dropped link waits for that answer instead of giving each attempt up before it.
void TstMainWindowFlows::recoveryWaitsForASlowLogin()
{
    Comm *comm = Comm::instance();
    comm->setWatchdogInterval(5000);
    m_sim->server()->executeCommand(QStringLiteral("slow-login 3000"));
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    const int pages = store()->count();
    int logins = 0;
    Comm::instance()->setMessageTap([&logins](const vorn::ruvo::msg::Message &message) {
        logins += message.getMsgId() == vorn::ruvo::msg::Message::LoginRequestMessageId ? 1 : 0;
    });
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isVisible(); }, TestWait::Ms));
    QVERIFY(QTest::qWaitFor([this] { return live(); }, TestWait::Ms));
    // The first recovery login is the one answered.
    QCOMPARE(logins, 1);
    QCOMPARE(store()->count(), pages);
}

// A chart whose trend answer is late shows live values all the same: its tags are asked
// for at every live step from the start, their values are drawn, and the history, when it
// comes, keeps them.
void TstMainWindowFlows::liveChartRunsWhileItsTrendAnswerIsLate()
{
    enum
    {
        ValvePos = 4 // on the legacy page, read by its chart alone
    };
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    m_sim->server()->executeCommand(QStringLiteral("hold-answers on")); // tag polls are still answered
    int asked = 0;
    Comm::instance()->setMessageTap([&asked](const vorn::ruvo::msg::Message &message) {
        if (message.getMsgId() == vorn::ruvo::user::TagRequestMessage::MessageId &&
            vorn::ruvo::user::TagRequestMessage(message).getTagIds().contains(ValvePos))
            ++asked;
    });
    QVERIFY(openTab(QStringLiteral("Plant/Legacy")));
    asked = 0; // the overview page read the tag too
    QPointer<RealTimeChartItem> chart = shownChart();
    QVERIFY(chart);
    const int pen = chart->lineTags().indexOf(ValvePos);
    QVERIFY(pen >= 0);
    auto livePoints = [&chart] {
        int points = 0;
        const int i = chart->plottedTags().indexOf(ValvePos);
        if (i < 0)
            return 0;
        for (const QCPGraphData &point : *chart->plottedGraphs().at(i)->data())
            points += std::isnan(point.value) ? 0 : 1;
        return points;
    };
    // Live points of several steps, and the tag asked for at each, while the history waits.
    QVERIFY(QTest::qWaitFor([&] { return chart && livePoints() >= 3 && asked >= 3; }, TestWait::Ms));
    QVERIFY(chart->isPolling());
    QVERIFY(!chart->trendPlotted());
    const QCPGraph *graph = chart->plottedGraphs().at(chart->plottedTags().indexOf(ValvePos));
    const double newest = (graph->data()->constEnd() - 1)->key;

    m_sim->server()->executeCommand(QStringLiteral("hold-answers off"));
    QVERIFY(QTest::qWaitFor([&chart] { return chart && chart->trendPlotted(); }, TestWait::Ms));
    graph = chart->plottedGraphs().at(chart->plottedTags().indexOf(ValvePos));
    bool kept = false;
    for (const QCPGraphData &point : *graph->data())
        kept = kept || (point.key == newest && !std::isnan(point.value));
    QVERIFY(kept);
}

// The server's clock is set back an hour while the client runs: a few messages later
// the client's idea of the server's now has followed, and a chart opened then shows the
// server's last minutes, not an hour that has not come on the server.
void TstMainWindowFlows::chartOpenedAfterTheServersClockStepsBack()
{
    const qint64 backS = 3600;
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    Comm *comm = Comm::instance();
    QSignalSpy answers(comm, &Comm::tagValuesReceived);
    m_sim->server()->executeCommand(QStringLiteral("clock-offset -%1").arg(backS));
    // One answer may have been stamped before the clock was set.
    QVERIFY(QTest::qWaitFor([&answers] { return answers.count() >= ServerClock::StepSamples + 1; },
                            TestWait::Ms));
    const qint64 serverNowS = QDateTime::currentSecsSinceEpoch() - backS;
    const qint64 offS = ServerClock::instance().nowMs() / 1000 - serverNowS;
    QVERIFY2(qAbs(offS) < 60, qPrintable(QString::number(offS)));

    QVERIFY(openTab(QStringLiteral("Plant/Legacy")));
    RealTimeChartItem *chart = shownChart();
    QVERIFY(chart);
    const double windowEnd = chart->getWidget_plot()->plot()->xAxis->range().upper;
    QVERIFY2(qAbs(windowEnd - double(QDateTime::currentSecsSinceEpoch() - backS)) < 120,
             qPrintable(QString::number(windowEnd - double(QDateTime::currentSecsSinceEpoch() - backS))));
}

void TstMainWindowFlows::lateWritesJudgedByTheServersAcknowledgements_data()
{
    QTest::addColumn<QString>("acks");
    QTest::addColumn<bool>("told");
    QTest::newRow("under the write's number") << "named" << true;
    QTest::newRow("under 0") << "zero" << false;
    QTest::newRow("none") << "none" << false;
}

// A write acknowledged as the server does, then one it never acknowledges:
// only a server that names the writes it acknowledges has the late one told.
void TstMainWindowFlows::lateWritesJudgedByTheServersAcknowledgements()
{
    QFETCH(QString, acks);
    QFETCH(bool, told);
    const int setpoint = 30; // writable by admin
    m_sim->server()->executeCommand(QStringLiteral("write-acks ") + acks);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    Comm *comm = Comm::instance();
    PendingWrites *pending = comm->pendingWrites();
    pending->setTimeout(1000); // an acknowledgement comes well within it; none comes for the second
    QSignalSpy unconfirmed(comm, &Comm::writeUnconfirmed);
    QCOMPARE(comm->writeTagValue(QVariant(42.0), setpoint), Comm::WriteSent);
    if (acks == QLatin1String("named"))
        QVERIFY(QTest::qWaitFor([pending] { return pending->serverNamesWrites(); }, TestWait::Ms));
    QVERIFY(QTest::qWaitFor([pending] { return pending->count() == 0; }, TestWait::Ms));
    m_sim->server()->executeCommand(QStringLiteral("write-acks none"));
    QCOMPARE(comm->writeTagValue(QVariant(43.0), setpoint), Comm::WriteSent);
    QVERIFY(QTest::qWaitFor([pending] { return pending->count() == 0; }, TestWait::Ms));
    QCOMPARE(unconfirmed.size(), told ? 1 : 0);
    // What the operator is shown says the same.
    bool dialogShown = false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<StatusMesageDialog *>(top); dialog && dialog->isVisible()) {
            dialogShown = true;
            dialog->close();
        }
    }
    QCOMPARE(dialogShown, told);
}

// Fifty information messages: one dialog, every message readable in it.
void TstMainWindowFlows::informationFloodCanBeReadThrough()
{
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    const int count = 50;
    for (int i = 1; i <= count; ++i)
        m_sim->server()->executeCommand(QStringLiteral("info Notice %1").arg(i));
    StatusMesageDialog *dialog = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&dialog, count] {
            QList<StatusMesageDialog *> shown;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<StatusMesageDialog *>(top); d && d->isVisible())
                    shown << d;
            dialog = shown.size() == 1 ? shown.first() : nullptr;
            return dialog && dialog->messageCount() == count;
        },
        TestWait::Ms));
    auto *info = dialog->findChild<QLabel *>(QStringLiteral("label_info"));
    auto *previous = dialog->findChild<QToolButton *>(QStringLiteral("toolButton_previous"));
    QVERIFY(info->text().contains(QStringLiteral("Notice %1").arg(count)));
    QVERIFY(previous->isVisible());
    for (int i = count - 1; i >= 1; --i) {
        QTest::mouseClick(previous, Qt::LeftButton);
        QVERIFY2(info->text().contains(QStringLiteral("Notice %1").arg(i)), qPrintable(info->text()));
    }
    QVERIFY(!previous->isEnabled());
    dialog->close();
}

void TstMainWindowFlows::turnedAwayRecovery_data()
{
    QTest::addColumn<QString>("refusal"); // the server's command, with "on" or the value
    QTest::addColumn<QString>("allowed"); // the command that ends it
    QTest::addColumn<bool>("behind");     // the server's newer version did not load before the drop
    QTest::addColumn<bool>("unattended"); // logged in from the command line, retrying by itself
    QTest::newRow("refused, same version") << "refuse-logins on"
                                           << "refuse-logins off" << false << false;
    QTest::newRow("refused, behind the server's version") << "refuse-logins on"
                                                          << "refuse-logins off" << true << false;
    QTest::newRow("project version 0") << "version-zero on"
                                       << "version-zero off" << false << false;
    QTest::newRow("API version 104") << "api-version 104"
                                     << "api-version 105" << false << false;
    QTest::newRow("unattended station, API version 104") << "api-version 104"
                                                         << "api-version 105" << false << true;
}

// A recovery the server turns away (a refused login, a version the client cannot
// run) ends the session as a log out does: its pages go, every window of theirs
// (a page of the dialog kind) with them, and the window holds no more than it held
// after a clean log out. The next login is a fresh one that builds the pages again;
// an unattended station makes it by itself once the server lets it in.
void TstMainWindowFlows::turnedAwayRecovery()
{
    QFETCH(QString, refusal);
    QFETCH(QString, allowed);
    QFETCH(bool, behind);
    QFETCH(bool, unattended);
    const bool versionError = !refusal.startsWith(QLatin1String("refuse-logins"));
    const auto widgets = [] {
        return QApplication::allWidgets().size();
    };
    if (unattended) {
        m_window.reset();
        m_window = std::make_unique<MainWindow>(
            nullptr,
            QStringList{QStringLiteral("tessavane"), QStringLiteral("-user"), QStringLiteral("operator"),
                        QStringLiteral("-password"), QStringLiteral("operator"), QStringLiteral("-server"),
                        QStringLiteral("localhost:%1").arg(m_port)});
        QVERIFY(m_window->autologin());
        m_window->show();
        CoreApp::instance()->setStepInterval(20);
    } else {
        login(QStringLiteral("operator"), QStringLiteral("operator"));
    }
    QVERIFY(waitPages());
    // What the window holds logged out: taken once what went at a clean log out
    // is deleted.
    ui()->actionLog_out->trigger();
    int loggedOut = widgets();
    for (int before = -1; before != loggedOut;) {
        before = loggedOut;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        loggedOut = widgets();
    }
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QVERIFY(widgets() > loggedOut);

    ScadaPageData *dialogPage = nullptr;
    for (ScadaPageData *page : store()->getPages()) {
        if (page->window.pageType == PageTypeDialog)
            dialogPage = page;
    }
    QVERIFY(dialogPage);
    store()->onRequest_change_screen(dialogPage->window.pageId + PageStore::ScreenOffset);
    const QPointer<SDialog> popup = dialogPage->window.popup;
    QTRY_VERIFY(popup && popup->isVisible());
    if (behind) {
        m_sim->server()->executeCommand(QStringLiteral("broken-project on"));
        m_sim->server()->executeCommand(QStringLiteral("bump-version"));
        QVERIFY(QTest::qWaitFor([this] { return noticeShown(); }, TestWait::Ms));
    }
    // The states shown from the drop on.
    QObject watch;
    QList<GuiStates> shown;
    connect(CoreApp::instance(), &CoreApp::guiStateChanged, &watch,
            [&shown](GuiStates state) { shown << state; });
    m_sim->server()->executeCommand(refusal);
    auto allowAtEnd = qScopeGuard([this, allowed] { m_sim->server()->executeCommand(allowed); });
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    const GuiStates turnedAway = versionError ? GUI_VERSION_ERROR : GUI_LOGIN_ERROR;
    // The refusal is shown where the next login is made; an unattended station
    // keeps trying.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return shown.contains(turnedAway) && ui()->stackedWidget->currentWidget() == ui()->page_intro &&
                   CoreApp::instance()->isStateTimerActive() == unattended;
        },
        TestWait::Ms));
    if (!unattended) {
        QVERIFY(ui()->pushButton_login->isEnabled());
        QVERIFY(ui()->widget_userInput->isVisible());
        QVERIFY(m_window->disableOverlay()->isHidden());
        if (versionError) {
            // The status line is left for the server's own word.
            QCOMPARE(ui()->label_info->text(), QString());
            QVERIFY(ui()->label_info->openExternalLinks());
        } else {
            QCOMPARE(ui()->label_info->text(),
                     QStringLiteral("Login Error, check your username and password !"));
        }
    }
    // The pages it spoke of are gone, and their windows.
    QVERIFY(!popup || !popup->isVisible());
    QCOMPARE(store()->count(), 0);
    QVERIFY2(!noticeShown(), qPrintable(projectNotice()->text()));
    QTRY_VERIFY2(widgets() <= loggedOut, qPrintable(QStringLiteral("%1 > %2").arg(widgets()).arg(loggedOut)));

    // Logins allowed again: a fresh login builds the pages again (no recovery
    // that keeps them).
    shown.clear();
    m_sim->server()->executeCommand(QStringLiteral("broken-project off"));
    m_sim->server()->executeCommand(allowed);
    if (!unattended)
        QTest::mouseClick(ui()->pushButton_login, Qt::LeftButton);
    QVERIFY(waitPages());
    QVERIFY(shown.contains(GUI_PROJECT_LOADED));
    if (!unattended)
        QVERIFY(!shown.contains(GUI_CONNECTION_LOST));
    QVERIFY(store()->count() > 0);
}

void TstMainWindowFlows::freshStartIntoBrokenVersionKeepsAsking_data()
{
    QTest::addColumn<bool>("cached"); // the last good project is in the cache
    QTest::newRow("cached project runs meanwhile") << true;
    QTest::newRow("no cached project") << false;
}

// A login into a version that does not load asks for it again, paced and
// without limit, and takes the good version published later. The cached last
// good project runs meanwhile, with the band saying so.
void TstMainWindowFlows::freshStartIntoBrokenVersionKeepsAsking()
{
    QFETCH(bool, cached);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    const quint64 good = CoreApp::instance()->getProjectVersion();
    ui()->actionLog_out->trigger();
    if (!cached)
        ui()->actionClearCache->trigger();
    m_sim->server()->executeCommand(QStringLiteral("broken-project on"));
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    const quint64 broken = m_sim->server()->projectVersion();
    QList<qint64> asked; // when the project was requested, ms
    QElapsedTimer clock;
    clock.start();
    Comm::instance()->setMessageTap([&asked, &clock](const vorn::ruvo::msg::Message &message) {
        if (message.getMsgId() == 32)
            asked << clock.elapsed();
    });
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    const int enough = 6; // well past any fixed number of downloads
    const bool kept = QTest::qWaitFor([&asked] { return asked.size() >= enough; }, TestWait::Ms);
    const QString notice = projectNotice() ? projectNotice()->text() : QString();
    const bool shown = noticeShown();
    const bool pagesShown = ui()->stackedWidget->currentWidget() == ui()->page_scada;
    const int pageCount = store()->count();
    const quint64 shownVersion = CoreApp::instance()->getProjectVersion();
    const Comm::WriteResult write = Comm::instance()->writeTagValue(QVariant(42.0), 30);
    m_sim->server()->executeCommand(QStringLiteral("broken-project off"));
    QVERIFY(kept);
    // Paced: each request waits for the schedule's steps (20 ms each here).
    for (int i = 2; i < asked.size(); ++i)
        QVERIFY2(asked.at(i) - asked.at(i - 1) >= 8 * 20,
                 qPrintable(QString::number(asked.at(i) - asked.at(i - 1))));
    QVERIFY2(shown, qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("version %1").arg(broken)), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("TolvarinScada.ini")), qPrintable(notice));
    QCOMPARE(pagesShown, cached);
    if (cached) {
        QCOMPARE(shownVersion, good);
        QVERIFY2(notice.contains(QStringLiteral("still shows version %1").arg(good)), qPrintable(notice));
        QVERIFY2(notice.contains(QStringLiteral("writes")), qPrintable(notice));
        QCOMPARE(write, Comm::WriteProjectBehind); // nothing of the shown pages reaches the server
    } else {
        QVERIFY2(!notice.contains(QStringLiteral("still shows")), qPrintable(notice));
        QVERIFY2(notice.contains(QStringLiteral("No project is shown")), qPrintable(notice));
        QCOMPARE(pageCount, 0);
    }

    // A good version published meanwhile is taken.
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QVERIFY(QTest::qWaitFor(
        [this] {
            return CoreApp::instance()->getProjectVersion() == m_sim->server()->projectVersion() &&
                   CoreApp::instance()->appState() == A_RUNNING;
        },
        TestWait::Ms));
    QVERIFY(waitPages());
    QVERIFY(!noticeShown());
    QCOMPARE(Comm::instance()->writeTagValue(QVariant(42.0), 30), Comm::WriteSent);
}

// A fresh start whose download of the server's new version is cut by a
// dropped connection: the cached last good project runs meanwhile, with the
// band, through the recovery, until the new version has loaded.
void TstMainWindowFlows::freshStartIntoCutDownloadRunsTheCache()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    const quint64 good = CoreApp::instance()->getProjectVersion();
    ui()->actionLog_out->trigger();
    m_sim->server()->executeCommand(QStringLiteral("drop-download"));
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    const quint64 next = m_sim->server()->projectVersion();
    QObject guard;
    bool cacheRan = false;
    QString notice;
    Comm::WriteResult write = Comm::WriteSent;
    connect(CoreApp::instance(), &CoreApp::guiStateChanged, &guard, [&](GuiStates state) {
        if (state != GUI_PROJECT_LOADED || cacheRan || CoreApp::instance()->getProjectVersion() != good)
            return;
        cacheRan = true;
        notice = noticeShown() ? projectNotice()->text() : QString();
        write = Comm::instance()->writeTagValue(QVariant(42.0), 30);
    });
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(QTest::qWaitFor(
        [next] {
            return CoreApp::instance()->getProjectVersion() == next &&
                   CoreApp::instance()->appState() == A_RUNNING;
        },
        TestWait::Ms));
    QVERIFY(cacheRan);
    for (const QString &part :
         {QStringLiteral("version %1").arg(next), QStringLiteral("still shows version %1").arg(good),
          QStringLiteral("connection ended")})
        QVERIFY2(notice.contains(part), qPrintable(notice));
    QCOMPARE(write, Comm::WriteProjectBehind);
    QVERIFY(waitPages());
    QVERIFY(!noticeShown());
}

void TstMainWindowFlows::brokenNewVersionLeavesPagesRunning_data()
{
    QTest::addColumn<QString>("breaks"); // the command that breaks the new version's download
    QTest::addColumn<QString>("mends");  // the command after which it loads (none: the next one loads)
    QTest::addColumn<QString>("says");   // in the reason
    QTest::addColumn<bool>("recovers");  // the connection is lost and made again meanwhile
    QTest::newRow("settings file missing") << "broken-project on"
                                           << "broken-project off"
                                           << "TolvarinScada.ini" << false;
    QTest::newRow("part corrupt") << "corrupt-part"
                                  << ""
                                  << "unpack" << false;
    QTest::newRow("definitions cut in half") << "broken-definitions"
                                             << ""
                                             << "does not parse" << false;
    QTest::newRow("download cut by a dropped connection") << "drop-download"
                                                          << ""
                                                          << "connection ended" << true;
}

// A new version that does not load while the pages run: they keep running,
// and the operator is told at once which version the server runs, which one
// the station shows and why, and that writes are refused meanwhile, until the
// new version has loaded (through a recovery of the connection too).
void TstMainWindowFlows::brokenNewVersionLeavesPagesRunning()
{
    QFETCH(QString, breaks);
    QFETCH(QString, mends);
    QFETCH(QString, says);
    QFETCH(bool, recovers);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    const int pages = store()->count();
    const quint64 running = CoreApp::instance()->getProjectVersion();
    QVERIFY(!noticeShown());
    QSignalSpy unload(CoreApp::instance(), &CoreApp::unloadProjectRequested);
    // What the window shows once the failure is known, before the next attempt.
    QObject guard;
    bool failed = false;
    bool shown = false;
    QString notice;
    bool pagesShown = false;
    Comm::WriteResult write = Comm::WriteSent;
    const auto watch =
        connect(CoreApp::instance(), &CoreApp::projectNoticeChanged, this, [&](const QString &text) {
            if (text.isEmpty() || failed)
                return;
            failed = true;
            QTimer::singleShot(0, &guard, [&] {
                shown = noticeShown();
                notice = projectNotice() ? projectNotice()->text() : QString();
                pagesShown =
                    ui()->stackedWidget->currentWidget() == ui()->page_scada && store()->count() == pages;
                write = Comm::instance()->writeTagValue(QVariant(42.0), 30);
            });
        });
    m_sim->server()->executeCommand(breaks);
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    const quint64 next = m_sim->server()->projectVersion();
    // From the failure until the new version runs, whatever the window shows
    // comes with the band.
    QList<int> statesAfter;
    QList<int> statesWithoutBand;
    const auto band = connect(CoreApp::instance(), &CoreApp::guiStateChanged, this, [&](GuiStates state) {
        if (!failed || CoreApp::instance()->getProjectVersion() == next)
            return;
        statesAfter << int(state);
        if (!noticeShown())
            statesWithoutBand << int(state);
    });
    const bool sawFailure = QTest::qWaitFor([&] { return failed && !notice.isNull(); }, TestWait::Ms);
    disconnect(watch);
    // Lasting: still shown after several more attempts.
    bool lasting = true;
    if (!mends.isEmpty()) {
        int attempts = 0;
        const auto count =
            connect(CoreApp::instance(), &CoreApp::guiStateChanged, this, [&](GuiStates state) {
                if (state == GUI_PROJECT_ERROR)
                    ++attempts;
            });
        // Judged below with the notice and the version.
        (void)QTest::qWaitFor([&] { return attempts >= 3; }, TestWait::Ms);
        disconnect(count);
        lasting = attempts >= 3 && noticeShown() && CoreApp::instance()->getProjectVersion() == running;
        m_sim->server()->executeCommand(mends);
    }
    QVERIFY(sawFailure);
    QVERIFY2(shown, qPrintable(notice));
    QVERIFY(pagesShown);
    QVERIFY(lasting);
    for (const QString &part : {QStringLiteral("version %1").arg(next),
                                QStringLiteral("version %1").arg(running), says, QStringLiteral("refused")})
        QVERIFY2(notice.contains(part, Qt::CaseInsensitive), qPrintable(notice));
    QCOMPARE(write, Comm::WriteProjectBehind);
    QCOMPARE(unload.size(), 0);

    // Asked again on the schedule: the good download replaces the pages and the band goes.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return CoreApp::instance()->getProjectVersion() == next &&
                   CoreApp::instance()->appState() == A_RUNNING;
        },
        TestWait::Ms));
    disconnect(band);
    QVERIFY(waitPages());
    QCOMPARE(unload.size(), 1);
    QVERIFY(!noticeShown());
    QCOMPARE(statesAfter.contains(int(GUI_CONNECTION_LOST)), recovers);
    QVERIFY2(statesWithoutBand.isEmpty(), qPrintable(QString::number(statesWithoutBand.value(0))));
    QCOMPARE(Comm::instance()->writeTagValue(QVariant(42.0), 30), Comm::WriteSent);
}

// The cached project of the version the server runs does not load (its
// definitions file cut in half): nothing is behind, the cache is broken. The
// project is downloaded at once, without waiting for any schedule (the state
// machine's steps are made too slow to matter), and runs.
void TstMainWindowFlows::brokenCacheOfTheServersVersionIsDownloadedAtOnce()
{
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    const quint64 version = CoreApp::instance()->getProjectVersion();
    const QString folder = CoreApp::instance()->projectFolder();
    ui()->actionLog_out->trigger();
    const QString definitions =
        folder + QSettings(folder + QStringLiteral("TolvarinScada.ini"), QSettings::IniFormat)
                     .value(QStringLiteral("EtiketDosyasi/EtiketFile"))
                     .toString();
    {
        QFile file(definitions);
        QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(definitions));
        QVERIFY(file.resize(file.size() / 2));
    }
    QStringList notices;
    connect(CoreApp::instance(), &CoreApp::projectNoticeChanged, this,
            [&notices](const QString &text) { notices << text; });
    countSent();
    CoreApp::instance()->setStepInterval(3600 * 1000);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    const bool running = waitPages();
    CoreApp::instance()->setStepInterval(20);
    QVERIFY(running);
    QCOMPARE(m_sent.value(32), 1);
    QCOMPARE(CoreApp::instance()->getProjectVersion(), version);
    QVERIFY2(notices.join(QString()).isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
    QVERIFY(!noticeShown());
    QVERIFY(!CoreApp::instance()->tags().empty());
}

// "Clear Cache Folder" leaves nothing of the project the client cached: the
// folder, the definitions copy beside it and the record that the login last
// loaded it; the next login downloads the project again.
void TstMainWindowFlows::clearCacheClearsWhatTheCacheHolds()
{
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    const QString folder = CoreApp::instance()->projectFolder();
    const QString copy = DefinitionsCache::pathFor(folder);
    const QString server = QStringLiteral("localhost:%1").arg(m_port);
    QTRY_VERIFY(QFile::exists(copy));
    QVERIFY(!ProjectReadAhead::remembered(QStringLiteral("operator"), server).isEmpty());
    ui()->actionLog_out->trigger();
    ui()->actionClearCache->trigger();
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(ProjectReadAhead::remembered(QStringLiteral("operator"), server), QString());
    QVERIFY(QFileInfo::exists(ProjectFolder::rootPath())); // nothing beyond the cache
    countSent();
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QCOMPARE(m_sent.value(32), 1);
}

void TstMainWindowFlows::versionBumpReloadsBookmarkedPage()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    ScadaPageData *second = tabPages().at(1);
    const int pageId = second->window.pageId;
    QVERIFY(openTab(second));
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return CoreApp::instance()->getProjectVersion() == m_sim->server()->projectVersion() &&
                   CoreApp::instance()->appState() == A_RUNNING && store()->currentTabWindow();
        },
        TestWait::Ms));
    QCOMPARE(store()->currentTabWindow()->pageId, pageId);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);
}

// The page shown when the server's project changed is gone from the new version: the
// first page opens in its place, not none.
void TstMainWindowFlows::newVersionWithoutTheBookmarkedPageOpensTheFirst()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    ScadaPageData *legacy = nullptr;
    for (ScadaPageData *page : tabPages()) {
        if (page->window.pageName == QLatin1String("Plant/Legacy"))
            legacy = page;
    }
    QVERIFY(legacy);
    QVERIFY(openTab(legacy));
    const int legacyId = legacy->window.pageId;
    QVERIFY(m_sim->server()
                ->executeCommand(QStringLiteral("switch-project"))
                .startsWith(QLatin1String("serving")));
    const bool reloaded = QTest::qWaitFor(
        [&] {
            return CoreApp::instance()->getProjectVersion() == m_sim->server()->projectVersion() &&
                   CoreApp::instance()->appState() == A_RUNNING && store()->count() > 0;
        },
        TestWait::Ms);
    const pWindowListItem_t *shown = store()->currentTabWindow();
    const bool legacyGone = !store()->getPageWithID(legacyId);
    int firstId = -1;
    for (ScadaPageData *page : store()->getPages()) {
        if (page->window.tabIndex == 0)
            firstId = page->window.pageId;
    }
    m_sim->server()->executeCommand(QStringLiteral("switch-project")); // back, for the tests after this
    QVERIFY(reloaded);
    QVERIFY(legacyGone);
    QVERIFY(shown);
    QCOMPARE(shown->pageId, firstId);
}

void TstMainWindowFlows::profileLogin()
{
    ProjectSettings::instance()->profiles() = {UserProfile{QStringLiteral("Viewer"), QStringLiteral("viewer"),
                                                           QStringLiteral("viewer"),
                                                           QStringLiteral("localhost:%1").arg(m_port)}};
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    // The list opens modally: double-click its first row once it shows.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&poll] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<ProfileListDialog *>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            poll.stop();
            auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
            emit list->doubleClicked(list->model()->index(0, 0));
            return;
        }
    });
    poll.start(10);
    ui()->toolButton_profiles->click();
    QVERIFY(QTest::qWaitFor([] { return Comm::instance()->getRoles() == 4; }, TestWait::Ms)); // the viewer's
    QVERIFY(waitPages());
    QCOMPARE(store()->reportsTabIndex(), -1);
    QCOMPARE(ui()->lineEdit_userName->text(), QStringLiteral("viewer"));
    ProjectSettings::instance()->profiles().clear();
}

// The wheel with Ctrl zooms without limit, and the gauge's glowing parts
// paint at any zoom with memory the view's own size bounds: their halo
// reaches a fixed number of screen pixels, which far out are many of the
// item's own units, and far in the item on screen is many times the view.
// The parts move while zoomed, so the halo is made at that zoom.
void TstMainWindowFlows::zoomedFarTheGaugePaintsWithinTheView_data()
{
    QTest::addColumn<int>("step");     // a wheel step with Ctrl: 1 zooms in, -1 out
    QTest::addColumn<double>("scale"); // zoom until the view's scale passes this
    QTest::newRow("far out") << -1 << 0.05;
    QTest::newRow("far in on the number display") << 1 << 40.0;
}

void TstMainWindowFlows::zoomedFarTheGaugePaintsWithinTheView()
{
    if (!tvtest::LargestAllocation::works())
        QSKIP("sees allocations through the sanitizer build's hooks only");
    QFETCH(int, step);
    QFETCH(double, scale);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    ScadaView *view = store()->currentTabWindow()->view;
    QVERIFY(view);
    QMeter *gauge = nullptr;
    for (QGraphicsItem *item : view->scene()->items()) {
        if ((gauge = dynamic_cast<QMeter *>(item)))
            break;
    }
    QVERIFY2(gauge && gauge->numericIndicator(), "the demo overview shows a gauge with its number display");
    QGraphicsItem *display = gauge->numericIndicator();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));

    tvtest::LargestAllocation largest;
    const auto passed = [&] {
        return step > 0 ? view->scaleFactor() > scale : view->scaleFactor() < scale;
    };
    for (int i = 0; i < 200 && !passed(); ++i) {
        const QPoint at = view->mapFromScene(display->sceneBoundingRect().center());
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * step),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        view->centerOn(display);
        // The parts move as a new value comes: their halo is made again.
        gauge->needle()->update();
        display->update();
        view->viewport()->repaint();
    }
    QVERIFY(passed());
    QVERIFY(view->viewport()->rect().contains(view->mapFromScene(display->sceneBoundingRect().center())));
    const std::size_t viewBytes = std::size_t(view->viewport()->width()) * view->viewport()->height() * 4;
    QVERIFY2(largest.bytes() <= 2 * viewBytes,
             qPrintable(
                 QStringLiteral("a block of %1 bytes for a view of %2").arg(largest.bytes()).arg(viewBytes)));
}

void TstMainWindowFlows::pageCommands()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    pWindowListItem_t *w = store()->currentTabWindow();
    ScadaView *view = w->view;
    QVERIFY(view);

    // Zoom about the pointer, and fit.
    QCursor::setPos(view->viewport()->mapToGlobal(view->viewport()->rect().center()));
    const double fitted = view->scaleFactor();
    ui()->actionZoom_In->trigger();
    QVERIFY(qFuzzyCompare(view->scaleFactor(), fitted * ScadaView::ZoomInFactor));
    ui()->actionZoom_Out->trigger();
    ui()->actionZoom_Out->trigger();
    QVERIFY(view->scaleFactor() < fitted);
    ui()->actionScaleToWindow->trigger();
    QVERIFY(qFuzzyCompare(view->scaleFactor(), fitted));
    ui()->actionScaleToWidth->trigger();
    const double width = view->scaleFactor();
    ui()->actionScaleToHeight->trigger();
    QVERIFY(qFuzzyCompare(qMin(width, view->scaleFactor()), fitted));

    // Full screen with its hint; F11 back.
    ui()->actionFullscreen->setChecked(true);
    QVERIFY(m_window->isFullScreen());
    MessageOverlay *hint = m_window->messageOverlay();
    QVERIFY(hint->isVisible());
    // Its band holds the whole hint (measured in the band's own font).
    const QFontMetrics metrics(MessageOverlay::bandFont(18));
    const QRect needed = metrics.boundingRect(QRect(0, 0, hint->width() - 2 * metrics.height(), 100000),
                                              Qt::AlignCenter | Qt::TextWordWrap, hint->text());
    QVERIFY(needed.width() <= hint->width() && needed.height() <= hint->height());
    QTest::keyClick(m_window.get(), Qt::Key_F11);
    QVERIFY(!m_window->isFullScreen());

    // Escape hides the debug window.
    ui()->actionDebugWin->trigger();
    QVERIFY(m_window->isDebugging());
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY(!m_window->isDebugging());
    QVERIFY(m_window->debugOverlay()->isHidden());

    // Alarm splits.
    ui()->actionSplitAlarmsUD->trigger();
    QCOMPARE(m_window->alarmSplitter()->objectName(), QStringLiteral("splitter_v"));
    ui()->actionSplitAlarmsSS->trigger();
    QCOMPARE(m_window->alarmSplitter()->objectName(), QStringLiteral("splitter_h"));
    QVERIFY(!m_window->findChild<QSplitter *>(QStringLiteral("splitter_v")));
    ui()->actionRemoveSplits->trigger();
    QVERIFY(!m_window->alarmSplitter());
    QVERIFY(ui()->widget_tabContainer->isVisible());

    // Cache toggles follow the page shown.
    ScadaPageData *first = tabPages().at(0);
    ScadaPageData *second = tabPages().at(1);
    QVERIFY(openTab(first));
    QVERIFY(!ui()->actionCacheCurrentPage->isChecked());
    ui()->actionCacheCurrentPage->trigger();
    QVERIFY(store()->isPageCached(first->window.pageId));
    QVERIFY(openTab(second));
    QVERIFY(!ui()->actionCacheCurrentPage->isChecked());
    QVERIFY(openTab(first));
    QVERIFY(ui()->actionCacheCurrentPage->isChecked());
    ui()->actionCacheCurrentPage->trigger();
    QVERIFY(!store()->isPageCached(first->window.pageId));
}

void TstMainWindowFlows::resizedWindowRefitsPage()
{
    m_window->resize(900, 650);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    ScadaView *view = store()->currentTabWindow()->view;
    QCOMPARE(store()->currentTabWindow()->scaleType, int(ScaleWhole));
    const double before = view->scaleFactor();
    m_window->resize(1400, 1000);
    QVERIFY(QTest::qWaitFor([&] { return view->scaleFactor() > before * 1.2; }, TestWait::Ms));
    // Same as fitting by hand.
    const double refitted = view->scaleFactor();
    ui()->actionScaleToWindow->trigger();
    QVERIFY(qFuzzyCompare(view->scaleFactor(), refitted));
}

void TstMainWindowFlows::detachArguments_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("withPage");
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("no port, page") << 0 << true << QStringList{"-pageid"};
    QTest::newRow("port, page") << 4100 << true << QStringList{"-port", "4100", "-pageid"};
    QTest::newRow("port, no page") << 4100 << false << QStringList{"-port", "4100"};
}

void TstMainWindowFlows::detachArguments()
{
    QFETCH(int, port);
    QFETCH(bool, withPage);
    QFETCH(QStringList, extra);
    InstantSettings::instance()->setServerPort(port);
    if (withPage) {
        login(QStringLiteral("admin"), QStringLiteral("admin"));
        QVERIFY(waitPages());
        extra << QString::number(store()->currentTabWindow()->pageId);
    } else {
        InstantSettings::instance()->setUserName(QStringLiteral("admin"));
        InstantSettings::instance()->setServerIp(QStringLiteral("localhost"));
    }
    const QStringList expected =
        QStringList{"-user", "admin", "-server", InstantSettings::instance()->serverIp(), "-stdinpassword"} +
        extra;
    // A stand-in for the second instance that talks a lot.
    m_window->setDetachProgram(QStringLiteral("/bin/echo"));
    ui()->actionDetachPage->trigger();
    auto *process = m_window->findChild<QProcess *>();
    QVERIFY(process);
    QCOMPARE(process->arguments(), expected);
    QVERIFY(!process->arguments().join(' ').contains(QStringLiteral("admin-pw")));
    QVERIFY(process->waitForFinished(TestWait::Ms));
    // Its output is not kept in this process.
    QVERIFY(process->readAllStandardOutput().isEmpty());
    QVERIFY(process->readAllStandardError().isEmpty());
}

void TstMainWindowFlows::fittedFrame_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("inside") << QRect(100, 100, 800, 600) << screen << QRect(100, 100, 800, 600);
    QTest::newRow("bottom edge off") << QRect(100, 600, 800, 600) << screen << QRect(100, 480, 800, 600);
    QTest::newRow("right edge off") << QRect(1500, 0, 800, 600) << screen << QRect(1120, 0, 800, 600);
    QTest::newRow("above and left") << QRect(-50, -20, 800, 600) << screen << QRect(0, 0, 800, 600);
    QTest::newRow("larger than screen") << QRect(10, 10, 3000, 2000) << screen << screen;
    QTest::newRow("second screen") << QRect(2000, 900, 800, 600) << QRect(1920, 0, 1280, 1024)
                                   << QRect(2000, 424, 800, 600);
}

void TstMainWindowFlows::fittedFrame()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(MainWindow::fittedFrame(frame, available), fitted);
}

void TstMainWindowFlows::restoredGeometryStaysOnScreen()
{
    // A window saved with its bottom below the screen comes back onto it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget saved;
    saved.setGeometry(screen.left() + 10, screen.bottom() - 100, screen.width() / 2, screen.height() / 2);
    ProjectSettings::instance()->setWindowGeometry(saved.saveGeometry());
    m_window.reset();
    newWindow();
    QVERIFY(m_window->isVisible());
    QVERIFY2(screen.contains(m_window->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(m_window->frameGeometry().x())
                            .arg(m_window->frameGeometry().y())
                            .arg(m_window->frameGeometry().width())
                            .arg(m_window->frameGeometry().height())));
}

namespace {

ScadaObject *findObject(QGraphicsScene *scene, const std::function<bool(ScadaObject *)> &wanted)
{
    for (QGraphicsItem *item : scene->items()) {
        auto *object = dynamic_cast<ScadaObject *>(item);
        if (object && wanted(object))
            return object;
    }
    return nullptr;
}

QPoint viewPointOf(ScadaView *view, QGraphicsItem *item)
{
    return view->mapFromScene(item->sceneBoundingRect().center());
}

// Answers an open dialog or menu as the operator would: OK (a text typed
// where one is needed) or the first entry, else Escape.
void answer(QWidget *loop, bool ok)
{
    if (!loop || !loop->isVisible())
        return; // the unload ended it
    if (!ok) {
        QTest::keyClick(loop, Qt::Key_Escape);
        return;
    }
    if (auto *menu = qobject_cast<QMenu *>(loop)) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
    }
    for (QLineEdit *edit : loop->findChildren<QLineEdit *>()) {
        if (edit->text().isEmpty() && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            edit->setText(QStringLiteral("seen"));
    }
    for (QAbstractButton *button : loop->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->isEnabled() && button->text().remove(QLatin1Char('&')) == "OK") {
            button->click();
            return;
        }
    }
    QFAIL("no OK button");
}

// Types into the shown value dialog as the operator does, where its focus
// is, then clicks OK (when it may be clicked).
void typeAndConfirm(StatusMesageDialog *dialog, const QString &keys, const std::function<void()> &typed = {})
{
    QWidget *focus = dialog->focusWidget();
    if (!focus)
        focus = dialog->findChild<QAbstractSpinBox *>();
    QTest::keyClicks(focus, keys);
    if (typed)
        typed();
    for (QAbstractButton *button : dialog->buttons()) {
        if (button->text() == QLatin1String("OK") && button->isEnabled()) {
            button->click();
            return;
        }
    }
    dialog->reject();
}

} // namespace

// The window closed while a teardown waits for the pages to load (as one for
// a page left during its build waits for the build): the exit question comes
// once the teardown has run, and its answer holds.
void TstMainWindowFlows::closeAskedWhileATeardownWaits_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK exits") << true;
    QTest::newRow("Cancel keeps the window") << false;
}

void TstMainWindowFlows::closeAskedWhileATeardownWaits()
{
    QFETCH(bool, ok);
    bool closed = false;
    bool tornDown = false;
    QObject context;
    connect(ui()->progressBar, &QProgressBar::valueChanged, &context, [&] {
        if (closed || store()->count() == 0)
            return;
        closed = true;
        QTimer::singleShot(0, &context, [&] {
            NestedLoop::tearDown(&context, [&tornDown] { tornDown = true; });
            QVERIFY(NestedLoop::tearingDown());
            m_window->close();
        });
    });
    bool asked = false;
    bool askedAfterTheTeardown = false;
    whenModal<StatusMesageDialog>(
        [&](StatusMesageDialog *question) {
            asked = true;
            askedAfterTheTeardown = tornDown;
            answer(question, ok);
        },
        &context);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    if (ok) {
        // The closed window would post Qt's quit on the last window for the
        // tests after this one.
        const bool quits = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QTimer::singleShot(TestWait::Ms, &context, [] { QCoreApplication::exit(1); });
        const int exitCode = QCoreApplication::exec();
        QGuiApplication::setQuitOnLastWindowClosed(quits);
        QCOMPARE(exitCode, 0);
    } else {
        QVERIFY(waitPages());
        QTRY_VERIFY(asked);
        QVERIFY(m_window->isVisible());
    }
    QVERIFY(asked);
    QVERIFY(askedAfterTheTeardown);
}

// A new project version reloads the pages while the exit question is open:
// the reload ends the question, which the operator never answered, so it
// comes again once the old pages are gone.
void TstMainWindowFlows::closeAskedAgainWhenAReloadEndsTheQuestion()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QObject context;
    bool firstEnded = false;
    bool askedAgain = false;
    whenModal<StatusMesageDialog>(
        [&](StatusMesageDialog *question) {
            const QPointer<StatusMesageDialog> first(question);
            m_sim->server()->executeCommand(QStringLiteral("bump-version"));
            // The question's own loop runs the timers: watched from there.
            auto *watch = new QTimer(&context);
            watch->setInterval(10);
            connect(watch, &QTimer::timeout, &context, [&, first, watch] {
                if (first && first->isVisible())
                    return;
                watch->stop();
                firstEnded = true;
                whenModal<StatusMesageDialog>(
                    [&](StatusMesageDialog *again) {
                        askedAgain = true;
                        answer(again, false);
                    },
                    &context);
            });
            watch->start();
        },
        &context);
    QTimer::singleShot(0, &context, [this] { m_window->close(); });
    QTRY_VERIFY_WITH_TIMEOUT(firstEnded, TestWait::Ms);
    QTRY_VERIFY_WITH_TIMEOUT(askedAgain, TestWait::Ms);
    QVERIFY(m_window->isVisible());
    QVERIFY(waitPages());
}

ScadaObject *TstMainWindowFlows::openSetpoint(QPointer<ScadaView> *view)
{
    for (ScadaPageData *page : tabPages()) {
        if (page->window.pageName != QLatin1String("Plant/Overview") || !openTab(page))
            continue;
        *view = page->window.view;
        return findObject(page->window.scene, [](ScadaObject *o) {
            return o->bLoadData()->eventAction == 3 && o->bLoadData()->tagID_eventTarget == 30;
        });
    }
    return nullptr;
}

bool TstMainWindowFlows::setValueFromMenu(ScadaView *view, ScadaObject *object, bool *enabled,
                                          std::function<void(StatusMesageDialog *)> onDialog)
{
    bool offered = false;
    whenModal<QMenu>([&](QMenu *menu) {
        QAction *entry = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Set value"))
                entry = action;
        }
        offered = entry != nullptr;
        *enabled = entry && entry->isEnabled();
        if (!*enabled) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        whenModal<StatusMesageDialog>(onDialog);
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at = viewPointOf(view, object);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return offered;
}

// Which tag a login may write is the server's to judge: the object's menu
// offers "Set value" to every login whose role does not bar writes, also to
// one whose rights lack the tag's write mask, and the value goes out.
void TstMainWindowFlows::setValueOfferedUnlessRoleBarsWrites_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("accepted"); // by the server
    QTest::addColumn<double>("written");
    QTest::newRow("rights hold the tag's write mask") << "operator" << true << true << 41.0;
    QTest::newRow("rights lack the tag's write mask") << "fitter" << true << false << 43.0;
    QTest::newRow("role bars writes") << "viewer" << false << false << 0.0;
}

void TstMainWindowFlows::setValueOfferedUnlessRoleBarsWrites()
{
    QFETCH(QString, user);
    QFETCH(bool, offered);
    QFETCH(bool, accepted);
    QFETCH(double, written);
    login(user, user);
    QVERIFY(waitPages());
    QPointer<ScadaView> view;
    ScadaObject *setpoint = openSetpoint(&view);
    QVERIFY(setpoint && view);
    countSent();
    PendingWrites *pending = Comm::instance()->pendingWrites();
    pending->setTimeout(1000); // the server acknowledges well within it
    bool enabled = false;
    bool dialogShown = false;
    const bool inMenu = setValueFromMenu(view, setpoint, &enabled, [&](StatusMesageDialog *dialog) {
        dialogShown = true;
        typeAndConfirm(dialog, QString::number(written));
    });
    QCOMPARE(inMenu, offered);
    QCOMPARE(enabled, offered);
    if (!offered)
        return;
    QVERIFY(QTest::qWaitFor([&] { return dialogShown; }, TestWait::Ms));
    const int write = vorn::ruvo::user::DataWriteRequestMessage::MessageId;
    QVERIFY(QTest::qWaitFor([&] { return m_sent.value(write) == 1; }, TestWait::Ms));
    const auto serverHolds = [this, written] {
        return m_sim->server()->tags().valueAt(30, QDateTime::currentMSecsSinceEpoch()) == written;
    };
    if (accepted) {
        QVERIFY(QTest::qWaitFor(serverHolds, TestWait::Ms));
    } else {
        // The refusal is the server's: no acknowledgement comes, the value stays.
        QVERIFY(QTest::qWaitFor([pending] { return pending->count() == 0; }, TestWait::Ms));
        QVERIFY(!serverHolds());
    }
}

// The value dialog opens with the present value selected, so digits typed
// replace it: digits joined to it would make another value within the limits
// ("5" in front of 7.5 is 57.5), which nothing would refuse. A decimal written
// with the separator the box does not read is refused in words, never read as
// a number a hundred times larger.
void TstMainWindowFlows::setValueTypingReplacesTheValue_data()
{
    // The locale the report window makes the default, as a Turkish system or
    // its settings file give it; numbers are read in it.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("present");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("written"); // NaN: refused, nothing written
    const double refused = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("42 over 75") << "C" << 75.0 << "42" << 42.0;
    QTest::newRow("5 over 7.5") << "C" << 7.5 << "5" << 5.0;
    QTest::newRow("a fraction over 75") << "C" << 75.0 << "12.25" << 12.25;
    QTest::newRow("0 over 100") << "C" << 100.0 << "0" << 0.0;
    QTest::newRow("a decimal comma where the point is read") << "C" << 75.0 << "10,5" << refused;
    QTest::newRow("Turkish: a decimal point") << "tr_TR" << 75.0 << "10.5" << refused;
    QTest::newRow("Turkish: a decimal comma") << "tr_TR" << 75.0 << "10,5" << 10.5;
}

void TstMainWindowFlows::setValueTypingReplacesTheValue()
{
    QFETCH(QString, locale);
    QFETCH(double, present);
    QFETCH(QString, typed);
    QFETCH(double, written);
    // The report window reads its locale from reporter.ini in the working folder: a
    // folder of this row's own, so no other test reading the build folder's meets it.
    const QLocale localeBefore;
    const QString folderBefore = QDir::currentPath();
    QTemporaryDir folder;
    QVERIFY(folder.isValid() && QDir::setCurrent(folder.path()));
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(folderBefore);
        QLocale::setDefault(localeBefore);
    });
    {
        QSettings reporter(QStringLiteral("reporter.ini"), QSettings::IniFormat);
        reporter.setValue(QStringLiteral("LocaleLang"), int(QLocale(locale).language()));
        reporter.setValue(QStringLiteral("LocaleCountry"), int(QLocale(locale).country()));
    }
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QPointer<ScadaView> view;
    ScadaObject *setpoint = openSetpoint(&view);
    QVERIFY(setpoint && view);
    Comm *comm = Comm::instance();
    QCOMPARE(comm->writeTagValue(QVariant(present), 30), Comm::WriteSent);
    QVERIFY(QTest::qWaitFor(
        [&] {
            QVariant value;
            comm->bus_read_etiket_value(&value, 30);
            return value.toDouble() == present;
        },
        TestWait::Ms));
    // The dialog opens on the value the object last refreshed with: its label
    // (the same tag) tells when that is the present one.
    const QString presentLabel =
        ScadaObject::applyLabelFormat(setpoint->bLoadData()->labelText.toLocal8Bit(), present);
    QVERIFY(QTest::qWaitFor([&] { return setpoint->labelText() == presentLabel; }, TestWait::Ms));

    bool enabled = false;
    QString shownBefore;
    QString shownTyped;
    QString told;
    double typedValue = -1;
    bool okEnabled = false;
    setValueFromMenu(view, setpoint, &enabled, [&](StatusMesageDialog *dialog) {
        auto *box = dialog->findChild<QAbstractSpinBox *>();
        shownBefore = box ? box->text() : QString();
        typeAndConfirm(dialog, typed, [&] {
            typedValue = dialog->value();
            okEnabled = dialog->inputAcceptable();
            for (QAbstractButton *button : dialog->buttons()) {
                if (button->text() == QLatin1String("OK"))
                    okEnabled = okEnabled && button->isEnabled();
            }
            shownTyped = box ? box->text() : QString();
            told = dialog->rangeText();
        });
    });
    QVERIFY(enabled);
    QCOMPARE(shownBefore, QLocale(locale).toString(present, 'f', 4));
    if (std::isnan(written)) {
        // Kept as typed and explained; OK stays off and the tag keeps its value.
        QTest::qWait(200);
        QCOMPARE(m_sim->server()->tags().valueAt(30, QDateTime::currentMSecsSinceEpoch()), present);
        QCOMPARE(shownTyped, typed);
        QVERIFY(!okEnabled);
        QVERIFY2(told.contains(QLatin1String("is not a number")), qPrintable(told));
        return;
    }
    QCOMPARE(typedValue, written);
    QVERIFY(okEnabled);
    QVERIFY(QTest::qWaitFor(
        [&] { return m_sim->server()->tags().valueAt(30, QDateTime::currentMSecsSinceEpoch()) == written; },
        TestWait::Ms));
}

// Dialogs, menus and message boxes run nested event loops in which the server
// and the timers go on. Every way the pages are unloaded, taken while one runs
// from a page item, the alarm list beside the pages or the report window, and
// the loop then answered: the client goes on and the old pages do go.
void TstMainWindowFlows::unloadWhileLoopRuns_data()
{
    QTest::addColumn<QString>("loop");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("ok");
    const QStringList loops = {"schedule dialog", "set value dialog", "object menu", "alarm list ack dialog",
                               "report window dialog"};
    // A running project is never given up (a broken new version leaves it running), so
    // no give-up can come while a page's loop runs.
    const QStringList triggers = {"reload", "refused login in recovery", "log out"};
    for (const QString &loop : loops) {
        // Each of the two dialogs both ways; a menu's or box's first answer is its only one.
        const bool bothWays = loop.endsWith("dialog") && loops.indexOf(loop) < 2;
        for (const QString &trigger : triggers) {
            for (const bool ok : {true, false}) {
                if (!ok && !bothWays)
                    continue;
                const QString name = loop + ", " + trigger + (ok ? ", OK" : ", cancel");
                QTest::newRow(qPrintable(name)) << loop << trigger << ok;
            }
        }
    }
}

void TstMainWindowFlows::unloadWhileLoopRuns()
{
    QFETCH(QString, loop);
    QFETCH(QString, trigger);
    QFETCH(bool, ok);
    const QString user = QStringLiteral("operator");
    login(user, user);
    QVERIFY(waitPages());
    ScadaPageData *overview = nullptr;
    for (ScadaPageData *page : tabPages()) {
        if (page->window.pageName == "Plant/Overview")
            overview = page;
    }
    QVERIFY(overview);
    QVERIFY(openTab(overview));
    const QPointer<ScadaView> view = overview->window.view;
    QGraphicsScene *scene = overview->window.scene;
    ScadaObject *setpoint =
        findObject(scene, [](ScadaObject *o) { return o->bLoadData()->eventAction == 3; });
    ScadaObject *schedule = findObject(scene, [](ScadaObject *o) { return dynamic_cast<ScheduleItem *>(o); });
    QVERIFY(setpoint && schedule);

    std::function<void()> open;
    if (loop == "schedule dialog") {
        open = [&] {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewPointOf(view, schedule));
        };
    } else if (loop == "object menu" || loop == "set value dialog") {
        open = [&] {
            const QPoint at = viewPointOf(view, setpoint);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &event);
        };
        // The dialog comes from the menu's entry.
        if (loop == "set value dialog")
            whenModal<QMenu>([](QMenu *menu) { answer(menu, true); });
    } else if (loop == "alarm list ack dialog") {
        ui()->actionSplitAlarmsUD->trigger();
        auto *alarms = m_window->alarmSplitter()->findChild<ActiveAlarmsWidget *>();
        QVERIFY(alarms);
        QAction *ack = nullptr;
        for (QAction *action : alarms->findChildren<QAction *>()) {
            if (action->text() == "Acknowledge the alarm")
                ack = action;
        }
        QVERIFY(ack);
        open = [ack] {
            ack->trigger();
        };
    } else {
        QObject *reports = store()->reportsTabWidget();
        QVERIFY(reports);
        open = [reports] {
            QMetaObject::invokeMethod(reports, "onAddNewPlot");
        };
    }

    QSignalSpy unloaded(CoreApp::instance(), &CoreApp::unloadProjectRequested);
    bool opened = false;
    bool unloadSeen = false;
    const auto whileRunning = [&loop](std::function<void(QWidget *)> handler) {
        if (loop == "object menu")
            whenModal<QMenu>(handler);
        else
            whenModal<QDialog>(handler);
    };
    whileRunning([&](QWidget *running) {
        opened = true;
        const QPointer<QWidget> widget(running);
        if (trigger == "reload") {
            m_sim->server()->executeCommand(QStringLiteral("bump-version"));
        } else if (trigger == "refused login in recovery") {
            m_sim->server()->executeCommand(QStringLiteral("refuse-logins on"));
            m_sim->server()->executeCommand(QStringLiteral("drop"));
        } else {
            ui()->actionLog_out->trigger();
        }
        // Log out unloads at once, the others when the server's answer comes.
        unloadSeen = QTest::qWaitFor(
            [&] { return trigger == "log out" ? store()->count() == 0 : !unloaded.isEmpty(); }, TestWait::Ms);
        answer(widget, ok);
    });
    open();
    QVERIFY(opened);
    QVERIFY(unloadSeen);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!QApplication::activePopupWidget());
    // A value or schedule dialog the unload closed tells the operator that
    // nothing of it was written; without blocking the reload.
    bool told = false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<StatusMesageDialog *>(top);
        auto *text = dialog ? dialog->findChild<QLabel *>(QStringLiteral("label_info")) : nullptr;
        if (dialog && dialog->isVisible() && text &&
            text->text().contains(QLatin1String("nothing was written"))) {
            told = true;
            dialog->close();
        }
    }
    QCOMPARE(told, loop == QLatin1String("schedule dialog") || loop == QLatin1String("set value dialog"));
    // Back in the event loop the old pages go.
    QTRY_VERIFY_WITH_TIMEOUT(!view, TestWait::Ms);

    if (trigger == "reload") {
        QVERIFY(QTest::qWaitFor(
            [&] {
                return CoreApp::instance()->getProjectVersion() == m_sim->server()->projectVersion() &&
                       CoreApp::instance()->appState() == A_RUNNING && store()->currentTabWindow();
            },
            TestWait::Ms));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(ui()->stackedWidget->currentWidget(), ui()->page_intro, TestWait::Ms);
        QCOMPARE(store()->count(), 0);
        m_sim->server()->executeCommand(QStringLiteral("refuse-logins off"));
        login(user, user);
        QVERIFY(waitPages());
    }
}

void TstMainWindowFlows::dialogPageOpensWholeInFront()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    ScadaPageData *dialogPage = nullptr;
    for (ScadaPageData *page : store()->getPages()) {
        if (page->window.pageType == PageTypeDialog)
            dialogPage = page;
    }
    QVERIFY(dialogPage);
    pWindowListItem_t &w = dialogPage->window;
    // Opened as the page's objects ask, from the main window.
    store()->onRequest_change_screen(w.pageId + 3);
    QTRY_VERIFY(w.popup && w.popup->isVisible());
    QCOMPARE(w.popup->parentWidget(), m_window.get());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w.popup));

    // The whole page shows, without scroll bars, on the screen.
    QVERIFY(!w.view->horizontalScrollBar()->isVisible());
    QVERIFY(!w.view->verticalScrollBar()->isVisible());
    const QRectF shown = w.view->mapToScene(w.view->viewport()->rect()).boundingRect();
    for (QGraphicsItem *item : w.scene->items()) {
        if (item->isVisible() && !item->parentItem())
            QVERIFY2(shown.contains(item->sceneBoundingRect()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(item->sceneBoundingRect().x())
                                    .arg(item->sceneBoundingRect().y())
                                    .arg(item->sceneBoundingRect().width())
                                    .arg(item->sceneBoundingRect().height())));
    }
    QVERIFY(w.popup->screen()->availableGeometry().contains(w.popup->frameGeometry()));
    w.popup->reject();
}

void TstMainWindowFlows::reportDateFieldsTakeTypedDigits()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(store()->reportsTabIndex() >= 0);
    store()->openReportsPage();
    QTRY_COMPARE(m_window->tabWidget()->currentIndex(), store()->reportsTabIndex());

    // Every date and time field of the report forms and the trend drawers
    // takes typed digits after a click (the typing itself is the widget's test).
    const QList<QDateTimeEdit *> edits = m_window->findChildren<QDateTimeEdit *>();
    QVERIFY(edits.size() >= 6);
    for (QDateTimeEdit *edit : edits)
        QVERIFY2(DateTimeTyping::isInstalled(edit), qPrintable(edit->objectName()));
}

// Chosen before any web link was opened, the Webview tab shows its home
// page, not an empty view that waits for Home.
void TstMainWindowFlows::webviewTabOpensOnItsHomePage()
{
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    WebPage *web = store()->webPage();
    QVERIFY(web && !web->hasView());
    m_window->tabWidget()->setCurrentIndex(store()->webViewTabIndex());
    QTRY_VERIFY_WITH_TIMEOUT(web->isVisible(), TestWait::Ms);
    QVERIFY(web->hasView());
    QCOMPARE(web->viewUrl(), QUrl(ProjectSettings::instance()->webHomePage()));
}

// The Reports tab as an operator meets it: the alarm list names its columns and
// orders ids by value, the run buttons carry their fonts, and Back leaves a
// result after its view was switched; the Webview tab starts at its home setting.
void TstMainWindowFlows::reportPagesReadAsTheOperatorExpects()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QCOMPARE(store()->webPage()->homePage(), ProjectSettings::instance()->webHomePage());
    store()->openReportsPage();
    QWidget *reports = store()->reportsTabWidget();
    QVERIFY(reports);
    const auto button = [reports](const char *name) {
        return reports->findChild<QAbstractButton *>(QLatin1String(name));
    };

    button("toolButton_alarms")->click();
    auto *alarms = reports->findChild<QAbstractItemView *>(QStringLiteral("treeView_alarms"));
    QVERIFY(alarms && alarms->model());
    QCOMPARE(alarms->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Alarm ID"));
    QCOMPARE(alarms->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Alarm Name"));
    // Through the view: its header keeps the order, so a view that turns its sorting on
    // once shown (while the list still fills) sorts by the same.
    auto *alarmTree = qobject_cast<QTreeView *>(alarms);
    QVERIFY(alarmTree);
    alarmTree->sortByColumn(0, Qt::AscendingOrder);
    // The list fills in slices, as the operator sees it fill: read it once it is whole.
    if (auto *filter = qobject_cast<SlicedFilterProxyModel *>(alarms->model());
        filter && filter->isFilterPassPending()) {
        QSignalSpy whole(filter, &SlicedFilterProxyModel::filterPassFinished);
        QVERIFY(whole.wait(TestWait::Ms));
    }
    QList<int> ids;
    for (int row = 0; row < alarms->model()->rowCount(); ++row)
        ids << alarms->model()->index(row, 0).data().toInt();
    QVERIFY(ids.size() > 1);
    QVERIFY(std::is_sorted(ids.begin(), ids.end()));
    button("pushButton_backToReportMain")->click();

    button("toolButton_tags")->click();
    button("pushButton_allTags")->click();
    for (const char *name : {"pushButton_goInterval", "pushButton_saveFilter"}) {
        QCOMPARE(button(name)->font().pointSize(), 10);
        QVERIFY(button(name)->font().bold());
    }
    // No tag is chosen: each switch warns; the warnings are not what is tested.
    const MessageHandler::Presenter previous =
        MessageHandler::setPresenter([](const MessageHandler::Box &) {});
    QAbstractButton *view = button("pushButton_viewTableOrChart");
    view->click(); // table
    view->click(); // chart
    view->click(); // table
    MessageHandler::setPresenter(previous);
    button("pushButton_backToTagSelection")->click();
    QTRY_VERIFY(button("pushButton_addSelectedTags")->isVisible());
}

void TstMainWindowFlows::reportPagesTakeThePageSelectorsRoom_data()
{
    QTest::addColumn<bool>("autologin");
    QTest::addColumn<bool>("checked"); // the selector's menu check mark as saved
    QTest::newRow("login page") << false << true;
    QTest::newRow("command line login") << true << true;
    QTest::newRow("saved unchecked, shown after the login") << false << false;
}

// The report window's pages past its first take the page selector's room; its first
// page, or a project reload that deletes the window, gives it back as it was, unless
// the corner button hides it.
void TstMainWindowFlows::reportPagesTakeThePageSelectorsRoom()
{
    QFETCH(bool, autologin);
    QFETCH(bool, checked);
    ProjectSettings::instance()->setShowPageSelector(checked);
    auto restore = qScopeGuard([] { ProjectSettings::instance()->setShowPageSelector(true); });
    if (!checked) {
        m_window.reset();
        newWindow();
    }
    if (autologin) {
        m_window.reset();
        m_window = std::make_unique<MainWindow>(
            nullptr,
            QStringList{QStringLiteral("tessavane"), QStringLiteral("-user"), QStringLiteral("admin"),
                        QStringLiteral("-password"), QStringLiteral("admin"), QStringLiteral("-server"),
                        QStringLiteral("localhost:%1").arg(m_port)});
        QVERIFY(m_window->autologin());
        m_window->show();
        CoreApp::instance()->setStepInterval(20);
    } else {
        login(QStringLiteral("admin"), QStringLiteral("admin"));
    }
    QVERIFY(waitPages());
    FancyTabWidget *tabs = m_window->tabWidget();
    QVERIFY(tabs->isSelectionWidgetVisible());
    store()->openReportsPage();
    QWidget *reports = store()->reportsTabWidget();
    QVERIFY(reports);
    const auto click = [reports](const char *name) {
        auto *button = reports->findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        button->click();
    };

    click("toolButton_tags");
    QVERIFY(!tabs->isSelectionWidgetVisible());
    click("pushButton_allTags");
    QVERIFY(!tabs->isSelectionWidgetVisible());
    click("pushButton_backToChannels");
    click("pushButton_backToMain");
    QVERIFY(tabs->isSelectionWidgetVisible());

    QTest::mouseClick(ui()->m_cornerButton, Qt::LeftButton);
    QVERIFY(!tabs->isSelectionWidgetVisible());
    click("toolButton_events");
    click("pushButton_back2_2");
    QVERIFY(!tabs->isSelectionWidgetVisible());
    QTest::mouseClick(ui()->m_cornerButton, Qt::LeftButton);
    QVERIFY(tabs->isSelectionWidgetVisible());

    // A project reload deletes the report window wherever it stands.
    click("toolButton_tags");
    QVERIFY(!tabs->isSelectionWidgetVisible());
    store()->clearTabs();
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isSelectionWidgetVisible(), TestWait::Ms);
}

// The connection is lost and the automatic login that restores it grants less than
// before: from its answer on, the pages, tabs, menus and writes are those of the new
// rights, whether the project version stayed (no download) or changed with it (the
// new version's pages are built for the new rights too).
void TstMainWindowFlows::rightsOfARecoveryLoginHoldAtOnce_data()
{
    QTest::addColumn<bool>("newVersion");
    QTest::newRow("same version") << false;
    QTest::newRow("new version") << true;
}

void TstMainWindowFlows::rightsOfARecoveryLoginHoldAtOnce()
{
    QFETCH(bool, newVersion);
    enum
    {
        WriteRequest = 21,
        ProjectRequest = 32,
    };
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(store()->reportsTabIndex() >= 0);
    QVERIFY(ui()->actionReports->isEnabled());
    ScadaPageData *restricted = nullptr;
    ScadaPageData *overview = nullptr;
    for (ScadaPageData *page : tabPages()) {
        if (page->window.pageName == "Admin/Restricted")
            restricted = page;
        if (page->window.pageName == "Plant/Overview")
            overview = page;
    }
    QVERIFY(restricted && overview);
    const int restrictedScreen = restricted->window.pageId + PageStore::ScreenOffset;
    // What goes out: writes and project requests.
    Comm *comm = Comm::instance();
    countSent();
    QVERIFY(openTab(overview));
    auto toggle = [this] {
        return findObject(store()->currentTabWindow()->scene,
                          [](ScadaObject *o) { return o->bLoadData()->eventAction == 2; });
    };
    QVERIFY(toggle());
    toggle()->scadaobj_event_Clicked();
    QCOMPARE(m_sent.value(WriteRequest), 1);
    QVERIFY(openTab(restricted));
    const QPointer<ScadaEngine> restrictedEngine(restricted->window.engine);
    const QPointer<ScadaView> restrictedView(restricted->window.view);
    QVERIFY(restrictedEngine && restrictedEngine->isRunning());

    // What the window offers from the moment the client has taken the login answer
    // until the pages are built again: nothing of the restricted page, no reports, and
    // the band saying why the pages are gone. Looked at whenever the client acts: the
    // answer, every state it reports, every change of the shown page.
    QStringList faults;
    bool answered = false;
    bool rebuilt = false;
    const auto lookNow = [&](const QString &when) {
        if (!answered || rebuilt)
            return;
        QStringList seen;
        const pWindowListItem_t *shown = store()->currentTabWindow();
        if (shown && shown->pageName == "Admin/Restricted")
            seen << QStringLiteral("restricted page shown");
        if (restrictedEngine && restrictedEngine->isRunning())
            seen << QStringLiteral("restricted page polled");
        if (restrictedView && restrictedView->isVisible())
            seen << QStringLiteral("restricted view visible");
        if (store()->reportsTabIndex() >= 0 || ui()->actionReports->isEnabled())
            seen << QStringLiteral("reports offered");
        if (!noticeShown() || !projectNotice()->text().contains(QStringLiteral("Your rights changed")))
            seen << QStringLiteral("no word of the rights");
        for (const QString &fault : qAsConst(seen))
            faults << when + QStringLiteral(": ") + fault;
    };
    QObject watchers;
    connect(comm, &Comm::authenticated, &watchers, [&] {
        answered = comm->getRoles() == 4;
        lookNow(QStringLiteral("answer"));
    });
    connect(CoreApp::instance(), &CoreApp::guiStateChanged, &watchers, [&](GuiStates state) {
        if (state == GUI_PROJECT_LOADED)
            rebuilt = answered; // the window has built the pages before this runs
        else
            lookNow(QStringLiteral("state %1").arg(int(state)));
    });
    connect(m_window->tabWidget(), &FancyTabWidget::currentChanged, &watchers,
            [&] { lookNow(QStringLiteral("page change")); });

    // Only pages needing right 0x1, no reports, no writes.
    m_sim->server()->executeCommand(QStringLiteral("grant admin 4 1 0"));
    if (newVersion) {
        // The download waits, so what runs meanwhile can be looked at.
        m_sim->server()->executeCommand(QStringLiteral("hold-answers on"));
    }
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    if (newVersion)
        m_sim->server()->executeCommand(QStringLiteral("bump-version")); // told at the next login
    QVERIFY(QTest::qWaitFor([&answered] { return answered; }, TestWait::Ms));
    if (newVersion) {
        // The request for the new version has reached the server, which holds it.
        QVERIFY(QTest::qWaitFor([this] { return m_sim->server()->heldRequests(ProjectRequest) > 0; },
                                TestWait::Ms));
        lookNow(QStringLiteral("held download"));
        // The restricted page cannot be opened while the new version comes; what
        // the request did is looked at as the download goes on.
        store()->onRequest_change_screen(restrictedScreen);
        lookNow(QStringLiteral("screen request"));
        m_sim->server()->executeCommand(QStringLiteral("hold-answers off"));
    }
    QVERIFY(waitPages());
    QVERIFY(rebuilt);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(!noticeShown());
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isHidden(); }, TestWait::Ms));
    if (newVersion)
        QVERIFY(m_sent.value(ProjectRequest) > 0);
    else
        QCOMPARE(m_sent.value(ProjectRequest), 0);

    for (ScadaPageData *page : store()->getPages())
        QVERIFY2(page->window.pageName != "Admin/Restricted", "a page the rights do not allow is kept");
    QVERIFY(store()->currentTabWindow()->pageName != "Admin/Restricted");
    QCOMPARE(store()->reportsTabIndex(), -1);
    // The menu's Reports leads nowhere without the tab.
    const int shownIndex = m_window->tabWidget()->currentIndex();
    ui()->actionReports->trigger();
    QCOMPARE(m_window->tabWidget()->currentIndex(), shownIndex);
    QVERIFY(!store()->reportsTabWidget());

    ScadaPageData *overviewNow = nullptr;
    for (ScadaPageData *page : tabPages()) {
        if (page->window.pageName == "Plant/Overview")
            overviewNow = page;
    }
    QVERIFY(overviewNow && openTab(overviewNow));
    ScadaObject *pump = toggle();
    QVERIFY(pump);
    const int writes = m_sent.value(WriteRequest);
    for (int click = 0; click < 3; ++click)
        pump->scadaobj_event_Clicked();
    QCOMPARE(comm->writeTagValue(QVariant(1.0), static_cast<unsigned long>(pump->tagSlot(0))),
             Comm::WriteBarredByRole);
    QCOMPARE(m_sent.value(WriteRequest), writes);
}

void TstMainWindowFlows::popupOfTheReportsTabGoesWithIt_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("fromPage");
    QTest::newRow("another page") << "page" << true;
    QTest::newRow("log out") << "log out" << true;
    QTest::newRow("new project version") << "bump-version" << true;
    QTest::newRow("the report window's own navigation") << "report page" << true;
    QTest::newRow("the event navigation bar's other page") << "navigation bar page" << true;
    QTest::newRow("another page, a menu of the main window") << "page" << false;
}

namespace {

// Notes the popup open when a widget is first hidden; the address alone, as the
// popup may be deleted by the time it is judged.
class HideProbe : public QObject
{
public:
    bool hidden = false;
    const QWidget *openPopup = nullptr;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            openPopup = QApplication::activePopupWidget();
        }
        return false;
    }
};

} // namespace

// A date field's calendar is a window of its own: when the program takes the Reports
// tab away (another page, a log out, a new project version), or the report window
// shows another of its own pages (an answer bringing its result page), the calendar
// goes too. A popup of the main window itself stays.
void TstMainWindowFlows::popupOfTheReportsTabGoesWithIt()
{
    QFETCH(QString, leave);
    QFETCH(bool, fromPage);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    store()->openReportsPage();
    QWidget *reports = store()->reportsTabWidget();
    QVERIFY(reports);
    QTRY_VERIFY_WITH_TIMEOUT(reports->isVisible(), TestWait::Ms);
    // A date field with a calendar, on the page of the report window that holds it.
    // On the navigation bar's time page, shown through the bar.
    auto *bar = reports->findChild<NavBar *>(QStringLiteral("widget_navbarEvents"));
    QWidget *timePage = reports->findChild<TimeIntervalWidget *>();
    QVERIFY(bar && timePage);
    const bool onBar = leave == QLatin1String("navigation bar page");
    if (onBar)
        bar->setCurrentWidget(timePage);
    QDateTimeEdit *date = nullptr;
    for (QDateTimeEdit *edit : (onBar ? timePage : reports)->findChildren<QDateTimeEdit *>()) {
        if (edit->calendarPopup() && edit->isEnabled() && !edit->isReadOnly())
            date = edit;
    }
    QVERIFY(date);
    for (QWidget *w = date; w != reports; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            stack->setCurrentWidget(w);
    }
    QTRY_VERIFY(date->isVisible());
    if (fromPage) {
        // The arrow at its right end.
        QTest::mousePress(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->parentWidget(), static_cast<QWidget *>(date));
    } else {
        auto *menu = new QMenu(m_window.get());
        menu->addAction(QStringLiteral("Stays"));
        menu->popup(m_window->mapToGlobal(QPoint(10, 10)));
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(menu));
    }
    const QPointer<QWidget> popup = QApplication::activePopupWidget();
    const auto closePopup = qScopeGuard([&popup] {
        if (popup)
            popup->close();
    });
    QWidget *const leftOpen = fromPage ? nullptr : popup.data();
    // The report window and its calendar are deleted once the tab went, so the
    // calendar is judged as the page goes: the page is hidden before the field on it.
    HideProbe probe;
    date->installEventFilter(&probe);

    if (leave == QLatin1String("page")) {
        QVERIFY(openTab(tabPages().constFirst()));
        QCOMPARE(QApplication::activePopupWidget(), leftOpen);
    } else if (leave == QLatin1String("report page")) {
        auto *window = qobject_cast<ReportWidget *>(reports);
        QVERIFY(window);
        window->navigateTo(ReportWidget::PageHome);
        QVERIFY(!date->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), leftOpen);
    } else if (onBar) {
        // The bar's button of its other page.
        QAction *other = nullptr;
        for (const NavBarPage &page : bar->pages()) {
            if (page.action->data().toInt() != bar->indexOf(timePage))
                other = page.action;
        }
        QVERIFY(other);
        other->trigger();
        QVERIFY(!date->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), leftOpen);
    } else if (leave == QLatin1String("log out")) {
        // The log out runs at once: nothing was deleted yet.
        ui()->actionLog_out->trigger();
        QCOMPARE(QApplication::activePopupWidget(), leftOpen);
    } else {
        m_sim->server()->executeCommand(leave);
        QVERIFY(QTest::qWaitFor([&probe] { return probe.hidden; }, TestWait::Ms));
    }
    QVERIFY(probe.hidden);
    QCOMPARE(probe.openPopup, static_cast<const QWidget *>(leftOpen));
}

// The server's version does not load and the cached last good project stands in. A
// recovery login with other rights takes its pages at the answer; the download of the
// server's version fails again, and the cache comes back, built for the new rights.
void TstMainWindowFlows::rightsChangeWhileTheCacheStandsInRebuildsTheCache()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    const quint64 good = CoreApp::instance()->getProjectVersion();
    ui()->actionLog_out->trigger();
    m_sim->server()->executeCommand(QStringLiteral("broken-project on"));
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    const quint64 broken = m_sim->server()->projectVersion();
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(noticeShown());
    QCOMPARE(CoreApp::instance()->getProjectVersion(), good);
    const auto hasRestricted = [this] {
        for (ScadaPageData *page : store()->getPages()) {
            if (page->window.pageName == "Admin/Restricted")
                return true;
        }
        return false;
    };
    QVERIFY(hasRestricted());

    // From the answer on: the failed download of the server's version, then the pages
    // built again, or nothing shown.
    Comm *comm = Comm::instance();
    QObject watchers;
    bool answered = false;
    bool failedAgain = false;
    bool rebuilt = false;
    connect(comm, &Comm::authenticated, &watchers, [&] { answered = comm->getRoles() == 4; });
    connect(CoreApp::instance(), &CoreApp::guiStateChanged, &watchers, [&](GuiStates state) {
        failedAgain = failedAgain || (answered && state == GUI_PROJECT_ERROR);
        rebuilt = rebuilt || (failedAgain && state == GUI_PROJECT_LOADED);
    });
    m_sim->server()->executeCommand(QStringLiteral("grant admin 4 1 0"));
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return rebuilt || (failedAgain && projectNotice()->text().contains(QStringLiteral("No project")));
        },
        TestWait::Ms));
    QVERIFY2(rebuilt, qPrintable(projectNotice()->text()));
    QVERIFY(waitPages());
    QCOMPARE(CoreApp::instance()->getProjectVersion(), good);
    QVERIFY(!hasRestricted());
    QCOMPARE(store()->reportsTabIndex(), -1);
    const QString notice = projectNotice()->text();
    QVERIFY(noticeShown());
    for (const QString &part :
         {QStringLiteral("version %1").arg(broken), QStringLiteral("still shows version %1").arg(good)})
        QVERIFY2(notice.contains(part), qPrintable(notice));
    QVERIFY2(!notice.contains(QStringLiteral("rights")), qPrintable(notice));
}

QTEST_MAIN(TstMainWindowFlows)
#include "tst_mainwindowflows.moc"
