#include "chartstestenv.h"
#include "support/paintedarea.h"

#include "charts/items/glowingitem.h"
#include "charts/items/lcddisplay.h"
#include "charts/items/needlehat.h"
#include "charts/items/qmeter.h"
#include "charts/items/qneedle.h"
#include "charts/items/sevensegment.h"
#include "pages/scadascene.h"
#include "projectfiles/pagefileformat.h"
#include "projectfiles/scafileprocessor.h"

#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QtMath>
#include <QtTest>

#include <memory>

namespace {

// A page's gauge record with its geometry record.
struct PageGauge
{
    RootScadaData root;
    GaugeItemLoadData_t record;

    explicit PageGauge(int style = 0, int tagId = 20)
    {
        root.X = 10;
        root.Y = 20;
        root.W = 400;
        root.H = 400;
        root.LayerId = 7;
        record.rootData = &root;
        record.GaugeStyle = style;
        record.MinValue = 0;
        record.MaxValue = 100;
        record.Steps = 10;
        record.StartAngle = 225;
        record.EndAngle = -45;
        record.Threshold = 70;
        record.ThresholdEnabled = true;
        record.NumericIndicatorEnabled = true;
        record.Foreground = Qt::white;
        record.TagId = tagId;
    }
};

// The colour of the dial cache at a dial angle (degrees counter-clockwise
// from three o'clock) and a radius given as a share of the dial size.
QColor dialAt(const QImage &dial, double degrees, double radius)
{
    const double s = dial.width();
    const double a = qDegreesToRadians(degrees);
    return dial.pixelColor(int(s / 2 + std::cos(a) * radius * s), int(s / 2 - std::sin(a) * radius * s));
}

bool isRed(const QColor &c)
{
    return c.red() > 180 && c.green() < 80 && c.blue() < 80;
}

bool isGreen(const QColor &c)
{
    return c.green() > 180 && c.red() < 80 && c.blue() < 80;
}

// A gauge shown in a view of its own, settled, with the paints of the view counted.
struct ShownGauge
{
    PageGauge page;
    QGraphicsScene scene;
    QGraphicsView view;
    QMeter gauge;

    ShownGauge(ScadaScene *pageScene, int style)
        : page(style)
        , gauge(pageScene, &page.record)
    {
        scene.setSceneRect(0, 0, 500, 500);
        scene.addItem(&gauge);
        view.setScene(&scene);
        view.setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
        view.resize(520, 520);
        view.show();
    }
    ~ShownGauge() { scene.removeItem(&gauge); }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

// A part with a glow, drawn as a blue bar with a white sharp copy on top.
class GlowBar : public GlowingItem
{
public:
    GlowBar()
        : GlowingItem(100)
        , glow(new GlowEffect(this))
    {
        setGraphicsEffect(glow);
    }
    ~GlowBar() override { setGraphicsEffect(nullptr); }
    QRectF boundingRect() const override { return QRectF(0, 0, 40, 20); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        paintGlowing(painter, false);
    }
    void updateSize() override { update(); }
    void paintGlowing(QPainter *painter, bool glowing) override
    {
        painter->fillRect(boundingRect(), glowing ? QColor(Qt::white) : colour);
    }
    GlowEffect *glow;
    QColor colour = Qt::blue;
};

} // namespace

class TstQMeter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void buildsFromRecord();
    void needleAngle_data();
    void needleAngle();
    void refreshAnimatesToTagValue_data();
    void refreshAnimatesToTagValue();
    void valueBeyondScaleAnimatesOnce_data();
    void valueBeyondScaleAnimatesOnce();
    void secondChangeRetargetsRunningAnimation();
    void changeTooSmallToShowRunsNoAnimation_data();
    void changeTooSmallToShowRunsNoAnimation();
    void valuesAreClampedAndThresholdSignalled();
    void refusedSettings();
    void stylesShowTheirParts();
    void numericIndicatorSwitchedOff();
    void thresholdArcsInDialCache_data();
    void thresholdArcsInDialCache();
    void ringBarFollowsValue();
    void needleShapeAndSevenSegments();
    void hostileStepCountDoesNotStall();
    void hostilePageFileNumbers();
    void largeDialCacheIsBounded_data();
    void largeDialCacheIsBounded();
    void animationRepaintsOnlyWhatMoved();
    void haloIsNotMadeAgainForANeighbour();
    void gaugeEffectsAreNotRedrawnForANeighbour();
    void haloLooksAsTheBaseBlurAtAnyZoom_data();
    void haloLooksAsTheBaseBlurAtAnyZoom();

private:
    std::unique_ptr<tvtest::TagTestEnv> m_env;
    std::unique_ptr<ScadaScene> m_scene;
};

