/*
 * Draws a shaded disc centred on the item's origin, a tenth of the given size across. The
 * constructor calls updateSize() to build the gradient brush, which paint() then uses through
 * paintGlowing() until the next size change.
 */
#include "needlehat.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>

NeedleHat::NeedleHat(double size, QGraphicsItem *parent)
    : GlowingItem(size, parent)
{
    auto *shadow = new KeptDropShadowEffect;
    shadow->setOffset(4, 4);
    setGraphicsEffect(shadow);
    updateSize();
}

QRectF NeedleHat::boundingRect() const
{
    return QRectF(-0.05 * m_size, -0.05 * m_size, 0.1 * m_size, 0.1 * m_size);
}

void NeedleHat::updateSize()
{
    prepareGeometryChange();
    // The shading follows the size so a resized hub keeps its look.
    QLinearGradient gradient(-0.072 * m_size, -0.072 * m_size, 0.155 * m_size, 0.155 * m_size);
    // At the disc's upper-left edge the gradient is about 16% along and at the opposite edge about
    // 47%, so neither end colour is reached.
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::black);
    m_brush = QBrush(gradient);
    update();
}

void NeedleHat::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintGlowing(painter, false);
    painter->restore();
}

void NeedleHat::paintGlowing(QPainter *painter, bool)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_brush);
    painter->drawEllipse(boundingRect());
    painter->restore();
}
