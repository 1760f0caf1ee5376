#include "glowingitem.h"

#include "widgets/style/blurimage.h"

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
    QPoint offset;
    if (EffectOutputCache::scaleOf(painter->worldTransform()) < FarOutScale) {
        // The halo reaches a fixed number of device pixels. Far out that is
        // more of the item's own units than the item itself, and the base
        // class would blur a source padded by them at the item's scale (its
        // area growing with the square of the zoom out): here the source is
        // taken and blurred in device pixels, which the view bounds.
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
        m_output.draw(painter, EffectOutputCache::DeviceSpace, source, areaOf(source, offset),
                      [&](QPainter *out) { blurOnDevice(out, source, offset); });
    } else {
        // The blur works on the item's own coordinates (asked for the same
        // way, the source comes from Qt's cache until the item changes): the
        // blurred copy is kept in them and serves a turned needle as well.
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, PadToEffectiveBoundingRect);
        m_output.draw(painter, EffectOutputCache::ItemSpace, source, areaOf(source, offset),
                      [this](QPainter *out) { QGraphicsBlurEffect::draw(out); });
    }
    // The sharp copy on top is drawn as it is.
    if (m_item)
        m_item->paintGlowing(painter, true);
}

void GlowEffect::blurOnDevice(QPainter *painter, const QPixmap &source, const QPoint &offset) const
{
    // As the base class's filter blurs: its reach (the padding it asks of
    // the source, less the pixel it adds) is the radius it blurs with.
    if (source.isNull()) // nothing of the item on the device
        return;
    const qreal reach = boundingRectFor(QRectF()).width() / 2 - 1;
    QImage image = source.toImage();
    painter->setWorldTransform(QTransform());
    painter->translate(offset);
    qt_blurImage(painter, image, reach, blurHints() & QGraphicsBlurEffect::QualityHint, false);
}

void KeptDropShadowEffect::draw(QPainter *painter)
{
    // The shadow works in device coordinates, as its base class draws it.
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
    m_output.draw(painter, EffectOutputCache::DeviceSpace, source, areaOf(source, offset),
                  [this](QPainter *out) { QGraphicsDropShadowEffect::draw(out); });
}
