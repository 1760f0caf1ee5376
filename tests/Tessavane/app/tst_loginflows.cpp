#include "mainwindowflowsupport.h"

#include "app/profilelistdialog.h"
#include "widgets/kit/nestedloop.h"

#include "support/onestepperturn.h"
#include "support/paintedarea.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QtTest>

// Logging in through the window's form, the pages loading with their progress, logging out, closing
// the window and exiting.
class TstLoginFlows : public flows::WindowFlowTest
{
    Q_OBJECT
private slots:
    void loginAsEachDemoUserOpensEveryPage_data();
    void loginAsEachDemoUserOpensEveryPage();
    void logOutWhilePagesAreBuilt();
    void loadProgressPaintsWithTheEventLoop_data();
    void loadProgressPaintsWithTheEventLoop();
    void loadProgressShowsEveryPageWhenEachTurnIsOneStep();
    void teardownWaitsForThePagesToLoad();
    void logOutClearsPasswordUnlessRemembered_data();
    void logOutClearsPasswordUnlessRemembered();
    void exitWhileLoggedIn();
    void profileLogin();
};

void TstLoginFlows::loginAsEachDemoUserOpensEveryPage_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("reports");
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("operator") << "operator" << true;
    QTest::newRow("viewer") << "viewer" << false;
}

void TstLoginFlows::loginAsEachDemoUserOpensEveryPage()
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

void TstLoginFlows::logOutWhilePagesAreBuilt()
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
void TstLoginFlows::loadProgressPaintsWithTheEventLoop_data()
{
    QTest::addColumn<bool>("cached"); // the project is in the cache, else it is downloaded
    QTest::newRow("downloaded") << false;
    QTest::newRow("cached") << true;
}

void TstLoginFlows::loadProgressPaintsWithTheEventLoop()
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
void TstLoginFlows::loadProgressShowsEveryPageWhenEachTurnIsOneStep()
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
void TstLoginFlows::teardownWaitsForThePagesToLoad()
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

void TstLoginFlows::logOutClearsPasswordUnlessRemembered_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("not remembered") << false;
    QTest::newRow("remembered") << true;
}

void TstLoginFlows::logOutClearsPasswordUnlessRemembered()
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

void TstLoginFlows::exitWhileLoggedIn()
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

void TstLoginFlows::profileLogin()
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

QTEST_MAIN(TstLoginFlows)
#include "tst_loginflows.moc"
