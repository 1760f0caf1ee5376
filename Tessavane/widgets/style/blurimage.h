#pragma once

#include <QtWidgets/qtwidgetsglobal.h>

QT_BEGIN_NAMESPACE
class QImage;
class QPainter;

// Exported by Qt Widgets (its blur effect and filters use it): blurs image
// in place with the given radius in its pixels and, with a painter, draws the
// result at the painter's origin.
Q_WIDGETS_EXPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                   int transposed = 0);
QT_END_NAMESPACE
