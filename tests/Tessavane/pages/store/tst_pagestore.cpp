// The page store over a small project: page list by rights and roles, page
// order, tabs and linked pages, screen numbers, the back history, page files
// that are missing from the project folder, zoom kept per page and fit modes;
// and over a page of many items: fresh values on a revisit, events handled
// while the page is built, layer rows, the web frame's place, the Reports icon.
#include "pages/layermanager.h"
#include "pages/pagestore.h"
#include "pages/scadaengine.h"
#include "pages/scadascene.h"
#include "pages/scadaview.h"
#include "pages/sdialog.h"
#include "pages/texts/dbquerytextitem.h"
#include "pages/texts/scrolltext.h"
#include "pages/texts/textitem.h"
#include "pages/texts/webframeitem.h"
#include "support/fakesession.h"
#include "support/onestepperturn.h"
#include "support/tagstates.h"

#include "QorvexApi/user/messages.h"
#include "Tessavane/core/coretestenv.h"
#include "alarms/alarmhandler.h"
#include "alarms/alarmmonitor.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "pages/settingsfile/projectsettingsfile.h"
#include "projectfiles/scafileprocessor.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/lazypage.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/overlays.h"

#include <QDir>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct PageFixture
{
    int id;
    QString name;
    int type;
    QString file;
    bool writeFile;
    qint64 rights = 0;
    qint64 rights2 = 0;
    QString icon = QString();
    int scaleType = 0;
};

// ini order; "late" has no file in the folder, "secret" needs rights bit 8.
const QList<PageFixture> &projectPages()
{
    static const QList<PageFixture> pages = {
        {1, QStringLiteral("Plant/Overview"), 0, QStringLiteral("pages/overview.sca"), true, 0, 0,
         QStringLiteral("icons/missing.png")},
        {2, QStringLiteral("Plant/Boilers/"), 0, QStringLiteral("pages/boilers.sca"), true, 0x5, 0, QString(),
         1},
        {5, QStringLiteral("Pump"), 1, QStringLiteral("pages/pump.sca"), true},
        {6, QStringLiteral("Detail"), 2, QStringLiteral("pages/detail.sca"), true},
        {7, QStringLiteral("Late"), 0, QStringLiteral("pages/late.sca"), false},
        {9, QStringLiteral("Secret"), 0, QStringLiteral("pages/secret.sca"), true, 0x8, 0x2},
    };
    return pages;
}

SceneLoadData_t headerOf(const PageFixture &p)
{
    SceneLoadData_t h;
    h.pageID = p.id;
    h.pageName = p.name;
    h.pageType = p.type;
    h.relativePath = p.file;
    h.pageAccessRights = p.rights;
    h.pageAccessRights2 = p.rights2;
    h.pageIcon = p.icon;
    h.scaleToWindow = p.scaleType;
    return h;
}

constexpr int BigPageTexts = 40;

} // namespace

class TstPageStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageRights_data();
    void pageRights();
    void pageListFollowsLoginGrants();
    void pageOrderPutsUnnamedPagesFirst();
    void tabsAlarmsWebviewAndLinkedPages();
    void missingTabIconIsRequested();
    void screenNumbersOpenPagesByType();
    void backHistory();
    void backHistoryGoesWithTheProject();
    void missingPageFileIsRequestedAndOpenedOnArrival();
    void refusedPageFileEndsTheWaitWithItsReason();
    void pageLeftWhileItsFileComesStopsWaiting_data();
    void pageLeftWhileItsFileComesStopsWaiting();
    void zoomIsKeptPerPageAndCacheKeepsItems();
    void fitModes_data();
    void fitModes();
    void dialogPageOpensInPopupAndUnloadsOnce();
    void fileArrivingAfterUnloadIsIgnored();
    void retiredPagesGoWithTheStore();
    void unloadedPagesGoWhateverComesMidway_data();
    void unloadedPagesGoWhateverComesMidway();
    void pageFileLayersReachTheLayerList();
    void pageAlarmsTravelAlongLinks();

    void revisitShowsFreshValues();
    void firstValuesShownWhenTheyComeAfterATick();
    void scrollingTextShowsThePagesValues();
    void eventDuringBuild_data();
    void eventDuringBuild();
    void layerRowsFollowTheItems();
    void webFrameStaysWherePagePutsIt();
    void retiredBigPageGoesInBoundedSteps();
    void reportsTabHasItsIcon();
    void reportQueryLinkReachesAWindowBuiltOnNeed();
    void retiredPageAsksNoMoreQueryValues();

private:
    void writeProject();
    void loadAll(int roles = 2, qint64 rights = 0, qint64 rights2 = 0);
    void loginWithRoles(int roles);
    void writePageFile(const PageFixture &p);
    // The overview page with many texts (the first shows tag 12) and a web frame.
    void writeBigOverview(int texts = BigPageTexts);
    static void setTag(quint32 id, double value);
    static QStringList textsOf(const pWindowListItem_t *w);
    qint64 lastRequest(CmdRequestType type, QString *fileName = nullptr, int *tabIndex = nullptr) const;

    std::unique_ptr<CoreTestEnv> m_env;
    CoreApp *m_core = nullptr;
    Comm *m_comm = nullptr;
    QString m_folder;
    FancyTabWidget *m_tabs = nullptr;
    PageStore *m_store = nullptr;
};

void TstPageStore::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    InstantSettings::instance()->setUserName(QStringLiteral("op"));
    m_core = CoreApp::instance();
    m_comm = Comm::instance();
    fakeLoggedIn(m_comm); // logged in: missing files are asked for
    m_core->initPaths(QStringLiteral("Plant"));
    m_folder = m_core->projectFolder();
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("pages")));
    writeProject();
    QVERIFY(m_core->readIniFile());
    // Web frames get a plain widget: no browser is started by these tests.
    WebFrameItem::setViewFactory([] { return new QWidget; });
}

