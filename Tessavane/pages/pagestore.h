#pragma once

#include "scadapagedata.h"
#include "scadaview.h"

#include "core/commandqueueitem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class Comm;
class CoreApp;
class FancyTabWidget;
class MessageOverlay;
class QMenu;
class QWidget;
class WebPage;
struct PageRecord;

// The page and tab manager: holds the pages the user may see, prepares their
// display objects, fills the page selector and moves the operator between
// pages.
namespace vorn {
namespace core {
class WorkSlicer;
}
} // namespace vorn

class PageStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int PageAlarmCheckMs = 5000;
    // How long the reason a page's file did not come stays over the page.
    static constexpr int FileNoticeSeconds = 10;
    // Screen number of a page = its id + this.
    static constexpr int ScreenOffset = 3;

    static PageStore *instance(FancyTabWidget *tabWidget, CoreApp *core);
    static PageStore *instance();
    ~PageStore() override;

    // Repaints every page scene (the look of stale values changed).
    void repaintPages();

    // The main window's menus, handed to every scene built afterwards.
    void setContextMenus(QMenu *itemMenu, QMenu *sceneMenu);

    // Page list.
    bool readPreTabInfo();
    // The same from records already read, for the given login grants.
    void buildPageList(const QList<PageRecord> &records, int roles, qint64 rights, qint64 rights2);
    static bool isPageAllowed(const SceneLoadData_t &header, int roles, qint64 rights, qint64 rights2);
    void preloadPage(ScadaPageData *page, FancyTabWidget *tabWidget);
    void setOrderData();
    void orderPages();
    pWindowListItem_t *populateTabs();
    void clearTabs();

    QList<ScadaPageData *> getPages() const { return m_pages; }
    ScadaPageData *getPageWithID(int id) const;
    ScadaPageData *at(int i) const { return m_pages.at(i); }
    int count() const { return m_pages.size(); }
    ScadaPageData *getPageAtIndex(int tabIndex) const;
    pWindowListItem_t *getTabAtIndex(int tabIndex) const;
    void append(ScadaPageData *page) { m_pages.append(page); }
    int getTabIndex() const { return 1; }
    pWindowListItem_t *currentTabWindow() const { return m_currentWindow; }
    ScadaPageData *currentPage() const { return m_currentPage; }
    int getLastValidPageId() const { return m_nav.lastValidPageId; }
    int alarmsTabIndex() const { return m_alarmsTabIndex; }
    int webViewTabIndex() const { return m_webViewTabIndex; }
    int reportsTabIndex() const { return m_reportsTabIndex; }
    QList<int> backHistory() const { return m_nav.backHistory; }
    // The Reports tab comes from the report window above the pages: the program
    // hands in a creator, called when the tabs are filled for a user whose roles
    // carry bit 0. Without one there is no Reports tab.
    using ReportsTabCreator = std::function<QWidget *(QWidget *parent)>;
    void setReportsTabCreator(const ReportsTabCreator &create) { m_reportsTabCreator = create; }
    // The report window, built now when its tab holds it for a first need.
    QWidget *reportsTabWidget() const;
    void openReportsPage();
    WebPage *webPage() const { return m_webPage; }

    // Page cache.
    void addCurrentPageToCache();
    void removeCurrentPageFromCache();
    bool isPageCached(int id) const { return m_cacheList.contains(id); }
    void setPagesToCache(const QList<int> &ids) { m_cacheList = ids; }
    QList<int> getPagesToCache() const { return m_cacheList; }

    // Opening pages.
    void loadPageAtIndex(int index);
    void openCurrentTabPage();
    void openDialogWindow(ScadaPageData *page);
    void initPage(ScadaPageData *page);
    void applyBackground(ScadaPageData *page);
    void applyPageScale();
    static QByteArray *readFile(const QString &path);
    void scaleView(pWindowListItem_t *window, ScaleType type);

    // One page-alarm check with the given look-up of tags in alarm.
    void checkPageAlarms(const std::function<bool(const QList<int> &)> &tagsAlarmed);

    // File requests.
    void queuePageIconUpdate(int tabIndex, const QString &iconName);
    void queuePageDataRequest(int tabIndex, const QString &relativePath);
    void queuePageDataRequest(ScadaPageData *page, const QString &fileName, CmdRequestType type);

signals:
    void tabChanged(int pageId);
    void reportPageChanged(int page);
    // A link carrying a report filter (JSON) for the Reports tab, opened just before.
    void reportFilterRequested(const QString &json);

public slots:
    void onFileReady(qint64 transactionNo);
    // A requested file that will not come: its page stops waiting and says why.
    void onFileFailed(qint64 transactionNo, const QString &reason);
    void onCheckPageAlarms();
    void onBackActionTriggered();
    void onRequest_change_screen(int screen);
    void onRequest_webLink(const QString &link);
    void tabIndexChanged(int index);
    // The alarm hub's request to show the first page that reads this tag.
    void onAlarmStationRequested(int tagId);

private:
    PageStore(FancyTabWidget *tabWidget, CoreApp *core);

    QString projectFolder() const;
    // The file inside the project folder, or an empty string for a name that leads outside.
    QString projectFile(const QString &name) const;
    QIcon tabIcon(const QString &iconName, const QString &builtIn, int tabIndex);
    void sendFileRequest(CommandQueueItem *item, const QString &fileName);
    CommandQueueItem *requestOf(qint64 transactionNo) const;
    void endRequest(CommandQueueItem *command);
    void leaveCurrentPage();
    void evictPage(pWindowListItem_t *window);
    void appendHistory(int id);
    void setUpPopup(ScadaPageData *page);
    void placePopup(SDialog *popup, const QSize &pageSize);
    void refreshMainWindow();
    void forgetRequestsFor(ScadaPageData *page);
    // Takes an unloaded page off the screen until its objects are deleted.
    static void retirePage(ScadaPageData *page);

    CoreApp *m_core;
    QPointer<Comm> m_comm;
    QList<ScadaPageData *> m_pages;
    // Pages that left the store and wait for the dialogs and menus opened from
    // them to return; still owned here, so they go with the store at the latest.
    QList<ScadaPageData *> m_retiredPages;
    // Retired pages whose dialogs and menus have returned, torn down a bounded
    // piece a step: a page of thousands of items went in one long hold.
    QList<ScadaPageData *> m_pagesToDelete;
    vorn::core::WorkSlicer *m_pageDeletion = nullptr;
    FancyTabWidget *m_tabWidget;
    int m_alarmsTabIndex = -1;
    int m_webViewTabIndex = -1;
    int m_reportsTabIndex = -1;
    ReportsTabCreator m_reportsTabCreator;
    QWidget *m_reportWidget = nullptr;
    WebPage *m_webPage = nullptr;
    pWindowListItem_t *m_currentWindow = nullptr;
    ScadaPageData *m_currentPage = nullptr;
    QList<int> m_cacheList;
    QTimer m_pageAlarmTimer;
    // Where the operator has been, in page ids and tab indexes of the loaded
    // project: it goes with the project, for the next one numbers its pages
    // and tabs afresh.
    struct Navigation
    {
        QList<int> backHistory;
        bool backFlag = false; // the page a back step reaches is not appended again
        int lastValidPageId = -1;
    };
    Navigation m_nav;
    QPointer<QMenu> m_itemMenu;
    QPointer<QMenu> m_sceneMenu;
    QPointer<MessageOverlay> m_fileNotice;   // says why a page's file did not come
    QList<CommandQueueItem *> m_ownRequests; // queued by this store, deleted when answered or at exit
};
