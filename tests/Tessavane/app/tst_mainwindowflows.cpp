#include "mainwindowtestenv.h"

#include "app/mainwindow.h"
#include "app/profilelistdialog.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "pages/pagestore.h"
#include "pages/scadaengine.h"
#include "pages/scadaview.h"
#include "pages/texts/webframeitem.h"
#include "ui_mainwindow.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/overlays.h"

#include "support/simserverfixture.h"

#include <QAbstractItemView>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QtTest>

#include <memory>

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
    void logOutClearsPasswordUnlessRemembered_data();
    void logOutClearsPasswordUnlessRemembered();
    void exitWhileLoggedIn();
    void lostConnectionMarksValuesStale_data();
    void lostConnectionMarksValuesStale();
    void refusedLoginDuringRecovery();
    void projectGiveUpReturnsToLogin();
    void brokenNewVersionLeavesPagesRunning();
    void versionBumpReloadsBookmarkedPage();
    void profileLogin();
    void pageCommands();
    void resizedWindowRefitsPage();
    void detachArguments_data();
    void detachArguments();
    void fittedFrame_data();
    void fittedFrame();
    void restoredGeometryStaysOnScreen();

private:
    void newWindow();
    void login(const QString &user, const QString &password);
    bool waitPages(int timeoutMs = 30000);
    Ui::MainWindow *ui() const { return m_window->form(); }
    PageStore *store() const { return PageStore::instance(); }
    QList<ScadaPageData *> tabPages() const;
    bool openTab(ScadaPageData *page);

    std::unique_ptr<MainWindowTestEnv> m_env;
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
    int m_port = 0;
    std::unique_ptr<MainWindow> m_window;
};

void TstMainWindowFlows::initTestCase()
{
    // The browser engine aborts offscreen: frames get a plain widget.
    WebFrameItem::setViewFactory([] { return new QWidget; });
    m_env = std::make_unique<MainWindowTestEnv>();
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QVERIFY2(m_sim->isValid(), qPrintable(m_sim->errorString()));
    QString error;
    QVERIFY2(m_sim->buildDemo(&error), qPrintable(error));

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
    // Deleted while logged in, as the program ends after Exit.
    m_window.reset();
    m_sim->server()->executeCommand(QStringLiteral("refuse-logins off"));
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
    return QTest::qWaitFor([this, page] {
        const pWindowListItem_t *w = store()->currentTabWindow();
        return w && w->pageId == page->window.pageId && w->objectsCreated;
    });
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
    QVERIFY(QTest::qWaitFor([&loggedOut] { return loggedOut; }, 30000));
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
    // Silence is known when the watchdog runs out; a closed socket at once.
    QTest::newRow("silent") << "silent 3" << 1000 << 1800;
    QTest::newRow("drop") << "drop" << 20000 << 1000;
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
    QVERIFY(QTest::qWaitFor([comm] {
        for (const pEtiketDef_t &tag : CoreApp::instance()->tags()) {
            if (comm->tagTable().peek(tag.Id)->status != TagValueTable::NoValueStatus)
                return true;
        }
        return false;
    }));
    QVERIFY(!comm->valuesStale());

    QSignalSpy stale(comm, &Comm::valuesStaleChanged);
    QElapsedTimer clock;
    clock.start();
    m_sim->server()->executeCommand(command);
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isVisible(); }, 5000));
    QVERIFY2(clock.elapsed() < shownWithinMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(comm->valuesStale());
    QCOMPARE(stale.size(), 1);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);

    // Back: band gone, same pages, values fresh again.
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isHidden(); }, 20000));
    QVERIFY(QTest::qWaitFor([comm] { return !comm->valuesStale(); }, 5000));
    QCOMPARE(stale.size(), 2);
    QCOMPARE(store()->count(), pages);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);
}

