/*
 * Draws a grey, hatched wash over page items while Comm reports its values as stale. The state is
 * asked anew at each paint, so a change shows once the items repaint: refresh() asks that of a
 * whole scene, and follow() ties it to the change signal.
 */
#include "stalelook.h"

#include "core/comm.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QPainter>
#include <QRectF>

namespace StaleLook {

bool active()
{
    return Comm::instance()->valuesStale();
}

void paintOver(QPainter *painter, const QRectF &rect)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(90, 90, 90, 150));
    painter->drawRect(rect);
    painter->setBrush(QBrush(QColor(40, 40, 40, 170), Qt::BDiagPattern));
    painter->drawRect(rect);
    painter->restore();
}

void refresh(QGraphicsScene *scene)
{
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items)
        item->update();
}

void follow(QGraphicsScene *scene)
{
    // The scene as context object ends the connection with it, so the captured pointer is not used
    // after the scene is gone.
    QObject::connect(Comm::instance(), &Comm::valuesStaleChanged, scene, [scene] { refresh(scene); });
}

} // namespace StaleLook

StaleLookItem::StaleLookItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
    setZValue(TopZ);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

QRectF StaleLookItem::boundingRect() const
{
    return parentItem() ? parentItem()->boundingRect() : QRectF();
}

void StaleLookItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (StaleLook::active())
        StaleLook::paintOver(painter, boundingRect());
}
