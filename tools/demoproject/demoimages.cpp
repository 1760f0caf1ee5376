/*
 * Paints the demo project's pictures with QPainter and returns them as PNG bytes in memory. The
 * public functions pass draw() a picture size and a callback, and draw() sets up the image, runs
 * the callback and encodes the result. The shape helpers use fixed pixel coordinates, so the size
 * given to draw() must fit the helper it is used with; plant() is the exception and scales to a
 * rectangle. No state is kept between calls.
 */
#include "demoimages.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace DemoImages {

namespace {

// Runs the callback once, before returning, so a lambda passed here may refer to local variables
// of its caller.
QByteArray draw(int w, int h, const std::function<void(QPainter &)> &paint)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill, the parts not painted over would show
    // leftovers from memory.
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has ended, and all painting is finished,
        // before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Body colour and blade are independent: the stopped and the fault picture share the resting blade
// and differ in colour only.
void pump(QPainter &p, const QColor &body, bool running)
{
    p.setPen(QPen(QColor("#263238"), 3));
    p.setBrush(QColor("#90a4ae"));
    p.drawRect(8, 74, 80, 14); // base
    p.setBrush(body);
    p.drawEllipse(QPointF(48, 44), 32, 32);
    p.drawRect(48, 12, 40, 14); // outlet
    p.setBrush(Qt::white);
    QPainterPath blade;
    blade.moveTo(48, 44);
    // Both blades are triangles starting at the hub (48, 44). The running one is turned to the
    // side, the resting one opens upwards evenly to x 30 and 66.
    if (running) {
        blade.lineTo(66, 34);
        blade.lineTo(60, 58);
    } else {
        blade.lineTo(30, 34);
        blade.lineTo(66, 34);
    }
    blade.closeSubpath();
    p.drawPath(blade);
}

void valve(QPainter &p, int openPercent)
{
    // Exactly 0 is red, exactly 100 is green, and any value between them counts as partly open and
    // is yellow.
    const QColor fill =
        openPercent == 0 ? QColor("#b71c1c") : (openPercent < 100 ? QColor("#f9a825") : QColor("#2e7d32"));
    p.setPen(QPen(QColor("#263238"), 3));
    p.setBrush(fill);
    QPolygonF left({QPointF(8, 24), QPointF(48, 48), QPointF(8, 72)});
    QPolygonF right({QPointF(88, 24), QPointF(48, 48), QPointF(88, 72)});
    p.drawPolygon(left);
    p.drawPolygon(right);
    p.drawLine(48, 48, 48, 16);
    p.setBrush(QColor("#cfd8dc"));
    p.drawRect(32, 8, 32, 10); // hand wheel
    p.setPen(QPen(Qt::white, 4));
    // Multiplies before dividing, since 50 / 100 is 0 in integers. At 50 the gap is 10 and the
    // white line runs from y 38 to 58; at 0 both of its ends meet at the centre.
    const int gap = 20 * openPercent / 100;
    p.drawLine(48, 48 - gap, 48, 48 + gap);
}

void lamp(QPainter &p, const QColor &light)
{
    // The gradient reaches 30 pixels but the lamp's radius is 24, so the rim stops at 0.8 of the
    // way and stays a little brighter than the plain colour.
    QRadialGradient glow(QPointF(32, 30), 30);
    glow.setColorAt(0, light.lighter(160));
    glow.setColorAt(1, light);
    p.setPen(QPen(QColor("#212121"), 3));
    p.setBrush(glow);
    p.drawEllipse(QPointF(32, 30), 24, 24);
    p.setBrush(QColor("#616161"));
    p.drawRect(20, 52, 24, 10);
}

// Takes the level in quarters, 0 for empty to 4 for full; a value outside this range would put the
// water outside the shell.
void tank(QPainter &p, int quarter)
{
    const QRectF shell(12, 8, 72, 112);
    p.setPen(QPen(QColor("#37474f"), 3));
    p.setBrush(QColor("#eceff1"));
    p.drawRoundedRect(shell, 14, 14);
    const double level = quarter / 4.0;
    // The gradient is tied to the picture and not to the water, so a given height has the same
    // colour at each level.
    QLinearGradient water(0, 0, 0, 120);
    water.setColorAt(0, QColor("#4fc3f7"));
    water.setColorAt(1, QColor("#01579b"));
    p.setPen(Qt::NoPen);
    p.setBrush(water);
    // Leaves 4 pixels between water and shell. The shell ends at y 120, so the top is 116 - 104 *
    // level: 116 when empty (height 0), 64 at half and 12 when full.
    const double top = shell.bottom() - 4 - (shell.height() - 8) * level;
    p.drawRoundedRect(QRectF(shell.left() + 4, top, shell.width() - 8, shell.bottom() - 4 - top), 10, 10);
    p.setPen(QPen(QColor("#37474f"), 2));
    // Marks at a quarter, half and three quarters of the shell: y 92, 64 and 36. They are drawn
    // last so that the water does not cover them.
    for (int i = 1; i < 4; ++i) {
        const double y = shell.bottom() - shell.height() * i / 4.0;
        p.drawLine(QPointF(shell.right() - 14, y), QPointF(shell.right(), y));
    }
}

// A simple plant silhouette used for the logo and the backgrounds.
void plant(QPainter &p, const QRectF &r, const QColor &ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Each point is a fraction of the rectangle, so one outline serves all sizes. In the logo's
    // 136 x 44 rectangle at (12, 10) the chimney starts at x 12 + 0.7 * 136 = 107.2 and its top is
    // at y 12.2.
    const double w = r.width();
    const double h = r.height();
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + h * 0.55);
    path.lineTo(r.left() + w * 0.25, r.top() + h * 0.35);
    path.lineTo(r.left() + w * 0.25, r.top() + h * 0.55);
    path.lineTo(r.left() + w * 0.5, r.top() + h * 0.35);
    path.lineTo(r.left() + w * 0.5, r.top() + h * 0.55);
    path.lineTo(r.left() + w * 0.7, r.top() + h * 0.55);
    path.lineTo(r.left() + w * 0.7, r.top() + h * 0.05);
    path.lineTo(r.left() + w * 0.8, r.top() + h * 0.05);
    path.lineTo(r.left() + w * 0.8, r.top() + h * 0.55);
    path.lineTo(r.right(), r.top() + h * 0.55);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
}

} // namespace

