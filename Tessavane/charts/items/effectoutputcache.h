#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <functional>

class QPaintDevice;
class QPainter;

// What a graphics effect drew last, kept as an image in device coordinates.
// Blurring or shadowing a source costs far more than drawing the result, and
// the scene draws an effect again wherever it repaints around it: the result
// is kept while the source pixmap Qt caches for the effect, the painter's
// transform and its device stay the same, so only a changed item blurs again.
class EffectOutputCache
{
public:
    // Draws the kept result, or renders it anew with render (given a painter
    // with the same transform as painter, drawing into an image of area, the
    // part of the device the effect covers) when the source pixmap, the
    // area, the transform or the device changed.
    void draw(QPainter *painter, const QPixmap &source, const QRect &area,
              const std::function<void(QPainter *)> &render);
    // How often the result was rendered, not taken from the cache.
    int renders() const { return m_renders; }
    void clear();

private:
    QImage m_output;
    qint64 m_sourceKey = 0;
    QRect m_area;
    QTransform m_transform;
    const QPaintDevice *m_device = nullptr;
    QSize m_deviceSize;
    int m_renders = 0;
};
