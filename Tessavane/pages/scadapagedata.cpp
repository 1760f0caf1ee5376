#include "scadapagedata.h"

#include "scadaengine.h"
#include "scadascene.h"
#include "scadaview.h"
#include "sdialog.h"
#include "texts/scrolltext.h"

#include <QByteArray>
#include <QGraphicsItem>
#include <QPointer>

#include <algorithm>

QWidget *pWindowListItem_t::pageWidget() const
{
    return mapView ? mapView : static_cast<QWidget *>(view);
}

ScadaPageData::ScadaPageData(const SceneLoadData_t &header)
    : filePath(header.relativePath)
    , pageData(new ScaFileData)
{
    pageData->sceneData = header;
    window.pageType = header.pageType;
    window.pageId = header.pageID;
    window.scaleType = header.scaleToWindow;
    window.icon = header.pageIcon;
    window.pageName = header.pageName;
    window.relativePath = header.relativePath;
    window.accessRights = header.pageAccessRights;
    window.accessRights2 = header.pageAccessRights2;
    window.pageSize = QSize(-1, -1);
}

ScadaPageData::~ScadaPageData()
{
    releaseDisplayObjects();
    deletePageData();
    delete fileBytes;
    fileBytes = nullptr;
}

void ScadaPageData::releaseDisplayObjects()
{
    while (releaseDisplayObjectsStep()) {
    }
}

bool ScadaPageData::releaseDisplayObjectsStep()
{
    pWindowListItem_t &w = window;
    if (!m_teardownStarted) {
        // The widgets first: nothing draws or indexes the items while they go.
        m_teardownStarted = true;
        if (w.engine)
            w.engine->forgetObjects();
        delete w.scrollTextWidget;
        w.scrollTextWidget = nullptr;
        // A set-up dialog page's view is a child of its popup window: each goes once.
        QPointer<ScadaView> view = w.view;
        delete w.popup;
        w.popup = nullptr;
        delete view.data();
        w.view = nullptr;
        if (w.scene)
            w.scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        return true;
    }
    if (w.scene && deleteSomeItems(w.scene))
        return true;
    delete w.engine;
    w.engine = nullptr;
    delete w.scene;
    w.scene = nullptr;
    delete w.mapView;
    w.mapView = nullptr;
    return false;
}

bool ScadaPageData::deleteSomeItems(QGraphicsScene *scene)
{
    // Top-level items, each with its children; an item's destructor may take
    // others along, so the scene is asked again after each.
    int deleted = 0;
    while (deleted < TeardownItemsPerStep) {
        const QList<QGraphicsItem *> items = scene->items(); // unsorted without an index
        const auto topLevel = std::find_if(items.crbegin(), items.crend(),
                                           [](const QGraphicsItem *item) { return !item->parentItem(); });
        if (topLevel == items.crend())
            return false;
        delete *topLevel;
        deleted += items.size() - scene->items().size();
    }
    return !scene->items().isEmpty();
}

void ScadaPageData::deletePageData()
{
    if (!pageData)
        return;
    // The items built on these records are gone with the scene.
    pageData->deleteAllItemRecords();
    delete pageData;
    pageData = nullptr;
}