void TstQMeter::initTestCase()
{
    m_env = std::make_unique<tvtest::TagTestEnv>();
    m_scene = std::make_unique<ScadaScene>(nullptr, nullptr, nullptr);
}

void TstQMeter::buildsFromRecord()
{
    PageGauge page;
    page.root.W = 300;
    page.root.H = 500;
    QMeter gauge(m_scene.get(), &page.record);
    QCOMPARE(gauge.type(), 1);
    QCOMPARE(gauge.dialSize(), 300.0);
    QCOMPARE(gauge.boundingRect(), QRectF(0, 0, 300, 300));
    QCOMPARE(gauge.pos(), QPointF(10, 20));
    QCOMPARE(gauge.dialCache().size(), QSize(300, 300));
    QCOMPARE(gauge.data(259).toULongLong(), 7ull);
    QCOMPARE(page.root.scadaItemType, SCADA_ITEM_GAUGE);
    QCOMPARE(gauge.needle()->pos(), QPointF(150, 150));
    QCOMPARE(gauge.numericIndicator()->pos(), QPointF((300 - 60) / 2.0, 225));
    QCOMPARE(gauge.bigDisplay()->boundingRect().width(), 180.0);
    QCOMPARE(gauge.value(), 0.0);
    // At 0 the needle points at the start of the scale.
    QCOMPARE(gauge.needle()->rotation(), -90.0 - 225);
}

void TstQMeter::needleAngle_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rotation");
    QTest::newRow("middle points straight up") << 0.0 << 100.0 << 50.0 << -180.0;
    QTest::newRow("maximum at the end angle") << 0.0 << 100.0 << 100.0 << -90.0 + 45;
    QTest::newRow("offset scale") << 50.0 << 150.0 << 75.0 << -90.0 - int(25 * -2.7 + 225);
    QTest::newRow("empty scale stays at the start") << 100.0 << 100.0 << 100.0 << -90.0 - 225;
}

void TstQMeter::needleAngle()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(double, value);
    QFETCH(double, rotation);
    PageGauge page;
    page.record.MinValue = minValue;
    page.record.MaxValue = maxValue;
    QMeter gauge(m_scene.get(), &page.record);
    gauge.setValue(value);
    gauge.rotateNeedle();
    QCOMPARE(gauge.needle()->rotation(), rotation);
}

void TstQMeter::refreshAnimatesToTagValue_data()
{
    QTest::addColumn<int>("tagId");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<bool>("animates");
    QTest::newRow("tag value") << 20 << true << true;
    QTest::newRow("no tag") << -1 << false << false;
    QTest::newRow("no value yet") << 21 << false << false;
    QTest::newRow("tag the project does not define") << int(TestTags::UndefinedTag) << false << false;
}

