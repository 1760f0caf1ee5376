/*
 * Builds charts from page records and checks them after live tag changes, trend answers, wheel
 * turns, legend layouts and detaching. A test fills a PageChart, constructs a QtChartItem on its
 * record, then drives the item by setting tags and calling addNewGraphData(), or by completing a
 * slot in Comm's trend list and calling pollTrendData(). The tag environment and the scene are
 * shared by the whole run, so init() puts tags 1 to 3 back to 5, 7 and 9 before a test. A record
 * must be declared before the item reading it, so that it outlives the item. Pointer identity of
 * axes and bar sets shows whether an update rebuilt them.
 */
#include "chartstestenv.h"
#include "support/fakesession.h"

#include "charts/items/detachdialog.h"
#include "charts/items/drilldownslice.h"
#include "charts/items/qtchartitem.h"
#include "pages/scadascene.h"
#include "widgets/kit/pagewindows.h"

#include <QApplication>
#include <QDataStream>
#include <QGraphicsLayout>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegend>
#include <QtTest>

#include <limits>
#include <memory>

using namespace QtCharts;

namespace {

// A page's chart record with its geometry record, as the page data owns them.
struct PageChart
{
    // The record below points at this member, so a PageChart must not be copied or moved: the
    // copy's record would still refer to the geometry of the original.
    RootScadaData root;
    RealTimeChartItemLoadData_t record;

    // Chart type 0 gives lines, 1 bars and 2 a pie; orientation 1 lays bars horizontally. View
    // type 0 is the live chart, 1 the placeholder picture and 2 the preview. Limits and legend
    // settings keep the record's defaults unless a test sets them, which it must do before
    // building the item.
    PageChart(int chartType, int orientation, QList<int> tags, int viewType = 0)
    {
        root.X = 120;
        root.Y = 80;
        root.W = 300;
        root.H = 200;
        record.rootData = &root;
        record.ChartType = chartType;
        record.ChartOrientation = orientation;
        record.ChartViewType = viewType;
        record.ChartTitle = QStringLiteral("Flows");
        record.BgColor = QStringLiteral("#FFFFFF");
        record.PaColor = QStringLiteral("#EEEEEE");
        record.TxtColor = QStringLiteral("#112233");
        record.ShowLastSeconds = 300;
        // Tags take these colours in turn, so the second line is green and a fourth one would be
        // red again.
        const QStringList colours{"#FF0000", "#00FF00", "#0000FF"};
        for (int i = 0; i < tags.size(); ++i)
            record.lines.append(ChartLineData{tags.at(i), colours.at(i % 3), 0});
    }
};

// Where a chart draws its data: a pie's square, else the plot area.
QRectF drawnArea(QtChartItem &item)
{
    const QRectF plot = item.plotArea();
    QPieSeries *pie = item.pieSeries();
    if (!pie)
        return plot;
    // The pie's size and position are shares of the plot area, the size being taken from the
    // shorter side. A plot of 200 x 100 with size 0.7 and centre 0.5, 0.5 gives a diameter of 70
    // around (100, 50), so the square starts at (65, 15).
    const qreal diameter = pie->pieSize() * qMin(plot.width(), plot.height());
    const QPointF centre(plot.left() + pie->horizontalPosition() * plot.width(),
                         plot.top() + pie->verticalPosition() * plot.height());
    return QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
}

// One value per set is enough: a chart has the single category "Data" and gives each tag a bar set
// of its own, so index 0 holds that tag's value. The order is that of the record's lines.
QList<double> barValues(QAbstractBarSeries *series)
{
    QList<double> values;
    for (QBarSet *set : series->barSets())
        values.append(set->at(0));
    return values;
}

// Gives null when the side has no axis or when its first axis is not a value axis. The pointer is
// good only until the next live change, which replaces the axes; look it up again afterwards.
QValueAxis *valueAxisOf(QChart *chart, Qt::Orientation side)
{
    const auto axes = chart->axes(side);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
}

} // namespace

