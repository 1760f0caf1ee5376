// Absurd tag answers from the server (NaN, infinities, 1e308, the extremes of
// 64-bit integers, unknown or negative type words, odd status words) go
// through the real decode path into every kind of page item that turns a
// value into a pixel, an angle, an index or a text. Under the sanitizer build
// an undefined conversion ends the run; the items must also stay where a page
// can show them.
#include "chartstestenv.h"

#include "charts/chartpageitems.h"
#include "charts/items/qmeter.h"
#include "charts/plot/plotterwidget.h"
#include "charts/plot/plottypes.h"
#include "charts/realtime/realtimechartitem.h"
#include "pages/items/scadaobject.h"
#include "pages/pageitemfactory.h"
#include "pages/scadascene.h"
#include "pages/texts/scrolltext.h"
#include "pages/texts/textitem.h"

#include "QorvexApi/user/tagstatemessage.h"

#include <QPainter>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace vorn::ruvo;

namespace {

// The one tag id that build() binds into the records and that deliver() answers for, so a single
// delivery reaches the item under test through each slot it uses.
constexpr int Tag = 77;

// Each value selects one case of build(). A value added here needs a case there, or build()
// returns null and the test stops at its first check; it also needs a row in the kinds list to be
// run.
enum class Kind
{
    ObjectGeometry,
    Gauge,
    LineChart,
    BarChart,
    Table,
    Text,
    ScrollingText,
};

// One tag answer before it is packed into a message. The type word decides how the raw bytes are
// read, so the two must be chosen together: an 8-byte double goes with 7, a 4-byte float with 6.
struct Answer
{
    quint32 typeCode;
    qint32 status;
    QByteArray raw; // big-endian, up to 8 bytes
};

// Copies the bit pattern instead of converting the value, so NaN and the infinities keep their
// exact bits. For 12.5 the bytes are 40 29 followed by six zero bytes; the explicit length is
// needed because a zero byte would otherwise end the array early.
QByteArray bigEndian(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    bits = qToBigEndian(bits);
    return QByteArray(reinterpret_cast<const char *>(&bits), 8);
}

// The four-byte form, chosen by the argument's type: a literal without the f suffix would pick the
// double overload and give eight bytes that do not fit type word 6.
QByteArray bigEndian(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    bits = qToBigEndian(bits);
    return QByteArray(reinterpret_cast<const char *>(&bits), 4);
}

// Signed values are cast to quint64 by the caller, which keeps their two's complement bits: the
// lowest qint64 becomes 80 followed by seven zero bytes.
QByteArray bigEndian64(quint64 v)
{
    v = qToBigEndian(v);
    return QByteArray(reinterpret_cast<const char *>(&v), 8);
}

// The answer as the server sends it, decoded by the client's own message
// and handed to the connection's message handler.
void deliver(const Answer &answer)
{
    pEtiketItem_t item;
    item.tagId = Tag;
    item.typeCode = answer.typeCode;
    item.status = answer.status;
    item.time = 1700000000;
    // The byte count follows the raw data, four for a float and eight for the others, and is
    // capped at 8.
    std::memcpy(item.rawValue, answer.raw.constData(), size_t(qMin(answer.raw.size(), 8)));
    user::TagStateMessage out;
    out.setTagData({item});
    out.writeMessage();
    // The written bytes are loaded into a second message, so the handler has to decode a buffer
    // and never sees the item filled in above.
    msg::Message in;
    in.setBuffer(out.getBuffer(), out.getBufferSize());
    Comm::instance()->onMessageReceived(in);
}

// Fills the record of the chosen kind, gives the item that record's address and returns the item
// placed in the scene, which then owns it. A null item is passed back for the caller to check. The
// scrolling text uses no record; its tag and format go straight to the widget.
QGraphicsItem *build(Kind kind, ItemRecords &r, ScadaScene &scene)
{
    QGraphicsItem *item = nullptr;
    switch (kind) {
    case Kind::ObjectGeometry:
        // Every slot that places, sizes, turns or colours the object.
        for (int *slot :
             {&r.object.tagID_image, &r.object.tagID_label, &r.object.tagID_posx, &r.object.tagID_posy,
              &r.object.tagID_width, &r.object.tagID_height, &r.object.tagID_rotAng, &r.object.tagID_txtColor,
              &r.object.tagID_maskColor, &r.object.tagID_maskOpac})
            *slot = Tag;
        // Written out with %.3f, 1e308 has 309 digits before the point, so this format can lead to
        // a very long label.
        r.object.labelText = QStringLiteral("%.3f");
        r.object.Tooltip = QStringLiteral("${%1}").arg(Tag);
        item = new ScadaObject(nullptr, &r.object);
        break;
    case Kind::Gauge:
        // The scale spreads 100 units over the 270 degrees from 225 down to -45, which is 2.7
        // degrees a unit. The rotations expected in gaugeNeedleOfAnyValue_data() depend on these
        // numbers.
        r.gauge.MinValue = 0;
        r.gauge.MaxValue = 100;
        r.gauge.Steps = 10;
        r.gauge.StartAngle = 225;
        r.gauge.EndAngle = -45;
        r.gauge.TagId = Tag;
        item = createPlugInItem(PlugInItemKind::Gauge, &scene, &r.gauge);
        break;
    case Kind::LineChart:
    case Kind::BarChart:
        // Both chart kinds share one record. The chart type here and the factory kind below are
        // picked by the same test, so change them together.
        r.chart.ChartType = kind == Kind::BarChart ? CHART_BAR : CHART_LINE;
        r.chart.ShowLastSeconds = 300;
        r.chart.BgColor = QStringLiteral("#FFFFFF");
        r.chart.TxtColor = QStringLiteral("#000000");
        r.chart.lines.append(ChartLineData{Tag, QStringLiteral("#FF0000"), 0});
        item =
            createPlugInItem(kind == Kind::BarChart ? PlugInItemKind::QtChart : PlugInItemKind::RealTimeChart,
                             &scene, &r.chart);
        break;
    case Kind::Table: {
        TableCellData plain;
        plain.text = QStringLiteral("${%1}").arg(Tag);
        TableCellData formatted;
        // arg() replaces only a percent sign followed by a digit, so %.2f survives and the cell
        // text becomes ${77,%.2f}.
        formatted.text = QStringLiteral("${%1,%.2f}").arg(Tag);
        r.table.rows = {{plain, formatted}};
        item = createPlugInItem(PlugInItemKind::Table, &scene, &r.table);
        break;
    }
    case Kind::Text:
        // One arg() call fills each of the three %1 markers, giving the tag plain, with a format,
        // and inside a calculation: ${77}, ${77,%.1f} and #{${77}*2}.
        r.text.ItemText = QStringLiteral("Level ${%1} / ${%1,%.1f} / #{${%1}*2}").arg(Tag);
        r.text.TextColor = QStringLiteral("black");
        item = new TextItem(&r.text, &scene);
        break;
    case Kind::ScrollingText: {
        auto *band = new ScrollText;
        band->resize(200, 30);
        band->setScrollingTextList({ScrollingText{Tag, QStringLiteral("Level %.1f")}});
        // A plain widget cannot stand in a scene by itself. addWidget() wraps it in a proxy that
        // owns it, and refresh() later looks for the band inside that proxy.
        item = scene.addWidget(band);
        break;
    }
    }
    // The proxy from addWidget() is already in the scene, and adding an item twice makes Qt warn,
    // so only an item without a scene is added.
    if (item && !item->scene())
        scene.addItem(item);
    return item;
}

// Makes the item take up the latest tag value, choosing the call by the item's actual class and
// not by Kind. What matches none of the special classes goes to the factory's update function.
void refresh(QGraphicsItem *item)
{
    if (auto *object = dynamic_cast<ScadaObject *>(item))
        object->scadaobj_update();
    else if (auto *chart = dynamic_cast<RealTimeChartItem *>(item))
        chart->addNewGraphData();
    else if (auto *proxy = dynamic_cast<QGraphicsProxyWidget *>(item)) {
        // Giving the band the same list again is its way to refresh. A proxy around another widget
        // belongs to a factory item and is updated there.
        if (auto *band = qobject_cast<ScrollText *>(proxy->widget()))
            band->setScrollingTextList({ScrollingText{Tag, QStringLiteral("Level %.1f")}});
        else
            updatePlugInItem(item);
    } else if (auto *text = dynamic_cast<TextItem *>(item))
        text->object_update();
    else
        updatePlugInItem(item);
}

bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

} // namespace

