/*
 * Supplies the colours and drawing helpers for the flat panel look. The panel colours derive from
 * one base colour, which setBaseColor() mutes and stores for the whole application. Gradients,
 * arrows and shadowed icons are rendered once into QPixmapCache and copied from there on later
 * paints, so a cache key has to tell apart the pictures it stands for. The gradient helpers run
 * just when their key is not in the cache.
 */
#include "widgets/style/stylehelper.h"

#include "widgets/style/blurimage.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QStyleOption>
#include <QWidget>
#include <QtMath>

namespace Utils {

// Both start invalid: nothing paints with them before the main window sets the base colour.
QColor StyleHelper::m_baseColor;
// Kept as the caller gave it, before setBaseColor() mutes it.
QColor StyleHelper::m_requestedBaseColor;

namespace {

// Keeps a scaled HSV component in the range QColor accepts: 230 * 1.16 is 266.8 and becomes 255.
int cappedTimes(int value, double factor)
{
    return int(qMin(255.0, value * factor));
}

// rgb() leaves out the alpha, so colours that differ in nothing else share a key.
QString colorKey(const QColor &color)
{
    return QString::number(int(color.rgb()));
}

} // namespace

void StyleHelper::setBaseColor(const QColor &color)
{
    m_requestedBaseColor = color;
    QColor candidate;
    if (color.isValid()) {
        // Keeps the hue, takes 70% of the saturation and squeezes the value into 64 to 149, so the
        // base is neither black nor bright. Saturation 100 and value 240 become 70 and 240 / 3 +
        // 64 = 144.
        candidate = QColor::fromHsv(color.hue(), int(color.saturation() * 0.7), color.value() / 3 + 64, 255);
    }
    // An invalid colour leaves the current base in place, and an unchanged result saves the
    // repaint.
    if (!candidate.isValid() || candidate == m_baseColor) {
        return;
    }
    m_baseColor = candidate;
    const auto widgets = QApplication::topLevelWidgets();
    // Repainting is enough: the gradient keys contain the base colour, so old pixmaps are not
    // picked up again.
    for (QWidget *w : widgets) {
        w->update();
    }
}

QColor StyleHelper::baseColor(bool lightColored)
{
    // lighter(230) multiplies the value by 2.3, and Qt takes what passes the maximum off the
    // saturation. A base with value 144 reaches 331, so the light variant is close to white.
    return lightColored ? m_baseColor.lighter(230) : m_baseColor;
}

QColor StyleHelper::highlightColor(bool lightColored)
{
    // Only the value rises, and by less for the light variant, which has little room left below
    // 255.
    const QColor c = baseColor(lightColored);
    return QColor::fromHsv(c.hsvHue(), c.hsvSaturation(), cappedTimes(c.value(), lightColored ? 1.06 : 1.16),
                           255);
}

QColor StyleHelper::shadowColor(bool lightColored)
{
    const QColor c = baseColor(lightColored);
    // More saturation along with less value keeps the shadow tinted instead of greyish.
    return QColor::fromHsv(c.hsvHue(), cappedTimes(c.hsvSaturation(), 1.1), cappedTimes(c.value(), 0.7), 255);
}

QColor StyleHelper::borderColor(bool lightColored)
{
    const QColor c = baseColor(lightColored);
    return QColor::fromHsv(c.hsvHue(), c.hsvSaturation(), c.value() / 2, 255);
}

QColor StyleHelper::panelTextColor(bool lightColored)
{
    return lightColored ? Qt::black : Qt::white;
}

qreal StyleHelper::sidebarFontSize()
{
    return 7.5;
}

// factor is the percentage of colorA, from 0 to 100; alpha comes from colorA. At 25, reds of 40
// and 244 give 10 + 183 = 193. Each term is cut to an integer on its own, so mixing 33 with 33 at
// 50 gives 32.
QColor StyleHelper::mergedColors(const QColor &colorA, const QColor &colorB, int factor)
{
    const int maxFactor = 100;
    QColor tmp = colorA;
    tmp.setRed(colorA.red() * factor / maxFactor + colorB.red() * (maxFactor - factor) / maxFactor);
    tmp.setGreen(colorA.green() * factor / maxFactor + colorB.green() * (maxFactor - factor) / maxFactor);
    tmp.setBlue(colorA.blue() * factor / maxFactor + colorB.blue() * (maxFactor - factor) / maxFactor);
    return tmp;
}

QPalette StyleHelper::sidebarFontPalette(const QPalette &original)
{
    // Disabled text keeps the original colours, since just the active and inactive groups are
    // replaced.
    QPalette palette = original;
    palette.setColor(QPalette::Active, QPalette::Text, Qt::white);
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Text, QColor(Qt::white).darker(200));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(Qt::white).darker(200));
    return palette;
}