// QtTest calls the private slots in the order declared here: initTestCase() once at the start,
// init() before each test function and again before each of its data rows. A slot ending in _data
// fills the table for the test of the same name.
class TstQtChartItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void kindsFromRecords_data();
    void kindsFromRecords();
    void barLimits_data();
    void barLimits();
    void liveValuesReplaceOnlyChangedBars();
    void liveValuesUpdatePieSlices();
    void tagWithoutNumberTakesNoRoom_data();
    void tagWithoutNumberTakesNoRoom();
    void sliceLabelAndHighlight();
    void seriesLabels();
    void lineVariantPlotsItsTrendAnswer();
    void lineVariantTakesOnlyItsPensAndEndsRefusedRequests();
    void wheelZoomsOnlyLiveCharts_data();
    void wheelZoomsOnlyLiveCharts();
    void legendShownOnOneSide_data();
    void legendShownOnOneSide();
    void pieLegendBesideItKeepsItsLabelsWhole_data();
    void pieLegendBesideItKeepsItsLabelsWhole();
    void previewOpensDetachedReplica();
    void detachedWindowGoesWithItsPage();
    void placeholderDrawsPicture();

private:
    // Declared before the scene because members are destroyed in reverse order: the scene goes
    // first, while the tag environment is still there.
    std::unique_ptr<tvtest::TagTestEnv> m_env;
    std::unique_ptr<ScadaScene> m_scene;
};

void TstQtChartItem::initTestCase()
{
    m_env = std::make_unique<tvtest::TagTestEnv>();
    fakeLoggedIn(Comm::instance()); // logged in: trends are asked for
    m_scene = std::make_unique<ScadaScene>(nullptr, nullptr, nullptr);
}

// Tests leave other values behind, such as NaN in tag 2 or no value in tag 3. Setting the three
// tags again keeps rows independent of the order they run in.
void TstQtChartItem::init()
{
    tvtest::TagTestEnv::setDouble(1, 5);
    tvtest::TagTestEnv::setDouble(2, 7);
    tvtest::TagTestEnv::setDouble(3, 9);
}

void TstQtChartItem::kindsFromRecords_data()
{
    QTest::addColumn<int>("chartType");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("seriesClass"); // empty: no series
    QTest::newRow("vertical bars") << 1 << 0 << "QtCharts::QBarSeries";
    QTest::newRow("horizontal bars") << 1 << 1 << "QtCharts::QHorizontalBarSeries";
    QTest::newRow("bars of an unknown orientation") << 1 << 2 << "";
    QTest::newRow("pie") << 2 << 0 << "QtCharts::QPieSeries";
    QTest::newRow("unknown chart type") << 3 << 0 << "";
}

// Names the series class through its meta object, so a vertical and a horizontal bar series can be
// told apart although both are handled through QAbstractBarSeries. Rows with an empty class name
// expect a chart that is placed and titled as usual but has no series.
void TstQtChartItem::kindsFromRecords()
{
    QFETCH(int, chartType);
    QFETCH(int, orientation);
    QFETCH(QString, seriesClass);
    PageChart page(chartType, orientation, {1, 2, 3});
    QtChartItem item(m_scene.get(), &page.record);

    QCOMPARE(item.type(), 65549);
    QCOMPARE(item.title(), QStringLiteral("Flows"));
    QCOMPARE(item.pos(), QPointF(120, 80));
    QCOMPARE(item.size(), QSizeF(300, 200));
    // PageChart does not set this field; building the item writes it into the page's geometry
    // record.
    QCOMPARE(page.root.scadaItemType, SCADA_ITEM_CHART);
    if (seriesClass.isEmpty()) {
        QVERIFY(item.series().isEmpty());
        item.addNewGraphData(); // finds nothing to update
        return;
    }
    QCOMPARE(item.series().size(), 1);
    // QCOMPARE leaves the function on a mismatch, so the static casts below are reached only with
    // a series of the expected class.
    QCOMPARE(QString::fromLatin1(item.series().first()->metaObject()->className()), seriesClass);
    if (chartType == 1) {
        auto *bars = static_cast<QAbstractBarSeries *>(item.series().first());
        QCOMPARE(barValues(bars), QList<double>({5, 7, 9}));
        QCOMPARE(bars->barSets().at(1)->brush().color(), QColor("#00FF00"));
        // The single category sits on the category side of the orientation.
        const auto categorySide = item.axes(orientation == 1 ? Qt::Vertical : Qt::Horizontal, bars);
        QCOMPARE(categorySide.size(), 1);
        auto *categories = qobject_cast<QBarCategoryAxis *>(categorySide.first());
        QVERIFY(categories);
        QCOMPARE(categories->categories(), QStringList{"Data"});
        // The value axis lies across from the categories: horizontal bars have categories on the
        // vertical side and values on the horizontal one.
        QVERIFY(valueAxisOf(&item, orientation == 1 ? Qt::Horizontal : Qt::Vertical));
    } else {
        auto *pie = static_cast<QPieSeries *>(item.series().first());
        QCOMPARE(pie->name(), QStringLiteral("Flows"));
        QCOMPARE(pie->count(), 3);
        QCOMPARE(pie->slices().at(2)->value(), 9.0);
    }
}