void TstPageStore::writeProject()
{
    QSettings ini(ProjectSettingsFile::path(m_folder), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("EkranSize"));
    ini.setValue(QStringLiteral("SizeW"), 1000);
    ini.setValue(QStringLiteral("SizeH"), 500);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("Proje"));
    ini.setValue(QStringLiteral("BG_COLOR"), QStringLiteral("#102030"));
    ini.endGroup();
    const QList<PageFixture> &pages = projectPages();
    ini.beginWriteArray(QStringLiteral("EkranDosyasi"), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        ini.setArrayIndex(i);
        ini.setValue(QStringLiteral("ScaData"), PageHeader::serialize(headerOf(pages.at(i))));
        ini.setValue(QStringLiteral("TagIdsInUse"), QVariant::fromValue(QList<int>{pages.at(i).id * 10}));
        ini.setValue(QStringLiteral("LinkedPageIds"), QVariant::fromValue(QList<int>{}));
        if (pages.at(i).writeFile)
            writePageFile(pages.at(i));
    }
    ini.endArray();
}

void TstPageStore::writePageFile(const PageFixture &p)
{
    ScaFileData page;
    page.sceneData = headerOf(p);
    page.sceneData.pageGeometry = QSize(300, 200);
    page.sceneData.customPageSize = false;
    page.layers.append(LayerData{QStringLiteral("Pipes"), 3, true, 50, 200});
    auto *text = new TextItemLoadData_t; // a layer is kept only while an item uses it
    text->rootData = new RootScadaData;
    text->rootData->scadaItemType = SCADA_ITEM_TEXT;
    text->rootData->LayerId = 3;
    text->ItemText = p.name;
    page.textItems.append(text);
    QVERIFY(ScaFileProcessor::saveFileData(&page, m_folder + p.file));
    page.deleteAllItemRecords();
}

void TstPageStore::init()
{
    m_tabs = new FancyTabWidget;
    m_tabs->resize(1000, 700);
    m_store = PageStore::instance(m_tabs, m_core);
    QCOMPARE(PageStore::instance(), m_store);
}

void TstPageStore::cleanup()
{
    // Teardowns asked for under a page build run from the event loop.
    QCoreApplication::processEvents();
    m_store->clearTabs();
    delete m_store;
    // The alarm page is process-wide: keep it out of the tab widget's teardown.
    AlarmMonitor::instance()->setParent(nullptr);
    delete m_tabs;
    for (CommandQueueItem *item : m_comm->commands())
        m_comm->removeCommand(item);
    m_comm->fileReceiveBuffer().clear();
    m_core->stringToPageOrder(QString());
}

void TstPageStore::loadAll(int roles, qint64 rights, qint64 rights2)
{
    m_store->buildPageList(ProjectSettingsFile::readPageRecords(m_folder), roles, rights, rights2);
    for (int i = 0; i < m_store->count(); ++i)
        m_store->preloadPage(m_store->at(i), m_tabs);
    m_store->setOrderData();
    m_store->orderPages();
    m_store->populateTabs();
}

qint64 TstPageStore::lastRequest(CmdRequestType type, QString *fileName, int *tabIndex) const
{
    const QList<CommandQueueItem *> commands = m_comm->commands();
    for (int i = commands.size() - 1; i >= 0; --i) {
        if (commands.at(i)->type != type)
            continue;
        if (tabIndex)
            *tabIndex = commands.at(i)->tabIndex;
        for (const FileReceiveSlot &slot : m_comm->getFileReceiveBuffer()) {
            if (slot.transactionNo == commands.at(i)->transactionNo && fileName)
                *fileName = slot.fileName;
        }
        return commands.at(i)->transactionNo;
    }
    return 0;
}

void TstPageStore::pageRights_data()
{
    QTest::addColumn<int>("roles");
    QTest::addColumn<qint64>("userRights");
    QTest::addColumn<qint64>("userRights2");
    QTest::addColumn<qint64>("pageRights");
    QTest::addColumn<qint64>("pageRights2");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("all bits held") << 0 << qint64(0x7) << qint64(0) << qint64(0x5) << qint64(0) << true;
    QTest::newRow("one bit missing") << 0 << qint64(0x6) << qint64(0) << qint64(0x5) << qint64(0) << false;
    QTest::newRow("second mask held") << 0 << qint64(0) << qint64(0x3) << qint64(0) << qint64(0x2) << true;
    QTest::newRow("second mask missing")
        << 0 << qint64(0xff) << qint64(0x1) << qint64(0) << qint64(0x2) << false;
    QTest::newRow("open page") << 0 << qint64(0) << qint64(0) << qint64(0) << qint64(0) << true;
    QTest::newRow("role shows all") << 2 << qint64(0) << qint64(0) << qint64(0x5) << qint64(0x2) << true;
    QTest::newRow("reports role only") << 1 << qint64(0) << qint64(0) << qint64(0x1) << qint64(0) << false;
}

void TstPageStore::pageRights()
{
    QFETCH(int, roles);
    QFETCH(qint64, userRights);
    QFETCH(qint64, userRights2);
    QFETCH(qint64, pageRights);
    QFETCH(qint64, pageRights2);
    QFETCH(bool, allowed);
    SceneLoadData_t header;
    header.pageAccessRights = pageRights;
    header.pageAccessRights2 = pageRights2;
    QCOMPARE(PageStore::isPageAllowed(header, roles, userRights, userRights2), allowed);
}

void TstPageStore::pageListFollowsLoginGrants()
{
    // Through the core's signal, with the grants of no login: open pages only.
    emit m_core->projectSettingsRead();
    QList<int> ids;
    for (ScadaPageData *page : m_store->getPages())
        ids << page->window.pageId;
    QCOMPARE(ids, (QList<int>{1, 5, 6, 7}));
    QCOMPARE(m_store->at(0)->pageData->tagIdsInUse, QList<int>{10});
    QCOMPARE(m_store->at(0)->filePath, QStringLiteral("pages/overview.sca"));
    QVERIFY(!m_store->getPageWithID(9)); // filtered out, not just hidden

    // Read again for a user holding bits 0x7: page 2 joins, the list is rebuilt, not doubled.
    m_store->buildPageList(ProjectSettingsFile::readPageRecords(m_folder), 0, 0x7, 0);
    QCOMPARE(m_store->count(), 5);
    QVERIFY(m_store->getPageWithID(2));
}

void TstPageStore::pageOrderPutsUnnamedPagesFirst()
{
    m_core->stringToPageOrder(QStringLiteral("6-1"));
    m_store->buildPageList(ProjectSettingsFile::readPageRecords(m_folder), 2, 0, 0);
    m_store->setOrderData();
    m_store->orderPages();
    QList<int> ids;
    for (ScadaPageData *page : m_store->getPages())
        ids << page->window.pageId;
    // 6 has position 0 like the unnamed pages and keeps its ini place among them.
    QCOMPARE(ids, (QList<int>{2, 5, 6, 7, 9, 1}));
}

