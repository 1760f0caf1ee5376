#include "glowingitem.h"

#include <QPainter>

namespace {

// The area of the device a source pixmap padded to the effect's area covers:
// the blur draws from one in item coordinates, the shadow from one in device
// coordinates. Asked for as the base class asks, the source comes from Qt's
// cache until the item changes.
QRect deviceArea(const QPixmap &source, const QPoint &offset, const QTransform &toDevice)
{
    const QRectF area(offset, QSizeF(source.size()) / source.devicePixelRatio());
    return toDevice.mapRect(area).toAlignedRect();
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
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, PadToEffectiveBoundingRect);
    m_output.draw(painter, source, deviceArea(source, offset, painter->worldTransform()),
                  [this](QPainter *out) {
                      QGraphicsBlurEffect::draw(out);
                      if (m_item)
                          m_item->paintGlowing(out, true);
                  });
}

void KeptDropShadowEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
    m_output.draw(painter, source, deviceArea(source, offset, QTransform()),
                  [this](QPainter *out) { QGraphicsDropShadowEffect::draw(out); });
}