void TstQMeter::refreshAnimatesToTagValue()
{
    QFETCH(int, tagId);
    QFETCH(bool, hasValue);
    QFETCH(bool, animates);
    if (tagId >= 0) {
        if (hasValue)
            tvtest::TagTestEnv::setDouble(quint32(tagId), 42.5);
        else
            tvtest::TagTestEnv::setNoValue(quint32(tagId));
    }
    PageGauge page(0, tagId);
    page.record.PrecisionNumeric = 1;
    QMeter gauge(m_scene.get(), &page.record);
    gauge.scadaobj_update();
    QPropertyAnimation *animation = gauge.valueAnimation();
    QCOMPARE(animation->state() == QAbstractAnimation::Running, animates);
    if (!animates) {
        QCOMPARE(gauge.value(), 0.0);
        // No number for a tag of no project: not a 0 that reads as a value,
        // nor "nan" in segments, but dashes where the digits would be.
        const bool undefined = tagId == int(TestTags::UndefinedTag);
        for (const LcdDisplay *display : {gauge.numericIndicator(), gauge.bigDisplay()}) {
            const QString text = display->text();
            QCOMPARE(text.contains(QLatin1Char('-')), undefined);
            QCOMPARE(text.contains(QRegularExpression(QStringLiteral("[^-. ]"))), !undefined);
            if (undefined)
                QCOMPARE(text.size(), display->maxText().size());
        }
        return;
    }
    QCOMPARE(animation->endValue().toDouble(), 42.5);
    QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutBack);
    QCOMPARE(animation->duration(), 1000);
    // The number jumps at once; the needle follows the animation.
    QCOMPARE(gauge.numericIndicator()->text(), QStringLiteral("42.5"));
    animation->setCurrentTime(animation->duration());
    QCOMPARE(gauge.value(), 42.5);
    QCOMPARE(gauge.needle()->rotation(), gauge.needleRotationFor(42.5));
    // An unchanged value starts nothing.
    animation->stop();
    gauge.scadaobj_update();
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
}

void TstQMeter::valueBeyondScaleAnimatesOnce_data()
{
    QTest::addColumn<double>("tagValue");
    QTest::addColumn<double>("shown");
    QTest::newRow("above the scale") << 150.0 << 100.0;
    QTest::newRow("below the scale") << -20.0 << 0.0;
}

void TstQMeter::valueBeyondScaleAnimatesOnce()
{
    QFETCH(double, tagValue);
    QFETCH(double, shown);
    tvtest::TagTestEnv::setDouble(22, tagValue);
    PageGauge page(0, 22);
    QMeter gauge(m_scene.get(), &page.record);
    QPropertyAnimation *animation = gauge.valueAnimation();
    gauge.scadaobj_update();
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    animation->setCurrentTime(animation->duration());
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    QCOMPARE(gauge.value(), shown);
    // The tag keeps its value: later passes leave the gauge at rest.
    for (int pass = 0; pass < 3; ++pass) {
        gauge.scadaobj_update();
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    }
    // Back inside the scale it moves again.
    tvtest::TagTestEnv::setDouble(22, 50);
    gauge.scadaobj_update();
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
}

void TstQMeter::secondChangeRetargetsRunningAnimation()
{
    PageGauge page;
    QMeter gauge(m_scene.get(), &page.record);
    gauge.setValueWithSpringEffect(30);
    QPropertyAnimation *animation = gauge.valueAnimation();
    animation->setCurrentTime(500);
    gauge.setValueWithSpringEffect(60);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->currentTime(), 500); // not restarted
    QCOMPARE(animation->endValue().toDouble(), 60.0);
    animation->setCurrentTime(1000);
    QCOMPARE(gauge.value(), 60.0);
}

void TstQMeter::changeTooSmallToShowRunsNoAnimation_data()
{
    // The scale turns 2.7 degrees per unit; the needle turns in whole degrees.
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("animates");
    QTest::newRow("within one degree") << 0 << 70.0 << 50.1 << 50.15 << false;
    QTest::newRow("within one degree, down") << 1 << 70.0 << 50.15 << 50.1 << false;
    QTest::newRow("the needle turns") << 0 << 70.0 << 50.1 << 50.6 << true;
    QTest::newRow("only the overshoot turns it") << 0 << 70.0 << 50.1 << 50.36 << true;
    QTest::newRow("threshold crossed within a degree") << 0 << 70.1 << 70.05 << 70.15 << true;
    QTest::newRow("beyond the scale") << 0 << 70.0 << 99.95 << 100.5 << true;
    QTest::newRow("ring bar") << 2 << 70.0 << 50.1 << 50.15 << true;
}