void TstPageStore::tabsAlarmsWebviewAndLinkedPages()
{
    loadAll();
    // Tab pages 1, 2, 7, 9 in ini order, then Alarms and Webview; no Reports tab in this build.
    QCOMPARE(m_store->getPageWithID(1)->window.tabIndex, 0);
    QCOMPARE(m_store->getPageWithID(2)->window.tabIndex, 1);
    QCOMPARE(m_store->getPageWithID(7)->window.tabIndex, 2);
    QCOMPARE(m_store->getPageWithID(9)->window.tabIndex, 3);
    QCOMPARE(m_store->alarmsTabIndex(), 4);
    QCOMPARE(m_store->webViewTabIndex(), 5);
    QCOMPARE(m_store->reportsTabIndex(), -1);
    QCOMPARE(m_store->getPageWithID(6)->window.tabIndex, 6);
    QCOMPARE(m_store->getPageWithID(5)->window.tabIndex, -1);
    QCOMPARE(m_tabs->tabBar()->count(), 6);
    QCOMPARE(m_tabs->tabBar()->tabText(0), QStringLiteral("Overview"));
    QCOMPARE(m_tabs->tabBar()->tabText(1), QString()); // name ends in "/"
    QVERIFY(m_store->webPage());
    QCOMPARE(m_store->getPageAtIndex(6), m_store->getPageWithID(6));
    QVERIFY(!m_store->getPageAtIndex(-1));
    // The dialog page's view waits outside the tab widget for its popup.
    QVERIFY(!m_store->getPageWithID(5)->window.view->parent());
}

void TstPageStore::missingTabIconIsRequested()
{
    loadAll();
    QString name;
    int tabIndex = -1;
    QVERIFY(lastRequest(CMD_TAB_ICON, &name, &tabIndex));
    QCOMPARE(name, QStringLiteral("icons/missing.png"));
    QCOMPARE(tabIndex, 0);
    QCOMPARE(m_comm->commands().size(), 1);

    // A page file naming an icon outside the project folder asks for nothing.
    m_store->clearTabs();
    QList<PageRecord> records = ProjectSettingsFile::readPageRecords(m_folder);
    records[0].header.pageIcon = QStringLiteral("../../outside.png");
    m_store->buildPageList(records, 2, 0, 0);
    for (int i = 0; i < m_store->count(); ++i)
        m_store->preloadPage(m_store->at(i), m_tabs);
    m_store->populateTabs();
    QCOMPARE(m_comm->commands().size(), 1);
}

void TstPageStore::screenNumbersOpenPagesByType()
{
    loadAll();
    QSignalSpy changed(m_store, &PageStore::tabChanged);
    m_store->onRequest_change_screen(2 + 3);
    QVERIFY(m_store->currentTabWindow());
    QCOMPARE(m_store->currentTabWindow()->pageId, 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);

    // A linked page is shown on its stack page, without a tab.
    m_store->onRequest_change_screen(6 + 3);
    QCOMPARE(m_store->currentTabWindow()->pageId, 6);

    // The Alarms tab answers to its index + 3 and shows no page.
    m_store->onRequest_change_screen(m_store->alarmsTabIndex() + 3);
    QVERIFY(!m_store->currentTabWindow());
    QCOMPARE(m_store->getLastValidPageId(), m_store->alarmsTabIndex());

    // Unknown or filtered pages change nothing.
    m_store->onRequest_change_screen(1 + 3);
    m_store->onRequest_change_screen(42 + 3);
    QCOMPARE(m_store->currentTabWindow()->pageId, 1);
    QCOMPARE(ProjectSettings::instance()->latestVisitedPageId(), 1);

    // The alarm hub asks for the first page that reads the alarm's tag.
    emit AlarmHandler::instance()->alarmStationRequested(60);
    QCOMPARE(m_store->currentTabWindow()->pageId, 6);
    emit AlarmHandler::instance()->alarmStationRequested(12345);
    QCOMPARE(m_store->currentTabWindow()->pageId, 6);
}

void TstPageStore::backHistory()
{
    loadAll();
    m_store->onRequest_change_screen(1 + 3);
    m_store->onRequest_change_screen(6 + 3);
    m_store->onRequest_change_screen(2 + 3);
    QCOMPARE(m_store->backHistory(), (QList<int>{1, 6, 2}));
    m_store->onBackActionTriggered();
    QCOMPARE(m_store->currentTabWindow()->pageId, 6);
    QCOMPARE(m_store->backHistory(), (QList<int>{1, 6}));
    m_store->onRequest_webLink(QStringLiteral(":Back"));
    QCOMPARE(m_store->currentTabWindow()->pageId, 1);
    m_store->onBackActionTriggered(); // one entry left: nothing
    QCOMPARE(m_store->backHistory(), QList<int>{1});
    QCOMPARE(m_store->currentTabWindow()->pageId, 1);
    m_store->onRequest_webLink(QStringLiteral(":Alarms"));
    QVERIFY(!m_store->currentTabWindow());
    QCOMPARE(m_store->backHistory(), (QList<int>{1, m_store->alarmsTabIndex()}));
}

// The next project (here the same one for a user without page 2's rights)
// numbers its pages afresh: a back step never aims at a page of the earlier one.
void TstPageStore::backHistoryGoesWithTheProject()
{
    loadAll();
    m_store->onRequest_change_screen(1 + 3);
    m_store->onRequest_change_screen(2 + 3);
    m_store->clearTabs();
    QVERIFY(m_store->backHistory().isEmpty());
    QCOMPARE(m_store->getLastValidPageId(), -1);
    loadAll(0);
    QVERIFY(!m_store->getPageWithID(2));
    m_store->onRequest_change_screen(1 + 3);
    m_store->onBackActionTriggered(); // nothing to go back to
    QCOMPARE(m_store->currentTabWindow()->pageId, 1);
    m_store->onRequest_change_screen(6 + 3);
    QCOMPARE(m_store->backHistory(), (QList<int>{1, 6}));
    m_store->onBackActionTriggered();
    QCOMPARE(m_store->currentTabWindow()->pageId, 1);
}

