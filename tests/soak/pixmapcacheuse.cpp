// Qt declares the pixmap cache's use only for its own tests: this file sees
// that declaration before any other Qt header can hide it.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>

#include "soakwatch.h"

qint64 pixmapCacheBytes()
{
    // Counted in whole MiB, rounded up (the cache counts KiB).
    return qint64(QPixmapCache::totalUsed()) * 1024 * 1024;
}
