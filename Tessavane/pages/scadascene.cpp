/*
 * Keeps one page's scene state: the tag moment a refresh pass opens here is the one a paint reads
 * through, and a layer change merely repaints.
 */
#include "scadascene.h"

#include "layermanager.h"

#include "core/comm.h"

ScadaScene::ScadaScene(QMenu *itemMenu, QMenu *sceneMenu, FancyTabWidget *tabWidget, QObject *parent)
    : QGraphicsScene(parent)
    , m_itemMenu(itemMenu)
    , m_sceneMenu(sceneMenu)
    , m_tabWidget(tabWidget)
    , m_layerManager(new LayerManager(this))
{
    connect(m_layerManager, &LayerManager::scaleVisibleLayer, this, &ScadaScene::onSetLayerVisible);
}

QPointF ScadaScene::gridedPt(const QPointF &point)
{
    // Cast and integer division both cut toward zero: 37.9 gives 30, but -7 gives 0, not -10.
    return QPointF(int(point.x()) / 10 * 10, int(point.y()) / 10 * 10);
}

void ScadaScene::onSetLayerVisible(quint64, bool, bool)
{
    update();
}

TagValueTable::Moment &ScadaScene::tagMoment(const TagValueTable &table)
{
    // Asking with another table replaces the moment, so references returned earlier are then
    // invalid.
    if (!m_tagMoment || !m_tagMoment->isOf(table))
        m_tagMoment = std::make_unique<TagValueTable::Moment>(table);
    return *m_tagMoment;
}

void ScadaScene::readAsShown(const QGraphicsScene *scene, std::optional<TagValueTable::Reading> &reading)
{
    // A null scene, another scene type or a page without a moment leaves reading empty.
    if (auto *page = qobject_cast<const ScadaScene *>(scene); page && page->shownMoment())
        reading.emplace(Comm::instance()->tagTable(), *page->shownMoment());
}