void TstQMeter::changeTooSmallToShowRunsNoAnimation()
{
    // An animation that cannot turn the needle by a degree, cross the
    // threshold or leave the scale would show nothing for a second: the
    // value is set at once instead, to what the animation would end at.
    QFETCH(int, style);
    QFETCH(double, threshold);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, animates);
    PageGauge page(style);
    page.record.Threshold = threshold;
    QMeter gauge(m_scene.get(), &page.record);
    gauge.setValue(from);
    gauge.rotateNeedle();
    QSignalSpy alarms(&gauge, &QMeter::thresholdAlarm);
    QSignalSpy errors(&gauge, &QMeter::errorSignal);
    gauge.setValueWithSpringEffect(to);
    QPropertyAnimation *animation = gauge.valueAnimation();
    QCOMPARE(animation->state() == QAbstractAnimation::Running, animates);
    QCOMPARE(animation->endValue().toDouble(), to);
    QCOMPARE(gauge.numericIndicator()->value(), to);
    if (animates) {
        animation->setCurrentTime(animation->duration());
    } else {
        QCOMPARE(gauge.value(), to);
        QCOMPARE(alarms.count(), 0);
        QCOMPARE(errors.count(), 0);
    }
    QCOMPARE(gauge.needle()->rotation(), gauge.needleRotationFor(qBound(0.0, to, 100.0)));

    // A change while the needle moves joins the running animation.
    gauge.setValueWithSpringEffect(20);
    animation->setCurrentTime(100);
    gauge.setValueWithSpringEffect(20.01);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->currentTime(), 100);
}

void TstQMeter::valuesAreClampedAndThresholdSignalled()
{
    PageGauge page;
    QMeter gauge(m_scene.get(), &page.record);
    QSignalSpy errors(&gauge, &QMeter::errorSignal);
    QSignalSpy alarms(&gauge, &QMeter::thresholdAlarm);

    gauge.setValue(70.0); // equal to the threshold: no signal
    QCOMPARE(alarms.count(), 0);
    gauge.setValue(120.0);
    QCOMPARE(gauge.value(), 100.0);
    QCOMPARE(errors.takeFirst().at(0).toInt(), 8);
    QCOMPARE(alarms.takeFirst().at(0).toBool(), true);
    gauge.setValue(80.0); // still above: nothing new
    QCOMPARE(alarms.count(), 0);
    gauge.setValue(-5.0);
    QCOMPARE(gauge.value(), 0.0);
    QCOMPARE(errors.takeFirst().at(0).toInt(), 8);
    QCOMPARE(alarms.takeFirst().at(0).toBool(), false);

    // An overshooting animation to the maximum stops at the end of the scale.
    gauge.setValueWithSpringEffect(100);
    for (int t = 0; t <= 1000; t += 50)
        gauge.valueAnimation()->setCurrentTime(t);
    QVERIFY(errors.count() > 0);
    QCOMPARE(gauge.value(), 100.0);
}

void TstQMeter::refusedSettings()
{
    PageGauge page;
    page.record.MaxValue = 0; // not above the minimum
    QMeter gauge(m_scene.get(), &page.record);
    QCOMPARE(gauge.bigDisplay()->maxText(), QStringLiteral("000"));
    QSignalSpy errors(&gauge, &QMeter::errorSignal);
    gauge.setMaxValue(-1.0);
    gauge.setMaxValue(50.0);
    QCOMPARE(page.record.MaxValue, 50.0);
    gauge.setThreshold(50.0);
    gauge.setThreshold(0.0);
    gauge.setThreshold(20.0);
    QCOMPARE(page.record.Threshold, 20.0);
    QList<int> codes;
    for (const auto &call : errors)
        codes.append(call.at(0).toInt());
    QCOMPARE(codes, QList<int>({1, 3, 3}));
}