void verticalGradientHelper(QPainter *p, const QRect &spanRect, const QRect &rect, bool lightColored)
{
    // The colours run across the width, from the highlight on the right to the shadow on the left.
    // The lines drawn afterwards add a light edge one pixel inside the right side and a dark one
    // on the left.
    QLinearGradient grad(spanRect.topRight(), spanRect.topLeft());
    grad.setColorAt(0, StyleHelper::highlightColor(lightColored).lighter(117));
    grad.setColorAt(1, StyleHelper::shadowColor(lightColored).darker(109));
    p->fillRect(rect, grad);
    p->setPen(QColor(255, 255, 255, 80));
    p->drawLine(rect.right() - 1, rect.top(), rect.right() - 1, rect.bottom());
    p->setPen(QColor(0, 0, 0, 90));
    p->drawLine(rect.topLeft(), rect.bottomLeft());
}

void horizontalGradientHelper(QPainter *p, const QRect &spanRect, const QRect &rect, bool lightColored)
{
    // The light variant uses fixed greys, independent of the base colour, and skips the sideways
    // shading below.
    if (lightColored) {
        QLinearGradient shadowGradient(rect.topLeft(), rect.bottomLeft());
        shadowGradient.setColorAt(0, QColor(240, 240, 240));
        shadowGradient.setColorAt(1, QColor(207, 207, 207));
        p->fillRect(rect, shadowGradient);
        return;
    }
    const QColor highlight = StyleHelper::highlightColor(false);
    QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
    grad.setColorAt(0, highlight.lighter(120));
    if (rect.height() == 24) {
        // The single-row bar height: a hard edge just below the middle.
        grad.setColorAt(0.4, highlight);
        // Two stops a thousandth apart act as a hard edge. From the first row to the last is 23
        // pixels, so it falls about 9 rows down.
        grad.setColorAt(0.401, StyleHelper::baseColor(false));
    }
    grad.setColorAt(1, StyleHelper::shadowColor(false));
    p->fillRect(rect, grad);

    // A translucent second layer shades the bar along its length. It is laid out over spanRect, so
    // a piece of a wider bar can show its own part of the shading.
    QLinearGradient shading(spanRect.topLeft(), spanRect.topRight());
    shading.setColorAt(0, QColor(0, 0, 0, 30));
    QColor lighterHighlight = highlight.lighter(130);
    lighterHighlight.setAlpha(100);
    shading.setColorAt(0.7, lighterHighlight);
    shading.setColorAt(1, QColor(0, 0, 0, 40));
    p->fillRect(rect, shading);
}

void menuGradientHelper(QPainter *p, const QRect &spanRect, const QRect &rect)
{
    // One quarter base colour and three quarters light grey.
    const QColor menuColor = StyleHelper::mergedColors(StyleHelper::baseColor(), QColor(244, 244, 244), 25);
    QLinearGradient grad(spanRect.topLeft(), spanRect.bottomLeft());
    grad.setColorAt(0, menuColor.lighter(112));
    grad.setColorAt(1, menuColor);
    p->fillRect(rect, grad);
}

namespace {

using GradientHelper = void (*)(QPainter *, const QRect &, const QRect &, bool);

// Renders a gradient once per key into the pixmap cache and blits it afterwards.
void drawCachedGradient(QPainter *painter, const QString &key, const QRect &spanRect, const QRect &clipRect,
                        bool lightColored, GradientHelper helper)
{
    QPixmap pixmap;
    // The key must name whatever changes the helper's picture. A new pixmap has undefined content,
    // so the helper has to fill the whole rectangle, which it gets at the origin and not at
    // clipRect's position.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(clipRect.size());
        QPainter p(&pixmap);
        helper(&p, spanRect, QRect(0, 0, clipRect.width(), clipRect.height()), lightColored);
        // Painting ends before the pixmap is shared with the cache.
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(clipRect.topLeft(), pixmap);
}

// Drops the flag so that the menu helper fits the GradientHelper signature.
void menuHelperAdapter(QPainter *p, const QRect &spanRect, const QRect &rect, bool)
{
    menuGradientHelper(p, spanRect, rect);
}

} // namespace