void TstMainWindowFlows::refusedLoginDuringRecovery()
{
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    m_sim->server()->executeCommand(QStringLiteral("refuse-logins on"));
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    // The refusal is shown where the next login is made.
    QVERIFY(
        QTest::qWaitFor([this] { return ui()->stackedWidget->currentWidget() == ui()->page_intro; }, 20000));
    QCOMPARE(ui()->label_info->text(), QStringLiteral("Login Error, check your username and password !"));
    QVERIFY(ui()->pushButton_login->isEnabled());
    QVERIFY(ui()->widget_userInput->isVisible());
    QVERIFY(m_window->disableOverlay()->isHidden());
    QVERIFY(!CoreApp::instance()->isStateTimerActive());
    QCOMPARE(store()->count(), 0);

    // Logins allowed again: the login button brings the pages back.
    m_sim->server()->executeCommand(QStringLiteral("refuse-logins off"));
    QTest::mouseClick(ui()->pushButton_login, Qt::LeftButton);
    QVERIFY(waitPages());
    QVERIFY(!CoreApp::instance()->isRecovering());
}

void TstMainWindowFlows::projectGiveUpReturnsToLogin()
{
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    // No cached project: the next login downloads one.
    ui()->actionLog_out->trigger();
    ui()->actionClearCache->trigger();
    // From here every archive the server sends lacks the project settings file.
    const auto breakArchives =
        connect(CoreApp::instance(), &CoreApp::guiStateChanged, this, [this](GuiStates state) {
            if (state == GUI_REQUESTING_PROJECT || state == GUI_REQUESTING_PROJECT_AGAIN)
                m_sim->server()->executeCommand(QStringLiteral("missing-ini"));
        });
    QSignalSpy gaveUp(CoreApp::instance(), &CoreApp::projectGivenUp);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QTRY_VERIFY_WITH_TIMEOUT(!gaveUp.isEmpty(), 30000);
    disconnect(breakArchives);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_intro);
    QVERIFY(ui()->label_info->text().contains(QStringLiteral("TolvarinScada.ini")));
    QVERIFY(ui()->label_info->text().contains(QStringLiteral("3 downloads")));
    QVERIFY(ui()->pushButton_login->isEnabled());
    QVERIFY(ui()->widget_userInput->isVisible());
    QVERIFY(ui()->progressBar->isHidden());
    QCOMPARE(store()->count(), 0);

    QTest::mouseClick(ui()->pushButton_login, Qt::LeftButton);
    QVERIFY(waitPages());
}

void TstMainWindowFlows::brokenNewVersionLeavesPagesRunning()
{
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    const int pages = store()->count();
    const quint64 running = CoreApp::instance()->getProjectVersion();
    // The new version's archives lack the project settings file, three times.
    int broken = 0;
    const auto breakArchives =
        connect(CoreApp::instance(), &CoreApp::guiStateChanged, this, [this, &broken](GuiStates state) {
            if ((state == GUI_REQUESTING_PROJECT || state == GUI_REQUESTING_PROJECT_AGAIN) && broken < 3) {
                ++broken;
                m_sim->server()->executeCommand(QStringLiteral("missing-ini"));
            }
        });
    QSignalSpy gaveUp(CoreApp::instance(), &CoreApp::projectGivenUp);
    QSignalSpy unload(CoreApp::instance(), &CoreApp::unloadProjectRequested);
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QTRY_VERIFY_WITH_TIMEOUT(broken == 3, 30000);
    // Meanwhile the pages ran on, and then the good archive loaded.
    QCOMPARE(unload.size(), 0);
    QCOMPARE(store()->count(), pages);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);
    QTRY_VERIFY_WITH_TIMEOUT(CoreApp::instance()->getProjectVersion() == m_sim->server()->projectVersion(),
                             30000);
    disconnect(breakArchives);
    QVERIFY(CoreApp::instance()->getProjectVersion() != running);
    QVERIFY(waitPages());
    QCOMPARE(unload.size(), 1);
    QVERIFY(gaveUp.isEmpty());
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
        30000));
    QCOMPARE(store()->currentTabWindow()->pageId, pageId);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);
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
    QVERIFY(QTest::qWaitFor([] { return Comm::instance()->getRoles() == 4; }, 20000)); // the viewer's
    QVERIFY(waitPages());
    QCOMPARE(store()->reportsTabIndex(), -1);
    QCOMPARE(ui()->lineEdit_userName->text(), QStringLiteral("viewer"));
    ProjectSettings::instance()->profiles().clear();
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
    QVERIFY(m_window->messageOverlay()->isVisible());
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
    QVERIFY(QTest::qWaitFor([&] { return view->scaleFactor() > before * 1.2; }));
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
    QVERIFY(process->waitForFinished(5000));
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

QTEST_MAIN(TstMainWindowFlows)
#include "tst_mainwindowflows.moc"
