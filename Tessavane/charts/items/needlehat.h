#pragma once

#include "glowingitem.h"

#include <QBrush>

// The hub over the needle's base: a shaded disc with a drop shadow.
class NeedleHat : public GlowingItem
{
public:
    NeedleHat(double size, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void updateSize() override;
    void paintGlowing(QPainter *painter, bool glowing) override;

private:
    QBrush m_brush;
};