void StyleHelper::verticalGradient(QPainter *painter, const QRect &spanRect, const QRect &clipRect,
                                   bool lightColored)
{
    // Light and dark bars get separate entries through the colour that baseColor(lightColored)
    // returns.
    const QString key = QString::asprintf("mh_vertical %d %d %d %d ", spanRect.width(), spanRect.height(),
                                          clipRect.width(), clipRect.height()) +
                        colorKey(baseColor(lightColored));
    drawCachedGradient(painter, key, spanRect, clipRect, lightColored, verticalGradientHelper);
}

void StyleHelper::horizontalGradient(QPainter *painter, const QRect &spanRect, const QRect &clipRect,
                                     bool lightColored)
{
    // The x position is in the key because the shading follows spanRect while the pixmap starts at
    // 0. For a span 100 wide, the brightest stop lies near pixel 69 with x at 0 and near 119 with
    // x at 50.
    const QString key = QString::asprintf("mh_horizontal %d %d %d %d ", spanRect.width(), spanRect.height(),
                                          clipRect.width(), clipRect.height()) +
                        colorKey(baseColor(lightColored)) + QLatin1Char(' ') + QString::number(spanRect.x());
    drawCachedGradient(painter, key, spanRect, clipRect, lightColored, horizontalGradientHelper);
}

void StyleHelper::menuGradient(QPainter *painter, const QRect &spanRect, const QRect &clipRect)
{
    const QString key = QString::asprintf("mh_menu %d %d %d %d ", spanRect.width(), spanRect.height(),
                                          clipRect.width(), clipRect.height()) +
                        colorKey(baseColor());
    drawCachedGradient(painter, key, spanRect, clipRect, false, menuHelperAdapter);
}

QLinearGradient StyleHelper::statusBarGradient(const QRect &statusBarRect)
{
    // Ends at the middle of the bottom edge, so the shading runs at a slant. The gradient is in
    // the bar's own coordinates and has to be used with a painter in that same system.
    QLinearGradient grad(statusBarRect.topLeft(), QPoint(statusBarRect.center().x(), statusBarRect.bottom()));
    grad.setColorAt(0, shadowColor().darker(164));
    grad.setColorAt(1, baseColor().darker(130));
    return grad;
}

void StyleHelper::drawArrow(QStyle::PrimitiveElement element, QPainter *painter, const QStyleOption *option)
{
    const QRect r = option->rect;
    if (r.width() < 2 || r.height() < 2) {
        return;
    }
    const int size = qMin(r.width(), r.height());
    // State covers the enabled and sunken looks, and the palette's key covers the mid colour used
    // for disabled arrows.
    const QString key = QString::asprintf("arrow-%s-%d-%d-%d-%lld", "$qt_ia", int(option->state),
                                          int(element), size, option->palette.cacheKey());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        const int border = size / 5;
        // An even side puts the tip on a whole coordinate. Size 16 gives border 3 and half 8, so
        // the down arrow is (3,8), (8,13), (13,8); size 15 gives a side of 14.
        const int sq = 2 * (size / 2);
        const int half = size / 2;
        QImage image(sq, sq, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Half a pixel moves whole coordinates onto pixel centres, which keeps the one-pixel
        // outline crisp under antialiasing.
        p.translate(0.5, 0.5);

        QPolygon triangle;
        switch (element) {
        case QStyle::PE_IndicatorArrowDown:
            triangle << QPoint(border, half) << QPoint(half, sq - border) << QPoint(sq - border, half);
            break;
        case QStyle::PE_IndicatorArrowLeft:
            triangle << QPoint(border, half) << QPoint(half, border) << QPoint(half, sq - border);
            break;
        case QStyle::PE_IndicatorArrowRight:
            triangle << QPoint(sq - border, half) << QPoint(half, border) << QPoint(half, sq - border);
            break;
        case QStyle::PE_IndicatorArrowUp:
            triangle << QPoint(border, half) << QPoint(half, border) << QPoint(sq - border, half);
            break;
        // Other elements leave the triangle empty, and a transparent pixmap is cached and drawn.
        default:
            break;
        }

        int shiftX = 0;
        int shiftY = 0;
        if (option->state & QStyle::State_Sunken) {
            shiftX = QApplication::style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal);
            shiftY = QApplication::style()->pixelMetric(QStyle::PM_ButtonShiftVertical);
        }
        // Centres the triangle by its bounding box, whatever its direction. The size 16 down arrow
        // has its centre at (8,10), so without a sunken shift it moves by (-1,-3).
        const QPoint centre = triangle.boundingRect().center();
        p.translate(half + shiftX - 1 - centre.x(), half + shiftY - 1 - centre.y());

        if (option->state & QStyle::State_Enabled) {
            // The dark copy goes first and one pixel lower, so that the white arrow covers most of
            // it and the rest shows as a shadow.
            p.translate(0, 1);
            p.setPen(QColor(0, 0, 0, 100));
            p.setBrush(QColor(0, 0, 0, 100));
            p.drawPolygon(triangle);
            p.translate(0, -1);
            p.setPen(QColor(255, 255, 255, 210));
            p.setBrush(QColor(255, 255, 255, 210));
            p.drawPolygon(triangle);
        } else {
            const QColor mid = option->palette.mid().color();
            p.setPen(mid);
            p.setBrush(mid);
            p.drawPolygon(triangle);
        }
        p.end();
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(r.x() + (r.width() - size) / 2, r.y() + (r.height() - size) / 2, pixmap);
}

