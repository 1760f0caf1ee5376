/*
 * Draws gradients, arrows, icons and corner images into off-screen images and reads the pixels
 * back, next to direct checks of the colour arithmetic. The base colour is static state shared by
 * the tests, and several of them change it, so init sets it again before each test function and
 * each data row. The gradient tests also share the process-wide pixmap cache and clear it before
 * they draw, so that entries from earlier tests cannot affect them.
 */
#include "support/paintedarea.h"
#include "widgets/style/stylehelper.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QTest>

using Utils::StyleHelper;

namespace {

QImage transparentImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Unites one-pixel rectangles for each pixel with any alpha at all, so faint antialiased edges
// count. Pixels at (2,3) and (5,7) give a 4 x 5 rectangle at (2,3); an untouched image gives an
// empty one.
QRect opaqueBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// The largest brightness step between two neighbouring rows of column x.
int largestRowStep(const QImage &image, int x, int *atRow)
{
    int largest = 0;
    for (int y = 1; y < image.height(); ++y) {
        const int step = qAbs(qGray(image.pixel(x, y)) - qGray(image.pixel(x, y - 1)));
        // The strict comparison keeps the first of equal steps. Greys 100, 103, 109, 108 have
        // steps 3, 6 and 1, so the result is 6 and atRow becomes 2. In a flat column atRow keeps
        // the caller's value.
        if (step > largest) {
            largest = step;
            *atRow = y;
        }
    }
    return largest;
}

} // namespace

class TstStyleHelper : public QObject
{
    Q_OBJECT
private slots:
    void init() { StyleHelper::setBaseColor(Qt::darkGray); }
    void derivedColours_data();
    void derivedColours();
    void lightHighlightIsCapped();
    void setBaseColorRepaintsOnlyOnChange();
    void invalidColourKeepsBase();
    void mergedColors();
    void hardEdgeOnlyAtSingleRowHeight_data();
    void hardEdgeOnlyAtSingleRowHeight();
    void horizontalGradientCachedPerSpanX();
    void gradientKeysFollowBaseColour();
    void arrowFitsCentredSquare();
    void disabledIconIsGrey();
    void cornerImageKeepsCorners();
};

void TstStyleHelper::derivedColours_data()
{
    QTest::addColumn<QColor>("requested");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("highlight");
    QTest::addColumn<QColor>("shadow");
    QTest::addColumn<QColor>("border");
    // The base is derived and not taken over as requested: even white ends at 149. In both rows
    // the border is half the base, rounded down: 106 gives 53 and 149 gives 74.
    QTest::newRow("dark grey") << QColor(Qt::darkGray) << QColor(106, 106, 106) << QColor(122, 122, 122)
                               << QColor(74, 74, 74) << QColor(53, 53, 53);
    QTest::newRow("white") << QColor(Qt::white) << QColor(149, 149, 149) << QColor(172, 172, 172)
                           << QColor(104, 104, 104) << QColor(74, 74, 74);
}

void TstStyleHelper::derivedColours()
{
    QFETCH(QColor, requested);
    QFETCH(QColor, base);
    QFETCH(QColor, highlight);
    QFETCH(QColor, shadow);
    QFETCH(QColor, border);
    StyleHelper::setBaseColor(requested);
    QCOMPARE(StyleHelper::requestedBaseColor(), requested);
    // Comparing rgb() values ignores whether a colour is held as HSV or RGB, which QColor's own
    // comparison would treat as different. The requested colour above has to come back unchanged,
    // so it is compared whole.
    QCOMPARE(StyleHelper::baseColor().rgb(), base.rgb());
    QCOMPARE(StyleHelper::highlightColor().rgb(), highlight.rgb());
    QCOMPARE(StyleHelper::shadowColor().rgb(), shadow.rgb());
    QCOMPARE(StyleHelper::borderColor().rgb(), border.rgb());
    QCOMPARE(StyleHelper::panelTextColor(), QColor(Qt::white));
    QCOMPARE(StyleHelper::panelTextColor(true), QColor(Qt::black));
}

void TstStyleHelper::lightHighlightIsCapped()
{
    QVERIFY(StyleHelper::baseColor(true).value() > 240);
    // A light base is already above 240, so its highlight has little room left and is expected at
    // the top of the range, 255.
    QCOMPARE(StyleHelper::highlightColor(true).value(), 255);
}