void TstQtChartItem::barLimits_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::newRow("vertical, fixed") << 0 << 0 << 100;
    QTest::newRow("horizontal, fixed") << 1 << 0 << 100;
    // The bars stand at 5, 7 and 9, yet the axis must end at 0: once the lower limit is set, an
    // upper limit of 0 is taken as a limit and not as "none given".
    QTest::newRow("vertical, negative lower only") << 0 << -50 << 0;
}

void TstQtChartItem::barLimits()
{
    QFETCH(int, orientation);
    QFETCH(int, lower);
    QFETCH(int, upper);
    PageChart page(1, orientation, {1, 2, 3});
    page.record.LowerLimit = lower;
    page.record.UpperLimit = upper;
    QtChartItem item(m_scene.get(), &page.record);
    QValueAxis *axis = valueAxisOf(&item, orientation == 1 ? Qt::Horizontal : Qt::Vertical);
    QVERIFY(axis);
    QCOMPARE(axis->min(), double(lower));
    QCOMPARE(axis->max(), double(upper));

    // The limits hold after a live change rebuilds the axes.
    tvtest::TagTestEnv::setDouble(2, 8);
    item.addNewGraphData();
    // Fetched again because the update has replaced the axes; the pointer from before may refer to
    // a deleted object.
    axis = valueAxisOf(&item, orientation == 1 ? Qt::Horizontal : Qt::Vertical);
    QVERIFY(axis);
    QCOMPARE(axis->min(), double(lower));
    QCOMPARE(axis->max(), double(upper));
}

// Compares pointers as well as values: an update has to keep the series and its bar sets and put
// new numbers into them, while the axes are made anew, and only when some value changed.
void TstQtChartItem::liveValuesReplaceOnlyChangedBars()
{
    PageChart page(1, 0, {1, 2, 3});
    QtChartItem item(m_scene.get(), &page.record);
    auto *bars = item.barSeries();
    const QList<QBarSet *> sets = bars->barSets();
    QPointer<QAbstractAxis> categoryBefore = item.axes(Qt::Horizontal).first();

    // Nothing changed: nothing is rebuilt.
    item.addNewGraphData();
    // The QPointer turns null when the axis is deleted, so a rebuild is noticed even if the new
    // axis happened to get the old address.
    QVERIFY(categoryBefore);
    QCOMPARE(item.axes(Qt::Horizontal).first(), categoryBefore.data());

    tvtest::TagTestEnv::setDouble(2, 8);
    item.addNewGraphData();
    QCOMPARE(bars->barSets(), sets); // the same sets, one value replaced
    QCOMPARE(barValues(bars), QList<double>({5, 8, 9}));
    QCOMPARE(item.series(), QList<QAbstractSeries *>{bars});
    // Holds in either case: if the old axis was deleted the QPointer yields null, and if it still
    // exists it is a different object.
    QVERIFY(item.axes(Qt::Horizontal).first() != categoryBefore.data()); // axes rebuilt
    QCOMPARE(qobject_cast<QBarCategoryAxis *>(item.axes(Qt::Horizontal).first())->categories(),
             QStringList{"Data"});

    // A tag without a value yet counts 0.
    tvtest::TagTestEnv::setNoValue(3);
    item.addNewGraphData();
    // The 8 stays from the update before; only the third bar drops, from 9 to 0.
    QCOMPARE(barValues(bars), QList<double>({5, 8, 0}));
}

// Only tag 1 changes, from 5 to 15. The other slice keeps its 7, and the chart still holds the
// same single pie series rather than a second one.
void TstQtChartItem::liveValuesUpdatePieSlices()
{
    PageChart page(2, 0, {1, 2});
    QtChartItem item(m_scene.get(), &page.record);
    tvtest::TagTestEnv::setDouble(1, 15);
    item.addNewGraphData();
    QCOMPARE(item.pieSeries()->slices().at(0)->value(), 15.0);
    QCOMPARE(item.pieSeries()->slices().at(1)->value(), 7.0);
    QCOMPARE(item.series(), QList<QAbstractSeries *>{item.pieSeries()});
}

