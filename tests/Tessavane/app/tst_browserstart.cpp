#include "mainwindowtestenv.h"

#include "app/mainwindow.h"
#include "charts/map/geoview.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "pages/pagestore.h"
#include "pages/scadascene.h"
#include "pages/texts/webenginestart.h"
#include "pages/texts/webframeitem.h"
#include "pages/texts/weblinkview.h"
#include "pages/texts/webpage.h"
#include "support/simserverfixture.h"
#include "support/standinwebview.h"
#include "ui_mainwindow.h"
#include "widgets/kit/fancytabwidget.h"

#include <QLabel>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QtTest>
#include <QtWebView/QtWebView>

#include <memory>

// The real client's web views on a display that gives no OpenGL context, as the
// offscreen platform and some virtual or remote stations do: Qt ends the whole
// program when a web view meets no context at a show or resize. No stand-in view
// here: the browser engine starts only where the operator asks for web content,
// never from a reload, and where it cannot start the tab, map or frame says why
// while the client goes on.
class TstBrowserStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void reloadStartsNoBrowser_data();
    void reloadStartsNoBrowser();
    void webContentSaysWhyItIsNotShown_data();
    void webContentSaysWhyItIsNotShown();
    void webViewThatCannotDrawSaysWhy_data();
    void webViewThatCannotDrawSaysWhy();
    void mapShowsItsStartAtOnce_data();
    void mapShowsItsStartAtOnce();

private:
    void login();
    bool waitRunning(quint64 version);
    bool openPage(int pageId);
    PageStore *store() const { return PageStore::instance(); }
    static bool saysNoOpenGl(QWidget *host);

    std::unique_ptr<MainWindowTestEnv> m_env;
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
    std::unique_ptr<MainWindow> m_window;
};

void TstBrowserStart::initTestCase()
{
    m_env = std::make_unique<MainWindowTestEnv>();
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QVERIFY2(m_sim->isValid(), qPrintable(m_sim->errorString()));
    QString error;
    QVERIFY2(m_sim->buildDemo(&error), qPrintable(error));
    QVERIFY2(m_sim->start(m_sim->options(), &error), qPrintable(error));
    QSettings client(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                     QStringLiteral("SentrovaClient"));
    client.setValue(QStringLiteral("Remote/Remember"), false);
    // A frame without a link of its own loads this: it needs the browser.
    client.setValue(QStringLiteral("Web/DefaultWebLink"), QStringLiteral("http://127.0.0.1:9/"));
}

void TstBrowserStart::cleanupTestCase()
{
    m_sim->stop();
}

void TstBrowserStart::init()
{
    InstantSettings::instance()->setServerPort(0);
    m_window = std::make_unique<MainWindow>(nullptr, QStringList{QStringLiteral("tessavane")});
    m_window->show();
    CoreApp::instance()->setStepInterval(20);
}

void TstBrowserStart::cleanup()
{
    m_window.reset();
    QTest::qWait(50); // the server sees the disconnection
}

void TstBrowserStart::login()
{
    Ui::MainWindow *ui = m_window->form();
    ui->lineEdit_userName->setText(QStringLiteral("admin"));
    ui->lineEdit_password->setText(QStringLiteral("admin"));
    ui->lineEdit_address->setText(QStringLiteral("localhost:%1").arg(m_sim->port()));
    QTest::mouseClick(ui->pushButton_login, Qt::LeftButton);
}

bool TstBrowserStart::waitRunning(quint64 version)
{
    return QTest::qWaitFor(
        [this, version] {
            CoreApp *core = CoreApp::instance();
            return core->getProjectVersion() == version && core->appState() == A_RUNNING &&
                   m_window->form()->stackedWidget->currentWidget() == m_window->form()->page_scada &&
                   store()->currentTabWindow() && store()->webPage();
        },
        TestWait::Ms);
}

bool TstBrowserStart::openPage(int pageId)
{
    const ScadaPageData *page = store()->getPageWithID(pageId);
    if (!page || page->window.tabIndex < 0)
        return false;
    m_window->tabWidget()->setCurrentIndex(page->window.tabIndex);
    return QTest::qWaitFor(
        [this, pageId] {
            const pWindowListItem_t *w = store()->currentTabWindow();
            return w && w->pageId == pageId && w->objectsCreated;
        },
        TestWait::Ms);
}

