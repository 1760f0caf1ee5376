/*
 * Draws a gauge needle as a tapered polygon that updateSize() rebuilds from the item's size and
 * both paint methods fill.
 */
#include "qneedle.h"

#include <QPainter>

QNeedle::QNeedle(double size, QGraphicsItem *parent)
    : GlowingItem(size, parent)
    , m_glow(new GlowEffect(this))
{
    setGraphicsEffect(m_glow);
    updateSize();
}

QNeedle::~QNeedle()
{
    // The item owns its effect; clearing it first keeps the effect from
    // drawing through a half-destroyed item.
    setGraphicsEffect(nullptr);
}

void QNeedle::updateSize()
{
    prepareGeometryChange();
    // The casts cut fractions off. A size of 350 gives a half width of 3 and a length of 116, so
    // the sides narrow from 3 at the origin to 3 - 3 / 2 = 2 at the tip. Below 100 the half width
    // is 0 and the polygon has no area.
    m_halfWidth = int(m_size / 100);
    m_length = int(m_size / 3);
    const int w = m_halfWidth;
    m_polygon.clear();
    m_polygon << QPointF(-w, 0) << QPointF(w, 0) << QPointF(w - w / 2, m_length)
              << QPointF(w / 2 - w, m_length);
    update();
    m_glow->setEnabled(true);
}

void QNeedle::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintGlowing(painter, false);
    painter->restore();
}

void QNeedle::paintGlowing(QPainter *painter, bool glowing)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(glowing ? QColor(Qt::white) : QColor(0x00, 0x00, 0xFF));
    painter->drawPolygon(m_polygon, Qt::OddEvenFill);
    painter->restore();
}