void TstQtChartItem::tagWithoutNumberTakesNoRoom_data()
{
    // The second line's tag has no number: no 0 may read as its value, and a
    // NaN must not spoil the other bars or slices.
    QTest::addColumn<int>("chartType");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("noValueText");
    const int undefined = int(TestTags::UndefinedTag);
    QTest::newRow("bars, tag of no project") << 1 << 0 << undefined << "Loading..";
    QTest::newRow("horizontal bars, tag of no project") << 1 << 1 << undefined << "Loading..";
    QTest::newRow("pie, tag of no project") << 2 << 0 << undefined << "Loading..";
    QTest::newRow("bars, NaN value") << 1 << 0 << 2 << "nan";
    QTest::newRow("pie, NaN value") << 2 << 0 << 2 << "nan";
}

void TstQtChartItem::tagWithoutNumberTakesNoRoom()
{
    QFETCH(int, chartType);
    QFETCH(int, orientation);
    QFETCH(int, tag);
    QFETCH(QString, noValueText);
    // Must come before the item is built, which already reads the tags. Rows with the undefined
    // tag do not use tag 2 and are not touched by this.
    tvtest::TagTestEnv::setDouble(2, std::numeric_limits<double>::quiet_NaN());
    PageChart page(chartType, orientation, {1, tag});
    QtChartItem item(m_scene.get(), &page.record);
    // The return type is spelled out so that the getters for the two orientations both come back
    // as their common base class.
    const auto bars = [&]() -> QAbstractBarSeries * {
        if (orientation == 0)
            return item.barSeries();
        return item.horizontalBarSeries();
    };
    // A failing QCOMPARE in here returns from the lambda only. The failure is recorded, but the
    // test function itself runs on after the call.
    const auto check = [&] {
        if (chartType == 2) {
            const QList<QPieSlice *> slices = item.pieSeries()->slices();
            // The share is 5 / (5 + 0) = 100 %, because the tag without a number is entered as 0.
            // A NaN in the sum would turn every share into NaN.
            QCOMPARE(slices.at(0)->label(), QStringLiteral("None 5, 100.0%"));
            QCOMPARE(slices.at(1)->value(), 0.0);
            QCOMPARE(slices.at(1)->label(), QStringLiteral("None ") + noValueText);
        } else {
            QCOMPARE(barValues(bars()), QList<double>({5, 0}));
            QCOMPARE(bars()->barSets().at(0)->label(), QStringLiteral("None"));
            QCOMPARE(bars()->barSets().at(1)->label(), QStringLiteral("None ") + noValueText);
        }
    };
    check();
    // A live pass with nothing new rebuilds nothing: no NaN counts as changed.
    const QList<QAbstractAxis *> axesBefore = item.axes();
    item.addNewGraphData();
    check();
    // NaN is unequal even to itself, so a plain comparison of old and new value would report a
    // change, and rebuild the axes, on every pass.
    QCOMPARE(item.axes(), axesBefore);

    // A number arriving takes the place of the text.
    if (tag == 2) {
        // Only the NaN rows can go on to this step: the undefined tag has no value that could
        // arrive later.
        tvtest::TagTestEnv::setDouble(2, 15);
        item.addNewGraphData();
        const QString label =
            chartType == 2 ? item.pieSeries()->slices().at(1)->label() : bars()->barSets().at(1)->label();
        QVERIFY2(!label.contains(noValueText), qPrintable(label));
    }
}

// Uses the slices without a chart item. The series owns the slices appended to it, so they are
// freed when the local series goes.
void TstQtChartItem::sliceLabelAndHighlight()
{
    QPieSeries series;
    auto *pump = new DrilldownSlice(42.5, QStringLiteral("Pump1"));
    series.append(pump);
    series.append(new DrilldownSlice(85, QStringLiteral("Pump2")));
    // 42.5 of 42.5 + 85 = 127.5 is 33.3 %. While it was alone the first slice had the whole pie,
    // so its label must follow when another slice is appended.
    QCOMPARE(pump->label(), QStringLiteral("Pump1 42.5, 33.3%"));

    // A value change alone (same share of the pie) still shows the new value.
    auto *alone = new DrilldownSlice(3, QStringLiteral("Solo"));
    QPieSeries single;
    single.append(alone);
    alone->setValue(4);
    QCOMPARE(alone->label(), QStringLiteral("Solo 4, 100.0%"));

    // The signal is emitted by hand, which stands for the mouse entering and leaving without
    // needing a view.
    emit pump->hovered(true);
    QVERIFY(pump->isLabelVisible());
    QVERIFY(pump->isExploded());
    emit pump->hovered(false);
    QVERIFY(!pump->isLabelVisible());
    QVERIFY(!pump->isExploded());
}

