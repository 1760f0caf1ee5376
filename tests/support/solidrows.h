#ifndef TV_TESTS_SUPPORT_SOLIDROWS_H
#define TV_TESTS_SUPPORT_SOLIDROWS_H

#include <QImage>

#include <cstdlib>

namespace tvtest {

// How many rows about `y` in column `x` show `color` itself (within the blending of
// anti-aliased edges): how thick what is drawn there is.
inline int solidRows(const QImage &image, int x, int y, QRgb color)
{
    int rows = 0;
    for (int dy = -12; dy <= 12; ++dy) {
        if (!image.rect().contains(x, y + dy))
            continue;
        const QRgb c = image.pixel(x, y + dy);
        if (std::abs(qRed(c) - qRed(color)) <= 24 && std::abs(qGreen(c) - qGreen(color)) <= 24 &&
            std::abs(qBlue(c) - qBlue(color)) <= 24)
            ++rows;
    }
    return rows;
}

} // namespace tvtest

#endif
