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

// A stand-in item that says which kind made it and counts its refreshes.
class FakeItem : public QGraphicsRectItem
{
public:
    FakeItem(PlugInItemKind kind, void *record)
        : kind(kind)
        , record(record)
    {}
    PlugInItemKind kind;
    void *record;
    int refreshes = 0;
};

void registerFake(PlugInItemKind kind, ScadaScene **sceneSeen = nullptr)
{
    registerPlugInItem(
        kind,
        [kind, sceneSeen](ScadaScene *scene, void *record) -> QGraphicsItem * {
            if (sceneSeen)
                *sceneSeen = scene;
            return new FakeItem(kind, record);
        },
        [kind](QGraphicsItem *item) {
            auto *fake = dynamic_cast<FakeItem *>(item);
            if (!fake || fake->kind != kind)
                return false;
            ++fake->refreshes;
            return true;
        });
}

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
    std::unique_ptr<CoreTestEnv> m_env;
};

void TstPageItemFactory::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    CoreApp::instance();
}

void TstPageItemFactory::cleanup()
{
    for (PlugInItemKind kind : AllKinds)
        registerPlugInItem(kind, PlugInItemCreator());
    registerMapPageView(MapPageViewCreator());
}

void TstPageItemFactory::unregisteredKindsAreSkipped()
{
    int record = 0;
    for (PlugInItemKind kind : AllKinds) {
        QVERIFY(!isPlugInItemRegistered(kind));
        QVERIFY(!createPlugInItem(kind, nullptr, &record));
    }
    // An out-of-range kind (a newer page file) is skipped as well.
    QVERIFY(!createPlugInItem(static_cast<PlugInItemKind>(99), nullptr, &record));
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
    int record = 0;
    std::unique_ptr<QGraphicsItem> item(createPlugInItem(PlugInItemKind::Gauge, &scene, &record));
    auto *fake = dynamic_cast<FakeItem *>(item.get());
    QVERIFY(fake);
    QCOMPARE(seen, &scene);
    QCOMPARE(fake->record, static_cast<void *>(&record));
    QVERIFY(!createPlugInItem(PlugInItemKind::Table, &scene, &record));
}

void TstPageItemFactory::eachItemRefreshedByItsKindOnly()
{
    for (PlugInItemKind kind : AllKinds)
        registerFake(kind);
    int record = 0;
    std::unique_ptr<QGraphicsItem> table(createPlugInItem(PlugInItemKind::Table, nullptr, &record));
    std::unique_ptr<QGraphicsItem> gauge(createPlugInItem(PlugInItemKind::Gauge, nullptr, &record));
    updatePlugInItem(table.get());
    updatePlugInItem(table.get());
    updatePlugInItem(gauge.get());
    QCOMPARE(static_cast<FakeItem *>(table.get())->refreshes, 2);
    QCOMPARE(static_cast<FakeItem *>(gauge.get())->refreshes, 1);
}

void TstPageItemFactory::emptyCreatorRemovesKind()
{
    registerFake(PlugInItemKind::Table);
    int record = 0;
    std::unique_ptr<QGraphicsItem> table(createPlugInItem(PlugInItemKind::Table, nullptr, &record));
    registerPlugInItem(PlugInItemKind::Table, PlugInItemCreator(), [](QGraphicsItem *) {
        QTest::qFail("updater of a removed kind called", __FILE__, __LINE__);
        return true;
    });
    QVERIFY(!isPlugInItemRegistered(PlugInItemKind::Table));
    QVERIFY(!createPlugInItem(PlugInItemKind::Table, nullptr, &record));
    updatePlugInItem(table.get());
    QCOMPARE(static_cast<FakeItem *>(table.get())->refreshes, 0);
}

void TstPageItemFactory::mapViewOnlyWhenRegistered()
{
    QWidget parent;
    QVERIFY(!createMapPageView(&parent));
    registerMapPageView([](QWidget *p) -> MapPageView * { return new PlainMapView(p); });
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
    QCOMPARE(data->tableItems.size(), 1);
    engine.scadaengine_createObjects();
    QCOMPARE(engine.plugInItems().size(), 1);
    auto *gauge = dynamic_cast<FakeItem *>(engine.plugInItems().first());
    QVERIFY(gauge);
    QCOMPARE(gauge->kind, PlugInItemKind::Gauge);
    QCOMPARE(gauge->record, static_cast<void *>(data->gaugeItems.first()));
    QCOMPARE(gauge->pos(), QPointF(30, 40));
    const int before = gauge->refreshes;
    QVERIFY(before >= 1); // the first pass runs with the build
    engine.scadaengine_updatescene();
    QCOMPARE(gauge->refreshes, before + 1);
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

QTEST_MAIN(TstPageItemFactory)
#include "tst_pageitemfactory.moc"