void TstQtChartItem::seriesLabels()
{
    // The test project has no tag database rows: description "tag", name "None".
    PageChart described(1, 0, {1});
    described.record.ShowDescription = true;
    QtChartItem a(m_scene.get(), &described.record);
    QCOMPARE(a.barSeries()->barSets().first()->label(), QStringLiteral("tag"));

    // The same tag with ShowDescription left at the record's default: the label then comes from
    // the name.
    PageChart named(1, 0, {1});
    QtChartItem b(m_scene.get(), &named.record);
    QCOMPARE(b.barSeries()->barSets().first()->label(), QStringLiteral("None"));
}

// Building a chart of type 0 requests its trend and leaves a slot in Comm's list, marked with the
// item's transaction number. pollTrendData() looks for that slot, does nothing until its data is
// complete, then takes it out of the list and starts decoding. The lines exist only after decoding
// has ended, so the test waits for that before looking at them.
void TstQtChartItem::lineVariantPlotsItsTrendAnswer()
{
    PageChart page(0, 0, {5, 6});
    QList<TrendReceiveSlot> &pending = Comm::instance()->trendReceiveBuffer();
    // The list belongs to the one Comm instance, so slots left by earlier charts would upset the
    // counts below.
    pending.clear();
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QtChartItem item(m_scene.get(), &page.record);
    QVERIFY(item.isTrendPolling());
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().transactionNo, item.transactionNo());

    // Another requester's slot before ours stays in the list.
    TrendReceiveSlot other;
    // One more than the item's own number, so the two slots cannot be confused. With this one put
    // in front, the item's slot is the last in the list.
    other.transactionNo = item.transactionNo() + 1;
    pending.prepend(other);

    item.pollTrendData(); // not complete yet: nothing happens
    QVERIFY(item.isTrendPolling());
    QVERIFY(item.lineSeries().isEmpty());

    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        // QDataStream writes by type, so the explicit types fix the width of each field. The
        // answer starts with a double, which comes back as margin(); then each tag has its number
        // and sample count, and each sample a qint32, the tag number, the value and the time in
        // milliseconds. Changing a type here shifts whatever follows it.
        out << double(60);
        out << qint32(5) << qint32(2);
        out << qint32(0) << qint32(5) << double(1.5) << qint64(1000);
        out << qint32(0) << qint32(5) << double(2.5) << qint64(4000);
        // A count of 0 means no sample follows, so the answer ends here.
        out << qint32(6) << qint32(0);
    }
    BinaryDataPart part;
    part.data = payload;
    part.partNo = 1;
    part.totalCount = 1;
    // Part 1 of 1 completes the transfer at once; this makes the next poll act where the one above
    // did not.
    QCOMPARE(pending.last().data.addPart(part), BinaryData::TransferComplete);

    item.pollTrendData();
    QVERIFY(!item.isTrendPolling());
    QVERIFY(QTest::qWaitFor([&item] { return !item.isDecodingTrend(); }, TestWait::Ms));
    // Only the item's own slot was taken out; the other requester's is still waiting.
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().transactionNo, other.transactionNo);
    QCOMPARE(item.margin(), 60.0);
    QCOMPARE(item.lineSeries().size(), 2);
    // Told apart by their number of points, so the test does not depend on the order of the lines.
    for (QLineSeries *series : item.lineSeries()) {
        if (series->count() == 2) {
            // Time in milliseconds is the x value and the reading the y value, so the second
            // sample of tag 5 is the point (4000, 2.5).
            QCOMPARE(series->at(1), QPointF(4000, 2.5));
            QCOMPARE(series->color(), QColor("#FF0000"));
        } else {
            // A tag without samples is one point at the time of the answer.
            QCOMPARE(series->count(), 1);
            QVERIFY(series->at(0).x() >= before);
        }
    }
    QCOMPARE(item.loadedRange().first, 1000.0);
    // The last sample is at 4000, so an end at or after the start of this test shows that the
    // range reaches up to the present and not just to the last sample.
    QVERIFY(item.loadedRange().second >= before);
    pending.clear();
}

