// The page engine over a page file: building, rebuilding, the one screen
// change or web link per pass, and component requests sent once.
#include "pages/scadaengine.h"
#include "pages/scadascene.h"
#include "support/fakesession.h"

#include "Tessavane/core/coretestenv.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "pages/items/scadaobject.h"
#include "pages/texts/textitem.h"
#include "projectfiles/scafileprocessor.h"
#include "support/onestepperturn.h"
#include "widgets/kit/nestedloop.h"

#include "QorvexApi/user/messages.h"

#include <QDateTime>
#include <QGraphicsView>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TstPageEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void noPageDataBuildsNothing();
    void teardownWaitsForThePageBuild();
    void buildLetsWaitingWorkRunByTime();
    void rebuildCreatesEachItemOnce();
    void retiredEngineNeverRunsAgain();
    void onePageRequestPerPass();
    void missingComponentRequestedOnce();
    void firstAnswersShownAtOnce();
    void tickRefreshesInSteps();
    void pageTextsKeepAnItemCache_data();
    void pageTextsKeepAnItemCache();
    void viewPaintsThePageOnceBuilt_data();
    void viewPaintsThePageOnceBuilt();

private:
    // Texts from the template with %1 the text's number.
    QByteArray pageBytes(int objects, int texts, const QString &textTemplate = QStringLiteral("Text %1"));
    // Hands the protocol client one answer of the tags, all at the value.
    void answer(const QList<int> &tags, double value);

    std::unique_ptr<CoreTestEnv> m_env;
    Comm *m_comm = nullptr;
};

void TstPageEngine::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    CoreApp::instance();
    m_comm = Comm::instance();
    fakeLoggedIn(m_comm); // logged in: missing packages are asked for
}

void TstPageEngine::cleanup()
{
    m_comm->fileReceiveBuffer().clear();
}

QByteArray TstPageEngine::pageBytes(int objects, int texts, const QString &textTemplate)
{
    ScaFileData page;
    page.sceneData.pageName = QStringLiteral("Engine");
    for (int i = 0; i < objects; ++i) {
        auto *object = new ScadaObjectLoadData_t;
        object->rootData = new RootScadaData;
        object->rootData->X = 10 * i;
        object->rootData->Y = 5;
        object->rootData->W = 40;
        object->rootData->H = 40;
        object->rootData->scadaItemType = SCADA_ITEM_OBJECT;
        object->Uid = 100 + i; // the object's own id, never part of the request
        object->componentUid = QStringLiteral("1700000000777_Missing"); // no such package here
        page.scadaObjects.append(object);
    }
    for (int i = 0; i < texts; ++i) {
        auto *text = new TextItemLoadData_t;
        text->rootData = new RootScadaData;
        text->rootData->scadaItemType = SCADA_ITEM_TEXT;
        text->ItemText = textTemplate.arg(i);
        page.textItems.append(text);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.sca"));
    const bool saved = ScaFileProcessor::saveFileData(&page, path);
    page.deleteAllItemRecords();
    if (!saved)
        return QByteArray();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void TstPageEngine::answer(const QList<int> &tags, double value)
{
    QList<pEtiketItem_t> items;
    for (int tag : tags) {
        pEtiketItem_t item{};
        item.tagId = quint32(tag);
        item.typeCode = 7;
        item.time = quint32(QDateTime::currentSecsSinceEpoch());
        QVariant v(value);
        Comm::writeToBuffer(&v, 7, item.rawValue);
        items.append(item);
    }
    vorn::ruvo::user::TagStateMessage m;
    m.setTagData(items);
    vorn::ruvo::msg::Message received;
    received.setBuffer(m.getBuffer(), m.getBufferSize());
    m_comm->onMessageReceived(received);
}

void TstPageEngine::noPageDataBuildsNothing()
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QSignalSpy ready(&engine, &ScadaEngine::objectsReady);
    QByteArray broken("<not a page");
    QVERIFY(!engine.scadaengine_readFile(&broken));
    engine.scadaengine_createObjects();
    QCOMPARE(ready.count(), 0);
    QVERIFY(!engine.isRunning());
    QVERIFY(scene.items().isEmpty());
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void TstPageEngine::viewPaintsThePageOnceBuilt_data()
{
    QTest::addColumn<bool>("abandon");
    QTest::newRow("built") << false;
    QTest::newRow("abandoned half-way") << true;
}

// The event loop runs every few items while a page is built; the view paints
// nothing of the half-built page then, and the whole page afterwards, also
// when the build was abandoned.
void TstPageEngine::viewPaintsThePageOnceBuilt()
{
    QFETCH(bool, abandon);
    ScadaScene scene(nullptr, nullptr, nullptr);
    QGraphicsView view(&scene);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(0, 30);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);

    int loopRuns = 0;
    int paintsWhileBuilding = 0;
    QTimer probe; // runs whenever the build lets the event loop run
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] {
        ++loopRuns;
        view.viewport()->repaint(); // a paint forced even now does nothing
        paintsWhileBuilding = counter.paints;
        if (abandon && loopRuns == 2)
            engine.clearAllObjects();
    });
    probe.start();
    counter.paints = 0;
    const bool built = engine.scadaengine_createObjects();
    probe.stop();
    QCOMPARE(built, !abandon);
    QVERIFY(loopRuns >= 2);
    QCOMPARE(paintsWhileBuilding, 0);
    QVERIFY(view.viewport()->updatesEnabled());
    QTRY_VERIFY(counter.paints > 0);
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

