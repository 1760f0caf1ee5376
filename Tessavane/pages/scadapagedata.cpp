#include "scadapagedata.h"

#include "scadaengine.h"
#include "scadascene.h"
#include "scadaview.h"
#include "sdialog.h"
#include "texts/scrolltext.h"

#include <QByteArray>
#include <QPointer>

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
    pWindowListItem_t &w = window;
    if (w.engine) {
        w.engine->clearAllObjects();
        delete w.engine;
        w.engine = nullptr;
    }
    delete w.scrollTextWidget;
    w.scrollTextWidget = nullptr;
    // A set-up dialog page's view is a child of its popup window: each goes once.
    QPointer<ScadaView> view = w.view;
    delete w.popup;
    w.popup = nullptr;
    delete view.data();
    w.view = nullptr;
    delete w.scene;
    w.scene = nullptr;
    delete w.mapView;
    w.mapView = nullptr;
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
