#include "stalelook.h"

#include "core/comm.h"

#include <QBrush>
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

} // namespace StaleLook
