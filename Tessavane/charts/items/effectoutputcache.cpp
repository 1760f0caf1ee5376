#include "effectoutputcache.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

QSize sizeOf(const QPaintDevice *device)
{
    return device ? QSize(device->width(), device->height()) : QSize();
}

// Device pixels per item unit of a transform that turns and scales alike in
// both directions (as a page view's does), else 1.
qreal scaleOf(const QTransform &t)
{
    const qreal x = std::hypot(t.m11(), t.m12());
    const qreal y = std::hypot(t.m21(), t.m22());
    return t.type() <= QTransform::TxRotate && qFuzzyCompare(x, y) && x > 0 ? x : 1.0;
}

} // namespace

bool EffectOutputCache::keeps(const QPainter *painter, Space space, const QPixmap &source, const QRect &area)
{
    if (m_output.isNull() || area != m_area)
        return false;
    if (source.cacheKey() != m_source.cacheKey()) {
        // Qt makes the source again whenever its item turns or moves, though
        // in the item's own coordinates it is the same: comparing it costs
        // far less than blurring it.
        if (space == DeviceSpace || source.size() != m_source.size() ||
            source.toImage() != m_source.toImage())
            return false;
        m_source = source;
    }
    if (space == ItemSpace)
        return scaleOf(painter->worldTransform()) == m_scale;
    return painter->worldTransform() == m_transform && painter->device() == m_device &&
           sizeOf(painter->device()) == m_deviceSize;
}

void EffectOutputCache::draw(QPainter *painter, Space space, const QPixmap &source, const QRect &area,
                             const std::function<void(QPainter *)> &render)
{
    if (!keeps(painter, space, source, area)) {
        // In item space the image has as many pixels as the item has on the
        // device, and the effect sees that scale, as it would on the device.
        const qreal scale = space == ItemSpace ? scaleOf(painter->worldTransform()) : 1.0;
        const qreal ratio = source.devicePixelRatio();
        const QSize size = (QSizeF(area.size()) * scale).toSize().expandedTo(QSize(1, 1));
        m_output = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_output.setDevicePixelRatio(ratio);
        m_output.fill(Qt::transparent);
        if (!m_output.isNull()) {
            QPainter out(&m_output);
            out.setRenderHints(painter->renderHints());
            if (space == ItemSpace) {
                QTransform toImage;
                toImage.scale(scale, scale);
                toImage.translate(-area.left(), -area.top());
                out.setWorldTransform(toImage);
            } else {
                // The window maps the device area onto the image, as the
                // shadow resets the world transform and draws in device
                // coordinates.
                out.setWindow(area);
                out.setViewport(QRect(QPoint(0, 0), size));
                out.setWorldTransform(painter->worldTransform());
            }
            render(&out);
        }
        m_source = source;
        m_area = area;
        m_scale = scale;
        m_transform = painter->worldTransform();
        m_device = painter->device();
        m_deviceSize = sizeOf(m_device);
        ++m_renders;
    }
    if (m_output.isNull())
        return;
    painter->save();
    if (space == DeviceSpace) {
        painter->setWorldTransform(QTransform());
        painter->drawImage(m_area.topLeft(), m_output);
    } else {
        painter->translate(m_area.topLeft());
        painter->scale(1 / m_scale, 1 / m_scale);
        painter->drawImage(QPointF(0, 0), m_output);
    }
    painter->restore();
}