// The first chart gets an answer in which its single tag comes last, the second an answer with a
// part that does not fit. In both cases the request must end and its slot leave the list.
void TstQtChartItem::lineVariantTakesOnlyItsPensAndEndsRefusedRequests()
{
    QList<TrendReceiveSlot> &pending = Comm::instance()->trendReceiveBuffer();
    pending.clear();
    PageChart page(0, 0, {5});
    QtChartItem item(m_scene.get(), &page.record);
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out << double(60);
        // A hundred well-formed tags, 1000 to 1099, that the chart has no line for. The decoder
        // has to step over each of them exactly to find tag 5 behind them.
        for (qint32 tag = 1000; tag < 1100; ++tag)
            out << tag << qint32(1) << qint32(0) << tag << double(1.0) << qint64(1000);
        out << qint32(5) << qint32(1) << qint32(0) << qint32(5) << double(2.5) << qint64(4000);
    }
    CoreApp::instance()->getTagTrendDataPart(payload, 1, 1, 0, item.transactionNo());
    item.pollTrendData();
    QVERIFY(QTest::qWaitFor([&item] { return !item.isDecodingTrend(); }, TestWait::Ms));
    // Of the 101 tags in the answer only the one in the record becomes a line.
    QCOMPARE(item.lineSeries().size(), 1);
    QVERIFY(item.notice().isEmpty());

    // A broken answer ends the request, and the chart says why.
    QtChartItem refused(m_scene.get(), &page.record);
    CoreApp::instance()->getTagTrendDataPart("a", 0, 2, 0, refused.transactionNo());
    // Registered before the call that logs the warning. QtTest also fails the test if an expected
    // message does not appear, so this checks that the part numbered 2 is what gets refused.
    QTest::ignoreMessage(QtWarningMsg, "The trend answer arrived broken; refused.");
    CoreApp::instance()->getTagTrendDataPart("b", 2, 2, 0, refused.transactionNo());
    refused.pollTrendData();
    QVERIFY(!refused.isTrendPolling());
    QCOMPARE(refused.notice(), QStringLiteral("The trend answer arrived broken; refused."));
    // Empty because the first chart's poll took out its answered slot and the refused chart's poll
    // took out the broken one.
    QVERIFY(pending.isEmpty());
}

namespace {
// Makes the wheel handler public, so a test can call it directly and look at the event afterwards.
// The inherited constructors keep it usable like a QtChartItem.
class WheelProbe : public QtChartItem
{
public:
    using QtChartItem::QtChartItem;
    using QtChartItem::wheelEvent;
};
} // namespace

void TstQtChartItem::wheelZoomsOnlyLiveCharts_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("live chart") << 0 << int(Qt::NoModifier) << true;
    QTest::newRow("shift held") << 0 << int(Qt::ShiftModifier) << false;
    QTest::newRow("preview") << 2 << int(Qt::NoModifier) << false;
}

void TstQtChartItem::wheelZoomsOnlyLiveCharts()
{
    QFETCH(int, viewType);
    QFETCH(int, modifiers);
    QFETCH(bool, zooms);
    PageChart page(1, 0, {1, 2, 3}, viewType);
    // With the lower limit at 0 the value axis spans exactly 100, the figure the last check
    // compares with.
    page.record.UpperLimit = 100;
    WheelProbe item(m_scene.get(), &page.record);
    QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
    wheel.setDelta(120);
    wheel.setModifiers(Qt::KeyboardModifiers(modifiers));
    // A new event counts as accepted. Clearing that first means it ends up accepted only if the
    // handler does so itself, which is how a refused turn is recognised.
    wheel.ignore();
    item.wheelEvent(&wheel);
    QCOMPARE(wheel.isAccepted(), zooms);
    const QValueAxis *axis = valueAxisOf(&item, Qt::Vertical);
    QCOMPARE(!qFuzzyCompare(axis->max() - axis->min(), 100.0), zooms); // forward turn: zoom out by 2
}

// A stored value counts when it names exactly one side; a centring flag beside it is ignored, so
// top with centre stays top. Nothing stored, two sides at once or an unknown number all fall back
// to the right.
void TstQtChartItem::legendShownOnOneSide_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("side");
    QTest::newRow("none stored (older pages)") << 0 << int(Qt::AlignRight);
    QTest::newRow("left") << int(Qt::AlignLeft) << int(Qt::AlignLeft);
    QTest::newRow("top") << int(Qt::AlignTop) << int(Qt::AlignTop);
    QTest::newRow("bottom") << int(Qt::AlignBottom) << int(Qt::AlignBottom);
    QTest::newRow("top, centred") << int(Qt::AlignTop | Qt::AlignHCenter) << int(Qt::AlignTop);
    QTest::newRow("two sides") << int(Qt::AlignLeft | Qt::AlignTop) << int(Qt::AlignRight);
    QTest::newRow("not an alignment") << 4096 << int(Qt::AlignRight);
}

