/*
 * Keeps the project's pages, places them as tabs, linked pages or dialogs, and moves the operator
 * between them. Page records become ScadaPageData entries, and preloadPage() must give these their
 * widgets before populateTabs() can place them. A tab change leaves the old page and opens the new
 * one; a page file that is missing locally is requested, and onFileReady() repeats the opening.
 * Navigation, file replies and deferred clean-up all compare against m_currentWindow. Unloaded
 * pages leave m_pages at once but stay owned in m_retiredPages until they are deleted in slices.
 */
#include "pagestore.h"

#include "mappageview.h"
#include "pageitemfactory.h"
#include "pageresources.h"
#include "scadaengine.h"
#include "scadascene.h"
#include "sdialog.h"
#include "sharedicon.h"

#include "QorvexApi/slicing/workslicer.h"

#include "alarms/activealarmswidget.h"
#include "alarms/alarmhandler.h"
#include "alarms/alarmmonitor.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/projectsettings.h"
#include "items/stalelook.h"
#include "items/writerefusalnotice.h"
#include "pages/settingsfile/projectsettingsfile.h"
#include "projectfiles/imageguard.h"
#include "projectfiles/projectpath.h"
#include "texts/scrolltext.h"
#include "texts/webpage.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/lazypage.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/overlays.h"
#include "widgets/kit/pagewindows.h"
#include "widgets/kit/screenfit.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QWindow>
#include <QtMath>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Set by the first two-argument instance() call and cleared by the destructor, so a new store can
// be created after the tab widget has taken the old one down.
PageStore *s_store = nullptr;

const QString CheckedIcon = QStringLiteral(":/images/checked.png");
const QString AlarmIcon = QStringLiteral(":/images/alarm.png");
const QString WebIcon = QStringLiteral(":/images/web-icon.png");
const QString ReportsIcon = QStringLiteral(":/images/reports.png");

// Log text for the Back history, oldest id first: 3 and 7 give "Back history: 3,7".
QString historyText(const QList<int> &history)
{
    QStringList parts;
    for (int id : history)
        parts << QString::number(id);
    return QStringLiteral("Back history: ") + parts.join(QLatin1Char(','));
}

} // namespace

// Once a store exists the arguments are ignored. The tab widget becomes its QObject parent and so
// deletes it.
PageStore *PageStore::instance(FancyTabWidget *tabWidget, CoreApp *core)
{
    if (!s_store)
        s_store = new PageStore(tabWidget, core);
    return s_store;
}

// Can return null, because this form does not create the store.
PageStore *PageStore::instance()
{
    return s_store;
}

PageStore::PageStore(FancyTabWidget *tabWidget, CoreApp *core)
    : QObject(tabWidget)
    , m_core(core)
    , m_tabWidget(tabWidget)
{
    // Comes first because tabIcon() falls back to the built-in ":/images" icons.
    initPageResources();
    // Lets a QVariant that holds a QList<int> be streamed, which QSettings needs to store such a
    // value.
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
    // Without a core, m_comm stays unset too. Later code then works with roles and rights of 0,
    // empty icon names and captions, and drops file requests.
    if (m_core) {
        connect(m_core, &CoreApp::fileReady, this, &PageStore::onFileReady);
        connect(m_core, &CoreApp::fileFailed, this, &PageStore::onFileFailed);
        connect(m_core, &CoreApp::projectSettingsRead, this, &PageStore::readPreTabInfo);
        m_comm = Comm::instance();
        new WriteRefusalNotice(m_comm, this);
        // The stale look comes and goes at once, not at the next refresh.
        connect(m_comm, &Comm::valuesStaleChanged, this, &PageStore::repaintPages);
    }
    if (m_tabWidget)
        connect(m_tabWidget, &FancyTabWidget::currentChanged, this, &PageStore::tabIndexChanged);
    connect(AlarmHandler::instance(), &AlarmHandler::alarmStationRequested, this,
            &PageStore::onAlarmStationRequested);
    connect(&m_pageAlarmTimer, &QTimer::timeout, this, &PageStore::onCheckPageAlarms);
    m_pageAlarmTimer.start(PageAlarmCheckMs);
    m_pageDeletion = new vorn::core::WorkSlicer(
        "page deletion",
        [this] {
            if (m_pagesToDelete.isEmpty())
                return false;
            // One step works on the first page and returns true while that page has more to
            // release, so the same page comes up again. When it is done it leaves both lists
            // before the delete; otherwise the destructor, which deletes what is in
            // m_retiredPages, would meet it a second time.
            ScadaPageData *page = m_pagesToDelete.first();
            if (page->releaseDisplayObjectsStep())
                return true;
            m_pagesToDelete.removeFirst();
            m_retiredPages.removeOne(page);
            delete page;
            return !m_pagesToDelete.isEmpty();
        },
        this);
}

PageStore::~PageStore()
{
    qDeleteAll(m_pages);
    m_pages.clear();
    // This covers the pages waiting in m_pagesToDelete as well: clearTabs() enters a page in
    // m_retiredPages first, and the deletion step takes it out of both lists together.
    qDeleteAll(std::exchange(m_retiredPages, {}));
    // Requests without an answer are taken out of Comm before they are deleted, or its command
    // list would keep dangling pointers.
    if (m_comm) {
        for (CommandQueueItem *item : qAsConst(m_ownRequests))
            m_comm->removeCommand(item);
    }
    qDeleteAll(m_ownRequests);
    if (s_store == this)
        s_store = nullptr;
}

void PageStore::repaintPages()
{
    for (ScadaPageData *page : qAsConst(m_pages)) {
        // Map pages and pages not yet preloaded have no scene; the text band exists once
        // initPage() has found scrolling text.
        if (page->window.scene)
            StaleLook::refresh(page->window.scene);
        if (QWidget *band = page->window.scrollTextWidget)
            band->update();
    }
}

// A scene receives these menus in its constructor, so they have to be set before preloadPage()
// runs; scenes made earlier are not updated.
void PageStore::setContextMenus(QMenu *itemMenu, QMenu *sceneMenu)
{
    m_itemMenu = itemMenu;
    m_sceneMenu = sceneMenu;
}

