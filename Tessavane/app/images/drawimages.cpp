// Draws the main window's images into the current folder. Not part of the
// build: the images are committed beside this file. Rebuild them with
//   g++ -std=c++17 -fPIC drawimages.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawimages
//   QT_QPA_PLATFORM=offscreen /tmp/drawimages
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn over it.
    image.fill(Qt::transparent);
    return image;
}

// Draws a head and shoulders in fractions of r, so one shape serves both icon sizes. For a 28 by
// 28 box at (2, 2) the head is about 10 by 10.6, and the shoulders run from x 5.36 to 26.64. The
// painter keeps the pen and brush set here.
void person(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal w = r.width(), h = r.height();
    p.drawEllipse(QRectF(r.left() + w * 0.32, r.top() + h * 0.08, w * 0.36, h * 0.38));
    QPainterPath body;
    body.moveTo(r.left() + w * 0.12, r.bottom() - h * 0.04);
    // Both control points sit at half height, but the curve covers only three quarters of the way
    // to them: the shoulders peak near 0.62 of the height, clear of the head that ends at 0.46.
    body.cubicTo(r.left() + w * 0.12, r.top() + h * 0.50, r.right() - w * 0.12, r.top() + h * 0.50,
                 r.right() - w * 0.12, r.bottom() - h * 0.04);
    body.closeSubpath();
    p.drawPath(body);
}

// A rounded band behind the status line's white text.
void statusBand(const QString &file, const QColor &top, const QColor &bottom)
{
    QImage image = blank(400, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(bottom.darker(130), 1));
    // The half-pixel inset puts the 1-pixel outline on whole pixels inside the image: 0 to 1 on
    // the left, 399 to 400 on the right.
    p.drawRoundedRect(QRectF(0.5, 0.5, 399, 31), 6, 6);
    p.end();
    image.save(file);
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts need the application object, so it comes before the text drawn below.
    QGuiApplication app(argc, argv);

    {
        QImage image = blank(64, 32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(236, 236, 234));
        // Bars at y 7, 14 and 21, each 3.5 high; 18 pixels stay free on both sides of the 64.
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(18, 7 + i * 7, 28, 3.5), 1.5, 1.5);
        p.end();
        image.save(QStringLiteral("menu-expand.png"));
    }
    {
        QImage image = blank(32, 32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        person(p, QRectF(2, 2, 28, 28), QColor(236, 236, 234));
        p.end();
        image.save(QStringLiteral("user-icon.png"));
    }
    {
        // Recoloured per profile; keeps its value and alpha, takes a hue.
        QImage image = blank(64, 64);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 120, 200));
        p.drawEllipse(QRectF(2, 2, 60, 60));
        person(p, QRectF(10, 10, 44, 44), QColor(200, 225, 250));
        p.end();
        image.save(QStringLiteral("user-icon2.png"));
    }
    {
        QImage image = blank(480, 120);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen straddles the ellipse's edge, so the ring spans 11 to 109 and leaves 11 pixels
        // above and below.
        p.setPen(QPen(QColor(38, 50, 56), 6));
        p.setBrush(QColor(38, 161, 226));
        p.drawEllipse(QRectF(14, 14, 92, 92));
        p.setPen(QPen(QColor(236, 239, 241), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(38, 44), QPointF(82, 44));
        p.drawLine(QPointF(60, 44), QPointF(60, 86));
        QFont font(QStringLiteral("DejaVu Sans"));
        // Pixels rather than points keep the lettering's size independent of the screen's
        // resolution.
        font.setPixelSize(58);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        p.setFont(font);
        p.setPen(QColor(38, 50, 56));
        p.drawText(QRectF(122, 0, 358, 120), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("TOLVARIN"));
        p.end();
        image.save(QStringLiteral("tolvarin.png"));
    }
    // MainWindow's STYLE_WARN, STYLE_ACCEPT and STYLE_IDLE name these files, so a new file name
    // has to be changed there too.
    statusBand(QStringLiteral("warn.png"), QColor(229, 115, 65), QColor(183, 28, 28));
    statusBand(QStringLiteral("accept.png"), QColor(102, 187, 106), QColor(46, 125, 50));
    statusBand(QStringLiteral("idle.png"), QColor(120, 144, 156), QColor(69, 90, 100));
    {
        // JPEG has no alpha channel, so the image is opaque; the gradient fills it whole and
        // blank() is not needed.
        QImage image(256, 256, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 0, 256);
        g.setColorAt(0, QColor(250, 252, 253));
        g.setColorAt(1, QColor(207, 216, 220));
        p.fillRect(image.rect(), g);
        p.end();
        image.save(QStringLiteral("bg-gradient.jpg"), "JPG", 90);
    }
    {
        QImage image = blank(32, 32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(198, 40, 40));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        // The strokes cross at (16, 16), the disc's centre.
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        p.drawLine(QPointF(22, 10), QPointF(10, 22));
        p.end();
        image.save(QStringLiteral("disconnected.png"));
    }
    return 0;
}