void StyleHelper::drawIconWithShadow(const QIcon &icon, const QRect &rect, QPainter *painter,
                                     QIcon::Mode iconMode, int dipRadius, const QColor &color,
                                     const QPoint &dipOffset)
{
    QPixmap cache;
    const QString key =
        QStringLiteral("icon %0 %1 %2").arg(icon.cacheKey()).arg(int(iconMode)).arg(rect.height());
    if (!QPixmapCache::find(key, &cache)) {
        // Taken in normal mode even for a disabled icon, because the grey version is made below.
        // On a high-density screen the pixmap can be larger than rect.
        QPixmap px = icon.pixmap(rect.size(), QIcon::Normal, QIcon::Off);
        const int ratio = qCeil(px.devicePixelRatio());
        // From here to the end of the cache painting, sizes are in device pixels. A radius of 3 at
        // ratio 2 becomes 6, so a 32 pixel icon gets a 44 pixel cache with room for the shadow on
        // each side.
        const int radius = dipRadius * ratio;

        cache = QPixmap(px.size() + QSize(2 * radius, 2 * radius));
        cache.fill(Qt::transparent);
        QPainter cachePainter(&cache);

        if (iconMode == QIcon::Disabled) {
            // Without premultiplied alpha the bytes are plain colours, so they can be averaged and
            // the alpha kept as it is.
            QImage im = px.toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < im.height(); ++y) {
                auto *scanLine = reinterpret_cast<QRgb *>(im.scanLine(y));
                for (int x = 0; x < im.width(); ++x) {
                    const QRgb pixel = scanLine[x];
                    // The weights sum to 32, so white stays 255, while pure red becomes 11 * 255 /
                    // 32 = 87.
                    const int grey = (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) / 32;
                    scanLine[x] = qRgba(grey, grey, grey, qAlpha(pixel));
                }
            }
            px = QPixmap::fromImage(im);
        }

        QImage shadow(px.width() + 2 * radius, px.height() + 2 * radius + 1,
                      QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        QPainter shadowPainter(&shadow);
        shadowPainter.setCompositionMode(QPainter::CompositionMode_Source);
        // The explicit target size places the icon in device pixels, whatever ratio the pixmap
        // carries.
        shadowPainter.drawPixmap(QRect(radius, radius, px.width(), px.height()), px);
        shadowPainter.end();

        // The blur paints into a second image because shadow is still being read as its source.
        QImage blurred(shadow.size(), QImage::Format_ARGB32_Premultiplied);
        blurred.fill(Qt::transparent);
        QPainter blurPainter(&blurred);
        qt_blurImage(&blurPainter, shadow, radius, false, true);
        blurPainter.end();
        shadow = blurred;

        // Tinted twice on purpose: the colour's alpha applies twice, which gives the soft shadow.
        shadowPainter.begin(&shadow);
        // SourceIn replaces the colour but uses the blurred alpha as a mask. With a colour alpha
        // of 128, each pass about halves it, leaving about a quarter.
        shadowPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shadowPainter.fillRect(shadow.rect(), color);
        shadowPainter.fillRect(shadow.rect(), color);
        shadowPainter.end();

        // The shadow goes down first, so the icon drawn next lies on top of it, displaced by the
        // offset.
        cachePainter.drawImage(cache.rect(), shadow);
        cachePainter.drawPixmap(QPoint(radius + dipOffset.x() * ratio, radius + dipOffset.y() * ratio), px);
        cachePainter.end();
        // Set only after painting, since a ratio on the pixmap would change the painter's
        // coordinates.
        cache.setDevicePixelRatio(ratio);
        QPixmapCache::insert(key, cache);
    }

    QRect targetRect = cache.rect();
    targetRect.setSize(QSize(qRound(targetRect.width() / cache.devicePixelRatio()),
                             qRound(targetRect.height() / cache.devicePixelRatio())));
    // The icon sits off centre in the cache by dipOffset, so taking the offset away puts the icon
    // itself, not the shadow, at the centre of rect. An offset of (1,-2) moves the pixmap 1 left
    // and 2 down.
    targetRect.moveCenter(rect.center() - dipOffset);
    painter->drawPixmap(targetRect, cache);
}

