// The page item factory's registry: the engine builds chart, table and gauge
// items only through creators a higher library registered, refreshes each
// through its own kind's updater, and skips kinds nobody registered.
#include "pages/mappageview.h"
#include "pages/pageitemfactory.h"
#include "pages/scadaengine.h"
#include "pages/scadascene.h"
#include "support/plainmapview.h"

#include "Tessavane/core/coretestenv.h"
#include "core/coreapp.h"
#include "projectfiles/scafileprocessor.h"

#include <QGraphicsRectItem>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A stand-in item that says which kind made it, of which record, and counts
// its refreshes.
class FakeItem : public QGraphicsRectItem
{
public:
    FakeItem(PlugInItemKind kind, const void *record)
        : kind(kind)
        , record(record)
    {}
    PlugInItemKind kind;
    // Kept only so its address can be compared; the item neither owns nor reads the record.
    const void *record;
    int refreshes = 0;
};

// Rec fixes the record type the creator accepts. The lambda keeps the raw sceneSeen pointer, so
// the variable behind it must live as long as items may still be created through this
// registration.
template <class Rec>
PlugInItemCreator fakeCreatorOf(PlugInItemKind kind, ScadaScene **sceneSeen)
{
    return PlugInItemCreatorOf<Rec>([kind, sceneSeen](ScadaScene *scene, Rec *record) -> QGraphicsItem * {
        if (sceneSeen)
            *sceneSeen = scene;
        return new FakeItem(kind, record);
    });
}

// A creator taking the record the kind is built from.
PlugInItemCreator fakeCreator(PlugInItemKind kind, ScadaScene **sceneSeen)
{
    // Both chart kinds are built from the same record type. A value outside the enum matches no
    // case and ends at the gauge creator below, so kind 99 still yields a non-empty creator.
    switch (kind) {
    case PlugInItemKind::RealTimeChart:
    case PlugInItemKind::QtChart:
        return fakeCreatorOf<RealTimeChartItemLoadData_t>(kind, sceneSeen);
    case PlugInItemKind::Table:
        return fakeCreatorOf<TableItemLoadData_t>(kind, sceneSeen);
    case PlugInItemKind::Gauge:
        break;
    }
    return fakeCreatorOf<GaugeItemLoadData_t>(kind, sceneSeen);
}

// One record of each type, handed to a kind as the record it is built from.
struct Records
{
    // Held by value, so each record keeps one address for as long as the Records object lives and
    // tests can compare against it.
    RealTimeChartItemLoadData_t chart;
    TableItemLoadData_t table;
    GaugeItemLoadData_t gauge;

    QGraphicsItem *create(PlugInItemKind kind, ScadaScene *scene)
    {
        // The records are passed as typed pointers because the registry checks the record's type
        // against the kind. Kind 99 matches no case and is offered the gauge record.
        switch (kind) {
        case PlugInItemKind::RealTimeChart:
        case PlugInItemKind::QtChart:
            return createPlugInItem(kind, scene, &chart);
        case PlugInItemKind::Table:
            return createPlugInItem(kind, scene, &table);
        case PlugInItemKind::Gauge:
            break;
        }
        return createPlugInItem(kind, scene, &gauge);
    }
};

void registerFake(PlugInItemKind kind, ScadaScene **sceneSeen = nullptr)
{
    registerPlugInItem(kind, fakeCreator(kind, sceneSeen), [kind](QGraphicsItem *item) {
        auto *fake = dynamic_cast<FakeItem *>(item);
        // All fakes share one class, so the cast alone cannot tell a table from a gauge; the kind
        // comparison does. Returning false leaves the item uncounted.
        if (!fake || fake->kind != kind)
            return false;
        ++fake->refreshes;
        return true;
    });
}

// cleanup() walks this list, so a kind left out of it would stay registered for the tests that
// follow.
const PlugInItemKind AllKinds[] = {PlugInItemKind::RealTimeChart, PlugInItemKind::QtChart,
                                   PlugInItemKind::Table, PlugInItemKind::Gauge};

} // namespace

class TstPageItemFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void unregisteredKindsAreSkipped();
    void creatorGetsSceneAndRecord();
    void eachItemRefreshedByItsKindOnly();
    void emptyCreatorRemovesKind();
    void mapViewOnlyWhenRegistered();
    void engineBuildsRegisteredKindsFromPageFile();

private:
    // A member rather than a local, so the environment outlasts initTestCase() and serves every
    // test.
    std::unique_ptr<CoreTestEnv> m_env;
};

void TstPageItemFactory::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    CoreApp::instance();
}

void TstPageItemFactory::cleanup()
{
    // Registrations are global and outlive a test. Qt Test calls this after each test function,
    // also after a failed one, so the next starts with an empty registry.
    for (PlugInItemKind kind : AllKinds)
        registerPlugInItem(kind, PlugInItemCreator());
    registerMapPageView(MapPageViewCreator());
}

void TstPageItemFactory::unregisteredKindsAreSkipped()
{
    Records records;
    for (PlugInItemKind kind : AllKinds) {
        QVERIFY(!isPlugInItemRegistered(kind));
        QVERIFY(!records.create(kind, nullptr));
    }
    // An out-of-range kind (a newer page file) is skipped as well.
    QVERIFY(!records.create(static_cast<PlugInItemKind>(99), nullptr));
    // The creator passed here is a real one, so the refusal checked next is due to the kind being
    // out of range.
    registerFake(static_cast<PlugInItemKind>(99));
    QVERIFY(!isPlugInItemRegistered(static_cast<PlugInItemKind>(99)));
    QGraphicsRectItem foreign;
    updatePlugInItem(&foreign); // nobody refreshes it; no crash
}

void TstPageItemFactory::creatorGetsSceneAndRecord()
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaScene *seen = nullptr;
    registerFake(PlugInItemKind::Gauge, &seen);
    Records records;
    std::unique_ptr<QGraphicsItem> item(createPlugInItem(PlugInItemKind::Gauge, &scene, &records.gauge));
    auto *fake = dynamic_cast<FakeItem *>(item.get());
    QVERIFY(fake);
    QCOMPARE(seen, &scene);
    QCOMPARE(fake->record, static_cast<const void *>(&records.gauge));
    // The record fits the kind here; the result is null because only Gauge is registered.
    QVERIFY(!createPlugInItem(PlugInItemKind::Table, &scene, &records.table));
    // A registered kind handed a record of another kind builds nothing.
    QVERIFY(!createPlugInItem(PlugInItemKind::Gauge, &scene, &records.table));
    QVERIFY(!createPlugInItem(PlugInItemKind::Gauge, &scene, &records.chart));
}

void TstPageItemFactory::eachItemRefreshedByItsKindOnly()
{
    for (PlugInItemKind kind : AllKinds)
        registerFake(kind);
    Records records;
    std::unique_ptr<QGraphicsItem> table(records.create(PlugInItemKind::Table, nullptr));
    std::unique_ptr<QGraphicsItem> gauge(records.create(PlugInItemKind::Gauge, nullptr));
    updatePlugInItem(table.get());
    updatePlugInItem(table.get());
    updatePlugInItem(gauge.get());
    // The uneven counts show where each refresh landed: had every call reached both items, each
    // would read 3.
    QCOMPARE(static_cast<FakeItem *>(table.get())->refreshes, 2);
    QCOMPARE(static_cast<FakeItem *>(gauge.get())->refreshes, 1);
}