QString PageStore::projectFolder() const
{
    return m_core ? m_core->projectFolder() : QString();
}

// Turns a name from the project into a local path. The result is empty without a project folder,
// for an empty name, and for a name that leads outside the folder, so callers test for empty
// before they touch the disk or request the file.
QString PageStore::projectFile(const QString &name) const
{
    const QString folder = projectFolder();
    if (folder.isEmpty() || name.isEmpty())
        return QString();
    const QString path = ProjectPath::resolveInside(folder, name);
    if (path.isEmpty())
        qWarning().noquote() << "Project file name refused, it leads outside the project folder:" << name;
    return QDir::toNativeSeparators(path);
}

// Page list.

bool PageStore::isPageAllowed(const SceneLoadData_t &header, int roles, qint64 rights, qint64 rights2)
{
    // Bit 1 of the roles opens a page whatever rights it asks for.
    if (roles & 2)
        return true;
    // The user must hold all the bits the page asks for, in both words. A page asking for 6 opens
    // for rights 14, as 6 & 14 is 6, but not for rights 4, as 6 & 4 is 4. A page asking for 0
    // opens for everyone.
    return (header.pageAccessRights & rights) == header.pageAccessRights &&
           (header.pageAccessRights2 & rights2) == header.pageAccessRights2;
}

bool PageStore::readPreTabInfo()
{
    const QList<PageRecord> records = ProjectSettingsFile::readPageRecords(projectFolder());
    int roles = 0;
    qint64 rights = 0;
    qint64 rights2 = 0;
    // With no Comm the roles and rights stay 0, which leaves the pages that ask for no rights.
    if (m_comm) {
        roles = m_comm->getRoles();
        rights = m_comm->getUserRight();
        rights2 = m_comm->getUserRight2();
    }
    buildPageList(records, roles, rights, rights2);
    return true;
}

// Makes one entry per permitted record, filled from the header alone. Widgets come with
// preloadPage() and the full page data with initPage(), so a long page list costs little here.
void PageStore::buildPageList(const QList<PageRecord> &records, int roles, qint64 rights, qint64 rights2)
{
    if (!m_pages.isEmpty()) {
        // A second read without an unload would show every page twice.
        qDebug("Page list read again: the loaded pages are unloaded first");
        clearTabs();
    }
    for (const PageRecord &record : records) {
        if (!isPageAllowed(record.header, roles, rights, rights2))
            continue;
        auto *page = new ScadaPageData(record.header);
        // The alarm check and its link search use these lists before a page has ever been opened,
        // so they come from the record and not from the page file.
        page->pageData->tagIdsInUse = record.tagIdsInUse;
        page->pageData->linkedPageIds = record.linkedPageIds;
        m_pages.append(page);
    }
}

// Creates the engine and either a map view or a scene with its view. A set engine marks the page
// as prepared, which makes a second call harmless. The page file is not read here; that waits for
// the first opening.
void PageStore::preloadPage(ScadaPageData *page, FancyTabWidget *tabWidget)
{
    if (!page)
        return;
    pWindowListItem_t &w = page->window;
    if (w.engine)
        return; // prepared already
    if (page->pageData->sceneData.geoView) {
        // A map page: the map view in the page area; its engine only reads the page file.
        if (MapPageView *map = createMapPageView(tabWidget)) {
            w.mapView = map;
            w.engine = new ScadaEngine(nullptr);
            connect(map, &MapPageView::screenRequested, this, &PageStore::onRequest_change_screen);
            return;
        }
    }
    // A map page also gets here when no map view could be created, and is then prepared like an
    // ordinary page.
    w.scene = new ScadaScene(m_itemMenu, m_sceneMenu, tabWidget);
    w.view = new ScadaView(tabWidget);
    w.engine = new ScadaEngine(w.scene);
    w.view->setScadaScene(w.scene);
    connect(w.engine, &ScadaEngine::objectsReady, w.view, &ScadaView::resetZoom);
    // A dialog page's view must not sit in the tab widget; it has no parent until setUpPopup()
    // puts it into its window.
    if (w.pageType == PageTypeDialog)
        w.view->setParent(nullptr);
}

// Copies the configured positions to the pages by page id. A page that is not listed keeps the
// position it had. The list itself is not rearranged until orderPages() sorts it, so both have to
// run before populateTabs().
void PageStore::setOrderData()
{
    if (!m_core)
        return;
    const QList<PageOrderData> order = m_core->proInfo().PageOrder;
    for (const PageOrderData &entry : order) {
        for (ScadaPageData *page : qAsConst(m_pages)) {
            if (page->window.pageId == entry.PageId)
                page->window.orderPosition = entry.Position;
        }
    }
}

void PageStore::orderPages()
{
    // Stable: equal positions keep their ini order.
    std::stable_sort(m_pages.begin(), m_pages.end(), [](const ScadaPageData *a, const ScadaPageData *b) {
        return a->window.orderPosition < b->window.orderPosition;
    });
}

QIcon PageStore::tabIcon(const QString &iconName, const QString &builtIn, int tabIndex)
{
    // A hundred tabs mostly show the same built-in icon: it is read once.
    if (iconName.isEmpty())
        return sharedIcon(builtIn);
    // Three outcomes: a file that is present and acceptable is used, a missing one is requested
    // under this tab index so that onFileReady() can replace the icon later, and a refused name or
    // image leaves the built-in icon.
    const QString path = projectFile(iconName);
    if (!path.isEmpty() && QFileInfo::exists(path))
        return ImageGuard::acceptable(path) ? QIcon(path) : sharedIcon(builtIn);
    if (!path.isEmpty())
        queuePageIconUpdate(tabIndex, iconName);
    return sharedIcon(builtIn);
}