bool TstBrowserStart::saysNoOpenGl(QWidget *host)
{
    for (const QLabel *label : host->findChildren<QLabel *>()) {
        if (label->isVisibleTo(host) && label->text().contains(QLatin1String("OpenGL")))
            return true;
    }
    return false;
}

void TstBrowserStart::reloadStartsNoBrowser_data()
{
    QTest::addColumn<bool>("alarmsShown"); // else the first page
    QTest::newRow("first page shown") << false;
    QTest::newRow("alarms shown") << true;
}

// A new project version unloads the tabs while a page or the alarms are shown: no
// tab is opened by that, so no web view is made and no engine starts; the Webview
// tab chosen afterwards says why it shows no page.
void TstBrowserStart::reloadStartsNoBrowser()
{
    QFETCH(bool, alarmsShown);
    login();
    QVERIFY(waitRunning(m_sim->server()->projectVersion()));
    QVERIFY(!store()->webPage()->hasView());
    if (alarmsShown)
        m_window->tabWidget()->setCurrentIndex(store()->alarmsTabIndex());

    for (int reload = 0; reload < 2; ++reload) {
        m_sim->server()->executeCommand(QStringLiteral("bump-version"));
        QVERIFY(waitRunning(m_sim->server()->projectVersion()));
        QVERIFY2(!store()->webPage()->hasView(), "a reload made the Webview tab's browser view");
        QVERIFY(!m_window->findChild<WebLinkView *>());
    }

    WebPage *web = store()->webPage();
    m_window->tabWidget()->setCurrentIndex(store()->webViewTabIndex());
    QTRY_VERIFY_WITH_TIMEOUT(web->isVisible() && web->hasView(), TestWait::Ms);
    QVERIFY2(saysNoOpenGl(web), "the Webview tab does not say why it shows no page");
    QVERIFY(!web->findChild<WebLinkView *>());
    // The client goes on: another reload, then a page again.
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QVERIFY(waitRunning(m_sim->server()->projectVersion()));
    QVERIFY(!store()->webPage()->hasView());
}

void TstBrowserStart::webContentSaysWhyItIsNotShown_data()
{
    QTest::addColumn<int>("pageId");
    QTest::newRow("page with a web frame") << 1; // the demo's overview
    QTest::newRow("map page") << 6;
}

// A page with web content chosen by the operator would start the engine: without
// an OpenGL context its frame or map says why instead, and the client goes on.
void TstBrowserStart::webContentSaysWhyItIsNotShown()
{
    QFETCH(int, pageId);
    login();
    QVERIFY(waitRunning(m_sim->server()->projectVersion()));
    QVERIFY(openPage(pageId));
    const pWindowListItem_t *w = store()->currentTabWindow();
    if (pageId == 6) {
        auto *map = qobject_cast<GeoView *>(w->mapView);
        QVERIFY(map);
        QTRY_VERIFY_WITH_TIMEOUT(saysNoOpenGl(map), TestWait::Ms);
        QVERIFY(!map->quickView());
        // Left without a view, the map leaves no page file behind.
        const QString pagePath = map->generatedPagePath();
        QVERIFY(QFile::exists(pagePath));
        m_window->tabWidget()->setCurrentIndex(store()->alarmsTabIndex());
        QTRY_VERIFY_WITH_TIMEOUT(!map->isVisible(), TestWait::Ms);
        QVERIFY2(!QFile::exists(pagePath), "the map left without a view kept its page file");
    } else {
        WebFrameItem *frame = nullptr;
        for (QGraphicsItem *item : w->scene->items()) {
            if (item->type() == WebFrameItem::Type)
                frame = static_cast<WebFrameItem *>(item);
        }
        QVERIFY(frame && frame->needsBrowser());
        // Made when the page first draws it.
        QTRY_VERIFY_WITH_TIMEOUT(frame->view(), TestWait::Ms);
        auto *label = qobject_cast<QLabel *>(frame->view());
        QVERIFY2(label && label->text().contains(QLatin1String("OpenGL")),
                 "the web frame does not say why it shows no page");
    }
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QVERIFY(waitRunning(m_sim->server()->projectVersion()));
}

void TstBrowserStart::webViewThatCannotDrawSaysWhy_data()
{
    QTest::addColumn<bool>("map"); // else the Webview tab
    QTest::newRow("Webview tab") << false;
    QTest::newRow("map page") << true;
}