void TstPageStore::missingPageFileIsRequestedAndOpenedOnArrival()
{
    loadAll();
    QSignalSpy changed(m_store, &PageStore::tabChanged);
    m_store->onRequest_change_screen(7 + 3);
    pWindowListItem_t *late = &m_store->getPageWithID(7)->window;
    QCOMPARE(m_store->currentTabWindow(), late);
    QVERIFY(!late->initialised);
    QVERIFY(late->view->isAnimationVisible());
    QCOMPARE(changed.count(), 0);
    QString name;
    int tabIndex = -1;
    const qint64 transaction = lastRequest(CMD_TAB_PAGE_FILE, &name, &tabIndex);
    QVERIFY(transaction);
    QCOMPARE(name, QStringLiteral("pages/late.sca"));
    QCOMPARE(tabIndex, late->tabIndex);

    // A transfer nobody here asked for is only dropped.
    m_comm->fileReceiveBuffer().append(FileReceiveSlot{4242, QStringLiteral("other.png"), {}});
    emit m_core->fileReady(4242);
    QCOMPARE(changed.count(), 0);

    // The file arrives: saved by the core, then announced.
    writePageFile(projectPages().at(4));
    emit m_core->fileReady(transaction);
    QVERIFY(late->initialised);
    QVERIFY(!late->view->isAnimationVisible());
    QCOMPARE(changed.count(), 1);
    QVERIFY(!lastRequest(CMD_TAB_PAGE_FILE));
    for (const FileReceiveSlot &slot : m_comm->getFileReceiveBuffer())
        QVERIFY(slot.transactionNo != transaction && slot.transactionNo != 4242);
    QFile::remove(m_folder + QStringLiteral("pages/late.sca"));
}

// A page file the server will not send: the page stops waiting and says why;
// opening it again asks again.
void TstPageStore::refusedPageFileEndsTheWaitWithItsReason()
{
    loadAll();
    m_store->onRequest_change_screen(7 + 3);
    pWindowListItem_t *late = &m_store->getPageWithID(7)->window;
    QVERIFY(late->view->isAnimationVisible());
    const qint64 transaction = lastRequest(CMD_TAB_PAGE_FILE);
    QVERIFY(transaction);
    emit m_core->fileFailed(transaction, QStringLiteral("pages/late.sca: refused"));
    QVERIFY(!late->view->isAnimationVisible());
    auto *notice = late->view->findChild<MessageOverlay *>();
    QVERIFY(notice);
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->text(), QStringLiteral("pages/late.sca: refused"));
    QVERIFY(!lastRequest(CMD_TAB_PAGE_FILE));
    m_store->onRequest_change_screen(1 + 3);
    m_store->onRequest_change_screen(7 + 3);
    QVERIFY(lastRequest(CMD_TAB_PAGE_FILE));
}

void TstPageStore::pageLeftWhileItsFileComesStopsWaiting_data()
{
    QTest::addColumn<bool>("arrives"); // else refused
    QTest::newRow("file arrives") << true;
    QTest::newRow("file refused") << false;
}

// The operator leaves a page whose file is on its way: the hidden page's view
// stops its busy indicator, whatever comes of the request; shown again, the
// page builds from the saved file or asks again.
void TstPageStore::pageLeftWhileItsFileComesStopsWaiting()
{
    QFETCH(bool, arrives);
    loadAll();
    m_store->onRequest_change_screen(7 + 3);
    pWindowListItem_t *late = &m_store->getPageWithID(7)->window;
    QVERIFY(late->view->isAnimationVisible());
    const qint64 transaction = lastRequest(CMD_TAB_PAGE_FILE);
    QVERIFY(transaction);
    m_store->onRequest_change_screen(1 + 3);
    QVERIFY(!late->view->isAnimationVisible());
    if (arrives) {
        writePageFile(projectPages().at(4));
        emit m_core->fileReady(transaction);
    } else {
        emit m_core->fileFailed(transaction, QStringLiteral("pages/late.sca: refused"));
    }
    QVERIFY(!late->view->isAnimationVisible());
    QVERIFY(!late->initialised);
    m_store->onRequest_change_screen(7 + 3);
    QCOMPARE(late->initialised, arrives);
    QCOMPARE(late->view->isAnimationVisible(), !arrives);
    QCOMPARE(bool(lastRequest(CMD_TAB_PAGE_FILE)), !arrives);
    QFile::remove(m_folder + QStringLiteral("pages/late.sca"));
}

void TstPageStore::zoomIsKeptPerPageAndCacheKeepsItems()
{
    loadAll();
    m_store->onRequest_change_screen(1 + 3);
    pWindowListItem_t *overview = m_store->currentTabWindow();
    QVERIFY(overview->objectsCreated);
    QVERIFY(overview->engine->isRunning());
    overview->view->setScaleFact(1.5, QPointF(150, 100));

    m_store->onRequest_change_screen(6 + 3);
    QVERIFY(!overview->objectsCreated); // not cached: items dropped
    QVERIFY(!overview->engine->isRunning());
    m_store->onRequest_change_screen(1 + 3);
    QVERIFY(qFuzzyCompare(overview->view->scaleFactor(), 1.5));

    m_store->addCurrentPageToCache();
    QVERIFY(m_store->isPageCached(1));
    m_store->onRequest_change_screen(6 + 3);
    QVERIFY(overview->objectsCreated); // cached: kept, engine paused
    QVERIFY(!overview->engine->isRunning());
    m_store->onRequest_change_screen(1 + 3);
    m_store->removeCurrentPageFromCache();
    QVERIFY(!m_store->isPageCached(1));
}

void TstPageStore::fitModes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("factor");
    QTest::newRow("whole page") << int(ScaleWhole) << 0.79;
    QTest::newRow("page width") << int(ScaleWidth) << 0.79;
    QTest::newRow("page height") << int(ScaleHeight) << 1.19;
    QTest::newRow("own type: whole page") << int(ScaleOwn) << 0.79;
    QTest::newRow("other: zoom stays") << 7 << 1.3;
}

void TstPageStore::fitModes()
{
    QFETCH(int, type);
    QFETCH(double, factor);
    ScadaScene scene(nullptr, nullptr, m_tabs);
    scene.setSceneRect(0, 0, 1000, 500);
    ScadaView view;
    view.setScadaScene(&scene);
    view.setGeometry(0, 0, 800, 600);
    view.setScaleFact(1.3, QPointF(0, 0));
    pWindowListItem_t window;
    window.view = &view;
    window.scaleType = ScaleWhole;
    m_store->scaleView(&window, ScaleType(type));
    QVERIFY2(qFuzzyCompare(view.scaleFactor(), factor), qPrintable(QString::number(view.scaleFactor())));

    // An empty scene in an empty view is fitted with the factor 1.0.
    scene.setSceneRect(0, 0, 0, 0);
    view.setGeometry(0, 0, 0, 0);
    m_store->scaleView(&window, ScaleWhole);
    QVERIFY(qFuzzyCompare(view.scaleFactor(), 0.99));
}