// Inserts the tabs in a fixed order and records each index. With three tab pages these get 0 to 2,
// Alarms 3, the web view 4 and Reports 5; linked pages follow from 6, or from 5 when there is no
// Reports tab. Returns the first tab page's window, or null if there is none. The pointer refers
// into the page record and ends with it.
pWindowListItem_t *PageStore::populateTabs()
{
    if (!m_tabWidget)
        return nullptr;
    int t = 0;
    pWindowListItem_t *first = nullptr;
    for (ScadaPageData *page : qAsConst(m_pages)) {
        pWindowListItem_t &w = page->window;
        // Pages that were not preloaded have no widget; skipping them without counting keeps the
        // indexes free of gaps.
        if (w.pageType != PageTypeTab || !w.pageWidget())
            continue;
        // The part after the last slash is shown: "Plant/Boiler" becomes "Boiler".
        const QString caption = w.pageName.split(QLatin1Char('/')).last();
        const QIcon icon = tabIcon(w.icon, CheckedIcon, t);
        m_tabWidget->insertTab(t, w.pageWidget(), icon, caption);
        m_tabWidget->setTabToolTip(t, caption);
        w.tabIndex = t;
        m_tabWidget->setTabEnabled(t, true);
        if (t == 0)
            first = &w;
        ++t;
    }

    // Alarms.
    AlarmMonitor *monitor = AlarmMonitor::instance();
    monitor->setParent(m_tabWidget);
    const QString alarmsIconName = m_comm ? m_comm->getClientAlarmsIcon() : QString();
    const QString alarmsText = m_comm ? m_comm->getClientAlarmsText() : QString();
    m_tabWidget->insertTab(t, monitor, tabIcon(alarmsIconName, AlarmIcon, t), alarmsText);
    monitor->aalarmsWidget()->setHiddenColumns(ProjectSettings::instance()->hiddenPagesForAlarmMonitor());
    // The monitor is one shared instance, used again by the next populateTabs(). A plain connect
    // would then add a second connection, and one Back click would go back two steps.
    connect(monitor, &AlarmMonitor::navigateToBack, this, &PageStore::onBackActionTriggered,
            Qt::UniqueConnection);
    m_tabWidget->setTabEnabled(t, true);
    m_alarmsTabIndex = t;

    // Web view.
    m_webPage = new WebPage(m_tabWidget);
    m_webPage->setHomePage(ProjectSettings::instance()->webHomePage());
    m_webPage->setViewHidden(true);
    const QString webIconName = m_comm ? m_comm->getClientWebviewIcon() : QString();
    const QString webText = m_comm ? m_comm->getClientWebviewText() : QString();
    m_tabWidget->insertTab(t + 1, m_webPage, tabIcon(webIconName, WebIcon, t + 1), webText);
    m_tabWidget->setTabEnabled(t + 1, true);
    m_webViewTabIndex = t + 1;

    int next = t + 2;
    // Reports: only for users whose roles carry bit 0.
    const int roles = m_comm ? m_comm->getRoles() : 0;
    // The creator is called last in this chain, so it does not run for a user without the role.
    QWidget *reports =
        (roles & 1) && m_core && m_reportsTabCreator ? m_reportsTabCreator(m_tabWidget) : nullptr;
    if (reports) {
        m_reportWidget = reports;
        const QString reportsIconName = m_comm ? m_comm->getClientReportsIcon() : QString();
        const QString reportsText = m_comm ? m_comm->getClientReportsText() : QString();
        m_tabWidget->insertTab(next, m_reportWidget, tabIcon(reportsIconName, ReportsIcon, next),
                               reportsText);
        m_tabWidget->setTabEnabled(next, true);
        m_reportsTabIndex = next;
        ++next;
    }

    for (ScadaPageData *page : qAsConst(m_pages)) {
        pWindowListItem_t &w = page->window;
        if (w.pageType != PageTypeLinked || !w.pageWidget())
            continue;
        // Linked pages take an index of their own from the same count, so getPageAtIndex() finds
        // them just as it finds tabs.
        m_tabWidget->insertLinkedPage(next, w.pageWidget());
        w.tabIndex = next;
        ++next;
    }
    return first;
}

// Unloads the project in two stages. Tabs, requests, history and current page are let go right
// away; the page objects are deleted later, because a dialog or menu opened from one of them may
// still be on the call stack.
void PageStore::clearTabs()
{
    if (m_tabWidget)
        m_tabWidget->clearTabs();
    // The pages leave the store at once, so a new project loads beside them;
    // their objects go once no dialog or menu opened from them still runs.
    const QList<ScadaPageData *> retired = std::exchange(m_pages, {});
    // Windows the pages opened beside the main window go with them.
    PageWindows::closeAll();
    // Requests are detached first, so that a file arriving between now and the deletion cannot
    // reach a retired page.
    for (ScadaPageData *page : retired) {
        forgetRequestsFor(page);
        retirePage(page);
    }
    m_currentWindow = nullptr;
    m_currentPage = nullptr;
    m_nav = Navigation();
    // Held through QPointer: the widget may be destroyed by its parent before the postponed
    // clean-up runs, and the pointer then reads null.
    const QPointer<QWidget> webPage = std::exchange(m_webPage, nullptr);
    const QPointer<QWidget> reports = std::exchange(m_reportWidget, nullptr);
    m_reportsTabIndex = -1;
    // Keeps the pages owned while they wait. If the store is destroyed before the clean-up below
    // has run, its destructor still finds and deletes them here.
    m_retiredPages += retired;
    NestedLoop::tearDown(this, [this, retired, webPage, reports] {
        m_pagesToDelete += retired;
        m_pageDeletion->run();
        if (webPage)
            webPage->deleteLater();
        if (reports)
            reports->deleteLater();
    });
}

// Stops the page's engine and hides its widgets without deleting anything. The record keeps the
// widgets, and the deletion step releases them later.
void PageStore::retirePage(ScadaPageData *page)
{
    pWindowListItem_t &w = page->window;
    if (w.engine)
        w.engine->retire();
    // Owned by the record alone from now on: the windows they sat in may go first.
    for (QWidget *widget : {w.pageWidget(), static_cast<QWidget *>(w.popup)}) {
        if (!widget)
            continue;
        widget->hide();
        // A set-up dialog page's view stays in its popup window.
        if (!(w.popup && widget != w.popup && w.popup->isAncestorOf(widget)))
            widget->setParent(nullptr);
    }
}