// These must stand at global scope, so they come after the unnamed namespace; addColumn() and
// QFETCH need them to carry the two types.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Answer)

class TstAbsurdValues : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void itemsCopeWithAbsurdAnswers_data();
    void itemsCopeWithAbsurdAnswers();
    void gaugeNeedleOfAnyValue_data();
    void gaugeNeedleOfAnyValue();
    void chartOfAbsurdSettings();

private:
    // Made once before the first test and kept until the test object goes, so the tests share one
    // environment.
    std::unique_ptr<tvtest::TagTestEnv> m_env;
};

void TstAbsurdValues::initTestCase()
{
    m_env = std::make_unique<tvtest::TagTestEnv>();
    registerChartPageItems();
}

// Crosses 7 kinds with 14 answers, which makes 98 rows with names such as "gauge, NaN".
void TstAbsurdValues::itemsCopeWithAbsurdAnswers_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Answer>("answer");
    const double inf = std::numeric_limits<double>::infinity();
    // Types 4 and 5 go with the signed and unsigned 64-bit rows. The field is unsigned, so
    // quint32(-7) is stored as 4294967289.
    const QList<QPair<const char *, Answer>> answers{
        {"NaN", {7, 0, bigEndian(std::nan(""))}},
        {"+inf", {7, 0, bigEndian(inf)}},
        {"-inf", {7, 0, bigEndian(-inf)}},
        {"1e308", {7, 0, bigEndian(1e308)}},
        {"-1e308", {7, 0, bigEndian(-1e308)}},
        {"float NaN", {6, 0, bigEndian(std::nanf(""))}},
        {"float 3.4e38", {6, 0, bigEndian(3.4e38f)}},
        {"int64 min", {4, 0, bigEndian64(quint64(std::numeric_limits<qint64>::min()))}},
        {"int64 max", {4, 0, bigEndian64(quint64(std::numeric_limits<qint64>::max()))}},
        {"uint64 max", {5, 0, bigEndian64(std::numeric_limits<quint64>::max())}},
        {"unknown type word", {0x7fffffff, 0, bigEndian(12.5)}},
        {"type word 255", {255, 0, bigEndian(12.5)}},
        {"device lost", {quint32(-7), 0, bigEndian(1e308)}},
        {"status int32 min", {7, std::numeric_limits<qint32>::min(), bigEndian(-inf)}},
    };
    const QList<QPair<const char *, Kind>> kinds{
        {"object", Kind::ObjectGeometry},        {"gauge", Kind::Gauge}, {"line chart", Kind::LineChart},
        {"bar chart", Kind::BarChart},           {"table", Kind::Table}, {"text", Kind::Text},
        {"scrolling text", Kind::ScrollingText},
    };
    for (const auto &k : kinds) {
        for (const auto &a : answers)
            QTest::addRow("%s, %s", k.first, a.first) << k.second << a.second;
    }
}

