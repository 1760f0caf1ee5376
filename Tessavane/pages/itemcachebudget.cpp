#include "itemcachebudget.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPixmapCache>

#include <algorithm>

namespace {

// Qt's own limit, which whatever else draws from the cache (the style's
// pictures, icons) keeps beside the page's.
constexpr int DefaultLimitKb = 10 * 1024;

} // namespace

qint64 ItemCacheBudget::picturesKb(const QGraphicsScene &scene)
{
    qint64 bytes = 0;
    for (const QGraphicsItem *item : scene.items()) {
        if (item->cacheMode() == QGraphicsItem::ItemCoordinateCache && item->isVisible())
            bytes += pictureBytes(*item, 1);
    }
    return (bytes + 1023) / 1024;
}

qint64 ItemCacheBudget::pictureBytes(const QGraphicsItem &item, qreal pixelRatio)
{
    // As Qt sizes an item's picture: its bounds in whole pixels, two
    // pixels of margin on each side, four bytes a pixel.
    const QSizeF size = QSizeF(item.boundingRect().toAlignedRect().size() + QSize(4, 4)) * pixelRatio;
    return qint64(std::max(size.width(), 0.)) * qint64(std::max(size.height(), 0.)) * 4;
}

void ItemCacheBudget::makeRoomFor(const QGraphicsScene &scene)
{
    // A quarter more: texts grow and shrink with their values.
    const qint64 wanted = DefaultLimitKb + picturesKb(scene) * 5 / 4;
    const int limit = int(std::min<qint64>(wanted, MaxLimitKb));
    if (limit > QPixmapCache::cacheLimit())
        QPixmapCache::setCacheLimit(limit);
}
