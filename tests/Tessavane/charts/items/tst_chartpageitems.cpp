// The chart library's registration with the page item factory, as the program
// makes it at start-up: every kind the pages may hold, and the map view.
#include "chartstestenv.h"

#include "charts/chartpageitems.h"
#include "charts/items/qmeter.h"
#include "charts/map/geoview.h"
#include "pages/pageitemfactory.h"
#include "pages/scadascene.h"

#include <QPropertyAnimation>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(PlugInItemKind)

class TstChartPageItems : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyKindRegistered_data();
    void everyKindRegistered();
    void gaugeBuiltAndRefreshedThroughFactory();
    void mapViewIsGeoView();

private:
    // Set up in initTestCase() before the items are registered, and shared by the tests that
    // follow.
    std::unique_ptr<tvtest::TagTestEnv> m_env;
};

void TstChartPageItems::initTestCase()
{
    m_env = std::make_unique<tvtest::TagTestEnv>();
    registerChartPageItems();
    registerChartPageItems(); // a second call changes nothing
}

// Qt Test finds this function by its name, the test's name plus _data, and runs the test once for
// each of these kinds.
void TstChartPageItems::everyKindRegistered_data()
{
    QTest::addColumn<PlugInItemKind>("kind");
    QTest::newRow("real-time chart") << PlugInItemKind::RealTimeChart;
    QTest::newRow("chart") << PlugInItemKind::QtChart;
    QTest::newRow("table") << PlugInItemKind::Table;
    QTest::newRow("gauge") << PlugInItemKind::Gauge;
}

void TstChartPageItems::everyKindRegistered()
{
    QFETCH(PlugInItemKind, kind);
    QVERIFY(isPlugInItemRegistered(kind));
}

void TstChartPageItems::gaugeBuiltAndRefreshedThroughFactory()
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    RootScadaData root;
    root.W = 200;
    root.H = 200;
    GaugeItemLoadData_t record;
    record.rootData = &root;
    record.MinValue = 0;
    record.MaxValue = 100;
    record.Steps = 10;
    record.TagId = 31;
    // Declared after the scene, the root and the record, so the item is destroyed before them
    // while the record it was given still exists.
    std::unique_ptr<QGraphicsItem> item(createPlugInItem(PlugInItemKind::Gauge, &scene, &record));
    auto *gauge = dynamic_cast<QMeter *>(item.get());
    QVERIFY(gauge);
    tvtest::TagTestEnv::setDouble(31, 42.5);
    updatePlugInItem(gauge);
    // The needle moves by animation and no event loop runs here, so the test reads the value the
    // animation is heading for instead of the one reached so far.
    QCOMPARE(gauge->valueAnimation()->endValue().toDouble(), 42.5);
}

void TstChartPageItems::mapViewIsGeoView()
{
    QWidget parent;
    MapPageView *view = createMapPageView(&parent);
    QVERIFY(qobject_cast<GeoView *>(view));
    // The parent owns the view and deletes it at the end of the test, so there is no delete here.
    QCOMPARE(view->parentWidget(), &parent);
}

QTEST_MAIN(TstChartPageItems)
#include "tst_chartpageitems.moc"
