#include "widgets/kit/overlays.h"

#include <QFontMetrics>
#include <QTest>
#include <QTextEdit>
#include <QtMath>

// A shown container, as the main window's, with one overlay on it.
template <typename Overlay>
class OverlayFixture
{
public:
    OverlayFixture()
        : overlay(new Overlay(&container))
    {
        container.resize(1000, 600);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
    }

    QWidget container;
    Overlay *overlay;
};

class TstOverlays : public QObject
{
    Q_OBJECT
private slots:
    void staysAboveChildrenAddedLater();
    void disableOverlayFollowsParentSize();
    void followsNewParentOnly();
    void bandIsPaintedTranslucentRestTransparent();
    void bandHoldsALongText();
    void messageBandPlacementAndTimeout();
    void messageBandStaysCentredOnResize();
    void messageBandHoldsItsText_data();
    void messageBandHoldsItsText();
    void debugOverlayShowsLatestBatch();
};

void TstOverlays::staysAboveChildrenAddedLater()
{
    OverlayFixture<DisableOverlay> f;
    f.overlay->show();
    auto *page = new QWidget(&f.container);
    page->setGeometry(0, 0, 1000, 600);
    page->show();
    QCOMPARE(f.container.children().last(), f.overlay);
    QCOMPARE(f.container.childAt(500, 300), f.overlay);
}

void TstOverlays::disableOverlayFollowsParentSize()
{
    OverlayFixture<DisableOverlay> f;
    QCOMPARE(f.overlay->size(), QSize(1000, 600));
    f.overlay->show();
    f.container.resize(700, 400);
    QCOMPARE(f.overlay->size(), QSize(700, 400));
}

void TstOverlays::followsNewParentOnly()
{
    OverlayFixture<DisableOverlay> f;
    QWidget other;
    other.resize(300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    f.overlay->setParent(&other);
    f.overlay->show();
    f.container.resize(800, 500);
    QCOMPARE(f.overlay->size(), QSize(1000, 600)); // no longer follows the old parent
    other.resize(320, 240);
    QCOMPARE(f.overlay->size(), QSize(320, 240));
    auto *late = new QWidget(&other);
    late->show();
    QCOMPARE(other.children().last(), f.overlay);
}

void TstOverlays::bandIsPaintedTranslucentRestTransparent()
{
    DisableOverlay overlay;
    overlay.resize(300, 200);
    overlay.setText(QStringLiteral("Connection Lost"));
    QImage image(overlay.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    overlay.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const QColor band = image.pixelColor(2, 2);
    QVERIFY2(band.alpha() > 100 && band.alpha() < 160, qPrintable(QString::number(band.alpha())));
    QCOMPARE(image.pixelColor(150, 120).alpha(), 0);
    // The caption is lighter than the band somewhere in the band's middle row.
    int brightest = 0;
    for (int x = 0; x < 300; ++x) {
        brightest = qMax(brightest, image.pixelColor(x, 25).lightness());
    }
    QVERIFY(brightest > band.lightness() + 50);
}

// A message with its reason under it (an untrusted server's certificate errors)
// wraps within the band, which grows to hold it: no line is cut or left on the page.
void TstOverlays::bandHoldsALongText()
{
    DisableOverlay overlay;
    overlay.resize(300, 400);
    overlay.setText(QStringLiteral("Connection lost. Trying to connect server plant.example on port 3344\n"
                                   "The server's certificate could not be verified: no certificates could "
                                   "be verified"));
    QImage image(overlay.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    overlay.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const int bandLightness = image.pixelColor(1, 1).lightness();
    int lastTextRow = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && pixel.lightness() > bandLightness + 50) {
                lastTextRow = y;
                QVERIFY2(x > 0 && x < image.width() - 1,
                         qPrintable(QStringLiteral("text at the edge, row %1").arg(y)));
                break;
            }
        }
    }
    QVERIFY(lastTextRow > 50); // more than one line
    QVERIFY2(image.pixelColor(1, lastTextRow).alpha() > 100, "text below the band");
}

void TstOverlays::messageBandPlacementAndTimeout()
{
    OverlayFixture<MessageOverlay> f;
    f.overlay->show(QStringLiteral("hint"), 0);
    // A short text: a band a quarter of the parent wide, centred, 50 pixels down.
    QCOMPARE(f.overlay->geometry().topLeft(), QPoint(375, 50));
    QCOMPARE(f.overlay->width(), 250);
    QVERIFY(f.overlay->isVisible());
    QTRY_VERIFY(!f.overlay->isVisible());
}

