#pragma once

#include "projectfiles/scafiledata.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

class QByteArray;
class QGraphicsScene;
class QWidget;
class SDialog;
class ScadaScene;
class ScadaView;
class ScadaEngine;
class ScrollText;

// Window types of a page.
enum PageType
{
    PageTypeTab = 0,
    PageTypeDialog = 1,
    PageTypeLinked = 2,
};

// The display record of one page.
struct pWindowListItem_t
{
    int pageType = PageTypeTab;
    int tabIndex = -1;
    int orderPosition = 0;
    int pageId = 0;
    bool objectsCreated = false;
    int scaleType = 0;
    bool applyOwnScale = true;
    bool initialised = false;
    bool customPageSize = false;
    bool scrollingText = false;
    QList<ScrollingText> scrollingTexts;
    QSize pageSize;
    QString bgImage;
    QString icon;
    QString pageName;
    QString relativePath;
    qint64 accessRights = 0;
    qint64 accessRights2 = 0;
    QColor bgColor;
    SDialog *popup = nullptr;
    ScadaScene *scene = nullptr;
    ScadaView *view = nullptr;
    QWidget *mapView = nullptr; // map pages, once the map view exists
    ScadaEngine *engine = nullptr;
    ScrollText *scrollTextWidget = nullptr;

    bool isMapPage() const { return mapView != nullptr; }
    // The widget the page shows in the page area.
    QWidget *pageWidget() const;
};

// One page the user may see. Owns its page data, its file bytes and, through
// its window record, its display objects.
class ScadaPageData
{
public:
    // The most items one step of a retired page's teardown deletes.
    static constexpr int TeardownItemsPerStep = 100;

    explicit ScadaPageData(const SceneLoadData_t &header);
    ~ScadaPageData();
    ScadaPageData(const ScadaPageData &) = delete;
    ScadaPageData &operator=(const ScadaPageData &) = delete;

    // Drops the items and deletes every display object once.
    void releaseDisplayObjects();
    // The same a bounded piece at a time (at most TeardownItemsPerStep items,
    // or one widget or view): false once nothing is left. The page must be
    // retired and hidden first.
    bool releaseDisplayObjectsStep();
    // Deletes the page data with its item records (the items must be gone).
    void deletePageData();

    QString filePath;
    ScaFileData *pageData;
    QByteArray *fileBytes = nullptr;
    pWindowListItem_t window;

private:
    // Deletes up to TeardownItemsPerStep of the scene's items: false once none is left.
    static bool deleteSomeItems(QGraphicsScene *scene);

    bool m_teardownStarted = false;
};
