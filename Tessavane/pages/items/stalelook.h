#pragma once

class QPainter;
class QRectF;

// How a page item that shows live values looks while those values are old
// (the connection to the server is lost and no fresh tag states have come).
namespace StaleLook {

// Whether the tag values the items show are stale now.
bool active();
// A grey, hatched wash over the item's rectangle.
void paintOver(QPainter *painter, const QRectF &rect);

} // namespace StaleLook