void TstStyleHelper::setBaseColorRepaintsOnlyOnChange()
{
    QWidget window;
    tvtest::PaintedArea painted(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets late paint events from showing the window arrive before the counter is cleared;
    // otherwise they would be mistaken for repaints caused by setBaseColor.
    QTest::qWait(10);
    painted.paints = 0;
    StyleHelper::setBaseColor(Qt::darkGray); // derives to the present colour
    // Updates are delivered through the event loop, so the count of 0 means something only after
    // events have had time to run.
    QTest::qWait(10);
    QCOMPARE(painted.paints, 0);
    StyleHelper::setBaseColor(QColor(30, 90, 160));
    QTRY_VERIFY(painted.paints > 0);
}

void TstStyleHelper::invalidColourKeepsBase()
{
    StyleHelper::setBaseColor(QColor());
    // The request is remembered even though it is invalid, while the derived base stays at the 106
    // grey that init set up.
    QVERIFY(!StyleHelper::requestedBaseColor().isValid());
    QCOMPARE(StyleHelper::baseColor().rgb(), QColor(106, 106, 106).rgb());
}

void TstStyleHelper::mergedColors()
{
    const QColor a(200, 100, 51, 77);
    const QColor b(0, 255, 10);
    // The factor is the percentage of the first colour: red is 200 * 25 / 100 + 0 = 50. Adding
    // before dividing would make blue 2025 / 100 = 20 and not 19. Alpha is not mixed but taken
    // from the first colour.
    const QColor merged = StyleHelper::mergedColors(a, b, 25);
    // Each quotient is taken separately: 51*25/100 = 12 and 10*75/100 = 7.
    QCOMPARE(merged.red(), 50);
    QCOMPARE(merged.green(), 25 + 191);
    QCOMPARE(merged.blue(), 12 + 7);
    QCOMPARE(merged.alpha(), 77);
}

void TstStyleHelper::hardEdgeOnlyAtSingleRowHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("hardEdge");
    // One height on each side of 24 shows that the edge belongs to exactly that height and not to
    // a range.
    QTest::newRow("23") << 23 << false;
    QTest::newRow("24") << 24 << true;
    QTest::newRow("25") << 25 << false;
}

void TstStyleHelper::hardEdgeOnlyAtSingleRowHeight()
{
    QFETCH(int, height);
    QFETCH(bool, hardEdge);
    QImage image(60, height, QImage::Format_RGB32);
    QPainter p(&image);
    // Span and clip both cover the whole image, so each pixel is painted; the image starts with
    // undefined contents, and a gap would spoil the measured steps.
    StyleHelper::horizontalGradient(&p, image.rect(), image.rect());
    p.end();
    int row = -1;
    const int step = largestRowStep(image, 30, &row);
    if (hardEdge) {
        QVERIFY2(step >= 6, qPrintable(QString::number(step)));
        // 40 % of 23 is 9.2. The centre of row 8 lies at 8.5, before that point, and the centre of
        // row 9 at 9.5, past it.
        QCOMPARE(row, 9); // the first row past 40 % of the gradient's 23-pixel run
    } else {
        QVERIFY2(step <= 3, qPrintable(QString::number(step)));
    }
}

void TstStyleHelper::horizontalGradientCachedPerSpanX()
{
    QPixmapCache::clear();
    QImage image(200, 24, QImage::Format_RGB32);
    QPainter p(&image);
    const QRect clip(0, 0, 50, 24);
    StyleHelper::horizontalGradient(&p, QRect(0, 0, 200, 24), clip);
    // Only the span's x differs from the first call. Size and clip are equal, so without x in the
    // key the second call would reuse a pixmap showing the wrong part of the gradient.
    StyleHelper::horizontalGradient(&p, QRect(-60, 0, 200, 24), clip);
    p.end();
    const int colour = int(StyleHelper::baseColor().rgb());
    QPixmap found;
    // The key has to match character for character: span size, clip size, colour, span x. The
    // colour is printed as a signed int, so an opaque one comes out negative; the 106 grey is
    // -9803158.
    QVERIFY(QPixmapCache::find(QString::asprintf("mh_horizontal 200 24 50 24 %d 0", colour), &found));
    QVERIFY(QPixmapCache::find(QString::asprintf("mh_horizontal 200 24 50 24 %d -60", colour), &found));
}

