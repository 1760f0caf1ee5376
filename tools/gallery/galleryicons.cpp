/*
 * Paints the gallery's tab icons and logo with QPainter, so no image files are needed. The public
 * functions start from a transparent pixmap made by blank(), draw back to front in fixed pixel
 * coordinates, and return the result. They share only two constant colours and can be called in
 * any order, but QPixmap needs a QGuiApplication to exist first.
 */
#include "galleryicons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A new QPixmap has undefined content, so without the fill the unpainted areas could show garbage.
QPixmap blank(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

const QColor kIcon(236, 240, 244);
const QColor kAccent(38, 161, 226);

} // namespace

namespace GalleryIcons {

QIcon monitor()
{
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kIcon, 2));
    p.setBrush(QColor(40, 60, 80));
    p.drawRoundedRect(QRectF(3, 5, 26, 18), 2, 2);
    p.setPen(QPen(kAccent, 2));
    p.drawPolyline(QPolygonF() << QPointF(7, 18) << QPointF(12, 12) << QPointF(17, 15) << QPointF(25, 9));
    // Back to the frame's colour for the stand, now with round line ends.
    p.setPen(QPen(kIcon, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 23), QPointF(16, 27));
    p.drawLine(QPointF(10, 28), QPointF(22, 28));
    return QIcon(pm);
}

QIcon chart()
{
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int heights[] = {10, 18, 13, 23};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i == 3 ? kAccent : kIcon);
        // Bars stand on y = 28, so the top is 28 minus the height: the last bar, 23 high, starts
        // at y = 5. A step of 6.5 leaves gaps of 1.5 between bars 5 wide.
        p.drawRoundedRect(QRectF(4 + i * 6.5, 28 - heights[i], 5, heights[i]), 1, 1);
    }
    return QIcon(pm);
}

QIcon bell()
{
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The curve mirrors around x = 16; points moved on one side need the same move on the other.
    path.moveTo(6, 23);
    path.cubicTo(9, 20, 8, 15, 9, 12);
    path.cubicTo(10, 6, 22, 6, 23, 12);
    path.cubicTo(24, 15, 23, 20, 26, 23);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 160, 0));
    p.drawPath(path);
    p.drawEllipse(QPointF(16, 26), 3, 3);
    return QIcon(pm);
}

QIcon report()
{
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 70, 80), 1));
    p.setBrush(kIcon);
    p.drawRoundedRect(QRectF(7, 3, 18, 26), 2, 2);
    p.setPen(QPen(QColor(90, 101, 112), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        // Lines lie 5 apart from y = 10 to 25, the last one shorter, like the end of a paragraph.
        p.drawLine(QPointF(11, 10 + i * 5), QPointF(i == 3 ? 17 : 21, 10 + i * 5));
    }
    return QIcon(pm);
}

QIcon globe()
{
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kIcon, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), 11, 11);
    // Spans y = 5 to 27 like the circle, so the two meet at the poles.
    p.drawEllipse(QRectF(11, 5, 10, 22));
    p.drawLine(QPointF(5, 16), QPointF(27, 16));
    return QIcon(pm);
}

QPixmap logo()
{
    QPixmap pm = blank(290, 80);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 113, 161));
    p.drawRoundedRect(QRectF(4, 8, 64, 64), 12, 12);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 26), QPointF(52, 26));
    p.drawLine(QPointF(36, 26), QPointF(36, 58));
    // Setting a plain colour also replaces the 6 pixel pen; the text is drawn in the pen's colour.
    p.setPen(QColor(40, 48, 56));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the text in proportion to the fixed 290 by 80 picture at any screen
    // resolution.
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(80, 8, 210, 64), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tessavane"));
    return pm;
}

} // namespace GalleryIcons
