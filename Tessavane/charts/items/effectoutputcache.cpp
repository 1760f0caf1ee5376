#include "effectoutputcache.h"

#include <QPaintDevice>
#include <QPainter>

void EffectOutputCache::draw(QPainter *painter, const QPixmap &source, const QRect &area,
                             const std::function<void(QPainter *)> &render)
{
    const QPaintDevice *device = painter->device();
    const QSize deviceSize = device ? QSize(device->width(), device->height()) : QSize();
    const bool kept = !m_output.isNull() && source.cacheKey() == m_sourceKey && area == m_area &&
                      painter->worldTransform() == m_transform && device == m_device &&
                      deviceSize == m_deviceSize;
    if (!kept) {
        const qreal ratio = source.devicePixelRatio();
        const QSize size = area.size();
        m_output = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_output.setDevicePixelRatio(ratio);
        m_output.fill(Qt::transparent);
        if (!m_output.isNull()) {
            QPainter out(&m_output);
            out.setRenderHints(painter->renderHints());
            // The window maps the device area onto the image, so the effect
            // can draw in device coordinates (no world transform) as well.
            out.setWindow(area);
            out.setViewport(QRect(QPoint(0, 0), size));
            out.setWorldTransform(painter->worldTransform());
            render(&out);
        }
        m_sourceKey = source.cacheKey();
        m_area = area;
        m_transform = painter->worldTransform();
        m_device = device;
        m_deviceSize = deviceSize;
        ++m_renders;
    }
    if (m_output.isNull())
        return;
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawImage(m_area.topLeft(), m_output);
    painter->restore();
}

void EffectOutputCache::clear()
{
    m_output = QImage();
    m_sourceKey = 0;
    m_device = nullptr;
}
