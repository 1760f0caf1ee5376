#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <functional>

class QPaintDevice;
class QPainter;

// What a graphics effect drew last, kept as an image. Blurring or shadowing
// a source costs far more than drawing the result, and the scene draws an
// effect again wherever it repaints around it: the result is kept while the
// source pixmap Qt caches for the effect stays the same, so only a changed
// item is blurred again.
//
// An effect that works on its item's own coordinates (a blur at ordinary
// zooms) keeps its result in them: drawn under the painter's transform, it
// serves a turned or moved item too, as long as the source's content is the
// same. One that works in device coordinates (a drop shadow, a blur zoomed
// far out) keeps it for one transform and device.
class EffectOutputCache
{
public:
    enum Space
    {
        ItemSpace,
        DeviceSpace,
    };

    // Draws the kept result, or renders it anew with render when the space,
    // the source pixmap, the area or (in device space) the transform or the
    // device changed, or in item space the scale. area is the part of that
    // space the source, padded to the effect's extent, covers; render gets a
    // painter that draws into an image of it with the painter's transform
    // (device space) or the painter's scale alone (item space). A result with
    // more pixels than the device (an item zoomed in far) is not kept: render
    // then draws on the painter itself, which the device clips.
    void draw(QPainter *painter, Space space, const QPixmap &source, const QRect &area,
              const std::function<void(QPainter *)> &render);
    // Device pixels per item unit of a transform that turns and scales alike
    // in both directions (as a page view's does), else 1.
    static qreal scaleOf(const QTransform &transform);
    // How often the result was rendered, not taken from the cache.
    int renders() const { return m_renders; }

private:
    bool keeps(const QPainter *painter, Space space, const QPixmap &source, const QRect &area);

    QImage m_output;
    Space m_space = ItemSpace;
    QPixmap m_source; // shares the data of Qt's cached source
    QRect m_area;
    qreal m_scale = 1;
    QTransform m_transform;
    const QPaintDevice *m_device = nullptr;
    QSize m_deviceSize;
    int m_renders = 0;
};