void TstQMeter::stylesShowTheirParts()
{
    PageGauge page;
    QMeter gauge(m_scene.get(), &page.record);
    QVERIFY(gauge.needle()->isVisible() && gauge.numericIndicator()->isVisible());
    QVERIFY(!gauge.bigDisplay()->isVisible());
    gauge.setStyle(2);
    QVERIFY(!gauge.needle()->isVisible() && !gauge.needleHat()->isVisible());
    QVERIFY(!gauge.numericIndicator()->isVisible());
    QVERIFY(gauge.bigDisplay()->isVisible());
    // A style-1 record has the long needle from the start.
    PageGauge wide(1);
    QMeter longNeedle(m_scene.get(), &wide.record);
    QCOMPARE(longNeedle.needle()->size(), 480.0);
}

void TstQMeter::numericIndicatorSwitchedOff()
{
    PageGauge page;
    page.record.NumericIndicatorEnabled = false;
    auto *gauge = new QMeter(m_scene.get(), &page.record);
    m_scene->addItem(gauge);
    QVERIFY(gauge->numericIndicator()->parentItem() == nullptr);
    QVERIFY(gauge->numericIndicator()->scene() == nullptr);
    gauge->setNumericIndicatorEnabled(true);
    QCOMPARE(gauge->numericIndicator()->parentItem(), gauge);
    gauge->setNumericIndicatorEnabled(false);
    delete gauge; // the detached indicator goes with it (sanitizer build)
}

void TstQMeter::thresholdArcsInDialCache_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("green");
    QTest::addColumn<bool>("red");
    QTest::newRow("compact dial") << 0 << true << 0.28 << true << true;
    QTest::newRow("wide dial") << 1 << true << 0.48 << true << true;
    QTest::newRow("ring bar: red only") << 2 << true << 0.48 << false << true;
    QTest::newRow("switched off") << 0 << false << 0.28 << false << false;
}

void TstQMeter::thresholdArcsInDialCache()
{
    QFETCH(int, style);
    QFETCH(bool, enabled);
    QFETCH(double, radius);
    QFETCH(bool, green);
    QFETCH(bool, red);
    PageGauge page(style);
    page.record.ThresholdEnabled = enabled;
    QMeter gauge(m_scene.get(), &page.record);
    const QImage dial = gauge.dialCache().toImage();
    // Threshold 70 of 0..100 over 225..-45 degrees: 36 degrees.
    QCOMPARE(isGreen(dialAt(dial, 150, radius)), green); // below the threshold
    QCOMPARE(isRed(dialAt(dial, 0, radius)), red);       // above it
    QVERIFY(!isRed(dialAt(dial, 150, radius)));
    QVERIFY(!isRed(dialAt(dial, -90, radius))); // outside the scale
}

