// Every kind of page item that shows live values takes the stale look while
// the connection's values are old, and loses it when fresh values come.
#include "chartstestenv.h"

#include "charts/chartpageitems.h"
#include "charts/items/detachdialog.h"
#include "charts/items/qtchartitem.h"
#include "charts/plot/plottypes.h"
#include "charts/realtime/realtimechartitem.h"
#include "pages/items/scadaobject.h"
#include "pages/items/stalelook.h"
#include "pages/pageitemfactory.h"
#include "pages/scadascene.h"
#include "pages/texts/dbquerytextitem.h"
#include "pages/texts/scrolltext.h"
#include "pages/texts/textitem.h"

#include <QGraphicsProxyWidget>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

// The one tag id that every record in build() points at, so the single value set in initTestCase()
// feeds all the kinds.
constexpr int Tag = 31;

enum class Kind
{
    ImageTagObject,
    PlaceholderText,
    DbQueryText,
    ScrollingBand,
    Gauge,
    Table,
    RealTimeChart,
    BarChart,
    PieChart,
};

// Fills the record that suits the kind and makes the item from it. The caller owns the records
// because the items are handed pointers into them. The result is null if the factory gives none,
// so callers check it.
QGraphicsItem *build(Kind kind, ItemRecords &r, ScadaScene &scene)
{
    QGraphicsItem *item = nullptr;
    switch (kind) {
    case Kind::ImageTagObject:
        // A lamp: its only tag picks the picture.
        r.object.tagID_image = Tag;
        item = new ScadaObject(nullptr, &r.object);
        break;
    case Kind::PlaceholderText:
        r.text.ItemText = QStringLiteral("Level ${%1}").arg(Tag);
        r.text.TextColor = QStringLiteral("white");
        item = new TextItem(&r.text, &scene);
        break;
    case Kind::DbQueryText:
        r.dbq.labelText = QStringLiteral("Flow %.1f");
        r.dbq.reportTag = Tag;
        r.dbq.updateInterval = 3600;
        item = new DbQueryTextItem(&scene, &r.dbq);
        break;
    case Kind::ScrollingBand: {
        auto *band = new ScrollText;
        band->resize(200, 30);
        band->setScrollingTextList({ScrollingText{Tag, QStringLiteral("Level %.1f")}});
        // addWidget() wraps the band in a proxy item that is already in the scene, so the
        // addItem() at the end is skipped for it.
        item = scene.addWidget(band);
        break;
    }
    case Kind::Gauge:
        r.gauge.MinValue = 0;
        r.gauge.MaxValue = 100;
        r.gauge.Steps = 10;
        r.gauge.TagId = Tag;
        item = createPlugInItem(PlugInItemKind::Gauge, &scene, &r.gauge);
        break;
    case Kind::Table: {
        TableCellData cell;
        cell.text = QStringLiteral("${%1}").arg(Tag);
        r.table.rows = {{cell, cell}, {cell, cell}};
        item = createPlugInItem(PlugInItemKind::Table, &scene, &r.table);
        break;
    }
    // The three charts share one record setup. ChartType separates bar from pie, while the
    // real-time chart takes CHART_LINE and its own plug-in kind.
    case Kind::RealTimeChart:
    case Kind::BarChart:
    case Kind::PieChart:
        r.chart.ChartType = kind == Kind::BarChart   ? CHART_BAR
                            : kind == Kind::PieChart ? CHART_PIE
                                                     : CHART_LINE;
        r.chart.BgColor = QStringLiteral("#FFFFFF");
        r.chart.PaColor = QStringLiteral("#EEEEEE");
        r.chart.TxtColor = QStringLiteral("#112233");
        r.chart.ShowLastSeconds = 300;
        r.chart.lines.append(ChartLineData{Tag, QStringLiteral("#FF0000"), 0});
        item = createPlugInItem(kind == Kind::RealTimeChart ? PlugInItemKind::RealTimeChart
                                                            : PlugInItemKind::QtChart,
                                &scene, &r.chart);
        break;
    }
    // Adds only an item that has no scene yet; some are already placed when they get here, such as
    // the band's proxy.
    if (item && !item->scene())
        scene.addItem(item);
    return item;
}

// What the scene paints over the item's rectangle, its children included.
QImage painted(QGraphicsScene &scene, QGraphicsItem *item)
{
    const QRectF area = item->sceneBoundingRect();
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without the fill, spots the scene leaves unpainted
    // could differ between two paintings and be counted as changes.
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), area);
    return image;
}

// The share of the pixels that differ between two paintings.
double changed(const QImage &a, const QImage &b)
{
    // Pictures of different size count as wholly changed. An empty picture does too, which avoids
    // dividing by zero and makes an item without area fail the "gone" check, as 1.0 is not below
    // 0.05.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
        }
    }
    // For a 200 x 30 band, 3000 differing pixels of 6000 give 0.5, which is not yet enough for the
    // "> 0.5" check.
    return double(count) / (double(a.width()) * a.height());
}

// Flips the shared flag, then refreshes the scene directly, so the next painting needs no event
// loop turn in between.
void setStale(ScadaScene &scene, bool stale)
{
    Comm::instance()->setValuesStale(stale);
    StaleLook::refresh(&scene);
}

} // namespace

// Lets Kind travel through QTest's data table; it must stand at global scope, before addColumn and
// QFETCH use the type.
Q_DECLARE_METATYPE(Kind)

class TstStaleLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void staleLookComesAndGoes_data();
    void staleLookComesAndGoes();
    void detachedChartRepaintedAtOnce_data();
    void detachedChartRepaintedAtOnce();

private:
    std::unique_ptr<tvtest::TagTestEnv> m_env;
};

// Runs once before all rows. The plug-in kinds are registered here, ahead of the first
// createPlugInItem() call.
void TstStaleLook::initTestCase()
{
    m_env = std::make_unique<tvtest::TagTestEnv>();
    registerChartPageItems();
    tvtest::TagTestEnv::setDouble(Tag, 42.5);
}

// Runs after each row, also a failed one. A failing QVERIFY returns early and could leave the flag
// set in the shared Comm, and the next row's "fresh" picture would then start out stale.
void TstStaleLook::cleanup()
{
    Comm::instance()->setValuesStale(false);
}

void TstStaleLook::staleLookComesAndGoes_data()
{
    // The column name must match the variable name in QFETCH.
    QTest::addColumn<Kind>("kind");
    QTest::newRow("object with only an image tag") << Kind::ImageTagObject;
    QTest::newRow("text with a placeholder") << Kind::PlaceholderText;
    QTest::newRow("database query text") << Kind::DbQueryText;
    QTest::newRow("scrolling text band") << Kind::ScrollingBand;
    QTest::newRow("gauge") << Kind::Gauge;
    QTest::newRow("table") << Kind::Table;
    QTest::newRow("real-time chart") << Kind::RealTimeChart;
    QTest::newRow("bar chart") << Kind::BarChart;
    QTest::newRow("pie chart") << Kind::PieChart;
}

void TstStaleLook::staleLookComesAndGoes()
{
    QFETCH(Kind, kind);
    ScadaScene scene(nullptr, nullptr, nullptr);
    ItemRecords records;
    QGraphicsItem *item = build(kind, records, scene);
    QVERIFY(item);
    // Values are brought in before the first painting, so that a later difference comes from the
    // look and not from a first update.
    if (auto *object = dynamic_cast<ScadaObject *>(item))
        object->scadaobj_update();
    else
        updatePlugInItem(item);

    // The first painting also fills the caches of cached items: the stale
    // look must not come from an old picture, nor stay in one.
    const QImage fresh = painted(scene, item);
    setStale(scene, true);
    const QImage stale = painted(scene, item);
    QVERIFY2(changed(fresh, stale) > 0.5, "the stale look covers the item");

    setStale(scene, false);
    const QImage again = painted(scene, item);
    // A blinking busy sign may differ; the wash is gone.
    QVERIFY2(changed(fresh, again) < 0.05, "the stale look is gone with fresh values");
}

void TstStaleLook::detachedChartRepaintedAtOnce_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("real-time chart") << Kind::RealTimeChart;
    QTest::newRow("bar chart") << Kind::BarChart;
}

// A chart opened in a window of its own shows live values too: when they go
// stale (or fresh again), the window's picture is redrawn over the whole chart
// at once, without waiting for the chart's next refresh.
void TstStaleLook::detachedChartRepaintedAtOnce()
{
    QFETCH(Kind, kind);
    ScadaScene scene(nullptr, nullptr, nullptr);
    ItemRecords records;
    QGraphicsItem *item = build(kind, records, scene);
    QVERIFY(item);
    if (auto *chart = dynamic_cast<RealTimeChartItem *>(item))
        chart->detachChart();
    else if (auto *chart = dynamic_cast<QtChartItem *>(item))
        chart->detachChart();
    // Owns the window, so it is destroyed on early returns too. Being declared last, it goes
    // before the records and the scene.
    std::unique_ptr<DetachDialog> window;
    // The window is looked up among the application's top-level widgets; if neither cast above
    // matched, none is found and the check below fails.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<DetachDialog *>(w))
            window.reset(d);
    }
    QVERIFY(window);
    QGraphicsItem *replica = window->realTimeChartItem();
    if (!replica)
        replica = window->qtChartItem();
    QVERIFY(replica);
    QCoreApplication::processEvents();

    // The scene emits changed() from the event loop with the list of repainted rectangles, hence
    // the processEvents() calls around each flip.
    QSignalSpy repainted(window->getWinScene(), &QGraphicsScene::changed);
    // Stale comes first because the flag starts out false; this way both passes really change it.
    for (bool stale : {true, false}) {
        // Repaints still pending from earlier are let out and dropped, so only those caused by the
        // flip are counted.
        QCoreApplication::processEvents();
        repainted.clear();
        // Sets the flag without setStale(), so the test itself refreshes nothing and the window
        // has to follow the flag on its own.
        Comm::instance()->setValuesStale(stale);
        QCoreApplication::processEvents();
        // Grows to the bounding box of all reported rectangles: x 0 to 100 and x 100 to 200 give 0
        // to 200. With no repaint it stays null, contains nothing, and the check fails.
        QRectF covered;
        for (const QList<QVariant> &signal : qAsConst(repainted)) {
            for (const QRectF &rect : signal.first().value<QList<QRectF>>())
                covered |= rect;
        }
        QVERIFY2(covered.contains(replica->sceneBoundingRect()), stale ? "going stale" : "going fresh");
    }
}

// Creates the QApplication that the widgets and topLevelWidgets() need.
QTEST_MAIN(TstStaleLook)
#include "tst_stalelook.moc"