void TstOverlays::messageBandStaysCentredOnResize()
{
    OverlayFixture<MessageOverlay> f;
    f.overlay->show(QStringLiteral("hint"), 2);
    f.container.resize(1600, 900);
    QCOMPARE(f.overlay->geometry().topLeft(), QPoint(600, 50));
    QCOMPARE(f.overlay->width(), 400);
}

void TstOverlays::messageBandHoldsItsText_data()
{
    // The parent's width as a share of the width the text needs on one line, margins
    // included, measured in the band's own font: the cases hold whatever font is found.
    QTest::addColumn<qreal>("room");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");
    const QString hint = QStringLiteral("Press F11 to exit full screen");
    const QString turkish = QStringLiteral("Tam ekrandan çıkmak için F11 tuşuna basın");
    QTest::newRow("wide window") << 6.0 << hint << false;
    QTest::newRow("band a quarter of the window") << 3.0 << hint << false;
    QTest::newRow("just wide enough") << 1.0 << hint << false;
    QTest::newRow("longer translation") << 1.5 << turkish << false;
    QTest::newRow("narrower than the text") << 0.5 << turkish << true;
}

namespace {
// The rows of the band in which its text is painted (first, last), and whether any of
// it is painted on the band's outermost pixels, where a text that does not fit is cut.
struct PaintedText
{
    int first = -1;
    int last = -1;
    bool atEdge = false;
    int height() const { return first < 0 ? 0 : last - first + 1; }
};

PaintedText paintedText(MessageOverlay *band)
{
    QImage image(band->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    band->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const int bandLightness = image.pixelColor(0, 0).lightness();
    PaintedText text;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && pixel.lightness() > bandLightness + 50) {
                text.first = text.first < 0 ? y : text.first;
                text.last = y;
                if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1)
                    text.atEdge = true;
            }
        }
    }
    return text;
}
} // namespace

// The hint is never cut off: the band is as wide as the text needs (or the whole parent,
// the text wrapped) and as high as its lines. What is painted shows it, whatever font
// the machine has: no text on the band's edges, one line's height where the text fits
// a line, over one and a half where it wraps.
void TstOverlays::messageBandHoldsItsText()
{
    QFETCH(qreal, room);
    QFETCH(QString, text);
    QFETCH(bool, wraps);
    OverlayFixture<MessageOverlay> f;
    const int pointSize = 14;
    f.overlay->setFontSize(pointSize);
    const QFontMetrics metrics(OverlayWidget::bandFont(pointSize).resolve(f.overlay->font()), f.overlay);
    const int needed = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, text).width() + 1 +
                       2 * metrics.height();
    const int parentWidth = qCeil(needed * room);
    // The same text on one line, as a very wide window shows it.
    f.container.resize(10000, 600);
    f.overlay->show(text, 2);
    const PaintedText oneLine = paintedText(f.overlay);
    QVERIFY(oneLine.height() > 0);

    f.container.resize(parentWidth, 600);
    const QRect band = f.overlay->geometry();
    QVERIFY(f.container.rect().contains(band));
    QVERIFY(qAbs(band.center().x() - f.container.rect().center().x()) <= 1);
    const PaintedText painted = paintedText(f.overlay);
    QVERIFY2(!painted.atEdge, "text cut at the band's edge");
    if (wraps)
        QVERIFY2(painted.height() > oneLine.height() * 3 / 2, qPrintable(QString::number(painted.height())));
    else
        QCOMPARE(painted.height(), oneLine.height());
}

void TstOverlays::debugOverlayShowsLatestBatch()
{
    OverlayFixture<DebugOverlay> f;
    QCOMPARE(f.overlay->size(), QSize(250, 600));
    f.overlay->appendMessages({QStringLiteral("one"), QStringLiteral("<b>two</b>")});
    f.overlay->appendMessages({QStringLiteral("three")});
    QCOMPARE(f.overlay->textEdit()->toPlainText(), QString());
    f.overlay->updateView();
    QCOMPARE(f.overlay->textEdit()->toPlainText(), QStringLiteral("one\n<b>two</b>\nthree"));
    f.overlay->updateView();
    QCOMPARE(f.overlay->textEdit()->toPlainText(), QString());
    f.container.resize(800, 400);
    QCOMPARE(f.overlay->size(), QSize(200, 400));
}

QTEST_MAIN(TstOverlays)
#include "tst_overlays.moc"
