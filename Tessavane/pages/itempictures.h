#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>

class QGraphicsScene;
class QGraphicsView;

// Draws the pictures a built page's items keep in item coordinates before its
// views first paint it, one item at a time: the first paint of a large page
// then draws pictures already made, where it would otherwise make every one
// of them in a single paint. The pictures are drawn as the scene's view would
// draw them (its render hints), so the page looks the same either way.
class ItemPictures
{
public:
    // The scene's cached items as they stand now; nothing to draw when the
    // scene has no view.
    explicit ItemPictures(QGraphicsScene &scene);
    // Draws the next item's picture; false once every picture is drawn.
    // Whatever lies where the item lay is drawn: items that went meanwhile
    // draw nothing.
    bool drawNext();

private:
    QGraphicsScene &m_scene;
    QPointer<QGraphicsView> m_view;
    QList<QRectF> m_places; // windows on the items' middles, in the scene
    int m_next = 0;
    QImage m_target;
};