void TstQtChartItem::legendShownOnOneSide()
{
    QFETCH(int, stored);
    QFETCH(int, side);
    for (int type : {1, 2}) {
        PageChart page(type, 0, {1, 2, 3});
        page.record.ShowLegend = true;
        page.record.LegendAlignment = stored;
        QtChartItem item(m_scene.get(), &page.record);
        // Laid out, the legend takes room in the chart, on its side of the plot.
        item.layout()->activate();
        QVERIFY(item.legend()->isVisible());
        // These positions are valid because the layout was activated by hand above: the item is in
        // no visible view that would have it laid out.
        const QRectF legend = item.legend()->geometry();
        const QRectF plot = drawnArea(item);
        // A legend collapsed to nothing could pass the side check below, so it must first have a
        // real size.
        QVERIFY2(legend.width() > 10 && legend.height() > 10,
                 qPrintable(QStringLiteral("%1 x %2").arg(legend.width()).arg(legend.height())));
        // Works out the condition for all four sides and then looks up the expected one. Half a
        // unit is allowed for rounding; y grows downwards, so a legend at the top has its bottom
        // edge above the plot's top edge.
        const QHash<int, bool> onItsSide = {
            {Qt::AlignLeft, legend.right() <= plot.left() + 0.5},
            {Qt::AlignRight, legend.left() >= plot.right() - 0.5},
            {Qt::AlignTop, legend.bottom() <= plot.top() + 0.5},
            {Qt::AlignBottom, legend.top() >= plot.bottom() - 0.5},
        };
        QVERIFY2(onItsSide.value(side),
                 qPrintable(QStringLiteral("type %1: legend %2,%3 %4x%5, plot %6,%7 %8x%9")
                                .arg(type)
                                .arg(legend.x())
                                .arg(legend.y())
                                .arg(legend.width())
                                .arg(legend.height())
                                .arg(plot.x())
                                .arg(plot.y())
                                .arg(plot.width())
                                .arg(plot.height())));
    }
}

// A pie's legend beside it is as wide as its labels: none is cut while the pie has
// room to spare, and it stays within the chart.
void TstQtChartItem::pieLegendBesideItKeepsItsLabelsWhole_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("right") << int(Qt::AlignRight);
    QTest::newRow("left") << int(Qt::AlignLeft);
}

void TstQtChartItem::pieLegendBesideItKeepsItsLabelsWhole()
{
    QFETCH(int, side);
    PageChart page(2, 0, {1, 2, 3});
    page.record.ShowLegend = true;
    page.record.LegendAlignment = side;
    page.record.LegendFontSize = 12;
    page.root.W = 260; // two fifths of it are too few for the labels, what the pie leaves is not
    QtChartItem item(m_scene.get(), &page.record);
    item.layout()->activate();
    const QRectF legend = item.legend()->geometry();
    const QSizeF wanted = item.legend()->effectiveSizeHint(Qt::PreferredSize);
    // The preferred width is what the legend asks for to show its labels uncut; half a unit is
    // left for rounding.
    QVERIFY2(legend.width() >= wanted.width() - 0.5,
             qPrintable(QStringLiteral("%1 < %2").arg(legend.width()).arg(wanted.width())));
    // The width must not be gained by running out of the chart or over the pie.
    QVERIFY(item.rect().contains(legend));
    QVERIFY(!legend.intersects(drawnArea(item)));
}