// The position in the list is the state index, so the order must not change.
QList<QByteArray> pumpStates()
{
    return {draw(96, 96, [](QPainter &p) { pump(p, QColor("#9e9e9e"), false); }),
            draw(96, 96, [](QPainter &p) { pump(p, QColor("#43a047"), true); }),
            draw(96, 96, [](QPainter &p) { pump(p, QColor("#e53935"), false); })};
}

QList<QByteArray> valveStates()
{
    return {draw(96, 96, [](QPainter &p) { valve(p, 0); }), draw(96, 96, [](QPainter &p) { valve(p, 50); }),
            draw(96, 96, [](QPainter &p) { valve(p, 100); })};
}

QList<QByteArray> lampStates()
{
    return {draw(64, 64, [](QPainter &p) { lamp(p, QColor("#757575")); }),
            draw(64, 64, [](QPainter &p) { lamp(p, QColor("#00c853")); }),
            draw(64, 64, [](QPainter &p) { lamp(p, QColor("#d50000")); })};
}

QList<QByteArray> tankStates()
{
    QList<QByteArray> states;
    for (int quarter = 0; quarter <= 4; ++quarter) {
        // The loop variable is captured by value, and the picture for n quarters ends up at index
        // n.
        states.append(draw(96, 128, [quarter](QPainter &p) { tank(p, quarter); }));
    }
    return states;
}

QByteArray logo()
{
    return draw(160, 64, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#1e2a36"));
        p.drawRoundedRect(QRectF(0, 0, 160, 64), 10, 10);
        plant(p, QRectF(12, 10, 136, 44), QColor("#4fc3f7"));
    });
}

QByteArray overviewBackground()
{
    return draw(320, 200, [](QPainter &p) {
        QLinearGradient sky(0, 0, 0, 200);
        sky.setColorAt(0, QColor("#263645"));
        sky.setColorAt(1, QColor("#1e2a36"));
        p.fillRect(QRectF(0, 0, 320, 200), sky);
        plant(p, QRectF(0, 120, 320, 80), QColor("#2f4254"));
    });
}

QByteArray overviewIcon()
{
    return draw(32, 32, [](QPainter &p) {
        p.setPen(QPen(QColor("#4fc3f7"), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(4, 6, 24, 20);
        p.drawLine(4, 14, 28, 14);
    });
}

QByteArray lateIcon()
{
    return draw(32, 32, [](QPainter &p) {
        p.setPen(QPen(QColor("#ffb300"), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.drawLine(16, 16, 16, 8);
        p.drawLine(16, 16, 22, 16);
    });
}

QByteArray lateBackground()
{
    return draw(320, 200, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 320, 200), QColor("#2b2233"));
        p.setPen(QPen(QColor("#3c3047"), 6));
        // Starts 200 pixels left of the picture because each stripe leans right by 200 on its way
        // up. Starting at 0 would leave the upper left corner without stripes.
        for (int x = -200; x < 320; x += 40) {
            p.drawLine(x, 200, x + 200, 0);
        }
    });
}

QByteArray photo()
{
    return draw(240, 160, [](QPainter &p) {
        QLinearGradient sky(0, 0, 0, 160);
        sky.setColorAt(0, QColor("#81d4fa"));
        sky.setColorAt(1, QColor("#e1f5fe"));
        p.fillRect(QRectF(0, 0, 240, 160), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#fff176"));
        p.drawEllipse(QPointF(200, 36), 18, 18);
        // Spans y 70 to 160, so the chimney top at 74.5 stays below the sun, which ends at y 54.
        plant(p, QRectF(0, 70, 240, 90), QColor("#455a64"));
    });
}

QByteArray mapIcon(const QColor &colour)
{
    // A 32 x 32 map pin: its point at the bottom centre, where the marker stands.
    return draw(32, 32, [colour](QPainter &p) {
        QPainterPath pin;
        pin.moveTo(16, 31);
        pin.cubicTo(4, 18, 4, 12, 4, 12);
        // The arc belongs to a circle around (16, 13) with radius 12. It starts at the left (180
        // degrees), and the negative sweep takes it clockwise over the top to the right side,
        // where the last curve leads back to the tip. The white dot uses the same centre.
        pin.arcTo(QRectF(4, 1, 24, 24), 180, -180);
        pin.cubicTo(28, 12, 28, 18, 16, 31);
        p.setPen(QPen(QColor("#263238"), 1.5));
        p.setBrush(colour);
        p.drawPath(pin);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 13), 5, 5);
    });
}

} // namespace DemoImages