void PageStore::forgetRequestsFor(ScadaPageData *page)
{
    // A page file or background that arrives after its page went applies to nothing.
    for (CommandQueueItem *item : qAsConst(m_ownRequests)) {
        // The item itself stays queued, so the answer is still matched and ended; the null page
        // tells onFileReady() to do nothing else with it.
        if (item->page == page)
            item->page = nullptr;
    }
}

ScadaPageData *PageStore::getPageWithID(int id) const
{
    for (ScadaPageData *page : m_pages) {
        if (page->window.pageId == id)
            return page;
    }
    return nullptr;
}

ScadaPageData *PageStore::getPageAtIndex(int tabIndex) const
{
    for (ScadaPageData *page : m_pages) {
        // The test for a negative index keeps a caller's -1 from matching a page that has not been
        // placed and may hold the same value.
        if (page->window.tabIndex == tabIndex && tabIndex >= 0)
            return page;
    }
    return nullptr;
}

pWindowListItem_t *PageStore::getTabAtIndex(int tabIndex) const
{
    ScadaPageData *page = getPageAtIndex(tabIndex);
    return page ? &page->window : nullptr;
}

// When the Reports tab is a LazyPage this looks through to its content; any other widget is
// returned as it is.
QWidget *PageStore::reportsTabWidget() const
{
    if (auto *page = qobject_cast<LazyPage *>(m_reportWidget))
        return page->content();
    return m_reportWidget;
}

void PageStore::openReportsPage()
{
    if (m_reportsTabIndex >= 0 && m_tabWidget)
        m_tabWidget->setCurrentIndex(m_reportsTabIndex);
}

// A cached page keeps its items when the operator leaves it, see leaveCurrentPage(). Adding the
// same page twice enters it twice; removal takes out all its entries.
void PageStore::addCurrentPageToCache()
{
    if (m_currentWindow)
        m_cacheList.append(m_currentWindow->pageId);
}

void PageStore::removeCurrentPageFromCache()
{
    if (m_currentWindow)
        m_cacheList.removeAll(m_currentWindow->pageId);
}

// Navigation.

void PageStore::onRequest_change_screen(int screen)
{
    // Callers send the page id plus ScreenOffset, and the offset comes off here. Code in this
    // class that wants a page shown has to add it first.
    const int id = screen - ScreenOffset;
    qDebug().noquote() << "Request pageID: " << id;
    ScadaPageData *page = getPageWithID(id);
    // The history holds the Alarms tab under its tab index, since it has no page id, so a Back
    // step to it arrives here with that index as the id.
    if (id == m_alarmsTabIndex && m_tabWidget)
        m_tabWidget->setCurrentIndex(m_alarmsTabIndex);
    if (!page || !m_tabWidget)
        return;
    switch (page->window.pageType) {
    case PageTypeTab:
        m_tabWidget->setCurrentIndex(page->window.tabIndex);
        break;
    case PageTypeDialog:
        openDialogWindow(page);
        break;
    case PageTypeLinked:
        // Linked pages are switched by their own call, not by setCurrentIndex(), and just when
        // populateTabs() has placed them.
        if (page->window.tabIndex >= 0)
            m_tabWidget->setCurrentPageLinkIndex(page->window.tabIndex);
        break;
    default:
        break;
    }
}

// Sorts a link by how it starts. An opening brace means a report filter, ":Reports", ":Alarms" and
// ":Back" are internal targets, and everything else goes to the web page.
void PageStore::onRequest_webLink(const QString &link)
{
    if (link.startsWith(QLatin1Char('{')) || link.startsWith(QLatin1String(":Reports"))) {
        openReportsPage();
        // Looked up after the Reports tab has been opened. The filter is sent when there is a
        // report widget at that point; a plain ":Reports" link opens the tab without one.
        if (reportsTabWidget() && link.startsWith(QLatin1Char('{')))
            emit reportFilterRequested(link);
        return;
    }
    if (link.startsWith(QLatin1String(":Alarms"))) {
        if (m_tabWidget && m_alarmsTabIndex >= 0)
            m_tabWidget->setCurrentIndex(m_alarmsTabIndex);
        return;
    }
    if (link.startsWith(QLatin1String(":Back"))) {
        onBackActionTriggered();
        return;
    }
    if (!m_webPage || !m_tabWidget)
        return;
    // The link is handed over before the tab changes, because the tab change reaches
    // openedByOperator(), which starts the browser engine without a link.
    m_webPage->setViewHidden(false);
    m_webPage->setRequestPage(link);
    m_webPage->goRequestPage();
    m_tabWidget->setCurrentIndex(m_webViewTabIndex);
}

void PageStore::onBackActionTriggered()
{
    qDebug().noquote() << historyText(m_nav.backHistory);
    // The last entry is the page on show, so a step back needs at least two. With 3,7,5 the 5 is
    // dropped and 7 is opened; 7 stays as the new last entry, and backFlag stops appendHistory()
    // from adding it again.
    if (m_nav.backHistory.size() < 2)
        return;
    m_nav.backHistory.removeLast();
    m_nav.backFlag = true;
    onRequest_change_screen(m_nav.backHistory.last() + ScreenOffset);
    // The tab change has taken the flag; a step that showed nothing must not
    // keep the next page the operator opens out of the history.
    m_nav.backFlag = false;
}