void TstPageItemFactory::emptyCreatorRemovesKind()
{
    registerFake(PlugInItemKind::Table);
    Records records;
    std::unique_ptr<QGraphicsItem> table(records.create(PlugInItemKind::Table, nullptr));
    // An empty creator removes the kind even though an updater comes with it. The lambda calls
    // qFail directly because QVERIFY expands to a bare return, which does not fit a function
    // returning bool.
    registerPlugInItem(PlugInItemKind::Table, PlugInItemCreator(), [](QGraphicsItem *) {
        QTest::qFail("updater of a removed kind called", __FILE__, __LINE__);
        return true;
    });
    QVERIFY(!isPlugInItemRegistered(PlugInItemKind::Table));
    QVERIFY(!records.create(PlugInItemKind::Table, nullptr));
    // The table was built before the removal and is still alive, but its kind no longer has an
    // updater.
    updatePlugInItem(table.get());
    QCOMPARE(static_cast<FakeItem *>(table.get())->refreshes, 0);
}

void TstPageItemFactory::mapViewOnlyWhenRegistered()
{
    QWidget parent;
    QVERIFY(!createMapPageView(&parent));
    registerMapPageView([](QWidget *p) -> MapPageView * { return new PlainMapView(p); });
    // Not deleted here: the view is a child of parent, which destroys it on leaving scope.
    MapPageView *view = createMapPageView(&parent);
    QVERIFY(dynamic_cast<PlainMapView *>(view));
    QCOMPARE(view->parentWidget(), &parent);
}

// The engine's own path: a page file with a gauge and a table, only the gauge kind
// registered. The gauge is built once at its place and refreshed each pass.
void TstPageItemFactory::engineBuildsRegisteredKindsFromPageFile()
{
    ScaFileData page;
    page.sceneData.pageName = QStringLiteral("Plug-ins");
    auto *gaugeRecord = new GaugeItemLoadData_t;
    gaugeRecord->rootData = new RootScadaData;
    gaugeRecord->rootData->scadaItemType = SCADA_ITEM_GAUGE;
    gaugeRecord->rootData->X = 30;
    gaugeRecord->rootData->Y = 40;
    gaugeRecord->rootData->W = 100;
    gaugeRecord->rootData->H = 100;
    page.gaugeItems.append(gaugeRecord);
    auto *tableRecord = new TableItemLoadData_t;
    tableRecord->rootData = new RootScadaData;
    tableRecord->rootData->scadaItemType = SCADA_ITEM_TABLE;
    page.tableItems.append(tableRecord);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.sca"));
    QVERIFY(ScaFileProcessor::saveFileData(&page, path));
    // The page has been written out, so its records can go; the engine works from the bytes read
    // back.
    page.deleteAllItemRecords();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();

    registerFake(PlugInItemKind::Gauge);
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    QCOMPARE(data->gaugeItems.size(), 1);
    // The table record is still read from the file. Its unregistered kind matters only when
    // objects are built.
    QCOMPARE(data->tableItems.size(), 1);
    engine.scadaengine_createObjects();
    QCOMPARE(engine.plugInItems().size(), 1);
    auto *gauge = dynamic_cast<FakeItem *>(engine.plugInItems().first());
    QVERIFY(gauge);
    QCOMPARE(gauge->kind, PlugInItemKind::Gauge);
    // Same address, not just equal content: the item is built from the record inside data, so data
    // must outlive it.
    QCOMPARE(gauge->record, static_cast<const void *>(data->gaugeItems.first()));
    // FakeItem never sets its own position, so 30, 40 can only come from the engine applying the
    // record's X and Y.
    QCOMPARE(gauge->pos(), QPointF(30, 40));
    // Taken as a baseline because the build may already have refreshed the gauge more than once;
    // the next pass must add exactly one.
    const int before = gauge->refreshes;
    QVERIFY(before >= 1); // the first pass runs with the build
    engine.scadaengine_updatescene();
    QCOMPARE(gauge->refreshes, before + 1);
    // Items go before the records they point to. This must also happen before the function ends,
    // since data is declared after engine and is destroyed first.
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

// Supplies the application object that the QWidget in the map view test requires.
QTEST_MAIN(TstPageItemFactory)
#include "tst_pageitemfactory.moc"
