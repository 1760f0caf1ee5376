#pragma once

#include "glowingitem.h"

#include <QPolygonF>

// The gauge's needle: a tapered polygon from its origin (the dial centre)
// along +y; the gauge turns it to the value.
class QNeedle : public GlowingItem
{
public:
    QNeedle(double size, QGraphicsItem *parent = nullptr);
    ~QNeedle() override;

    QRectF boundingRect() const override { return m_polygon.boundingRect(); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void updateSize() override;
    void paintGlowing(QPainter *painter, bool glowing) override;

    const QPolygonF &polygon() const { return m_polygon; }

private:
    int m_halfWidth = 0;
    int m_length = 0;
    QPolygonF m_polygon;
    GlowEffect *m_glow;
};
