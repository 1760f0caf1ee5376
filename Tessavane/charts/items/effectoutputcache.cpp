#include "effectoutputcache.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

QSize sizeOf(const QPaintDevice *device)
{
    return device ? QSize(device->width(), device->height()) : QSize();
}

} // namespace

qreal EffectOutputCache::scaleOf(const QTransform &t)
{
    const qreal x = std::hypot(t.m11(), t.m12());
    const qreal y = std::hypot(t.m21(), t.m22());
    return t.type() <= QTransform::TxRotate && qFuzzyCompare(x, y) && x > 0 ? x : 1.0;
}

bool EffectOutputCache::keeps(const QPainter *painter, Space space, const QPixmap &source, const QRect &area)
{
    if (m_output.isNull() || space != m_space || area != m_area)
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
        const QSizeF wanted = QSizeF(area.size()) * scale * ratio;
        const QPaintDevice *target = painter->device();
        const qreal targetRatio = target ? target->devicePixelRatioF() : 1.0;
        const QSizeF targetSize = QSizeF(sizeOf(target)) * targetRatio;
        if (wanted.width() * wanted.height() > targetSize.width() * targetSize.height()) {
            // Kept, it would grow with the square of the zoom, past what the
            // device can show of it. What is kept stays for the device it was
            // made for (a smaller one, as the scrolling strip's picture of
            // the view beneath it, paints the item between the view's paints).
            painter->save();
            render(painter);
            painter->restore();
            ++m_renders;
            return;
        }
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
        m_space = space;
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