void TstPageStore::dialogPageOpensInPopupAndUnloadsOnce()
{
    loadAll();
    m_store->onRequest_change_screen(5 + 3);
    pWindowListItem_t *pump = &m_store->getPageWithID(5)->window;
    QVERIFY(pump->popup);
    QVERIFY(pump->popup->isVisible());
    QCOMPARE(pump->popup->windowTitle(), QStringLiteral("Pump"));
    QCOMPARE(pump->view->parent(), pump->popup);
    QCOMPARE(pump->popup->parentWidget(), m_tabs->window());
    // The page at its size inside the view's frame: no scroll bars, nothing cut off.
    const int chrome = 2 * pump->view->frameWidth() + 4;
    QCOMPARE(pump->popup->size(), QSize(300 + chrome, 200 + chrome));
    QVERIFY(!pump->view->horizontalScrollBar()->isVisible());
    QVERIFY(!pump->view->verticalScrollBar()->isVisible());
    const QRectF shown = pump->view->mapToScene(pump->view->viewport()->rect()).boundingRect();
    QVERIFY(shown.contains(pump->scene->sceneRect()));
    QVERIFY(!m_store->currentTabWindow()); // a popup is not the shown tab
    pump->popup->reject();

    // A page larger than the screen: the window stays on it.
    pump->pageSize = QSize(5000, 4000);
    m_store->onRequest_change_screen(5 + 3);
    QVERIFY(pump->popup->isVisible());
    const QRect available = pump->popup->screen()->availableGeometry();
    QVERIFY(available.contains(pump->popup->frameGeometry()));
    pump->popup->reject();
    // Unloading deletes the popup and its view once (a second delete would be caught).
    m_store->clearTabs();
    QCOMPARE(m_store->count(), 0);
    QVERIFY(!m_store->webPage());
}

void TstPageStore::fileArrivingAfterUnloadIsIgnored()
{
    loadAll();
    const QString pump = m_folder + QStringLiteral("pages/pump.sca");
    QVERIFY(QFile::rename(pump, pump + QStringLiteral(".away")));
    m_store->onRequest_change_screen(5 + 3);
    QString name;
    const qint64 transaction = lastRequest(CMD_DIALOG_PAGE_FILE, &name);
    QCOMPARE(name, QStringLiteral("pages/pump.sca"));
    QVERIFY(QFile::rename(pump + QStringLiteral(".away"), pump));
    // The project is unloaded before the file comes: its page record is gone.
    m_store->clearTabs();
    emit m_core->fileReady(transaction);
    QVERIFY(!lastRequest(CMD_DIALOG_PAGE_FILE));
}

// Pages unloaded while a dialog opened from them runs wait for it; a store that
// goes first (the window closed) still takes them along.
void TstPageStore::retiredPagesGoWithTheStore()
{
    loadAll();
    QVERIFY(m_store->count() > 0);
    const QPointer<ScadaEngine> engine = m_store->at(0)->window.engine;
    QVERIFY(engine);
    NestedLoop::run(nullptr, nullptr, [this, &engine] {
        m_store->clearTabs();
        [&] {
            QVERIFY(engine);
        }(); // waits for this loop
        delete m_store;
        m_store = nullptr;
        return 0;
    });
    QVERIFY(!engine);
    m_store = PageStore::instance(m_tabs, m_core);
}

// Unloaded pages go in steps; a reload, a log out or the store's end that comes
// before the last one went takes the rest along, each once, and leaves the new
// project's pages alone.
void TstPageStore::unloadedPagesGoWhateverComesMidway_data()
{
    QTest::addColumn<QString>("midway");
    QTest::newRow("reload") << QStringLiteral("reload");
    QTest::newRow("reload, then log out") << QStringLiteral("log out");
    QTest::newRow("the store goes") << QStringLiteral("store");
}

void TstPageStore::unloadedPagesGoWhateverComesMidway()
{
    QFETCH(QString, midway);
    const OneStepPerTurn oneStep;
    const auto engines = [this] {
        QList<QPointer<ScadaEngine>> list;
        for (int i = 0; i < m_store->count(); ++i)
            if (ScadaEngine *engine = m_store->at(i)->window.engine)
                list.append(engine);
        return list;
    };
    const auto alive = [](const QList<QPointer<ScadaEngine>> &list) {
        return int(std::count_if(list.begin(), list.end(),
                                 [](const QPointer<ScadaEngine> &e) { return !e.isNull(); }));
    };
    loadAll();
    const QList<QPointer<ScadaEngine>> old = engines();
    QVERIFY(old.size() > 1);
    m_store->clearTabs();
    QVERIFY(alive(old) > 0); // not all in one step

    if (midway == QLatin1String("store")) {
        delete m_store;
        m_store = nullptr;
        QCOMPARE(alive(old), 0);
        m_store = PageStore::instance(m_tabs, m_core);
        return;
    }
    loadAll();
    const QList<QPointer<ScadaEngine>> current = engines();
    QVERIFY(current.size() > 1);
    if (midway == QLatin1String("log out")) {
        m_store->clearTabs();
        QCOMPARE(m_store->count(), 0);
        QTRY_COMPARE(alive(old) + alive(current), 0);
        return;
    }
    QTRY_COMPARE(alive(old), 0);
    QCOMPARE(alive(current), current.size());
    QCOMPARE(m_store->count(), current.size());
    m_store->onRequest_change_screen(1 + 3);
    QVERIFY(m_store->currentTabWindow() && m_store->currentTabWindow()->scene);
}

void TstPageStore::pageFileLayersReachTheLayerList()
{
    loadAll();
    m_store->onRequest_change_screen(1 + 3);
    pWindowListItem_t *w = m_store->currentTabWindow();
    QStandardItemModel *layers = w->scene->getLayerManager()->model();
    QCOMPARE(layers->rowCount(), 1);
    QCOMPARE(layers->item(0)->text(), QStringLiteral("Pipes"));
    QCOMPARE(layers->item(0)->data(LayerManager::MaxZoomRole).toInt(), 200);
    // Set up from the page file: project page size and colour (no custom size).
    QCOMPARE(w->scene->sceneRect(), QRectF(0, 0, 1000, 500));
    QCOMPARE(w->scene->backgroundBrush().color(), QColor(QStringLiteral("#102030")));
}

