#include "glowingitem.h"

#include <QPainter>

namespace {

// The part of the source's coordinates a source pixmap padded to the
// effect's extent covers.
QRect areaOf(const QPixmap &source, const QPoint &offset)
{
    return QRect(offset, (QSizeF(source.size()) / source.devicePixelRatio()).toSize());
}

} // namespace

GlowEffect::GlowEffect(GlowingItem *item, QObject *parent)
    : QGraphicsBlurEffect(parent)
    , m_item(item)
{
    setBlurRadius(20);
}

void GlowEffect::draw(QPainter *painter)
{
    // The blur works on the item's own coordinates (asked for the same way,
    // the source comes from Qt's cache until the item changes): the blurred
    // copy is kept in them and serves a turned needle as well. The sharp
    // copy on top is drawn as it is.
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, PadToEffectiveBoundingRect);
    m_output.draw(painter, EffectOutputCache::ItemSpace, source, areaOf(source, offset),
                  [this](QPainter *out) { QGraphicsBlurEffect::draw(out); });
    if (m_item)
        m_item->paintGlowing(painter, true);
}

void KeptDropShadowEffect::draw(QPainter *painter)
{
    // The shadow works in device coordinates, as its base class draws it.
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
    m_output.draw(painter, EffectOutputCache::DeviceSpace, source, areaOf(source, offset),
                  [this](QPainter *out) { QGraphicsDropShadowEffect::draw(out); });
}
