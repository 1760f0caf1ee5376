// The page engine over a page file: building, rebuilding, the one screen
// change or web link per pass, and component requests sent once.
#include "pages/scadaengine.h"
#include "pages/scadascene.h"

#include "Tessavane/core/coretestenv.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "pages/items/scadaobject.h"
#include "projectfiles/scafileprocessor.h"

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
    void rebuildCreatesEachItemOnce();
    void onePageRequestPerPass();
    void missingComponentRequestedOnce();

private:
    QByteArray pageBytes(int objects, int texts);

    std::unique_ptr<CoreTestEnv> m_env;
    Comm *m_comm = nullptr;
};

void TstPageEngine::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    CoreApp::instance();
    m_comm = Comm::instance();
}

void TstPageEngine::cleanup()
{
    m_comm->fileReceiveBuffer().clear();
}

QByteArray TstPageEngine::pageBytes(int objects, int texts)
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
        text->ItemText = QStringLiteral("Text %1").arg(i);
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
#include "tst_pageengine.moc"