void TstAbsurdValues::itemsCopeWithAbsurdAnswers()
{
    QFETCH(Kind, kind);
    QFETCH(Answer, answer);
    deliver({7, 0, bigEndian(12.5)}); // a sane start
    ScadaScene scene(nullptr, nullptr, nullptr);
    ItemRecords records(10, 20);
    QGraphicsItem *item = build(kind, records, scene);
    QVERIFY(item);
    // The item takes up 12.5 first, so the absurd answer meets it as a change from a normal state.
    refresh(item);

    // In the second pass the item starts from the state the absurd answer left behind, which
    // reaches code that works from the old value to the new one.
    for (int pass = 0; pass < 2; ++pass) {
        deliver(answer);
        refresh(item);
        QTest::qWait(20); // animations and queued replots run
        QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Rendering runs the item's painting without a view. The source is the item's current
        // rectangle, scaled into the image, so an item that has moved or grown is still painted.
        scene.render(&painter, QRectF(image.rect()), item->sceneBoundingRect());
    }

    const QRectF area = item->sceneBoundingRect();
    // A failed check leaves the test function, so the limits below compare finite numbers only.
    QVERIFY2(finite(area), "the item stays measurable");
    // Opacity does not show in the rectangle, so it needs its own check.
    QVERIFY(std::isfinite(item->rotation()) && std::isfinite(item->opacity()));
    // Within what a page can hold: positions and sizes of a page file.
    QVERIFY2(
        area.width() <= 100000 && area.height() <= 100000 && qAbs(area.x()) <= 2e6 && qAbs(area.y()) <= 2e6,
        qPrintable(
            QStringLiteral("%1 %2 %3 %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())));
    if (auto *gauge = dynamic_cast<QMeter *>(item))
        QVERIFY(std::isfinite(gauge->needleRotationFor(gauge->value())));
}

void TstAbsurdValues::gaugeNeedleOfAnyValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rotation");
    // Scale 0..100 over 225 to -45 degrees: the needle stays on the scale.
    QTest::newRow("lowest") << 0.0 << -315.0;
    // The expected rotation is -90 minus the scale angle. The value 50 lies at 225 - 50 * 2.7 = 90
    // degrees, hence -180; the ends 225 and -45 give -315 and -45.
    QTest::newRow("middle") << 50.0 << -180.0;
    // NaN compares false with both ends of the scale, so limiting the value to 0..100 does not
    // settle it by itself.
    QTest::newRow("NaN lies at the start") << std::nan("") << -315.0;
    QTest::newRow("+inf at the end") << std::numeric_limits<double>::infinity() << -45.0;
    QTest::newRow("-inf at the start") << -std::numeric_limits<double>::infinity() << -315.0;
    QTest::newRow("1e308 at the end") << 1e308 << -45.0;
}

void TstAbsurdValues::gaugeNeedleOfAnyValue()
{
    QFETCH(double, value);
    QFETCH(double, rotation);
    ScadaScene scene(nullptr, nullptr, nullptr);
    ItemRecords records(10, 20);
    auto *gauge = dynamic_cast<QMeter *>(build(Kind::Gauge, records, scene));
    // The cast gives null both for an item that was not built and for one of another class.
    QVERIFY(gauge);
    QCOMPARE(gauge->needleRotationFor(value), rotation);
}

// Chart settings no editor would write: the chart still builds, plots and
// paints, with its line style one of the five a graph has.
void TstAbsurdValues::chartOfAbsurdSettings()
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    ItemRecords records(10, 20);
    RealTimeChartItemLoadData_t &chart = records.chart;
    chart.ChartType = CHART_LINE;
    chart.lines.append(ChartLineData{Tag, QStringLiteral("#FF0000"), std::numeric_limits<int>::max()});
    chart.lines.append(ChartLineData{Tag + 1, QStringLiteral("#00FF00"), std::numeric_limits<int>::min()});
    // The distance between these limits is 4294967295, which does not fit an int.
    chart.UpperLimit = std::numeric_limits<int>::max();
    chart.LowerLimit = std::numeric_limits<int>::min();
    // This many seconds is 366 days.
    chart.ShowLastSeconds = 31622400;
    chart.LegendFontSize = 1000;
    chart.AxisFontSize = 1000;
    auto *item =
        dynamic_cast<RealTimeChartItem *>(createPlugInItem(PlugInItemKind::RealTimeChart, &scene, &chart));
    QVERIFY(item);
    scene.addItem(item);
    // Styles outside 1 to 5 are moved to the nearer end: the largest int becomes 5 and the
    // smallest becomes 1.
    QCOMPARE(item->styleOfTag(Tag), 5);
    QCOMPARE(item->styleOfTag(Tag + 1), 1);
    Comm::instance()->trendReceiveBuffer().clear(); // the request ends unanswered
    item->pollTrendData();
    deliver({7, 0, bigEndian(1e308)});
    item->addNewGraphData();
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), item->sceneBoundingRect());
    // Only the first tag was answered, yet both lines count: a graph exists even without a value.
    QCOMPARE(item->plottedGraphs().size(), 2);
}

QTEST_MAIN(TstAbsurdValues)
#include "tst_absurdvalues.moc"