void TstPageStore::pageAlarmsTravelAlongLinks()
{
    loadAll(); // ini order 1, 2, 5, 6, 7, 9
    m_store->getPageWithID(1)->pageData->linkedPageIds = {6};
    m_store->getPageWithID(6)->pageData->linkedPageIds = {42, 9}; // 42: no such page
    m_store->getPageWithID(9)->pageData->linkedPageIds = {1};     // a loop ends too
    const auto tag90 = [](const QList<int> &tags) {
        return tags.contains(90);
    };
    const auto flags = [this](int id) {
        const ScaFileData *d = m_store->getPageWithID(id)->pageData;
        return qMakePair(d->ownAlarm, d->linkedAlarm);
    };
    m_store->checkPageAlarms(tag90);
    QCOMPARE(flags(9), qMakePair(true, true));
    QCOMPARE(flags(6), qMakePair(false, true)); // 9 comes later in the list: still at once
    QCOMPARE(flags(1), qMakePair(false, true)); // through 6
    QCOMPARE(flags(2), qMakePair(false, false));
    // The alarm goes: the loop 1 -> 6 -> 9 -> 1 must not keep itself in alarm.
    m_store->checkPageAlarms([](const QList<int> &) { return false; });
    for (int id : {1, 6, 9})
        QCOMPARE(flags(id), qMakePair(false, false));
}

void TstPageStore::writeBigOverview(int texts)
{
    const PageFixture &p = projectPages().first();
    ScaFileData page;
    page.sceneData = headerOf(p);
    page.layers.append(LayerData{QStringLiteral("Pipes"), 3, true, -1, -1});
    for (int i = 0; i < texts; ++i) {
        auto *text = new TextItemLoadData_t;
        text->rootData = new RootScadaData;
        text->rootData->scadaItemType = SCADA_ITEM_TEXT;
        text->rootData->LayerId = 3;
        text->rootData->X = 10;
        text->rootData->Y = 10 + 12 * i;
        text->ItemText = i == 0 ? QStringLiteral("Level ${12}") : QStringLiteral("Text %1").arg(i);
        page.textItems.append(text);
    }
    auto *web = new WebFrameItemLoadData_t;
    web->rootData = new RootScadaData;
    web->rootData->X = 120;
    web->rootData->Y = 80;
    web->rootData->W = 200;
    web->rootData->H = 100;
    web->rootData->LayerId = 3;
    web->Weblink = QStringLiteral("about:blank");
    page.webFrameItems.append(web);
    QVERIFY(ScaFileProcessor::saveFileData(&page, m_folder + p.file));
    page.deleteAllItemRecords();
}

void TstPageStore::setTag(quint32 id, double value)
{
    pEtiketItem_t item;
    item.tagId = id;
    item.typeCode = 7;
    item.status = 0;
    const quint64 bits = qToBigEndian(*reinterpret_cast<const quint64 *>(&value));
    std::memcpy(item.rawValue, &bits, 8);
    Comm::instance()->on_comm_etiket_recv(item);
}

QStringList TstPageStore::textsOf(const pWindowListItem_t *w)
{
    QStringList texts;
    for (QGraphicsItem *item : w->scene->items(Qt::AscendingOrder)) {
        if (item->type() == TextItem::Type)
            texts << static_cast<TextItem *>(item)->noteText();
    }
    return texts;
}