void TstQMeter::ringBarFollowsValue()
{
    PageGauge page(2);
    page.record.Foreground = QColor(0, 200, 255);
    page.record.ThresholdEnabled = false;
    QMeter gauge(m_scene.get(), &page.record);
    auto render = [&gauge] {
        QImage image(400, 400, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        gauge.paint(&painter, &option, nullptr);
        return image;
    };
    const auto isBar = [](const QColor &c) {
        return c.blue() > 150 && c.red() < 100;
    };
    const auto isGrey = [](const QColor &c) {
        return qAbs(c.red() - c.blue()) < 20 && c.red() > 100;
    };

    QVERIFY(!isBar(dialAt(render(), 200, 0.4))); // at the minimum nothing shows
    gauge.setValue(50.0);
    QImage half = render();
    QVERIFY(isBar(dialAt(half, 200, 0.4))); // just after the start
    QVERIFY(isBar(dialAt(half, 100, 0.4))); // before the middle (90 degrees)
    QVERIFY(!isBar(dialAt(half, 60, 0.4))); // past the value
    gauge.setEnabled(false);
    QVERIFY(isGrey(dialAt(render(), 200, 0.4)));
}

void TstQMeter::needleShapeAndSevenSegments()
{
    QNeedle needle(400);
    QCOMPARE(needle.polygon(), QPolygonF({QPointF(-4, 0), QPointF(4, 0), QPointF(2, 133), QPointF(-2, 133)}));

    // Digits fill their box by the maximum text, whatever the value.
    LcdDisplay display(400, nullptr, true, Qt::white, Qt::blue);
    display.setPrecision(0);
    display.setMaxValue(1000);
    display.setValue(5);
    const double height = display.digitHeight();
    display.setValue(999);
    QCOMPARE(display.digitHeight(), height);
    QVERIFY(SevenSegment::textWidth(display.maxText()) * height <= display.boundingRect().width());

    // Lit segments: "8" lights all seven, "-" only the middle one.
    QCOMPARE(SevenSegment::segmentsOf('8'), 0x7F);
    QCOMPARE(SevenSegment::segmentsOf('-'), 0x40);
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    SevenSegment::drawText(&painter, QRectF(0, 0, 120, 60), QStringLiteral("-"), 40);
    painter.end();
    QCOMPARE(image.pixelColor(60, 30), QColor(Qt::white)); // middle bar
    QCOMPARE(image.pixelColor(60, 12), QColor(Qt::black)); // no top bar
}

void TstQMeter::hostileStepCountDoesNotStall()
{
    PageGauge page;
    page.record.Steps = 2000000000;
    QElapsedTimer clock;
    clock.start();
    QMeter gauge(m_scene.get(), &page.record);
    QVERIFY(clock.elapsed() < 20000);
    QVERIFY(!gauge.dialCache().isNull());
}

// A cached page file with absurd gauge numbers: read, built and painted
// like any page, quickly and without any fault.
void TstQMeter::hostilePageFileNumbers()
{
    const QByteArray file =
        "<ScadaFile><ItemList><Item><ItemType>GaugeItem</ItemType>"
        "<Geometry X=\"-2147483648\" Y=\"nan\" W=\"300\" H=\"300\" Rot=\"2147483647\"/>"
        "<Precision>2147483647</Precision><PrecisionNumeric>100000000</PrecisionNumeric>"
        "<Steps>0</Steps><MaxValue>inf</MaxValue><MinValue>nan</MinValue><Threshold>1e308</Threshold>"
        "<StartAngle>1e308</StartAngle><EndAngle>-inf</EndAngle><TagId>20</TagId>"
        "</Item></ItemList></ScadaFile>";
    std::unique_ptr<ScaFileData> page(ScaFileProcessor::loadFileData(file));
    QVERIFY(page);
    QCOMPARE(page->gaugeItems.size(), 1);
    QElapsedTimer clock;
    clock.start();
    auto *gauge = new QMeter(m_scene.get(), page->gaugeItems.first());
    m_scene->addItem(gauge);
    gauge->scadaobj_update();
    QImage screen(400, 300, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    m_scene->render(&painter, QRectF(0, 0, 400, 300), gauge->sceneBoundingRect());
    painter.end();
    QVERIFY(clock.elapsed() < 20000);
    delete gauge;
    page->deleteAllItemRecords();
}

void TstQMeter::largeDialCacheIsBounded_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("cacheSide");
    QTest::newRow("ordinary dial, one to one") << 400 << 400;
    QTest::newRow("at the cache bound") << QMeter::MaxDialCacheSide << QMeter::MaxDialCacheSide;
    QTest::newRow("largest a page file may give")
        << int(PageFileFormat::Bounds::Extent) << QMeter::MaxDialCacheSide;
}

void TstQMeter::largeDialCacheIsBounded()
{
    QFETCH(int, size);
    QFETCH(int, cacheSide);
    PageGauge page;
    page.root.W = size;
    page.root.H = size;
    QMeter gauge(m_scene.get(), &page.record);
    QCOMPARE(gauge.dialSize(), double(size));
    QCOMPARE(gauge.dialCache().size(), QSize(cacheSide, cacheSide));

    // The smaller cache still holds the whole dial: the threshold arcs sit
    // where they sit on an ordinary one.
    const QImage dial = gauge.dialCache().toImage();
    QVERIFY(isGreen(dialAt(dial, 150, 0.28)));
    QVERIFY(isRed(dialAt(dial, 0, 0.28)));

    // Painted at the dial's full size the cache fills the dial.
    QImage screen(300, 300, QImage::Format_ARGB32);
    screen.fill(Qt::black);
    QPainter painter(&screen);
    painter.scale(300.0 / size, 300.0 / size);
    QStyleOptionGraphicsItem option;
    gauge.paint(&painter, &option, nullptr);
    painter.end();
    QVERIFY(isGreen(dialAt(screen, 150, 0.28)));
    QVERIFY(isRed(dialAt(screen, 0, 0.28)));
}

void TstQMeter::animationRepaintsOnlyWhatMoved()
{
    // The value animation sets a value some 60 times a second; the needle
    // turns in whole degrees and the number shows a few decimals, so most
    // steps change nothing on screen and must repaint nothing.
    ShownGauge shown(m_scene.get(), 0);
    QMeter &gauge = shown.gauge;
    gauge.setValue(50.0);
    gauge.rotateNeedle();
    gauge.numericIndicator()->setValue(50.0);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
    shown.settle();
    tvtest::PaintedArea painted(shown.view.viewport());
    gauge.setValue(49.99); // the same whole degree
    gauge.rotateNeedle();
    gauge.numericIndicator()->setValue(50.001); // the same text at two decimals
    shown.settle();
    QCOMPARE(gauge.needle()->rotation(), -180.0);
    QCOMPARE(painted.paints, 0);

    // A step that turns the needle repaints the needle's part of the dial.
    gauge.setValue(60.0);
    gauge.rotateNeedle();
    shown.settle();
    QVERIFY(painted.paints > 0);
    const qint64 dialArea = qint64(gauge.dialSize() * gauge.dialSize());
    QVERIFY2(painted.area < dialArea,
             qPrintable(QStringLiteral("%1 px painted for a dial of %2 px").arg(painted.area).arg(dialArea)));

    // The ring bar of style 2 is the gauge's own drawing of the value.
    ShownGauge ring(m_scene.get(), 2);
    QVERIFY(QTest::qWaitForWindowExposed(&ring.view));
    ring.settle();
    tvtest::PaintedArea ringPainted(ring.view.viewport());
    ring.gauge.setValue(30.0);
    ring.settle();
    QVERIFY(ringPainted.paints > 0);
}

void TstQMeter::haloIsNotMadeAgainForANeighbour()
{
    // Blurring is the dearest part of a gauge's painting: a neighbour's
    // repaint over the halo, or the part turning as a needle does, draws the
    // halo kept; only a change of the part blurs it again.
    QGraphicsScene scene(0, 0, 300, 200);
    auto *part = new GlowBar;
    part->setPos(100, 80);
    scene.addItem(part);
    auto *neighbour = scene.addRect(QRectF(90, 70, 30, 30), QPen(Qt::NoPen), QBrush(Qt::red));
    neighbour->setZValue(1);
    QGraphicsView view(&scene);
    view.setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    view.resize(320, 220);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const EffectOutputCache &halo = part->glow->outputCache();
    QVERIFY(halo.renders() > 0);
    const int made = halo.renders();
    tvtest::PaintedArea painted(view.viewport());
    for (int i = 0; i < 5; ++i) {
        neighbour->update();
        QCoreApplication::processEvents();
    }
    QVERIFY(painted.paints >= 5);
    QCOMPARE(halo.renders(), made);

    // Turned, the halo turns with the part: around the bar's far end, along
    // its new direction, there is glow on screen.
    part->setRotation(90);
    QCoreApplication::processEvents();
    QCOMPARE(halo.renders(), made);
    const QImage shot = view.viewport()->grab().toImage();
    const QPoint beyondEnd = view.mapFromScene(part->mapToScene(QPointF(44, 10)));
    const QColor glow = shot.pixelColor(beyondEnd);
    QVERIFY2(glow.blue() > 0 || glow.green() > 0, qPrintable(glow.name()));

    // A change of the part itself makes it anew.
    part->colour = Qt::green;
    part->update();
    QCoreApplication::processEvents();
    QCOMPARE(halo.renders(), made + 1);
}

void TstQMeter::gaugeEffectsAreNotRedrawnForANeighbour()
{
    ShownGauge shown(m_scene.get(), 0);
    auto *neighbour = shown.scene.addRect(QRectF(150, 150, 100, 100), QPen(Qt::NoPen), QBrush(Qt::red));
    neighbour->setZValue(-1);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
    shown.settle();
    const auto *glow = qobject_cast<GlowEffect *>(shown.gauge.needle()->graphicsEffect());
    const auto *shadow = qobject_cast<KeptDropShadowEffect *>(shown.gauge.needleHat()->graphicsEffect());
    const auto *numberGlow = qobject_cast<GlowEffect *>(shown.gauge.numericIndicator()->graphicsEffect());
    QVERIFY(glow && shadow && numberGlow);
    QCOMPARE(shadow->offset(), QPointF(4, 4));
    const int renders[] = {glow->outputCache().renders(), shadow->outputCache().renders(),
                           numberGlow->outputCache().renders()};
    QVERIFY(renders[0] > 0 && renders[1] > 0 && renders[2] > 0);
    tvtest::PaintedArea painted(shown.view.viewport());
    for (int i = 0; i < 5; ++i) {
        neighbour->update();
        QCoreApplication::processEvents();
    }
    QVERIFY(painted.paints >= 5);
    QCOMPARE(glow->outputCache().renders(), renders[0]);
    QCOMPARE(shadow->outputCache().renders(), renders[1]);
    QCOMPARE(numberGlow->outputCache().renders(), renders[2]);
}

void TstQMeter::haloLooksAsTheBaseBlurAtAnyZoom_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("far out: blurred on the device") << 0.3;
    QTest::newRow("near: kept in the item's units") << 2.0;
    QTest::newRow("far in: larger than the view, not kept") << 12.0;
}

