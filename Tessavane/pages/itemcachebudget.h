#pragma once

#include <QtGlobal>

class QGraphicsItem;
class QGraphicsScene;

// Makes room in Qt's pixmap cache for the pictures a page's items draw from.
// The items keep their pictures in that one cache, whose own limit (10 MiB)
// is less than a large page's pictures: each paint then pushes out pictures
// the next one needs, and every item in a repainted area, unchanged or not,
// is drawn into a new picture. The limit only grows, to the room of the
// largest page built so far (the page shown is the one that paints), and it
// stops at a bound a hostile page cannot pass.
class ItemCacheBudget
{
public:
    // The most the cache may grow to, in KiB.
    static constexpr int MaxLimitKb = 256 * 1024;

    // Grows the cache's limit to hold Qt's own default besides the pictures
    // of the scene's cached items, with room for their texts to grow.
    static void makeRoomFor(const QGraphicsScene &scene);
    // What the pictures of the scene's cached items take, in KiB.
    static qint64 picturesKb(const QGraphicsScene &scene);
    // What the picture of one cached item takes, in bytes, at a pixel ratio.
    static qint64 pictureBytes(const QGraphicsItem &item, qreal pixelRatio);
};
