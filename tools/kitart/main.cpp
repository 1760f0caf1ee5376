// Draws the widget kit's images: the dialog icons, the busy indicators and the small button
// pictures. Run it with the output folder (Tessavane/widgets/resources/images) to regenerate
// them; the output is deterministic.
#include "gifwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <cstdio>

namespace {

const QColor kBlue(6, 113, 161);
const QColor kBlueLight(38, 161, 226);
const QColor kGreen(46, 157, 79);
const QColor kAmber(240, 160, 0);
const QColor kRed(217, 67, 47);
const QColor kSlate(90, 101, 112);

// A new QImage has undefined pixels, so the fill is required even for a transparent picture.
QImage canvas(int size, const QColor &fill)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// The gradient's centre sits a third of the radius up and to the left, which places the highlight
// there. Pen and brush stay changed afterwards, so callers set their own before drawing on.
void roundDisc(QPainter &p, const QPointF &centre, qreal radius, const QColor &color)
{
    QRadialGradient grad(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    grad.setColorAt(0, color.lighter(135));
    grad.setColorAt(1, color);
    p.setPen(QPen(color.darker(125), 1.5));
    p.setBrush(grad);
    p.drawEllipse(centre, radius, radius);
}

QList<QImage> infoFrames()
{
    QList<QImage> frames;
    for (int f = 0; f < 10; ++f) {
        QImage image = canvas(64, Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // A ring that swells out of the disc and fades.
        QColor ring = kBlueLight;
        // Over the ten frames the alpha falls from 150 to 15 while the radius grows from 23 to
        // 30.2. With its pen of 3 the ring then reaches 31.7, just inside the half width of 32.
        ring.setAlpha(150 - f * 15);
        p.setPen(QPen(ring, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(32, 32), 23 + f * 0.8, 23 + f * 0.8);
        // Drawn after the ring, so the disc hides the ring's inner edge.
        roundDisc(p, QPointF(32, 32), 22, kBlue);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(32, 20), 4, 4);
        p.drawRoundedRect(QRectF(28.5, 27, 7, 20), 3, 3);
        frames.append(image);
    }
    return frames;
}

QPainterPath warningTriangle()
{
    QPainterPath path;
    path.moveTo(32, 9);
    path.lineTo(57, 53);
    path.lineTo(7, 53);
    path.closeSubpath();
    return path;
}

QList<QImage> warningFrames()
{
    QList<QImage> frames;
    const QPainterPath triangle = warningTriangle();
    for (int f = 0; f < 10; ++f) {
        QImage image = canvas(64, Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // A soft halo that breathes in and out.
        const qreal phase = qSin(f * M_PI / 10.0);
        QColor halo = kAmber;
        halo.setAlpha(int(40 + 90 * phase));
        p.setPen(QPen(halo, 6 + 4 * phase, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(triangle);
        // The gradient uses canvas coordinates, so 9 and 53 must follow the top and the base in
        // warningTriangle().
        QLinearGradient grad(0, 9, 0, 53);
        grad.setColorAt(0, kAmber.lighter(125));
        grad.setColorAt(1, kAmber);
        // The outline is 4 wide and painted over the halo on the same path, so 1 to 3 pixels of
        // halo show outside it.
        p.setPen(QPen(kAmber.darker(115), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(grad);
        p.drawPath(triangle);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 48, 0));
        QPolygonF bar;
        bar << QPointF(28.5, 24) << QPointF(35.5, 24) << QPointF(33.5, 41) << QPointF(30.5, 41);
        p.drawPolygon(bar);
        p.drawEllipse(QPointF(32, 46.5), 3.5, 3.5);
        frames.append(image);
    }
    return frames;
}

QList<QImage> jobCompleteFrames()
{
    QList<QImage> frames;
    QPainterPath check;
    check.moveTo(19, 33);
    check.lineTo(28, 42);
    check.lineTo(45, 23);
    for (int f = 0; f < 14; ++f) {
        QImage image = canvas(64, Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        roundDisc(p, QPointF(32, 32), 26, kGreen);
        // The tick draws itself, then stays.
        const qreal progress = qMin(1.0, (f + 1) / 8.0);
        QPainterPath partial;
        const int steps = 40;
        partial.moveTo(check.pointAtPercent(0));
        // The tick is about 38 pixels long, so 40 steps put the samples roughly one pixel apart
        // and the polyline follows the corner closely. Frame 0 draws 5 of them.
        for (int i = 1; i <= int(steps * progress); ++i) {
            partial.lineTo(check.pointAtPercent(qreal(i) / steps));
        }
        p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(partial);
        frames.append(image);
    }
    return frames;
}

// Draws along the local x axis with the tip at the origin: the cone to 8, the shaft to 22 and the
// red end to 26. The rotation of -45 degrees makes it point up and to the right from the tip.
// save() and restore() keep the caller's transform, pen and brush intact.
void drawPencil(QPainter &p, const QPointF &tip)
{
    p.save();
    p.translate(tip);
    p.rotate(-45);
    p.setPen(QPen(kSlate.darker(140), 1));
    p.setBrush(kAmber);
    p.drawRect(QRectF(8, -3.5, 14, 7));
    p.setBrush(QColor(240, 220, 190));
    QPolygonF cone;
    cone << QPointF(0, 0) << QPointF(8, -3.5) << QPointF(8, 3.5);
    p.drawPolygon(cone);
    p.setBrush(kRed);
    p.drawRect(QRectF(22, -3.5, 4, 7));
    p.restore();
}

QList<QImage> writeValueFrames()
{
    QList<QImage> frames;
    for (int f = 0; f < 8; ++f) {
        QImage image = canvas(64, Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kBlue, 2));
        p.setBrush(QColor(233, 245, 252));
        p.drawRoundedRect(QRectF(5, 30, 54, 24), 4, 4);
        // Frames 0 to 3 show 0 to 3 typed blocks and the last four hold at 3. Block, cursor and
        // pencil all use the same step of 11, so they move together.
        const int typed = qMin(f, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(kSlate);
        for (int k = 0; k < typed; ++k) {
            p.drawRoundedRect(QRectF(11 + k * 11, 36, 7, 12), 2, 2);
        }
        // The cursor appears in even frames only, which makes it blink through the loop.
        if (f % 2 == 0) {
            p.setBrush(kBlue);
            p.drawRect(QRectF(11 + typed * 11, 35, 2, 14));
        }
        drawPencil(p, QPointF(13 + typed * 11, 30));
        frames.append(image);
    }
    return frames;
}

QImage exitImage()
{
    QImage image = canvas(64, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Door frame and the open leaf.
    p.setPen(QPen(kSlate, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The frame is left open on the right between y = 20 and y = 44, which is where the arrow
    // passes through at y = 32.
    p.drawPolyline(QPolygonF() << QPointF(36, 20) << QPointF(36, 8) << QPointF(8, 8) << QPointF(8, 56)
                               << QPointF(36, 56) << QPointF(36, 44));
    p.setPen(QPen(kSlate.darker(120), 1.5));
    p.setBrush(kSlate.lighter(150));
    p.drawPolygon(QPolygonF() << QPointF(8, 8) << QPointF(24, 14) << QPointF(24, 60) << QPointF(8, 56));
    // The way out.
    p.setPen(QPen(kRed, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft ends at 52, inside the head that starts at 47, so its round cap stays hidden under
    // the head drawn next.
    p.drawLine(QPointF(30, 32), QPointF(52, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawPolygon(QPolygonF() << QPointF(60, 32) << QPointF(47, 21) << QPointF(47, 43));
    return image;
}

// A key shape that points left, with a white cross centred in its square part between x = 14.5 and
// 23.5.
QImage clearImage()
{
    QImage image = canvas(32, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath key;
    key.moveTo(11, 6);
    key.lineTo(28, 6);
    key.lineTo(28, 26);
    key.lineTo(11, 26);
    key.lineTo(2, 16);
    key.closeSubpath();
    p.setPen(QPen(kSlate.darker(120), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kSlate);
    p.drawPath(key);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14.5, 11.5), QPointF(23.5, 20.5));
    p.drawLine(QPointF(23.5, 11.5), QPointF(14.5, 20.5));
    return image;
}

QList<QImage> dotSpinnerFrames()
{
    QList<QImage> frames;
    const int dots = 12;
    for (int f = 0; f < dots; ++f) {
        QImage image = canvas(48, Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < dots; ++i) {
            // The head is the brightest dot; the tail fades behind it.
            const int age = (f - i + dots) % dots;
            QColor c = age == 0 ? kBlue : kBlueLight;
            c = age < 6 ? c : QColor(190, 220, 238);
            // The head is 4.2; ages 1 to 5 shrink from 3.4 to 2.6, and older dots stay at 2.4 in
            // the pale colour.
            const qreal radius = age == 0 ? 4.2 : (age < 6 ? 3.6 - age * 0.2 : 2.4);
            // Subtracting a quarter turn puts dot 0 at the top. As y grows downwards, higher dots
            // follow clockwise.
            const qreal angle = i * 2 * M_PI / dots - M_PI / 2;
            p.setBrush(c);
            p.drawEllipse(QPointF(24 + 16 * qCos(angle), 24 + 16 * qSin(angle)), radius, radius);
        }
        frames.append(image);
    }
    return frames;
}

QList<QImage> arcSpinnerFrames()
{
    QList<QImage> frames;
    for (int f = 0; f < 12; ++f) {
        QImage image = canvas(32, Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring(5, 5, 22, 22);
        p.setPen(QPen(QColor(190, 220, 238), 4));
        p.drawEllipse(ring);
        p.setPen(QPen(kBlue, 4, Qt::SolidLine, Qt::RoundCap));
        // drawArc() takes sixteenths of a degree, counted anticlockwise from three o'clock. The
        // arc starts at the top, spans 100 degrees clockwise and advances 30 per frame, so 12
        // frames make one full turn and the loop closes evenly.
        p.drawArc(ring, (90 - f * 30) * 16, -100 * 16);
        frames.append(image);
    }
    return frames;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // A short write counts as a failure too, not only a file that can't be opened.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

// Returns 2 for wrong usage, 1 if the folder or a picture could not be written, and 0 otherwise.
// No text or window is drawn, so a QCoreApplication is enough for painting on images.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kitart <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath() creates missing parent folders as well.
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    // The &= operator does not short-circuit, so after one failure the remaining pictures are
    // still written and the result stays false.
    ok &= writeFile(out.filePath("info.gif"), GifWriter::encode(infoFrames(), 100));
    ok &= writeFile(out.filePath("warning.gif"), GifWriter::encode(warningFrames(), 100));
    ok &= writeFile(out.filePath("jobcomplete.gif"), GifWriter::encode(jobCompleteFrames(), 80));
    ok &= writeFile(out.filePath("write-value.gif"), GifWriter::encode(writeValueFrames(), 180));
    ok &= writeFile(out.filePath("load.gif"), GifWriter::encode(dotSpinnerFrames(), 80));
    ok &= writeFile(out.filePath("preload.gif"), GifWriter::encode(arcSpinnerFrames(), 80));
    // save() takes the format from the file suffix. PNG keeps the soft edges that the GIF writer
    // would cut to fully opaque or transparent.
    ok &= exitImage().save(out.filePath("exit.png"));
    ok &= clearImage().save(out.filePath("clear2.png"));
    return ok ? 0 : 1;
}
