#pragma once

#include <QGraphicsItem>

class QGraphicsScene;
class QPainter;
class QRectF;

// How a page item that shows live values looks while those values are old
// (the connection to the server is lost and no fresh tag states have come).
namespace StaleLook {

// Whether the tag values the items show are stale now.
bool active();
// A grey, hatched wash over the item's rectangle.
void paintOver(QPainter *painter, const QRectF &rect);
// Repaints every item of the scene after the stale state changed. A scene
// update alone would show cached items from their old pictures.
void refresh(QGraphicsScene *scene);
// Refreshes the scene whenever the stale state changes, for as long as the
// scene lives: for a scene outside the page store (a chart's own window).
void follow(QGraphicsScene *scene);

} // namespace StaleLook

// The stale look of an item whose values are drawn by its child items (a
// gauge's needle and displays, a chart's series): a child of its own above
// all of them, covering the parent's rectangle. It takes no mouse input.
class StaleLookItem : public QGraphicsItem
{
public:
    static constexpr qreal TopZ = 1e6;

    explicit StaleLookItem(QGraphicsItem *parent);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // Called by the parent when its rectangle changes.
    void followParent() { prepareGeometryChange(); }
};