// Puts the current page to rest: hides its map or busy indicator, saves zoom and centre for
// applyPageScale(), and pauses the engine. A page outside the cache also loses its items. It works
// on m_currentWindow, so it must run before that pointer moves to the next page.
void PageStore::leaveCurrentPage()
{
    pWindowListItem_t *w = m_currentWindow;
    if (!w)
        return;
    if (auto *map = qobject_cast<MapPageView *>(w->mapView))
        map->setViewHidden(true);
    // Whatever the page waited for (its file, its build), it waits unseen no
    // more: shown again, it builds from the saved file or asks again.
    if (w->view)
        w->view->stopAndHideAnimation();
    if ((w->pageType == PageTypeTab || w->pageType == PageTypeLinked) && w->scene && w->view) {
        double level = 1.0;
        QPointF center;
        w->view->getScaleFactAndCenter(level, center);
        ProjectSettings::instance()->writePageSettings(w->pageId, QStringLiteral("ZoomLevel"), level);
        ProjectSettings::instance()->writePageSettings(w->pageId, QStringLiteral("ZoomCenter"), center);
        if (w->engine) {
            w->engine->pause();
            // A page left before its build finished is never kept half-built.
            if (!isPageCached(w->pageId) || w->engine->isBuilding())
                evictPage(w);
        }
    }
}

// Removes a page's items but keeps its parsed file. With objectsCreated false and initialised
// still true, the next opening builds the items again without reading the file.
void PageStore::evictPage(pWindowListItem_t *w)
{
    // Items whose dialog or menu still runs stay until it has returned; a
    // page opened again meanwhile keeps them.
    auto waited = std::make_shared<bool>(false);
    // A build under way waits for nothing more: its items go with the rest.
    if (w->engine->isBuilding())
        w->engine->abandonBuild();
    NestedLoop::tearDown(w->engine, [this, w, waited] {
        // When nothing blocks, this runs at once, while m_currentWindow still points to the page
        // being left. The waited flag tells that case from a postponed run, where the same match
        // means the operator has come back and the items must stay.
        if (*waited && m_currentWindow == w)
            return;
        w->engine->clearAllObjects();
        w->objectsCreated = false;
    });
    *waited = true;
}

// The pointer is cleared between leaving and loading because loadPageAtIndex() sets it for pages
// alone. On the Alarms or web tab it would otherwise still name the page just left.
void PageStore::tabIndexChanged(int index)
{
    leaveCurrentPage();
    m_currentWindow = nullptr;
    loadPageAtIndex(index);
}

// Uses up backFlag: the page shown by a Back step is already the last entry, so it is not added
// again.
void PageStore::appendHistory(int id)
{
    if (m_nav.backFlag)
        m_nav.backFlag = false;
    else
        m_nav.backHistory.append(id);
}

// Makes the tab's page current, enters it in the history and opens it. The Alarms tab is entered
// by its index, and the web tab is not entered at all.
void PageStore::loadPageAtIndex(int index)
{
    m_currentPage = getPageAtIndex(index);
    if (m_currentPage) {
        m_currentWindow = &m_currentPage->window;
        m_nav.lastValidPageId = m_currentWindow->pageId;
        appendHistory(m_currentWindow->pageId);
        ProjectSettings::instance()->setLatestVisitedPageId(m_currentWindow->pageId);
        openCurrentTabPage();
        qDebug().noquote() << historyText(m_nav.backHistory);
    } else if (index == m_alarmsTabIndex) {
        m_nav.lastValidPageId = index;
        appendHistory(index);
        qDebug().noquote() << historyText(m_nav.backHistory);
    } else if (index == m_webViewTabIndex && m_webPage) {
        // Chosen, not shown in passing: only this starts the browser engine
        // without a link.
        m_webPage->openedByOperator();
    }
}

// The caller owns the returned bytes. Null means the file could not be opened; an empty file gives
// an empty array instead.
QByteArray *PageStore::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return new QByteArray(file.readAll());
}

// Brings the current page on screen from whatever state it is in. Without a local file it sends a
// request and is called again from onFileReady(). With one it parses the file on first opening,
// builds the items if they are missing, then restores the zoom and resumes the engine. Repeated
// calls skip the steps already done.
void PageStore::openCurrentTabPage()
{
    pWindowListItem_t *w = m_currentWindow;
    if (!w)
        return;
    if (w->view)
        w->view->showAndStartAnimation();
    const QString path = projectFile(w->relativePath);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        ScadaPageData *page = m_currentPage;
        if (!w->initialised && page) {
            delete page->fileBytes;
            page->fileBytes = readFile(path);
            initPage(page);
        }
        if (w->initialised) {
            if (!w->objectsCreated) {
                // The build runs the event loop: the page may be left or
                // unloaded meanwhile, and then whoever did so takes over.
                if (w->view && w->engine && !w->engine->scadaengine_createObjects())
                    return;
                // The band is fitted again once the build has succeeded; initPage() created it
                // before the items existed.
                if (w->scrollTextWidget)
                    w->scrollTextWidget->updateWidgetGeometry();
                w->objectsCreated = true;
            }
            // Has to follow the build: objectsReady resets the view's zoom, which would undo a
            // saved zoom applied earlier.
            applyPageScale();
            if (w->view)
                w->view->stopAndHideAnimation();
            // Counterpart of the pause() in leaveCurrentPage().
            if (w->engine)
                w->engine->resume();
            if (auto *map = qobject_cast<MapPageView *>(w->mapView); map && page) {
                const SceneLoadData_t &scene = page->pageData->sceneData;
                map->setViewHidden(false);
                map->setMapCenterPos(scene.geoCenterPos);
                map->loadHtml();
                map->loadGeoData(scene.geoData);
            }
            emit tabChanged(w->pageId);
        } else if (w->view) {
            w->view->stopAndHideAnimation(); // unreadable page file: shown empty
        }
    } else if (!path.isEmpty()) {
        // Shown with the busy indicator until the file has arrived.
        queuePageDataRequest(w->tabIndex, w->relativePath);
    } else if (w->view) {
        w->view->stopAndHideAnimation(); // a name outside the project folder: nothing will come
    }
    refreshMainWindow();
}

// repaint() paints immediately, whereas update() waits for the event loop.
void PageStore::refreshMainWindow()
{
    if (!m_tabWidget)
        return;
    QWidget *window = m_tabWidget->window();
    window->updateGeometry();
    window->update();
    window->repaint();
}