// A web view made, as where the engine's checks pass, whose OpenGL context then
// fails at its first show: Qt would end the program unless someone hears of it.
// The view goes, and the tab or map says why (a stand-in web module, since no
// engine may start here).
void TstBrowserStart::webViewThatCannotDrawSaysWhy()
{
    QFETCH(bool, map);
    StandInWebView module;
    QVERIFY(module.isValid());
    WebEngineStart::setCheck([] { return QString(); });
    const auto checksBack = qScopeGuard([] { WebEngineStart::setCheck({}); });
    login();
    QVERIFY(waitRunning(m_sim->server()->projectVersion()));
    QWidget *host = nullptr;
    if (map) {
        QVERIFY(openPage(6));
        host = store()->currentTabWindow()->mapView;
    } else {
        m_window->tabWidget()->setCurrentIndex(store()->webViewTabIndex());
        host = store()->webPage();
    }
    QVERIFY(host);
    QTRY_VERIFY_WITH_TIMEOUT(saysNoOpenGl(host), TestWait::Ms);
    QTRY_VERIFY_WITH_TIMEOUT(!host->findChild<WebLinkView *>(), TestWait::Ms);
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QVERIFY(waitRunning(m_sim->server()->projectVersion()));
}

void TstBrowserStart::mapShowsItsStartAtOnce_data()
{
    QTest::addColumn<bool>("leftAtOnce");
    QTest::newRow("map stays chosen") << false;
    QTest::newRow("map left at once") << true;
}

// Making a web view starts the browser engine, which holds the window for a long
// while the first time: the map chosen says at once that it is starting, with no view
// made yet; the view comes once that has been drawn, and never for a map left at once.
void TstBrowserStart::mapShowsItsStartAtOnce()
{
    QFETCH(bool, leftAtOnce);
    StandInWebView module;
    QVERIFY(module.isValid());
    int viewsMade = 0; // the engine's checks are asked as a view is made
    WebEngineStart::setCheck([&viewsMade] {
        ++viewsMade;
        return QString();
    });
    const auto checksBack = qScopeGuard([] { WebEngineStart::setCheck({}); });
    login();
    QVERIFY(waitRunning(m_sim->server()->projectVersion()));
    const ScadaPageData *mapPage = store()->getPageWithID(6);
    QVERIFY(mapPage && mapPage->window.tabIndex >= 0);

    GeoView *map = nullptr;
    bool startingShown = false;
    int viewsWhenShown = -1;
    QString pagePath;
    QObject context;
    connect(store(), &PageStore::tabChanged, &context, [&](int pageId) {
        if (pageId != 6)
            return;
        map = qobject_cast<GeoView *>(store()->currentTabWindow()->mapView);
        startingShown = map && map->startingNotice() && map->startingNotice()->isVisibleTo(map);
        viewsWhenShown = viewsMade;
        pagePath = map ? map->generatedPagePath() : QString();
    });
    m_window->tabWidget()->setCurrentIndex(mapPage->window.tabIndex);
    QVERIFY(map);
    QCOMPARE(viewsWhenShown, 0);
    QVERIFY2(startingShown, "the map does not say at once that it is starting");
    QVERIFY(QFile::exists(pagePath));

    if (leftAtOnce) {
        // To the alarms: a page with a web frame would start the engine itself.
        m_window->tabWidget()->setCurrentIndex(store()->alarmsTabIndex());
        QTRY_VERIFY_WITH_TIMEOUT(!map->isVisible(), TestWait::Ms);
        QTest::qWait(100); // turns in which a view would have been made
        QCOMPARE(viewsMade, 0);
        QVERIFY(!map->findChild<WebLinkView *>());
        QVERIFY(!map->startingNotice()->isVisibleTo(map));
        QVERIFY2(!QFile::exists(pagePath), "the map left before its view came kept its page file");
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(viewsMade, 1, TestWait::Ms);
        // The stand-in view cannot draw here: the map says why, and the start is over.
        QTRY_VERIFY_WITH_TIMEOUT(saysNoOpenGl(map), TestWait::Ms);
        QVERIFY(!map->startingNotice()->isVisibleTo(map));
        QCOMPARE(viewsMade, 1);
    }
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QVERIFY(waitRunning(m_sim->server()->projectVersion()));
}

int main(int argc, char *argv[])
{
    // As the program starts (main.cpp), on a display that offers OpenGL but gives no
    // context: the offscreen platform with no X server to make one on; the engine's
    // sandbox off, as the stations of the hostile-server suite run it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_OFFSCREEN_NO_GLX");
    qunsetenv("DISPLAY");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebView::initialize();
    QApplication app(argc, argv);
    TstBrowserStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browserstart.moc"