// Whichever way the halo is made at a zoom, it looks as Qt's own blur effect
// draws it there, under the sharp copy.
void TstQMeter::haloLooksAsTheBaseBlurAtAnyZoom()
{
    QFETCH(double, scale);
    const auto shot = [scale](QGraphicsScene &scene, QGraphicsItem *centre) {
        QGraphicsView view(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(200, 200);
        view.scale(scale, scale);
        view.centerOn(centre);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return QImage();
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QGraphicsScene ours(-500, -500, 1040, 1020);
    ours.setBackgroundBrush(Qt::black);
    auto *part = new GlowBar;
    ours.addItem(part);
    const QImage drawn = shot(ours, part);

    // The same bar blurred by Qt's effect, its sharp white copy an item on top.
    QGraphicsScene theirs(-500, -500, 1040, 1020);
    theirs.setBackgroundBrush(Qt::black);
    auto *bar = theirs.addRect(QRectF(0, 0, 40, 20), QPen(Qt::NoPen), QBrush(Qt::blue));
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(20);
    bar->setGraphicsEffect(blur);
    theirs.addRect(QRectF(0, 0, 40, 20), QPen(Qt::NoPen), QBrush(Qt::white))->setZValue(1);
    const QImage expected = shot(theirs, bar);

    QVERIFY(!drawn.isNull() && drawn.size() == expected.size());
    int worst = 0;
    QPoint where;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            const int diff =
                qMax(qAbs(qBlue(a) - qBlue(b)), qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))));
            if (diff > worst) {
                worst = diff;
                where = QPoint(x, y);
            }
        }
    }
    QVERIFY2(worst <= 12,
             qPrintable(QStringLiteral("%1 apart at %2,%3").arg(worst).arg(where.x()).arg(where.y())));
}

QTEST_MAIN(TstQMeter)
#include "tst_qmeter.moc"