// Parses the page file and copies its settings into the window record. The initialised flag is set
// at the very end, so after a failed read the next opening tries again. A map page has neither
// scene nor view and passes over the sizing, popup and background steps.
void PageStore::initPage(ScadaPageData *page)
{
    pWindowListItem_t &w = page->window;
    if (!w.engine || !page->fileBytes)
        return;
    ScaFileData *parsed = w.engine->scadaengine_readFile(page->fileBytes);
    if (!parsed) {
        // The header-only page data stays; the page shows empty.
        qWarning().noquote() << "Page file could not be read:" << w.relativePath;
        return;
    }
    // These values are copied out first because deletePageData() frees the object that holds them.
    // Without them the page would drop out of the alarm check.
    const QList<int> tagIds = page->pageData->tagIdsInUse;
    const QList<int> linkedIds = page->pageData->linkedPageIds;
    const bool ownAlarm = page->pageData->ownAlarm;
    const bool linkedAlarm = page->pageData->linkedAlarm;
    page->deletePageData();
    page->pageData = parsed;
    parsed->tagIdsInUse = tagIds;
    parsed->linkedPageIds = linkedIds;
    parsed->ownAlarm = ownAlarm;
    parsed->linkedAlarm = linkedAlarm;

    const SceneLoadData_t &s = parsed->sceneData;
    w.customPageSize = s.customPageSize;
    w.scaleType = s.scaleToWindow;
    w.pageSize = s.pageGeometry;
    w.bgImage = s.pageBgImage;
    w.scrollingText = s.addScrollingText;
    w.scrollingTexts = s.scrollingTexts;
    w.pageType = s.pageType;
    w.pageId = s.pageID;
    w.pageName = s.pageName;
    w.icon = s.pageIcon;
    w.accessRights = s.pageAccessRights;
    w.accessRights2 = s.pageAccessRights2;
    if (m_core)
        w.bgColor = m_core->proInfo().BG_COLOR;

    if (w.scrollingText && w.view) {
        w.scrollTextWidget = new ScrollText(w.view);
        w.scrollTextWidget->show();
        w.scrollTextWidget->setScrollingTextList(w.scrollingTexts);
    }

    if (w.pageType == PageTypeTab || w.pageType == PageTypeLinked) {
        QSize size = w.pageSize;
        // The project's page size applies unless the page sets its own: with a project size of
        // 1920 by 1080, a page of 800 by 600 without customPageSize gets a scene of 1920 by 1080.
        if (!w.customPageSize && m_core)
            size = QSize(m_core->proInfo().SizeW, m_core->proInfo().SizeH);
        if (w.scene) {
            w.scene->setSceneRect(0, 0, size.width(), size.height());
            scaleView(&w, ScaleOwn);
        }
    } else if (w.pageType == PageTypeDialog && w.view) {
        setUpPopup(page);
    }

    if (w.scene)
        applyBackground(page);

    connect(w.engine, &ScadaEngine::request_screen_change, this, &PageStore::onRequest_change_screen,
            Qt::UniqueConnection);
    connect(w.engine, &ScadaEngine::request_weblink_open, this, &PageStore::onRequest_webLink,
            Qt::UniqueConnection);
    w.initialised = true;
}

// Moves the view of a dialog page into a hidden window of its own. The scene takes the page's own
// size, not the project's. openDialogWindow() treats a missing popup as nothing to show, so this
// has to run before a dialog can open.
void PageStore::setUpPopup(ScadaPageData *page)
{
    pWindowListItem_t &w = page->window;
    auto *popup = new SDialog(m_tabWidget ? m_tabWidget->window() : nullptr);
    popup->setWindowTitle(w.pageName);
    popup->setEngine(w.engine);
    w.view->setParent(popup);
    popup->setView(w.view);
    auto *layout = new QGridLayout(popup);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(0);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(w.view, 0, 0);
    w.popup = popup;
    if (w.scene)
        w.scene->setSceneRect(0, 0, w.pageSize.width(), w.pageSize.height());
    popup->hide();
}

// Sets the picture if the file is there. If it is not, the page gets its plain colour and the file
// is requested; onFileReady() then calls this again. When the request fails, the colour simply
// stays.
void PageStore::applyBackground(ScadaPageData *page)
{
    pWindowListItem_t &w = page->window;
    if (!w.scene)
        return;
    if (!w.bgImage.isEmpty()) {
        const QString path = projectFile(w.bgImage);
        if (!path.isEmpty() && QFileInfo(path).isFile() && w.view) {
            w.view->setBgim(ImageGuard::pixmap(path));
            // One step out and in repaints with the picture.
            w.view->zoomOut(QPoint(0, 0));
            w.view->zoomIn(QPoint(0, 0));
            return;
        }
        w.scene->setBackgroundBrush(QBrush(w.bgColor, Qt::SolidPattern));
        if (!path.isEmpty())
            queuePageDataRequest(page, w.bgImage, CMD_BACKGROUND_IMAGE);
        return;
    }
    w.scene->setBackgroundBrush(QBrush(w.bgColor, Qt::SolidPattern));
}

// A set applyOwnScale makes the page use its configured scaling for one opening, and the flag is
// then cleared. Otherwise the zoom and centre saved by leaveCurrentPage() are restored.
void PageStore::applyPageScale()
{
    pWindowListItem_t *w = m_currentWindow;
    if (!w)
        return;
    if (w->applyOwnScale) {
        if (w->view)
            scaleView(w, ScaleOwn);
        w->applyOwnScale = false;
        return;
    }
    if (!w->view)
        return;
    QVariant level;
    QVariant center;
    ProjectSettings::instance()->readPageSettings(w->pageId, QStringLiteral("ZoomLevel"), level);
    ProjectSettings::instance()->readPageSettings(w->pageId, QStringLiteral("ZoomCenter"), center);
    double factor = level.toDouble();
    // Written as a negated comparison so that NaN is caught too, since NaN > 0 is false. A setting
    // that was never saved converts to 0 and ends up at 1.0.
    if (!(factor > 0.0) || !qIsFinite(factor)) {
        // A missing or broken setting would make the page vanish or flip.
        factor = 1.0;
    }
    w->view->setScaleFact(factor, center.toPointF());
}

