#pragma once

#include <QGraphicsBlurEffect>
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

// A halo: the item blurred, with its sharp glowing copy drawn on top.
class GlowEffect : public QGraphicsBlurEffect
{
    Q_OBJECT
public:
    GlowEffect(GlowingItem *item, QObject *parent = nullptr);

protected:
    void draw(QPainter *painter) override;

private:
    GlowingItem *m_item;
};