void TstStyleHelper::gradientKeysFollowBaseColour()
{
    QPixmapCache::clear();
    QImage before(30, 40, QImage::Format_RGB32);
    QPainter p(&before);
    StyleHelper::verticalGradient(&p, before.rect(), before.rect());
    p.end();
    // The cache is deliberately not cleared here. Both images have the same size, so only a key
    // that depends on the colour keeps the first pixmap from being drawn again.
    StyleHelper::setBaseColor(QColor(20, 120, 60));
    QImage after(30, 40, QImage::Format_RGB32);
    p.begin(&after);
    StyleHelper::verticalGradient(&p, after.rect(), after.rect());
    p.end();
    // No stale pixmap: the new colour shows.
    QVERIFY(before.pixel(15, 20) != after.pixel(15, 20));
    QVERIFY(qGreen(after.pixel(15, 20)) > qRed(after.pixel(15, 20)));
}

void TstStyleHelper::arrowFitsCentredSquare()
{
    QStyleOption option;
    option.state = QStyle::State_Enabled;
    option.rect = QRect(0, 0, 10, 20);
    QImage image = transparentImage(10, 20);
    QPainter p(&image);
    StyleHelper::drawArrow(QStyle::PE_IndicatorArrowDown, &p, &option);
    // A rectangle one pixel wide leaves no room for an arrow, and nothing may be drawn. The image
    // stays 10 wide so that stray pixels beside the rectangle would be noticed too.
    option.rect = QRect(0, 0, 1, 20);
    QImage thin = transparentImage(10, 20);
    QPainter thinPainter(&thin);
    StyleHelper::drawArrow(QStyle::PE_IndicatorArrowDown, &thinPainter, &option);
    p.end();
    thinPainter.end();
    const QRect bounds = opaqueBounds(image);
    QVERIFY(!bounds.isEmpty());
    // The largest square in a 10 x 20 rectangle has side 10 and starts at y = (20 - 10) / 2 = 5.
    QVERIFY2(QRect(0, 5, 10, 10).contains(bounds), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(bounds.x())
                                                                  .arg(bounds.y())
                                                                  .arg(bounds.width())
                                                                  .arg(bounds.height())));
    QVERIFY(opaqueBounds(thin).isEmpty());
}

void TstStyleHelper::disabledIconIsGrey()
{
    QPixmap red(16, 16);
    red.fill(QColor(220, 30, 30, 200));
    const QIcon icon(red);
    QImage image = transparentImage(40, 40);
    QPainter p(&image);
    // The 16-pixel icon sits in the middle of a 40-pixel image, which leaves 12 pixels around it
    // for the shadow. Pixel (20,20) lies well inside the icon.
    StyleHelper::drawIconWithShadow(icon, QRect(12, 12, 16, 16), &p, QIcon::Disabled);
    p.end();
    const QColor centre = image.pixelColor(20, 20);
    QCOMPARE(centre.red(), centre.green());
    QCOMPARE(centre.green(), centre.blue());
    // The tolerance of 2 allows for rounding in the premultiplied format.
    QVERIFY(qAbs(centre.alpha() - 200) <= 2 || centre.alpha() > 200); // shadow underneath only adds
}

void TstStyleHelper::cornerImageKeepsCorners()
{
    // 15 x 15 source: a 5-pixel frame of distinct corner colours around a grey centre.
    QImage source(15, 15, QImage::Format_ARGB32);
    source.fill(Qt::gray);
    const QColor corners[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // The order is top left, top right, bottom left, bottom right, matching the colours above.
    const QPoint origins[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    for (int i = 0; i < 4; ++i) {
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                source.setPixelColor(origins[i] + QPoint(x, y), corners[i]);
            }
        }
    }
    QImage target = transparentImage(40, 30);
    QPainter p(&target);
    StyleHelper::drawCornerImage(source, &p, target.rect(), 5, 5, 5, 5);
    // A null image must leave the target alone. The call comes before the checks, so damage to the
    // first drawing would make them fail.
    StyleHelper::drawCornerImage(QImage(), &p, target.rect(), 5, 5, 5, 5);
    p.end();
    QCOMPARE(target.pixelColor(1, 1), QColor(Qt::red));
    // The target is 40 x 30, so the right corners cover columns 35 to 39 and the bottom ones rows
    // 25 to 29. The sample points lie inside the unscaled corners, and (20,15) in the stretched
    // centre.
    QCOMPARE(target.pixelColor(38, 1), QColor(Qt::green));
    QCOMPARE(target.pixelColor(1, 28), QColor(Qt::blue));
    QCOMPARE(target.pixelColor(38, 28), QColor(Qt::yellow));
    QCOMPARE(target.pixelColor(20, 15), QColor(Qt::gray));
}

// The generated main() creates the application object, which has to exist before any pixmap or
// widget is made.
QTEST_MAIN(TstStyleHelper)
#include "tst_stylehelper.moc"