// Fits the page into its view by height, width or both. For a view of 1600 by 900 and a scene of
// 800 by 600 the factors are 2.0 and 1.5; ScaleWhole takes the smaller one and sets 1.49, just
// under the exact fit.
void PageStore::scaleView(pWindowListItem_t *window, ScaleType type)
{
    if (!window || !window->view || !window->view->scene())
        return;
    ScadaView *view = window->view;
    // ScaleOwn stands for the scaling stored with the page; any other type overrides it.
    int t = type == ScaleOwn ? window->scaleType : type;
    const QRectF rect = view->scene()->sceneRect();
    double widthFactor = view->frameGeometry().width() / rect.width();
    double heightFactor = view->frameGeometry().height() / rect.height();
    // Zero divided by zero, from a view and a scene that both have no width yet, gives NaN.
    if (qIsNaN(widthFactor))
        widthFactor = 1.0;
    if (qIsNaN(heightFactor))
        heightFactor = 1.0;
    double factor;
    switch (t) {
    case ScaleHeight:
        factor = heightFactor;
        break;
    case ScaleWidth:
        factor = widthFactor;
        break;
    case ScaleWhole:
        factor = qMin(widthFactor, heightFactor);
        break;
    default: {
        // Other scale types leave the zoom as it is and move both scroll bars to the middle of
        // their range: 0 to 300 gives 150.
        QScrollBar *h = view->horizontalScrollBar();
        QScrollBar *v = view->verticalScrollBar();
        h->setValue((h->minimum() + h->maximum()) / 2);
        v->setValue((v->minimum() + v->maximum()) / 2);
        h->update();
        v->update();
        return;
    }
    }
    view->resetZoom();
    view->setScaleFact(factor - 0.01, QPointF(0, 0));
    view->update();
}

// Sizes and centres a dialog window. A page of 800 by 600 in a view with a one-pixel frame needs 2
// * 1 + 4 = 6 more each way, so 806 by 606, cut down if the screen has less room.
void PageStore::placePopup(SDialog *popup, const QSize &pageSize)
{
    QWidget *main = m_tabWidget ? m_tabWidget->window() : nullptr;
    QScreen *screen =
        main && main->windowHandle() ? main->windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The page at its own size inside the view's frame (and the two-pixel
    // margin a fitted view keeps), as far as the screen allows; the title
    // bar and border are known once the window has been shown.
    const int chrome = popup->view() ? 2 * popup->view()->frameWidth() + 4 : 0;
    QSize decoration = popup->frameGeometry().size() - popup->geometry().size();
    // Before the first show the frame and the content have equal size, so the style's title bar
    // height serves as an estimate. openDialogWindow() calls this again after show() with the real
    // values.
    if (decoration.isNull())
        decoration = QSize(0, popup->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize size = (pageSize + QSize(chrome, chrome)).boundedTo(area.size() - decoration);
    popup->resize(size);
    // Over the main window, within the screen.
    QRect frame(QPoint(0, 0), size + decoration);
    frame.moveCenter(main && main->isVisible() ? main->frameGeometry().center() : area.center());
    // move() positions the window including its frame, which is why the rectangle contains the
    // decoration although resize() above does not.
    popup->move(fittedToScreen(frame, area).topLeft());
}

// Opens a dialog page, or requests its file and returns; onFileReady() then calls this again. The
// current tab page stays current and the history is not touched. Unlike a tab page, a dialog does
// not look at objectsCreated but asks the engine to build at each opening.
void PageStore::openDialogWindow(ScadaPageData *page)
{
    if (!page)
        return;
    pWindowListItem_t &w = page->window;
    const QString path = projectFile(page->filePath);
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        queuePageDataRequest(page, page->filePath, CMD_DIALOG_PAGE_FILE);
        return;
    }
    if (!w.initialised) {
        delete page->fileBytes;
        page->fileBytes = readFile(path);
        initPage(page);
    }
    if (!w.popup || !w.engine)
        return; // unreadable page file or not a dialog page: nothing to show
    placePopup(w.popup, w.pageSize);
    if (!w.engine->scadaengine_createObjects())
        return; // closed or unloaded while it was built
    // In front of the main window, which the click that opened it may have
    // raised; placed again once its frame is known.
    w.popup->show();
    placePopup(w.popup, w.pageSize);
    w.popup->raise();
    w.popup->activateWindow();
}

// File requests.

void PageStore::sendFileRequest(CommandQueueItem *item, const QString &fileName)
{
    if (!m_comm) {
        delete item;
        return;
    }
    // The number is set and the item queued before the file is asked for, because onFileReady()
    // finds the request by this number. sendFileRequest() takes over the item: it is deleted here
    // without a Comm, and otherwise by endRequest() or the destructor.
    item->transactionNo = CoreApp::getRandomNumber();
    m_ownRequests.append(item);
    m_comm->appendCommand(item);
    m_comm->requestFile(item->transactionNo, fileName);
}

void PageStore::queuePageIconUpdate(int tabIndex, const QString &iconName)
{
    auto *item = new CommandQueueItem;
    item->type = CMD_TAB_ICON;
    item->tabIndex = tabIndex;
    sendFileRequest(item, iconName);
}

void PageStore::queuePageDataRequest(int tabIndex, const QString &relativePath)
{
    auto *item = new CommandQueueItem;
    item->type = CMD_TAB_PAGE_FILE;
    item->tabIndex = tabIndex;
    sendFileRequest(item, relativePath);
}

// Ties the request to a page, not a tab index, as a dialog has no tab. The pointer stays usable
// because forgetRequestsFor() clears it when the page is unloaded.
void PageStore::queuePageDataRequest(ScadaPageData *page, const QString &fileName, CmdRequestType type)
{
    auto *item = new CommandQueueItem;
    item->type = type;
    item->page = page;
    sendFileRequest(item, fileName);
}