// Cuts the image into nine parts by the four border widths, given in image pixels. Corners keep
// their size, edges stretch one way and the middle both ways. With borders of 4, a 20x20 image on
// a 100x30 rect stretches its 12x12 middle to 92x22. A border of 0 leaves out its parts.
void StyleHelper::drawCornerImage(const QImage &img, QPainter *painter, QRect rect, int left, int top,
                                  int right, int bottom)
{
    if (img.isNull()) {
        return;
    }
    const QSize size = img.size();
    const int w = size.width();
    const int h = size.height();
    // The first four numbers are the target, the last four the source within the image.
    auto part = [&](qreal tx, qreal ty, qreal tw, qreal th, qreal sx, qreal sy, qreal sw, qreal sh) {
        painter->drawImage(QRectF(tx, ty, tw, th), img, QRectF(sx, sy, sw, sh));
    };
    if (top > 0) {
        part(rect.left() + left, rect.top(), rect.width() - left - right, top, left, 0, w - left - right,
             top);
        if (left > 0) {
            part(rect.left(), rect.top(), left, top, 0, 0, left, top);
        }
        if (right > 0) {
            // QRect::right() is the last pixel inside, hence the + 1: for a rect from 0 with width
            // 100 and a border of 4, the corner starts at 96. bottom() works the same way.
            part(rect.right() + 1 - right, rect.top(), right, top, w - right, 0, right, top);
        }
    }
    if (left > 0) {
        part(rect.left(), rect.top() + top, left, rect.height() - top - bottom, 0, top, left,
             h - top - bottom);
    }
    part(rect.left() + left, rect.top() + top, rect.width() - left - right, rect.height() - top - bottom,
         left, top, w - left - right, h - top - bottom);
    if (right > 0) {
        part(rect.right() + 1 - right, rect.top() + top, right, rect.height() - top - bottom, w - right, top,
             right, h - top - bottom);
    }
    if (bottom > 0) {
        part(rect.left() + left, rect.bottom() + 1 - bottom, rect.width() - left - right, bottom, left,
             h - bottom, w - left - right, bottom);
        if (left > 0) {
            part(rect.left(), rect.bottom() + 1 - bottom, left, bottom, 0, h - bottom, left, bottom);
        }
        if (right > 0) {
            part(rect.right() + 1 - right, rect.bottom() + 1 - bottom, right, bottom, w - right, h - bottom,
                 right, bottom);
        }
    }
}

// Changes the image in place: hue and saturation come from the tint, lightness and alpha from each
// pixel, so the shading survives. setPixel() takes a colour here, which rules out images with a
// colour table.
void StyleHelper::tintImage(QImage &img, const QColor &tintColor)
{
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y) {
            const QRgb pixel = img.pixel(x, y);
            // Fully transparent pixels show no colour, so the conversion is saved.
            if (qAlpha(pixel) == 0) {
                continue;
            }
            QColor c = QColor::fromHslF(tintColor.hslHueF(), tintColor.hslSaturationF(),
                                        QColor(pixel).lightnessF(), 1.0);
            // The colour was built opaque, so the pixel's own alpha has to be put back before
            // writing.
            c.setAlpha(qAlpha(pixel));
            img.setPixel(x, y, c.rgba());
        }
    }
}

} // namespace Utils