void TstPageStore::revisitShowsFreshValues()
{
    writeBigOverview();
    loadAll();
    setTag(12, 7.5);
    m_store->onRequest_change_screen(1 + 3);
    pWindowListItem_t *overview = m_store->currentTabWindow();
    QVERIFY(textsOf(overview).contains(QStringLiteral("Level 7.5")));
    m_store->onRequest_change_screen(6 + 3);
    setTag(12, 9.25);
    m_store->onRequest_change_screen(1 + 3);
    // Built again from the page's records: the value of now, not of the last visit.
    const QStringList texts = textsOf(overview);
    QVERIFY2(texts.contains(QStringLiteral("Level 9.25")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(!texts.contains(QStringLiteral("Level 7.5")));
    writePageFile(projectPages().first());
}

// A page opened shows its first values when their answers come: its request
// leaves at the next polling run, up to a poll period after the page's first
// pass, so the answers may come after the page's first tick.
void TstPageStore::firstValuesShownWhenTheyComeAfterATick()
{
    writeBigOverview();
    loadAll();
    m_comm->forgetTagValues();
    m_store->onRequest_change_screen(1 + 3);
    pWindowListItem_t *overview = m_store->currentTabWindow();
    QVERIFY(overview && overview->engine);
    QVERIFY(textsOf(overview).contains(QStringLiteral("Level Loading..")));
    auto *tick = overview->engine->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(tick);
    tick->setInterval(3600 * 1000); // the test gives the ticks itself
    QVERIFY(QMetaObject::invokeMethod(tick, "timeout"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(textsOf(overview).contains(QStringLiteral("Level Loading..")));

    tvtest::answerTags(m_comm, {12}, 7.5);
    QTRY_VERIFY(textsOf(overview).contains(QStringLiteral("Level 7.5")));
    writePageFile(projectPages().first());
}

// A page's scrolling text shows the values of its tags and, while the page is
// shown, reads them again with its data timer every 3 s; the timer runs on while
// another page is shown.
void TstPageStore::scrollingTextShowsThePagesValues()
{
    const PageFixture &p = projectPages().first();
    ScaFileData page;
    page.sceneData = headerOf(p);
    page.sceneData.addScrollingText = true;
    page.sceneData.scrollingTexts = {{12, QStringLiteral("Level %g")}};
    auto *text = new TextItemLoadData_t;
    text->rootData = new RootScadaData;
    text->rootData->scadaItemType = SCADA_ITEM_TEXT;
    text->ItemText = QStringLiteral("Level ${12}");
    page.textItems.append(text);
    QVERIFY(ScaFileProcessor::saveFileData(&page, m_folder + p.file));
    page.deleteAllItemRecords();

    loadAll();
    m_tabs->show(); // the strip reads its values while it is on screen
    QVERIFY(QTest::qWaitForWindowExposed(m_tabs));
    setTag(12, 16.85);
    m_store->onRequest_change_screen(1 + 3);
    pWindowListItem_t *overview = m_store->currentTabWindow();
    ScrollText *strip = overview->scrollTextWidget;
    QVERIFY(strip);
    QVERIFY(strip->dataTimer()->isActive());
    QCOMPARE(strip->dataTimer()->interval(), 3000);
    const auto shown = [&](const QString &value) {
        const QString expected = QStringLiteral("Level ") + value;
        return textsOf(overview).contains(expected) && strip->text() == expected + QStringLiteral("    ");
    };
    QTRY_VERIFY(shown(QStringLiteral("16.85")));

    setTag(12, 17.4);
    emit m_comm->tagValuesReceived();
    QTRY_VERIFY(shown(QStringLiteral("17.4")));

    m_store->onRequest_change_screen(2 + 3);
    QVERIFY(!strip->isVisible());
    QVERIFY(strip->dataTimer()->isActive());
    setTag(12, 18.1);
    m_store->onRequest_change_screen(1 + 3);
    QTRY_VERIFY(shown(QStringLiteral("18.1")));
    writePageFile(p);
}

void TstPageStore::eventDuringBuild_data()
{
    // What the event loop runs while the overview's items are being built.
    QTest::addColumn<QString>("event");
    QTest::newRow("log out or reload unloads every page") << QStringLiteral("unload");
    QTest::newRow("another tab is chosen") << QStringLiteral("tab");
    QTest::newRow("the same page is asked for again") << QStringLiteral("same");
}

void TstPageStore::eventDuringBuild()
{
    QFETCH(QString, event);
    writeBigOverview();
    loadAll();
    m_store->onRequest_change_screen(6 + 3);
    ScadaPageData *overviewPage = m_store->getPageWithID(1);
    pWindowListItem_t *overview = &overviewPage->window;
    bool ran = false;
    QTimer::singleShot(0, this, [&] {
        ran = true;
        QVERIFY(overview->engine->isBuilding());
        if (event == QLatin1String("unload"))
            m_store->clearTabs();
        else if (event == QLatin1String("tab"))
            m_store->onRequest_change_screen(6 + 3);
        else
            m_store->onRequest_change_screen(1 + 3);
    });
    m_store->onRequest_change_screen(1 + 3); // under the sanitizer: no use of a freed page
    QVERIFY(ran);

    if (event == QLatin1String("unload")) {
        QCOMPARE(m_store->count(), 0);
        QVERIFY(!m_store->currentTabWindow());
        writePageFile(projectPages().first());
        return;
    }
    const int items = BigPageTexts + 1;
    if (event == QLatin1String("tab")) {
        // Left half-built: nothing of it stays, its engine is stopped.
        QCOMPARE(m_store->currentTabWindow()->pageId, 6);
        // Its items go once the build that was left has returned.
        QTRY_VERIFY(overview->scene->items().isEmpty());
        QVERIFY(!overview->objectsCreated);
        QVERIFY(!overview->engine->isRunning());
        QCOMPARE(m_store->backHistory(), (QList<int>{6, 1, 6}));
        QTest::qWait(ScadaEngine::UpdateIntervalMs + 100);
        QVERIFY(overview->scene->items().isEmpty());
        // The next visit shows the whole page.
        m_store->onRequest_change_screen(1 + 3);
    }
    QCOMPARE(m_store->currentTabWindow(), overview);
    QVERIFY(overview->objectsCreated);
    QVERIFY(overview->engine->isRunning());
    QCOMPARE(overview->scene->items().size(), items);
    QCOMPARE(overview->engine->textItems().size(), BigPageTexts);
    writePageFile(projectPages().first());
}

void TstPageStore::layerRowsFollowTheItems()
{
    writeBigOverview();
    loadAll();
    pWindowListItem_t *overview = &m_store->getPageWithID(1)->window;
    QStandardItemModel *layers = overview->scene->getLayerManager()->model();
    for (int visit = 0; visit < 3; ++visit) {
        m_store->onRequest_change_screen(1 + 3);
        QCOMPARE(layers->rowCount(), 1);
        QCOMPARE(layers->item(0)->rowCount(), 1); // the web frame, once per visit
        m_store->onRequest_change_screen(6 + 3);
        QCOMPARE(layers->item(0)->rowCount(), 0); // the items are gone, their rows too
    }
    writePageFile(projectPages().first());
}

void TstPageStore::webFrameStaysWherePagePutsIt()
{
    writeBigOverview();
    loadAll();
    m_store->onRequest_change_screen(1 + 3);
    pWindowListItem_t *overview = m_store->currentTabWindow();
    WebFrameItem *frame = overview->engine->webFrameItems().value(0);
    QVERIFY(frame);
    QCOMPARE(frame->pos(), QPointF(120, 80));
    frame->createView(); // as the first paint asks for it
    QVERIFY(frame->view());
    QCOMPARE(frame->pos(), QPointF(120, 80));
    QCOMPARE(frame->geometry(), QRectF(120, 80, 200, 100));
    writePageFile(projectPages().first());
}

// A reload retires a shown page of many items: its teardown runs over several
// steps, none deleting more than a bounded share of its items, while the new
// project's page stays as built; at the end nothing of the old page is left.
void TstPageStore::retiredBigPageGoesInBoundedSteps()
{
    const int texts = 6 * ScadaPageData::TeardownItemsPerStep;
    writeBigOverview(texts);
    loadAll();
    m_store->onRequest_change_screen(1 + 3);
    pWindowListItem_t *old = m_store->currentTabWindow();
    const QPointer<ScadaScene> scene = old->scene;
    const QPointer<ScadaView> view = old->view;
    const QPointer<ScadaEngine> engine = old->engine;
    QCOMPARE(scene->items().size(), texts + 1);

    // The old page's items left after each step of the deletion, and the shown page's.
    QList<int> left{scene->items().size()};
    QList<int> shownItems;
    vorn::core::TurnBudget::current().setLongStepHandler(0, [&](double, const char *name) {
        if (qstrcmp(name, "page deletion") != 0)
            return;
        left.append(scene ? scene->items().size() : 0);
        const pWindowListItem_t *shown = m_store->currentTabWindow();
        if (shown && shown != old && shown->scene)
            shownItems.append(shown->scene->items().size());
    });
    const auto forget = qScopeGuard([] { vorn::core::TurnBudget::current().setLongStepHandler(0, nullptr); });
    const OneStepPerTurn oneStep;
    m_store->clearTabs();
    loadAll();
    m_store->onRequest_change_screen(1 + 3);
    pWindowListItem_t *shown = m_store->currentTabWindow();
    QVERIFY(shown != old && shown->scene != scene);
    QTRY_VERIFY(!scene && !view && !engine);
    QCOMPARE(shown->scene->items().size(), texts + 1);

    int itemSteps = 0;
    for (int i = 1; i < left.size(); ++i) {
        const int deleted = left.at(i - 1) - left.at(i);
        QVERIFY2(deleted <= ScadaPageData::TeardownItemsPerStep,
                 qPrintable(QStringLiteral("step %1 deleted %2 items").arg(i).arg(deleted)));
        itemSteps += deleted > 0;
    }
    QVERIFY2(itemSteps >= 6, qPrintable(QStringLiteral("%1 steps deleted items").arg(itemSteps)));
    // The shown page is built meanwhile and loses nothing to the old one's teardown.
    QVERIFY(std::is_sorted(shownItems.begin(), shownItems.end()));
    QVERIFY(shown->scene->views().value(0) && shown->view->isVisibleTo(m_tabs));
    writePageFile(projectPages().first());
}

void TstPageStore::loginWithRoles(int roles)
{
    // The answer counts only for a login the connection asked for.
    m_comm->onFederateConnected();
    m_comm->onFederateAccepted();
    m_comm->authRequest(QStringLiteral("op"), QStringLiteral("pw"));
    vorn::ruvo::user::UserAuthAcceptMessage answer;
    answer.setAuthState(true);
    answer.setRoles(roles);
    answer.writeMessage();
    vorn::ruvo::msg::Message in;
    in.setBuffer(answer.getBuffer(), answer.getBufferSize());
    m_comm->onMessageReceived(in);
}

void TstPageStore::reportsTabHasItsIcon()
{
    // The program hands the page store its Reports tab.
    m_store->setReportsTabCreator([](QWidget *parent) { return new QWidget(parent); });
    loginWithRoles(1);
    loadAll();
    QVERIFY(m_store->reportsTabIndex() >= 0);
    const QIcon icon = m_tabs->tabBar()->tabIcon(m_store->reportsTabIndex());
    QVERIFY(!icon.pixmap(32, 32).isNull());
    loginWithRoles(0);
    m_store->setReportsTabCreator({});
}

// A report window built only when first needed: a query link selects its tab
// and reaches it all the same, and the store hands out the window itself.
void TstPageStore::reportQueryLinkReachesAWindowBuiltOnNeed()
{
    QStringList queries;
    QWidget *window = nullptr;
    m_store->setReportsTabCreator([&](QWidget *parent) -> QWidget * {
        return new LazyPage(
            [&](QWidget *holder) -> QWidget * {
                window = new QWidget(holder);
                connect(m_store, &PageStore::reportFilterRequested, window,
                        [&queries](const QString &text) { queries << text; });
                return window;
            },
            parent);
    });
    loginWithRoles(1);
    loadAll();
    QVERIFY(m_store->reportsTabIndex() >= 0);
    QVERIFY(!window);

    const QString link = QStringLiteral("{\"queryname\":\"daily\"}");
    m_store->onRequest_webLink(link);
    QCOMPARE(m_tabs->currentIndex(), m_store->reportsTabIndex());
    QVERIFY(window);
    QCOMPARE(queries, QStringList{link});
    QCOMPARE(m_store->reportsTabWidget(), window);
    loginWithRoles(0);
    m_store->setReportsTabCreator({});
}

// A page retired at a project reload may live on under a dialog opened from it:
// its query value text asks the server nothing more, neither at its period nor
// when a new login asks again what the lost connection ended.
void TstPageStore::retiredPageAsksNoMoreQueryValues()
{
    const PageFixture &p = projectPages().first();
    ScaFileData page;
    page.sceneData = headerOf(p);
    auto *dbq = new DbQueryTextItemLoadData_t;
    dbq->rootData = new RootScadaData;
    dbq->rootData->W = 120;
    dbq->rootData->H = 20;
    dbq->labelText = QStringLiteral("Flow %.1f");
    dbq->updateInterval = 1;
    dbq->reportTag = 12;
    page.dbqTextItems.append(dbq);
    QVERIFY(ScaFileProcessor::saveFileData(&page, m_folder + p.file));
    page.deleteAllItemRecords();
    const auto restore = qScopeGuard([this] { writePageFile(projectPages().first()); });

    int asked = 0;
    m_comm->setMessageTap([&asked](const vorn::ruvo::msg::Message &m) {
        asked += m.getMsgId() == vorn::ruvo::user::DbqTextRequestMessage::MessageId ? 1 : 0;
    });
    const auto untap = qScopeGuard([this] { m_comm->setMessageTap(nullptr); });
    fakeLoggedIn(m_comm); // whatever the tests before left
    loadAll();
    m_store->onRequest_change_screen(1 + 3);
    const QPointer<ScadaEngine> engine = m_store->getPageWithID(1)->window.engine;
    QVERIFY(engine);
    QTRY_COMPARE(engine->dbQueryTextItems().size(), 1);
    DbQueryTextItem *item = engine->dbQueryTextItems().first();
    // Its period shortened from a minute: the page is seen asking at every turn.
    item->repeatTimer()->setInterval(1);
    asked = 0;
    QTRY_VERIFY(asked > 1);

    NestedLoop::run(nullptr, nullptr, [&] {
        m_store->clearTabs(); // the reload; a dialog of the page still runs
        asked = 0;
        QTest::qWait(50);
        [&] {
            QVERIFY(engine);
            QCOMPARE(asked, 0);
            // The connection ends under its last query; the next login asks nothing for it.
            m_comm->setConState(E_CLINETSTATE_DISCONNECTED);
            emit m_comm->widgetValueFailed(item->transactionNo(),
                                           QStringLiteral("The connection ended before the answer came."));
            fakeLoggedIn(m_comm);
            QTest::qWait(50);
            QCOMPARE(asked, 0);
        }();
        return 0;
    });
}

QTEST_MAIN(TstPageStore)
#include "tst_pagestore.moc"
