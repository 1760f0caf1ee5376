#include "mainwindowflowsupport.h"

#include "QorvexApi/user/datawriterequestmessage.h"
#include "QorvexApi/user/tagrequestmessage.h"
#include "core/projectfolder.h"
#include "core/projectreadahead.h"
#include "pages/scadaengine.h"
#include "projectfiles/tagdatabase/definitionscache.h"
#include "reports/pickers/tagfiltermodel.h"
#include "reports/window/reportwidget.h"
#include "widgets/kit/lazypage.h"
#include "widgets/kit/slicedfilterproxymodel.h"

#include "QorvexApi/slicing/workslicer.h"

#include <QtTest>

// Project versions: a version that does not load, a cut download, a broken or cleared cache, a new
// version while the pages run.
class TstVersionFlows : public flows::WindowFlowTest
{
    Q_OBJECT
private slots:
    void freshStartIntoBrokenVersionKeepsAsking_data();
    void freshStartIntoBrokenVersionKeepsAsking();
    void freshStartIntoCutDownloadRunsTheCache();
    void brokenNewVersionLeavesPagesRunning_data();
    void brokenNewVersionLeavesPagesRunning();
    void brokenCacheOfTheServersVersionIsDownloadedAtOnce();
    void clearCacheClearsWhatTheCacheHolds();
    void versionBumpReloadsBookmarkedPage();
    void versionBumpMakesTheReportWindowAgainInSteps();
    void newVersionWithoutTheBookmarkedPageOpensTheFirst();
    void rightsChangeWhileTheCacheStandsInRebuildsTheCache();
};

void TstVersionFlows::freshStartIntoBrokenVersionKeepsAsking_data()
{
    QTest::addColumn<bool>("cached"); // the last good project is in the cache
    QTest::newRow("cached project runs meanwhile") << true;
    QTest::newRow("no cached project") << false;
}

// A login into a version that does not load asks for it again, paced and
// without limit, and takes the good version published later. The cached last
// good project runs meanwhile, with the band saying so.
void TstVersionFlows::freshStartIntoBrokenVersionKeepsAsking()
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
void TstVersionFlows::freshStartIntoCutDownloadRunsTheCache()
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

void TstVersionFlows::brokenNewVersionLeavesPagesRunning_data()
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
void TstVersionFlows::brokenNewVersionLeavesPagesRunning()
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
void TstVersionFlows::brokenCacheOfTheServersVersionIsDownloadedAtOnce()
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
void TstVersionFlows::clearCacheClearsWhatTheCacheHolds()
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

void TstVersionFlows::versionBumpReloadsBookmarkedPage()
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

// After a new version the report window is made again ahead of need, a part
// a turn of the event loop (made whole in one turn, its form alone held the
// thread too long), and it comes whole and working, as one made at once.
void TstVersionFlows::versionBumpMakesTheReportWindowAgainInSteps()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(store()->reportsTabIndex() >= 0);
    QVERIFY(qobject_cast<ReportWidget *>(store()->reportsTabWidget()));

    vorn::core::TurnBudget &budget = vorn::core::TurnBudget::current();
    const int budgetMs = budget.budgetMs();
    budget.setBudgetMs(0); // a step a turn
    // Turns in which a report window stood part-made.
    int partMadeTurns = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        for (ReportWidget *window : m_window->findChildren<ReportWidget *>()) {
            QWidget *up = window->parentWidget();
            while (up && !qobject_cast<LazyPage *>(up))
                up = up->parentWidget();
            if (auto *page = qobject_cast<LazyPage *>(up); page && !page->isBuilt())
                ++partMadeTurns;
        }
    });
    watch.start(0);
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    LazyPage *page = nullptr;
    const bool madeAgain = QTest::qWaitFor(
        [&] {
            if (CoreApp::instance()->getProjectVersion() != m_sim->server()->projectVersion() ||
                CoreApp::instance()->appState() != A_RUNNING || store()->reportsTabIndex() < 0)
                return false;
            for (LazyPage *each : m_window->findChildren<LazyPage *>()) {
                if (each->isBuilt() && qobject_cast<ReportWidget *>(each->content()) && each->parentWidget())
                    page = each;
            }
            return page && partMadeTurns > 0 && page->findChildren<ReportWidget *>().size() == 1 &&
                   page == page->parentWidget()->findChild<LazyPage *>();
        },
        TestWait::Ms);
    watch.stop();
    budget.setBudgetMs(budgetMs);
    QVERIFY(madeAgain);
    QVERIFY2(partMadeTurns >= 2, qPrintable(QString::number(partMadeTurns)));

    auto *window = qobject_cast<ReportWidget *>(store()->reportsTabWidget());
    QVERIFY(window);
    QCOMPARE(window->currentPage(), int(ReportWidget::PageHome));
    QVERIFY(window->engine());
    QVERIFY(window->tagFilter());
    QCOMPARE(window->form()->treeView_tags->model(), window->tagFilter());
    QVERIFY(window->form()->page_eventLogs->findChild<QTreeView *>());
    // Wired to the main window as before: a page past home hides the page selector.
    auto *tabs = m_window->findChild<FancyTabWidget *>();
    QVERIFY(tabs && tabs->isSelectionWidgetVisible());
    window->navigateTo(ReportWidget::PageReportKind);
    QVERIFY(!tabs->isSelectionWidgetVisible());
    window->navigateTo(ReportWidget::PageHome);
    QVERIFY(tabs->isSelectionWidgetVisible());
}

// The page shown when the server's project changed is gone from the new version: the
// first page opens in its place, not none.
void TstVersionFlows::newVersionWithoutTheBookmarkedPageOpensTheFirst()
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

// The server's version does not load and the cached last good project stands in. A
// recovery login with other rights takes its pages at the answer; the download of the
// server's version fails again, and the cache comes back, built for the new rights.
void TstVersionFlows::rightsChangeWhileTheCacheStandsInRebuildsTheCache()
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

QTEST_MAIN(TstVersionFlows)
#include "tst_versionflows.moc"
