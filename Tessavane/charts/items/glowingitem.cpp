#include "glowingitem.h"

#include <QPainter>

GlowEffect::GlowEffect(GlowingItem *item, QObject *parent)
    : QGraphicsBlurEffect(parent)
    , m_item(item)
{
    setBlurRadius(20);
}

void GlowEffect::draw(QPainter *painter)
{
    QGraphicsBlurEffect::draw(painter);
    if (m_item)
        m_item->paintGlowing(painter, true);
}
