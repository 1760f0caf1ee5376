#pragma once

#include "effectoutputcache.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsItem>

// The base of the gauge's moving parts: an item of a given size that can draw
// itself plainly or as the sharp top copy of its glow.
class GlowingItem : public QGraphicsItem
{
public:
    explicit GlowingItem(double size, QGraphicsItem *parent = nullptr)
        : QGraphicsItem(parent)
        , m_size(size)
    {}

    double size() const { return m_size; }
    void setSize(double size)
    {
        m_size = size;
        updateSize();
    }

    // Recomputes the shape after the size changed and repaints.
    virtual void updateSize() = 0;
    virtual void paintGlowing(QPainter *painter, bool glowing) = 0;

protected:
    double m_size;
};

// A halo: the item blurred, with its sharp glowing copy drawn on top. The
// halo is blurred again only when the item changed.
class GlowEffect : public QGraphicsBlurEffect
{
    Q_OBJECT
public:
    GlowEffect(GlowingItem *item, QObject *parent = nullptr);

    const EffectOutputCache &outputCache() const { return m_output; }

    // Below this zoom the halo is made in device pixels (see draw).
    static constexpr qreal FarOutScale = 0.5;

protected:
    void draw(QPainter *painter) override;

private:
    void blurOnDevice(QPainter *painter, const QPixmap &source, const QPoint &offset) const;

    GlowingItem *m_item;
    EffectOutputCache m_output;
};

// A drop shadow drawn again only when its item changed.
class KeptDropShadowEffect : public QGraphicsDropShadowEffect
{
    Q_OBJECT
public:
    using QGraphicsDropShadowEffect::QGraphicsDropShadowEffect;

    const EffectOutputCache &outputCache() const { return m_output; }

protected:
    void draw(QPainter *painter) override;

private:
    EffectOutputCache m_output;
};