// A teardown asked for while a page build lets the event loop run waits until
// the build has returned, as under any nested loop; the build goes on.
void TstPageEngine::teardownWaitsForThePageBuild()
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(0, 30);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    bool building = false;
    bool asked = false;
    bool ranUnderTheBuild = false;
    bool ran = false;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] {
        if (std::exchange(asked, true))
            return;
        NestedLoop::tearDown(this, [&] {
            ranUnderTheBuild = building;
            ran = true;
        });
    });
    probe.start();
    building = true;
    const bool built = engine.scadaengine_createObjects();
    building = false;
    probe.stop();
    QVERIFY(asked);
    QVERIFY(built);
    QVERIFY(!ranUnderTheBuild);
    QTRY_VERIFY(ran);
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

void TstPageEngine::buildLetsWaitingWorkRunByTime()
{
    // Every turn's time spent at once: however few items a page has, work
    // waiting in the event loop runs between any two of them.
    const OneStepPerTurn oneStep;
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(0, 30);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    int builtWhenProbeRan = -1;
    QObject probe;
    QMetaObject::invokeMethod(
        &probe, [&] { builtWhenProbeRan = engine.textItems().size(); }, Qt::QueuedConnection);
    QVERIFY(engine.scadaengine_createObjects());
    QCOMPARE(engine.textItems().size(), 30);
    QVERIFY2(builtWhenProbeRan >= 0 && builtWhenProbeRan <= 2,
             qPrintable(QString::number(builtWhenProbeRan)));
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

void TstPageEngine::rebuildCreatesEachItemOnce()
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(2, 1);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    QSignalSpy ready(&engine, &ScadaEngine::objectsReady);
    engine.scadaengine_createObjects();
    QCOMPARE(ready.count(), 1);
    QVERIFY(engine.isRunning());
    QCOMPARE(engine.objects().size(), 2);
    QCOMPARE(engine.objects().at(1)->pos(), QPointF(10, 5));
    QCOMPARE(engine.textItems().size(), 1);
    const int topLevel = scene.items().size();

    engine.clearAllObjects();
    QVERIFY(!engine.isRunning());
    QVERIFY(scene.items().isEmpty());
    engine.scadaengine_createObjects();
    QCOMPARE(scene.items().size(), topLevel);
    // Built again without a clear (a popup shown twice): still once each.
    engine.scadaengine_createObjects();
    QCOMPARE(scene.items().size(), topLevel);
    QCOMPARE(engine.objects().size(), 2);
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

// A page that left the store (its project replaced while its build let the event
// loop run) never builds, refreshes or starts its timer again: its items may point
// to components that are gone.
void TstPageEngine::retiredEngineNeverRunsAgain()
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(30, 0);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    QTimer::singleShot(0, &engine, [&engine] { engine.retire(); });
    QVERIFY(!engine.scadaengine_createObjects());
    QVERIFY(engine.isRetired());
    QVERIFY(!engine.isRunning());
    engine.resume();
    QVERIFY(!engine.isRunning());
    QVERIFY(!engine.scadaengine_createObjects());
    QVERIFY(!engine.isRunning());
    QVERIFY(engine.objects().isEmpty());
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

void TstPageEngine::onePageRequestPerPass()
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(3, 0);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    engine.scadaengine_createObjects();
    engine.pause();
    QSignalSpy screens(&engine, &ScadaEngine::request_screen_change);
    QSignalSpy links(&engine, &ScadaEngine::request_weblink_open);
    QList<ScadaObject *> objects = engine.objects();

    objects[0]->setPendingWebLink(QStringLiteral("http://plant.example/"));
    objects[1]->setPendingScreenNumber(8);
    objects[2]->setPendingScreenNumber(9);
    engine.scadaengine_updatescene();
    QCOMPARE(links.count(), 1);
    QCOMPARE(screens.count(), 0);
    QVERIFY(objects[0]->pendingWebLink().isNull());
    engine.scadaengine_updatescene();
    QCOMPARE(screens.count(), 1);
    QCOMPARE(screens.at(0).at(0).toInt(), 8);
    engine.scadaengine_updatescene();
    QCOMPARE(screens.count(), 2);
    QCOMPARE(screens.at(1).at(0).toInt(), 9);
    engine.scadaengine_updatescene();
    QCOMPARE(screens.count() + links.count(), 3);
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

void TstPageEngine::missingComponentRequestedOnce()
{
    const int before = m_comm->commands().size();
    {
        ScadaScene scene(nullptr, nullptr, nullptr);
        ScadaEngine engine(&scene);
        QByteArray bytes = pageBytes(2, 0);
        std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
        engine.scadaengine_createObjects();
        int requests = 0;
        for (const FileReceiveSlot &slot : m_comm->getFileReceiveBuffer())
            requests += slot.fileName == QStringLiteral("req_comx_file_1700000000777_Missing");
        QCOMPARE(requests, 1);
        QCOMPARE(m_comm->commands().size(), before + 1);
        QCOMPARE(m_comm->commands().last()->type, CMD_COMPONENT_PACKAGE);
        engine.clearAllObjects();
        data->deleteAllItemRecords();
    }
    // The engine's requests leave the queue with it.
    QCOMPARE(m_comm->commands().size(), before);
}

QTEST_MAIN(TstPageEngine)
void TstPageEngine::firstAnswersShownAtOnce()
{
    // A page just opened shows its values as soon as the answers to its first
    // requests are in, not at the engine's next tick.
    ScaFileData page;
    auto *text = new TextItemLoadData_t;
    text->rootData = new RootScadaData;
    text->rootData->scadaItemType = SCADA_ITEM_TEXT;
    text->ItemText = QStringLiteral("L=${4321}");
    page.textItems.append(text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v.sca"));
    QVERIFY(ScaFileProcessor::saveFileData(&page, path));
    page.deleteAllItemRecords();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();

    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    engine.scadaengine_createObjects();
    QCOMPARE(engine.textItems().first()->noteText(), QStringLiteral("L=Loading.."));

    auto answer = [this](double value) {
        pEtiketItem_t item{};
        item.tagId = 4321;
        item.typeCode = 7;
        item.time = quint32(QDateTime::currentSecsSinceEpoch());
        QVariant v(value);
        Comm::writeToBuffer(&v, 7, item.rawValue);
        vorn::ruvo::user::TagStateMessage m;
        m.setTagData({item});
        vorn::ruvo::msg::Message received;
        received.setBuffer(m.getBuffer(), m.getBufferSize());
        m_comm->onMessageReceived(received);
    };
    answer(12.5);
    QCoreApplication::processEvents();
    QCOMPARE(engine.textItems().first()->noteText(), QStringLiteral("L=12.5"));

    // Later answers wait for the tick, like every other refresh.
    QTest::qWait(ScadaEngine::UpdateIntervalMs + 100);
    answer(13);
    QCoreApplication::processEvents();
    QCOMPARE(engine.textItems().first()->noteText(), QStringLiteral("L=12.5"));
    QTRY_COMPARE_WITH_TIMEOUT(engine.textItems().first()->noteText(), QStringLiteral("L=13"),
                              2 * ScadaEngine::UpdateIntervalMs);

    // A hidden page is not refreshed by answers.
    engine.pause();
    answer(14);
    QCoreApplication::processEvents();
    QCOMPARE(engine.textItems().first()->noteText(), QStringLiteral("L=13"));
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

void TstPageEngine::tickRefreshesInSteps()
{
    // A tick's pass over a large page holds the thread a step at a time: what
    // waits in the event loop (input, paints) runs between its steps, and the
    // pass still brings every item to the new values, each whole.
    const OneStepPerTurn oneStep;
    constexpr int Texts = 100;
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    // Tags 50, 51, ... 599 (the digit 5, then the text's number).
    QByteArray bytes = pageBytes(0, Texts, QStringLiteral("${5%1} ${5%1}"));
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    QList<int> tags;
    for (int i = 0; i < Texts; ++i)
        tags.append(QStringLiteral("5%1").arg(i).toInt());
    answer(tags, 1);
    QVERIFY(engine.scadaengine_createObjects());
    const auto showing = [&engine](const QString &text) {
        int count = 0;
        for (const TextItem *item : engine.textItems())
            count += item->noteText() == text ? 1 : 0;
        return count;
    };
    QTRY_COMPARE(showing(QStringLiteral("1 1")), Texts);

    answer(tags, 2);
    // What runs between events of the loop: each look sees whole texts, and
    // some look falls between two steps of the pass.
    int partLooks = 0;
    int mixedTexts = 0;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        const int now = showing(QStringLiteral("2 2"));
        partLooks += now > 0 && now < Texts ? 1 : 0;
        mixedTexts += Texts - now - showing(QStringLiteral("1 1"));
    });
    look.start(0);
    QTRY_COMPARE_WITH_TIMEOUT(showing(QStringLiteral("2 2")), Texts, 4 * ScadaEngine::UpdateIntervalMs);
    look.stop();
    QVERIFY(partLooks > 0);
    QCOMPARE(mixedTexts, 0);
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

void TstPageEngine::pageTextsKeepAnItemCache_data()
{
    QTest::addColumn<QString>("textTemplate");
    QTest::newRow("plain") << QStringLiteral("Pump %1");
    QTest::newRow("value") << QStringLiteral("L=${7%1}");
    QTest::newRow("formatted value") << QStringLiteral("${7%1,%.1f} bar");
    QTest::newRow("expression") << QStringLiteral("#{${7%1}*2}");
}

void TstPageEngine::pageTextsKeepAnItemCache()
{
    // Every text of a page, plain or built from tag values, is drawn from a
    // picture of it in item coordinates, before and after its refreshes.
    QFETCH(QString, textTemplate);
    constexpr int Texts = 3;
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(0, Texts, textTemplate);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    QVERIFY(engine.scadaengine_createObjects());
    QCOMPARE(engine.textItems().size(), Texts);
    QList<int> tags;
    for (int i = 0; i < Texts; ++i)
        tags.append(QStringLiteral("7%1").arg(i).toInt());
    for (double value : {1.5, 2.5}) {
        answer(tags, value);
        engine.scadaengine_updatescene();
        for (const TextItem *item : engine.textItems())
            QCOMPARE(item->cacheMode(), QGraphicsItem::ItemCoordinateCache);
    }
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

#include "tst_pageengine.moc"