// Matches an arrived file with its request and repeats the step that was waiting for it. A
// transfer without a request is dropped from the list. The transfer's slot is removed last, after
// the handler has run.
void PageStore::onFileReady(qint64 transactionNo)
{
    if (!m_comm)
        return;
    QList<FileReceiveSlot> &transfers = m_comm->fileReceiveBuffer();
    int transfer = -1;
    for (int i = 0; i < transfers.size(); ++i) {
        if (transfers.at(i).transactionNo == transactionNo) {
            transfer = i;
            break;
        }
    }
    if (transfer < 0)
        return;
    // Taken as a copy, since the handlers may alter the list the slot lives in.
    const QString fileName = transfers.at(transfer).fileName;
    CommandQueueItem *command = requestOf(transactionNo);
    if (!command) {
        transfers.removeAt(transfer);
        return;
    }
    switch (command->type) {
    case CMD_TAB_ICON: {
        const QString path = projectFile(fileName);
        if (m_tabWidget && !path.isEmpty()) {
            m_tabWidget->updateTabIcon(command->tabIndex,
                                       ImageGuard::acceptable(path) ? QIcon(path) : QIcon());
            m_tabWidget->repaint();
        }
        break;
    }
    case CMD_TAB_PAGE_FILE:
        // If the operator has moved to another tab, nothing is opened now; the file is on disk and
        // is used when that tab is next chosen.
        if (!m_currentWindow || m_currentWindow->tabIndex == command->tabIndex)
            openCurrentTabPage();
        break;
    case CMD_DIALOG_PAGE_FILE:
        if (command->page)
            openDialogWindow(command->page);
        break;
    case CMD_BACKGROUND_IMAGE:
        if (command->page)
            applyBackground(command->page);
        break;
    default:
        break;
    }
    endRequest(command);
    // The handlers above may have changed the list.
    for (int i = 0; i < transfers.size(); ++i) {
        if (transfers.at(i).transactionNo == transactionNo) {
            transfers.removeAt(i);
            break;
        }
    }
}

void PageStore::onFileFailed(qint64 transactionNo, const QString &reason)
{
    CommandQueueItem *command = m_comm ? requestOf(transactionNo) : nullptr;
    if (!command)
        return;
    // A page the operator waits for: the busy indicator gives way to the
    // reason. Icons and backgrounds stay without their picture; opening the
    // page again asks again.
    const bool tabShown = command->type == CMD_TAB_PAGE_FILE && m_currentWindow &&
                          m_currentWindow->tabIndex == command->tabIndex;
    // A dialog whose file failed has no window yet, so its reason appears over the page on show.
    // Without such a view, as on a map page or the Alarms tab, no notice is shown and the request
    // is just ended.
    if ((tabShown || command->type == CMD_DIALOG_PAGE_FILE) && m_currentWindow && m_currentWindow->view) {
        ScadaView *view = m_currentWindow->view;
        if (tabShown)
            view->stopAndHideAnimation();
        if (m_fileNotice && m_fileNotice->parentWidget() != view)
            delete m_fileNotice;
        if (!m_fileNotice)
            m_fileNotice = new MessageOverlay(view);
        m_fileNotice->show(reason, FileNoticeSeconds);
    }
    endRequest(command);
}

// Needs m_comm to be set; both callers test it first. The search covers the whole command list,
// including requests this store did not make.
CommandQueueItem *PageStore::requestOf(qint64 transactionNo) const
{
    for (CommandQueueItem *item : m_comm->commands()) {
        if (item->transactionNo == transactionNo)
            return item;
    }
    return nullptr;
}

// The command is taken out of Comm before it is deleted. removeOne() succeeds for items in
// m_ownRequests alone, which decides whether the store may delete it.
void PageStore::endRequest(CommandQueueItem *command)
{
    m_comm->removeCommand(command);
    // Component requests belong to the engine that made them.
    if (m_ownRequests.removeOne(command))
        delete command;
}

void PageStore::onCheckPageAlarms()
{
    AlarmHandler *alarms = AlarmHandler::instance();
    checkPageAlarms([alarms](const QList<int> &tagIds) { return alarms->checkIfTagsAlarmed(tagIds); });
}

// Works in two passes, because the link search below reads ownAlarm of other pages, which must be
// up to date for all of them first. The tag test is passed in, so the search does not depend on
// AlarmHandler.
void PageStore::checkPageAlarms(const std::function<bool(const QList<int> &)> &tagsAlarmed)
{
    for (ScadaPageData *page : qAsConst(m_pages))
        page->pageData->ownAlarm = tagsAlarmed(page->pageData->tagIdsInUse);
    // A page is in alarm with any page it links to, directly or through
    // others. Followed in one check, each page once, so pages that link in a
    // loop clear again when the alarm goes.
    for (ScadaPageData *page : qAsConst(m_pages)) {
        // The search starts with the page itself, so its own alarm sets linkedAlarm too. Say 1
        // links to 2, 2 to 3 and 3 back to 1, with an alarm on 3: from page 1 it visits 1, 2 and 3
        // and stops with true. Once the alarm ends, it visits the same three, finds 1 already
        // seen, and stops with false.
        QSet<int> seen{page->window.pageId};
        QList<const ScadaPageData *> pending{page};
        bool any = false;
        while (!any && !pending.isEmpty()) {
            const ScadaPageData *p = pending.takeFirst();
            any = p->pageData->ownAlarm;
            for (int id : qAsConst(p->pageData->linkedPageIds)) {
                const ScadaPageData *linked = getPageWithID(id);
                // Links to ids that are not in the list, for example pages this user may not open,
                // are passed over.
                if (linked && !seen.contains(id)) {
                    seen.insert(id);
                    pending.append(linked);
                }
            }
        }
        page->pageData->linkedAlarm = any;
    }
}

// Shows the first page, in list order, that uses the tag. If no page uses it, nothing happens.
void PageStore::onAlarmStationRequested(int tagId)
{
    for (ScadaPageData *page : qAsConst(m_pages)) {
        if (page->pageData->tagIdsInUse.contains(tagId)) {
            onRequest_change_screen(page->window.pageId + ScreenOffset);
            return;
        }
    }
}
