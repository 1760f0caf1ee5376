#include "itempictures.h"

#include "pages/itemcachebudget.h"
#include "pages/scadascene.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPixmapCache>
#include <QWidget>

#include <optional>

namespace {

// Where the items are drawn to have their pictures made: what lands here is
// thrown away, so a few pixels do. A picture is made whole however little of
// its item is drawn, so a window of that size on the item's middle serves.
constexpr int TargetSide = 8;

} // namespace

ItemPictures::ItemPictures(QGraphicsScene &scene)
    : m_scene(scene)
{
    const QList<QGraphicsView *> views = scene.views();
    if (views.isEmpty())
        return;
    m_view = views.first();
    const qreal ratio = m_view->viewport()->devicePixelRatioF();
    // A picture larger than the cache holds is thrown away once drawn, and
    // made again by the paint that shows it: made here, it would only take
    // its memory (for an item out of view, for nothing).
    const qint64 keptBytes = qint64(QPixmapCache::cacheLimit()) * 1024;
    for (QGraphicsItem *item : scene.items()) {
        if (item->cacheMode() == QGraphicsItem::ItemCoordinateCache && item->isVisible() &&
            ItemCacheBudget::pictureBytes(*item, ratio) <= keptBytes) {
            const QPointF middle = item->mapToScene(item->boundingRect().center());
            m_places.append(QRectF(middle, QSizeF(TargetSide, TargetSide))
                                .translated(-TargetSide / 2., -TargetSide / 2.));
        }
    }
    m_target = QImage(TargetSide, TargetSide, QImage::Format_ARGB32_Premultiplied);
    // A picture is made at the pixel ratio of the device it is drawn on: one
    // made at another ratio than the view's is made again by its first paint.
    m_target.setDevicePixelRatio(ratio);
}

bool ItemPictures::drawNext()
{
    if (!m_view || m_next >= m_places.size())
        return false;
    const QRectF place = m_places.at(m_next++);
    // Items worked out as they are drawn read the tags as the page's last pass did.
    std::optional<TagValueTable::Reading> reading;
    ScadaScene::readAsShown(&m_scene, reading);
    QPainter painter(&m_target);
    // An item's picture is drawn with the hints of the painter that first
    // draws the item: the view's.
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(m_view->renderHints(), true);
    // Drawn unscaled, as the view draws the page at its first zoom: whatever
    // lies there is drawn as its first paint draws it. A whole item's place
    // squeezed into the target would draw what lies there far out or, for a
    // thin item, far in; an effect that reaches a number of device pixels (a
    // glow) pads its source by the inverse of that scale, without bound.
    m_scene.render(&painter, QRectF(m_target.rect()), place, Qt::IgnoreAspectRatio);
    return m_next < m_places.size();
}