void TstQtChartItem::previewOpensDetachedReplica()
{
    PageChart page(1, 0, {1, 2, 3}, 2);
    QtChartItem item(m_scene.get(), &page.record);

    QPointer<QWidget> opened;
    // The signal is emitted inside detachChart(), so the window is known as soon as that call
    // returns. Each further call overwrites the pointer with the newest window.
    connect(&item, &QtChartItem::detached, this, [&opened](QWidget *w) { opened = w; });
    item.detachChart();
    QVERIFY(opened);
    auto *window = qobject_cast<DetachDialog *>(opened.data());
    QVERIFY(window);
    QtChartItem *replica = window->qtChartItem();
    QVERIFY(replica);
    QVERIFY(replica->isReplica());
    // The replica works on copies of both records. It changes its view type and, on a resize, its
    // width and height, and neither may reach the page.
    QVERIFY(replica->data() != &page.record);
    QVERIFY(replica->rootData() != &page.root);
    // The page's record says 2, a preview; the copy is switched to 0, so the window shows a live
    // chart.
    QCOMPARE(replica->data()->ChartViewType, 0);
    QCOMPARE(replica->data()->lines.size(), 3);
    QCOMPARE(replica->pos(), QPointF(0, 0));
    QCOMPARE(replica->scene(), window->getWinScene());

    window->resize(640, 480);
    QCoreApplication::sendPostedEvents();
    // Sent directly so that the window's handler has run before the checks, whenever the platform
    // delivers its own event. The results are compared with the window's actual size, as 640 x 480
    // need not be granted.
    QResizeEvent resize(QSize(640, 480), QSize(300, 200));
    QCoreApplication::sendEvent(window, &resize);
    QCOMPARE(replica->data()->rootData->W, window->width());
    QCOMPARE(replica->size(), QSizeF(window->width(), window->height()));
    // The page item and its record stay as they were.
    QCOMPARE(page.root.W, 300);
    QCOMPARE(page.root.H, 200);
    QCOMPARE(item.pos(), QPointF(120, 80));
    QCOMPARE(item.size(), QSizeF(300, 200));

    // A second window gets a replica and a record of its own.
    item.detachChart();
    auto *second = qobject_cast<DetachDialog *>(opened.data());
    QVERIFY(second && second != window);
    QVERIFY(second->qtChartItem()->data() != replica->data());

    // Closing a window frees it with its replica and the replica's record
    // copy, so nothing keeps reading tags behind it (the sanitizer build
    // checks that nothing leaks or is freed twice).
    QPointer<DetachDialog> closed(window);
    QPointer<QtChartItem> closedReplica(replica);
    window->close();
    // Closing only schedules the deletion. No event loop runs here, so deferred deletions have to
    // be delivered by hand before the pointers can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closed);
    QVERIFY(!closedReplica);
    delete second;

    // Shown in a window, the chart's detached windows go with that window.
    auto *main = new QWidget;
    auto *pageView = new QGraphicsView(m_scene.get(), main);
    Q_UNUSED(pageView);
    // Only as part of a scene shown by a view can the item find the window to hang its detached
    // windows on.
    m_scene->addItem(&item);
    item.detachChart();
    QPointer<QWidget> owned(opened);
    // It must be a child of the main window, to be deleted with it, and still a window of its own.
    QVERIFY(owned && owned->parentWidget() == main && owned->isWindow());
    delete main;
    QVERIFY(!owned);
    // Adding the item gave the shared scene ownership of it. It is a local object, so it has to be
    // taken back before the function ends.
    m_scene->removeItem(&item);
    QCOMPARE(page.record.lines.size(), 3);
}

// A detached window shows tags of the project its page came from: it closes when the
// pages unload (log out, another project version), its replica and record with it.
void TstQtChartItem::detachedWindowGoesWithItsPage()
{
    PageChart page(1, 0, {1, 2}, 2);
    auto *scene = new ScadaScene(nullptr, nullptr, nullptr);
    // On the heap because the scene owns the item and deletes it at the end of the test; the
    // page's record, declared first, outlives both.
    auto *item = new QtChartItem(scene, &page.record);
    scene->addItem(item);
    QPointer<QWidget> opened;
    connect(item, &QtChartItem::detached, this, [&opened](QWidget *w) { opened = w; });
    item->detachChart();
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    // Unloading the pages (log out, another project version) closes it: its tag numbers
    // may name other tags now.
    PageWindows::closeAll();
    // Either outcome is right at this point: the window is already deleted, or it is hidden and
    // waits for the deferred deletion delivered next.
    QVERIFY(!opened || !opened->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!opened);
    delete scene;
}

// View type 1 draws a picture instead of a chart. The item is painted straight into an image of
// its own size, so no scene or view takes part.
void TstQtChartItem::placeholderDrawsPicture()
{
    for (int type : {1, 2}) {
        PageChart page(type, 0, {1}, 1);
        page.record.BgColor = QStringLiteral("#FFFFFF");
        QtChartItem item(m_scene.get(), &page.record);
        QImage image(300, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        item.paint(&painter, &option, nullptr);
        painter.end();
        // The picture's coloured marks cover part of the item.
        int coloured = 0;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                const QColor c = image.pixelColor(x, y);
                // White and grey have a saturation of 0, so background and neutral lines do not
                // count.
                coloured += c.saturation() > 120 ? 1 : 0;
            }
        }
        // Every fourth pixel both ways makes 75 x 50 = 3750 samples, so more than 200 means that
        // over 5 % of the picture is strongly coloured.
        QVERIFY2(coloured > 200, qPrintable(QString::number(coloured)));
    }
}

QTEST_MAIN(TstQtChartItem)
#include "tst_qtchartitem.moc"
