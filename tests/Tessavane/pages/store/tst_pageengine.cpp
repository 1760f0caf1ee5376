// The page engine over a page file: building, rebuilding, the one screen
// change or web link per pass, and component requests sent once.
#include "pages/itemcachebudget.h"
#include "pages/scadaengine.h"
#include "pages/scadascene.h"
#include "support/fakesession.h"

#include "Tessavane/core/coretestenv.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "pages/items/scadaobject.h"
#include "pages/texts/expressionworker.h"
#include "pages/texts/tagtext.h"
#include "pages/texts/textitem.h"
#include "projectfiles/components/componentfileprocessor.h"
#include "projectfiles/components/componentloader.h"
#include "projectfiles/components/scadacomponentdata.h"
#include "projectfiles/scafileprocessor.h"
#include "support/onestepperturn.h"
#include "support/paintedarea.h"
#include "support/tagstates.h"
#include "widgets/kit/nestedloop.h"

#include "QorvexApi/user/messages.h"

#include <QBuffer>
#include <QDateTime>
#include <QGraphicsEffect>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

struct WorkerTextPage;

// Where a page's items are and what its objects read.
struct PageShape
{
    bool textGrid = false; // the texts in rows of 20, else all at (0,0)
    int objectTag = -1;    // object i's slot reads this tag + i
    int ScadaObjectLoadData_t::*objectSlot = &ScadaObjectLoadData_t::tagID_posx;
    // No such package here: each object retries it every second.
    QString component = QStringLiteral("1700000000777_Missing");
};

// A one-picture component package in a folder of its own, loaded for as long
// as it lives; the objects that use it are gone before it.
class LoadedComponent
{
public:
    static constexpr const char *Uid = "1700000000888_Tank";
    LoadedComponent()
    {
        QPixmap picture(8, 8);
        picture.fill(Qt::darkCyan);
        QBuffer buffer(&m_picture);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        auto *image = new ImageData;
        image->data = new QByteArray(m_picture);
        image->suffix = QStringLiteral("PNG");
        ScadaComponentData component;
        component.setName(QStringLiteral("tank"));
        component.setUid(QLatin1String(Uid));
        component.setImages({image});
        ComponentLoader *loader = ComponentLoader::instance();
        loader->setLoadPath(m_folder.path());
        m_loaded = ComponentFileProcessor::saveFileData(
                       &component, m_folder.filePath(QStringLiteral("tank.comx")), false) &&
                   loader->loadNewComponent(QStringLiteral("tank.comx"));
    }
    ~LoadedComponent() { ComponentLoader::instance()->setLoadPath(QTemporaryDir().path()); }
    bool loaded() const { return m_loaded; }

private:
    QTemporaryDir m_folder;
    QByteArray m_picture;
    bool m_loaded = false;
};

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
    void aPassRequestReadsTheTableAsItIs();
    void missingComponentRequestedOnce();
    void firstAnswersShownAtOnce_data();
    void firstAnswersShownAtOnce();
    void pageTextsRunTheirExpressions_data();
    void pageTextsRunTheirExpressions();
    void passWaitsForNoExpressionWorkerStart();
    void endingWorkerIsStartedAgainLaterAndLater();
    void brokenWorkerOutputCostsTheTextItsValue_data();
    void brokenWorkerOutputCostsTheTextItsValue();
    void answersDuringAPassShownAtOnce();
    void answersDuringTheFirstPassShownAtOnce();
    void tickRefreshesInSteps();
    void unchangedTextsLeaveTheTurnToChangedOnes();
    void aTurnAndThePaintOfTheTurnBeforeHoldTheThreadApart();
    void aTickOfTheLiveValuesPageReachesTheScreenInFewPaints();
    void objectsCountedByWhatTheyRepaint_data();
    void objectsCountedByWhatTheyRepaint();
    void pageTextsKeepAnItemCache_data();
    void pageTextsKeepAnItemCache();
    void itemPicturesFitThePixmapCache();
    void unchangedPageRepaintsFromItsPictures();
    void oneRequestPerSteppedPass();
    void pageLeftBetweenSteps_data();
    void pageLeftBetweenSteps();
    void viewPaintsThePageOnceBuilt_data();
    void viewPaintsThePageOnceBuilt();
    void firstPaintFollowsThePassAndPicturesInSteps();
    void absurdTextsDrawTheirNeighboursAsTheViewDoes();
    void pictureTooLargeToKeepNotMadeAhead();

private:
    // Texts from the template with %1 the text's number.
    QByteArray pageBytes(int objects, int texts, const QString &textTemplate = QStringLiteral("Text %1"),
                         PageShape shape = {});
    // The file of a page holding one text item of the text.
    static QByteArray oneTextPage(const QString &text);
    // The file of the page, its records deleted.
    static QByteArray fileOf(ScaFileData &page);
    // A shell script of the body, to run as the expression worker.
    static QString workerScript(const QTemporaryDir &dir, const QString &body);
    // Builds the page, tag 7 at 7.
    bool buildWorkerTextPage(WorkerTextPage *page);
    // Hands the protocol client one answer of the tags, all at the value.
    void answer(const QList<int> &tags, double value);
    // The tags of process objects drawn with the loaded component and placed
    // by their tags (object i by firstTag + i), defined and answered at the
    // value: an object shows no value of an undefined tag.
    QList<int> placingTags(int objects, int firstTag, double value);
    static PageShape placedBy(int firstTag);
    // A page of texts "T${5i,%.1f}" in rows of 20, all in sight of a shown
    // view, built with its tags at 1 and its first tick's pass done.
    struct TextGridPage
    {
        ScadaScene scene{nullptr, nullptr, nullptr};
        ScadaEngine engine{&scene};
        QGraphicsView view{&scene};
        std::unique_ptr<ScaFileData> data;
        QList<int> tags;
        QTimer *timer = nullptr;
        QSignalSpy passes{&engine, &ScadaEngine::sceneUpdated};
        ~TextGridPage()
        {
            engine.clearAllObjects();
            if (data)
                data->deleteAllItemRecords();
        }
    };
    bool showTextGrid(TextGridPage *page, int texts);
    // The engine's tick timer, made to wait an hour: a test drives the ticks
    // itself, by count, whatever the machine's speed.
    static QTimer *heldTick(ScadaEngine &engine);
    static void tick(QTimer *timer) { QVERIFY(QMetaObject::invokeMethod(timer, "timeout")); }
    // A tick's first turn waits behind a whole pass of the event loop: the
    // tick, its posted start, and the turn that start posts.
    static void tickAndFirstTurn(QTimer *timer)
    {
        tick(timer);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }

    std::unique_ptr<CoreTestEnv> m_env;
    Comm *m_comm = nullptr;
};

void TstPageEngine::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    CoreApp::instance();
    m_comm = Comm::instance();
    fakeLoggedIn(m_comm); // logged in: missing packages are asked for
    // The expression tests mean the engine's answers; the start has its own test.
    ExpressionWorker::forThisThread()->setWaitsForStart(true);
}

void TstPageEngine::cleanup()
{
    m_comm->fileReceiveBuffer().clear();
}

QByteArray TstPageEngine::pageBytes(int objects, int texts, const QString &textTemplate, PageShape shape)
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
        object->componentUid = shape.component;
        if (shape.objectTag >= 0)
            object->*shape.objectSlot = shape.objectTag + i;
        page.scadaObjects.append(object);
    }
    for (int i = 0; i < texts; ++i) {
        auto *text = new TextItemLoadData_t;
        text->rootData = new RootScadaData;
        text->rootData->scadaItemType = SCADA_ITEM_TEXT;
        if (shape.textGrid) {
            text->rootData->X = 80 * (i % 20);
            text->rootData->Y = 30 * (i / 20);
        }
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

QByteArray TstPageEngine::oneTextPage(const QString &text)
{
    ScaFileData page;
    auto *item = new TextItemLoadData_t;
    item->rootData = new RootScadaData;
    item->rootData->scadaItemType = SCADA_ITEM_TEXT;
    item->ItemText = text;
    page.textItems.append(item);
    return fileOf(page);
}

QByteArray TstPageEngine::fileOf(ScaFileData &page)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.sca"));
    const bool saved = ScaFileProcessor::saveFileData(&page, path);
    page.deleteAllItemRecords();
    QFile file(path);
    if (!saved || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString TstPageEngine::workerScript(const QTemporaryDir &dir, const QString &body)
{
    const QString path = dir.filePath(QStringLiteral("worker.sh"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body.toUtf8()) < 0)
        return QString();
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TstPageEngine::answer(const QList<int> &tags, double value)
{
    tvtest::answerTags(m_comm, tags, value);
}

QList<int> TstPageEngine::placingTags(int objects, int firstTag, double value)
{
    QList<int> tags;
    for (int i = 0; i < objects; ++i) {
        tags.append(firstTag + i);
        m_comm->defineTag(static_cast<unsigned long>(firstTag + i), 7);
    }
    answer(tags, value);
    return tags;
}

PageShape TstPageEngine::placedBy(int firstTag)
{
    PageShape moving;
    moving.objectTag = firstTag;
    moving.component = QLatin1String(LoadedComponent::Uid);
    return moving;
}

QTimer *TstPageEngine::heldTick(ScadaEngine &engine)
{
    auto *timer = engine.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    if (timer)
        timer->setInterval(3600 * 1000);
    return timer;
}

// The number of the engine's texts showing the text.
static int showing(const ScadaEngine &engine, const QString &text)
{
    int count = 0;
    for (const TextItem *item : engine.textItems())
        count += item->noteText() == text ? 1 : 0;
    return count;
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
    tvtest::PaintedArea counter(view.viewport());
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

namespace {
// An item of the scene's own that keeps a picture in item coordinates, as
// page items do, and counts how often it is drawn into it.
class CountedPicture : public QGraphicsRectItem
{
public:
    explicit CountedPicture(qreal x)
        : QGraphicsRectItem(x, 80, 20, 20)
    {
        setCacheMode(QGraphicsItem::ItemCoordinateCache);
        setBrush(Qt::darkCyan);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        ++drawn;
        QGraphicsRectItem::paint(painter, option, widget);
    }
    int drawn = 0;
};

// An effect that notes the scales its item is drawn at. An effect whose reach
// is a number of device pixels (a glow) asks for its item's picture padded by
// that reach: drawn far out, the padding in the item's units, and the picture,
// grow with the inverse of the scale.
class DrawnScales : public QGraphicsEffect
{
public:
    qreal smallest = std::numeric_limits<qreal>::max();
    qreal largest = 0;

protected:
    void draw(QPainter *painter) override
    {
        const QTransform &t = painter->worldTransform();
        for (const qreal scale : {std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())}) {
            smallest = std::min(smallest, scale);
            largest = std::max(largest, scale);
        }
        drawSource(painter);
    }
};
} // namespace

// After the items are built, the page's first pass and the pictures its items
// draw from are made in steps, the event loop running between them, while the
// view still paints nothing: its first paint shows every value, drawn from
// pictures made before it, so no paint holds the thread for all of them.
void TstPageEngine::firstPaintFollowsThePassAndPicturesInSteps()
{
    const OneStepPerTurn oneStep;
    constexpr int Objects = 10;
    constexpr int FirstTag = 7100;
    // Objects with their component, placed by their tag: the first pass moves them.
    const LoadedComponent component;
    QVERIFY(component.loaded());
    placingTags(Objects, FirstTag, 1);
    ScadaScene scene(nullptr, nullptr, nullptr);
    QGraphicsView view(&scene);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QList<CountedPicture *> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.append(new CountedPicture(30 * i)); // below the page's items, in view
        scene.addItem(pictures.last());              // the scene's: cleared with the page
    }
    tvtest::PaintedArea counter(view.viewport());
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(Objects, 0, QString(), placedBy(FirstTag));
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);

    const auto placed = [&engine] {
        return int(std::count_if(engine.objects().cbegin(), engine.objects().cend(),
                                 [](const ScadaObject *object) { return object->scadaItemX() == 1; }));
    };
    int runsInThePass = 0;     // some objects placed by their tag, not all
    int runsAmongPictures = 0; // some pictures made, not all
    int paintsBeforeTheEnd = 0;
    QTimer probe; // runs whenever the build lets the event loop run
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] {
        if (engine.objects().size() == Objects && placed() > 0 && placed() < Objects)
            ++runsInThePass;
        const int made = int(std::count_if(pictures.cbegin(), pictures.cend(),
                                           [](const CountedPicture *p) { return p->drawn > 0; }));
        if (made > 0 && made < pictures.size())
            ++runsAmongPictures;
        view.viewport()->repaint(); // a paint forced even now does nothing
        paintsBeforeTheEnd = counter.paints;
    });
    counter.paints = 0;
    probe.start();
    QVERIFY(engine.scadaengine_createObjects());
    probe.stop();
    QCOMPARE(paintsBeforeTheEnd, 0);
    QVERIFY2(runsInThePass > 1, qPrintable(QString::number(runsInThePass)));
    QVERIFY2(runsAmongPictures > 0, qPrintable(QString::number(runsAmongPictures)));
    QCOMPARE(placed(), Objects);
    for (const CountedPicture *picture : qAsConst(pictures))
        QCOMPARE(picture->drawn, 1);
    QTRY_VERIFY(counter.paints > 0);
    const QRectF shown = view.mapToScene(view.viewport()->rect()).boundingRect();
    for (const CountedPicture *picture : qAsConst(pictures)) {
        QVERIFY(shown.contains(picture->sceneBoundingRect())); // the paint drew it
        QCOMPARE(picture->drawn, 1);                           // from the picture made before it
    }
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

// A screen change asked while the page was built leaves with the first pass. What it sets off
// (another page opened and built, the event loop let in) is no item of the pass: it reads the
// tag table as it is, frames taken meanwhile included, not as the pass found it.
void TstPageEngine::aPassRequestReadsTheTableAsItIs()
{
    const int tag = 700;
    answer({tag}, 1);
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    PageShape shape;
    shape.objectTag = tag;
    shape.objectSlot = &ScadaObjectLoadData_t::tagID_label;
    QByteArray bytes = pageBytes(1, 0, QStringLiteral("Text %1"), shape);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    // The operator clicks the page's screen-change object as soon as it stands.
    QObject clicker;
    QMetaObject::invokeMethod(
        &clicker,
        [&] {
            if (!engine.objects().isEmpty())
                engine.objects().first()->setPendingScreenNumber(8);
        },
        Qt::QueuedConnection);
    QStringList seen;
    connect(&engine, &ScadaEngine::request_screen_change, this, [&] {
        answer({tag}, 2);
        seen << TagText::getTagValueString(tag);
    });
    QVERIFY(engine.scadaengine_createObjects());
    QCOMPARE(seen, QStringList{QStringLiteral("2")});
    // The pass's own items still show the value it began with, until the next pass.
    QCOMPARE(engine.objects().first()->labelText(), QStringLiteral("1"));
    engine.pause();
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
void TstPageEngine::firstAnswersShownAtOnce_data()
{
    // The first request leaves at the next polling run, up to a poll period
    // after the page's first pass: its answers may come after the first tick.
    QTest::addColumn<int>("ticksBefore"); // engine ticks before the first answers come
    QTest::newRow("answered before the first tick") << 0;
    QTest::newRow("answered after the first tick") << 1;
}

void TstPageEngine::firstAnswersShownAtOnce()
{
    // A page just opened shows its values as soon as the answers to its first
    // requests are in, not at the engine's next tick.
    QFETCH(int, ticksBefore);
    m_comm->forgetTagValues(); // the row before left its value
    QByteArray bytes = oneTextPage(QStringLiteral("L=${4321}"));
    QVERIFY(!bytes.isEmpty());

    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    engine.scadaengine_createObjects();
    QTimer *timer = heldTick(engine);
    QVERIFY(timer);
    QCOMPARE(engine.textItems().first()->noteText(), QStringLiteral("L=Loading.."));
    for (int i = 0; i < ticksBefore; ++i)
        tickAndFirstTurn(timer);
    QCOMPARE(engine.textItems().first()->noteText(), QStringLiteral("L=Loading.."));

    answer({4321}, 12.5);
    // No tick comes meanwhile: the engine's timer is held.
    QTRY_COMPARE(engine.textItems().first()->noteText(), QStringLiteral("L=12.5"));

    // Once the first values are shown, later answers wait for the tick, like
    // every other refresh.
    tickAndFirstTurn(timer);
    answer({4321}, 13);
    QCoreApplication::processEvents();
    QCOMPARE(engine.textItems().first()->noteText(), QStringLiteral("L=12.5"));
    tickAndFirstTurn(timer);
    QCOMPARE(engine.textItems().first()->noteText(), QStringLiteral("L=13"));

    // A hidden page is not refreshed by answers.
    engine.pause();
    answer({4321}, 14);
    QCoreApplication::processEvents();
    QCOMPARE(engine.textItems().first()->noteText(), QStringLiteral("L=13"));
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

void TstPageEngine::pageTextsRunTheirExpressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Tag 5 holds 2.5, tag 7 holds 7. An expression is a program of the
    // script engine, its value shown with two decimals.
    QTest::newRow("parseInt") << "#{parseInt(${7})}"
                              << "7.00";
    QTest::newRow("parseFloat") << "#{parseFloat(${5})*2}"
                                << "5.00";
    QTest::newRow("Number") << "#{Number(${5})+1}"
                            << "3.50";
    QTest::newRow("a method of a number") << "#{(${5}).toFixed(0)}"
                                          << "3.00";
    QTest::newRow("a string") << "#{'3'*2}"
                              << "6.00";
    QTest::newRow("a space before a member") << "#{Math .abs(-2)}"
                                             << "2.00";
    QTest::newRow("var, new, arrays") << "#{var a = new Array(${7}, 3); a.push(1); a.length}"
                                      << "3.00";
    QTest::newRow("an arrow function, later expressions") << "#{f = (v) => v * 3; 0}|#{f(${5})}"
                                                          << "0.00|7.50";
    QTest::newRow("assigned, then read") << "#{x=2}-#{x*3}"
                                         << "2.00-6.00";
    QTest::newRow("declared, then read") << "#{var y = ${7}}|#{y + 1}"
                                         << "nan|8.00";
    QTest::newRow("a text") << "#{'a'}"
                            << "nan";
    QTest::newRow("infinity") << "#{1/0}"
                              << "inf";
    QTest::newRow("an exception") << "#{throw 1}"
                                  << "nan";
    QTest::newRow("an endless loop, bounded") << "#{for (;;);} then #{${7}}"
                                              << "nan then 7.00";
    QTest::newRow("a huge allocation") << "#{new Array(1e9).fill(0).length} #{${5}}"
                                       << "nan 2.50";
    QTest::newRow("a huge string") << "#{var s = 'x'; for (var i = 0; i < 40; ++i) s += s; s.length}"
                                   << "nan";
    QTest::newRow("stopped among others") << "#{x = parseInt(${7})} #{new Array(1e9).fill(0).length} #{x * 2}"
                                          << "7.00 nan 14.00";
}

// Each text of a page runs its expressions as the script engine runs them,
// whatever they hold; one that does not end, or takes memory without bound,
// shows "nan" once stopped, and the page goes on.
void TstPageEngine::pageTextsRunTheirExpressions()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    m_comm->forgetTagValues();
    QByteArray bytes = oneTextPage(text);
    QVERIFY(!bytes.isEmpty());

    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    const auto clear = qScopeGuard([&] {
        engine.clearAllObjects();
        data->deleteAllItemRecords();
    });
    QVERIFY(engine.scadaengine_createObjects());
    QVERIFY(heldTick(engine));
    answer({5}, 2.5);
    answer({7}, 7);
    QTRY_COMPARE(engine.textItems().first()->noteText(), shown);
}

// A page of one text whose expressions read tag 7, one of them for the
// expression worker; its engine's tick held. Tag 7 has its value before the
// page is built: the text is evaluated for one set of values only, however
// soon the build's own pass meets the worker ready (with the value coming
// later, that pass would run the text for "Loading..", and the text for 7
// would rightly need a worker of its own when that one was ended).
struct WorkerTextPage
{
    ~WorkerTextPage()
    {
        if (data) {
            engine.clearAllObjects();
            data->deleteAllItemRecords();
        }
    }
    QString tickAndRead()
    {
        QMetaObject::invokeMethod(timer, "timeout");
        return text->noteText();
    }
    ScadaScene scene{nullptr, nullptr, nullptr};
    ScadaEngine engine{&scene};
    std::unique_ptr<ScaFileData> data;
    QTimer *timer = nullptr;
    const TextItem *text = nullptr;
};

bool TstPageEngine::buildWorkerTextPage(WorkerTextPage *page)
{
    m_comm->forgetTagValues();
    answer({7}, 7); // tag 7 is 7
    QByteArray bytes = oneTextPage(QStringLiteral("L=#{parseInt(${7})} M=#{${7}*2}"));
    page->data.reset(page->engine.scadaengine_readFile(&bytes));
    if (!page->data || !page->engine.scadaengine_createObjects() || page->engine.textItems().isEmpty())
        return false;
    page->timer = heldTick(page->engine);
    page->text = page->engine.textItems().first();
    return page->timer;
}

// The thread's expression worker run as the program, evaluations not waiting
// for its start, while this lives.
struct WorkerRunAs
{
    explicit WorkerRunAs(const QString &program)
    {
        worker->stop();
        worker->setWaitsForStart(false);
        ExpressionWorker::setProgramForTests(program);
    }
    ~WorkerRunAs()
    {
        worker->stop();
        ExpressionWorker::setProgramForTests(QString());
        worker->setWaitsForStart(true);
    }
    ExpressionWorker *const worker = ExpressionWorker::forThisThread();
};

// A page's pass never waits for the expression worker to start: a text whose
// expressions need it shows "Loading.." for them (as a tag before its first
// value) and is expanded again on the next pass until the worker answers.
void TstPageEngine::passWaitsForNoExpressionWorkerStart()
{
    QTemporaryDir dir;
    const QString gate = dir.filePath(QStringLiteral("gate"));
    // The worker gets ready only once the gate is open.
    const QString script =
        workerScript(dir, QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done\nexec '%2'\n")
                              .arg(gate, ExpressionWorker::program()));
    QVERIFY(!script.isEmpty());
    const WorkerRunAs worker(script);

    WorkerTextPage page;
    QVERIFY(buildWorkerTextPage(&page));
    QTimer *timer = page.timer;
    const TextItem *text = page.text;
    // Plain arithmetic needs no worker; the script waits for it.
    QTRY_COMPARE(text->noteText(), QStringLiteral("L=Loading.. M=14.00"));
    tick(timer);
    QCOMPARE(text->noteText(), QStringLiteral("L=Loading.. M=14.00"));

    QFile open(gate);
    QVERIFY(open.open(QIODevice::WriteOnly));
    open.close();
    // Its values unchanged, the text is expanded again on the passes to come.
    QTRY_COMPARE_WITH_TIMEOUT(page.tickAndRead(), QStringLiteral("L=7.00 M=14.00"),
                              ExpressionWorker::StartLimitMs);
}

// A worker that ends every time is started again later and later: however
// often texts ask, the client does not start worker after worker, and once
// one lasts, the texts get their values again.
void TstPageEngine::endingWorkerIsStartedAgainLaterAndLater()
{
    QTemporaryDir dir;
    const QString script = workerScript(dir, QStringLiteral("exit 3\n"));
    QVERIFY(!script.isEmpty());
    const QString real = ExpressionWorker::program();
    const WorkerRunAs run(script);
    ExpressionWorker *worker = run.worker;

    const QString text = QStringLiteral("#{parseInt('7')}");
    const int before = ExpressionWorker::started();
    QElapsedTimer clock;
    clock.start();
    constexpr int Refreshes = 30;
    for (int i = 0; i < Refreshes; ++i) {
        TagText::getResultString(text); // as a table cell or a map marker asks
        QTRY_VERIFY(!worker->isRunning());
    }
    const qint64 elapsed = clock.elapsed();
    const int starts = ExpressionWorker::started() - before;
    // The free restarts, then at most one start per back-off period gone by.
    int allowed = ExpressionWorker::FreeRestarts + 1;
    for (qint64 waited = 0, period = ExpressionWorker::FirstBackOffMs; waited <= elapsed; period *= 2) {
        waited += qMin<qint64>(period, ExpressionWorker::MaxBackOffMs);
        ++allowed;
    }
    QVERIFY2(starts <= allowed && starts < Refreshes,
             qPrintable(QStringLiteral("%1 starts in %2 ms").arg(starts).arg(elapsed)));
    QVERIFY(worker->backOffMs() > 0);

    ExpressionWorker::setProgramForTests(real);
    QTRY_COMPARE_WITH_TIMEOUT(TagText::getResultString(text), QStringLiteral("7.00"),
                              ExpressionWorker::MaxBackOffMs + ExpressionWorker::StartLimitMs);
}

void TstPageEngine::brokenWorkerOutputCostsTheTextItsValue_data()
{
    // Each worker gets ready as the real one does (the end of a text). An
    // answer frame: not the end, 1.0, no error.
    const QString ready = QStringLiteral("printf '\\002\\000\\000\\000\\001\\000'\n");
    const QString oneAnswer = QStringLiteral(
        "'\\015\\000\\000\\000\\000\\077\\360\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000'");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shown");
    // Ready as soon as it starts, then one answer and the end of the text
    // for each question: taken for ready however soon it says so.
    QTest::newRow("a sound worker, ready at once")
        << ready +
               QStringLiteral("while [ -n \"$(dd bs=65536 count=1 2>/dev/null | od -An | head -c 1)\" ]; do\n"
                              "printf %1; printf '\\002\\000\\000\\000\\001\\000'\ndone\n")
                   .arg(oneAnswer)
        << QStringLiteral("L=1.00 M=14.00");
    QTest::newRow("bytes that are no frame")
        << ready + QStringLiteral("printf 'garbage!'\nexec cat >/dev/null\n")
        << QStringLiteral("L=nan M=14.00");
    // Answers without end, faster than the client takes them.
    QTest::newRow("answers without end")
        << QStringLiteral(
               "cd \"$(dirname \"$0\")\"\nprintf %1 > answers\n"
               "for i in 1 2 3 4 5 6 7 8 9 10 11 12; do cat answers answers > more; mv more answers; done\n")
                   .arg(oneAnswer) +
               ready + QStringLiteral("while :; do cat answers || exit; done\n")
        << QStringLiteral("L=nan M=14.00");
}

// Answers are taken whenever the worker writes them; whatever else it writes
// (bytes that make no frame, more answers than the text has expressions,
// without end), the page's pass gets its text back: the expression shows
// "nan", and the worker is ended.
void TstPageEngine::brokenWorkerOutputCostsTheTextItsValue()
{
    QFETCH(QString, body);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString script = workerScript(dir, body);
    QVERIFY(!script.isEmpty());
    const WorkerRunAs worker(script);
    const int before = ExpressionWorker::started();

    WorkerTextPage page;
    QVERIFY(buildWorkerTextPage(&page));
    QTRY_COMPARE_WITH_TIMEOUT(page.tickAndRead(), shown, ExpressionWorker::StartLimitMs);
    QCOMPARE(worker.worker->isRunning(), !shown.contains(QLatin1String("nan")));
    // The worker that said it was ready is taken as such, however soon it said so.
    QCOMPARE(ExpressionWorker::started() - before, 1);
}

void TstPageEngine::answersDuringAPassShownAtOnce()
{
    // The answers to a large page's first requests come in several frames,
    // a text's tags in any of them: each frame shows its values at once,
    // also one that comes while an earlier frame's pass is under way and has
    // passed texts of its tags already.
    const OneStepPerTurn oneStep;
    constexpr int Texts = 100;
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    // Tags 70, 71, ... 799 (the digit 7, then the text's number).
    QByteArray bytes = pageBytes(0, Texts, QStringLiteral("${7%1}"));
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    QVERIFY(engine.scadaengine_createObjects());
    QVERIFY(heldTick(engine));
    QCOMPARE(showing(engine, QStringLiteral("Loading..")), Texts);
    QList<int> evenTags;
    QList<int> oddTags;
    for (int i = 0; i < Texts; ++i)
        (i % 2 ? oddTags : evenTags).append(QStringLiteral("7%1").arg(i).toInt());

    bool secondSent = false;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        const int shown = showing(engine, QStringLiteral("1"));
        // The first frame's pass has taken a step, and passed odd texts too.
        if (!secondSent && shown > 0 && shown < evenTags.size()) {
            secondSent = true;
            answer(oddTags, 1);
        }
    });
    look.start(0);
    answer(evenTags, 1);
    QTRY_VERIFY(secondSent);
    QTRY_COMPARE(showing(engine, QStringLiteral("1")), Texts);
    look.stop();
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

// The first answers may come while the page's first pass and pictures are
// still made in steps: they are shown once the page is built, not at the
// engine's next tick.
void TstPageEngine::answersDuringTheFirstPassShownAtOnce()
{
    const OneStepPerTurn oneStep;
    constexpr int Texts = 40;
    m_comm->forgetTagValues();
    ScadaScene scene(nullptr, nullptr, nullptr);
    QGraphicsView view(&scene); // the shown page's: its items' pictures are made
    ScadaEngine engine(&scene);
    // Tags 80, 81, ... 839 (the digit 8, then the text's number).
    QByteArray bytes = pageBytes(0, Texts, QStringLiteral("${8%1}"));
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    QList<int> tags;
    for (int i = 0; i < Texts; ++i)
        tags.append(QStringLiteral("8%1").arg(i).toInt());
    // Answered at the build's second look after its last item: past the
    // items' own reads; a build that looks no more is answered once built.
    int looksWhenBuilt = 0;
    bool answered = false;
    QTimer probe; // runs whenever the build lets the event loop run
    connect(&probe, &QTimer::timeout, this, [&] {
        if (engine.isBuilding() && engine.textItems().size() == Texts && ++looksWhenBuilt == 2) {
            answered = true;
            answer(tags, 1);
        }
    });
    probe.start(0);
    QVERIFY(engine.scadaengine_createObjects());
    probe.stop();
    if (!answered)
        answer(tags, 1);
    QVERIFY(heldTick(engine));
    QTRY_COMPARE(showing(engine, QStringLiteral("1")), Texts);
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

void TstPageEngine::tickRefreshesInSteps()
{
    // A tick's pass over a large page holds the thread for a bounded share of
    // the page a turn, however much time the turn has: what waits in the event
    // loop (input, the paint of what the turn changed) runs between. A tick
    // that comes while the pass is under way brings the next pass right after
    // it, so the texts it passed show values that came meanwhile.
    const TimelessTurn timeless;
    constexpr int Texts = 1200; // all shown anew: more than a turn takes
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    // Each text shows two tags: the digit 1, then its number, and the digit 2, then its number.
    QByteArray bytes = pageBytes(0, Texts, QStringLiteral("${1%1} ${2%1}"));
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    QList<int> firstTags;
    QList<int> secondTags;
    for (int i = 0; i < Texts; ++i) {
        firstTags.append(QStringLiteral("1%1").arg(i).toInt());
        secondTags.append(QStringLiteral("2%1").arg(i).toInt());
    }
    answer(firstTags + secondTags, 1);
    QVERIFY(engine.scadaengine_createObjects());
    QTimer *timer = heldTick(engine);
    QVERIFY(timer);
    QSignalSpy passes(&engine, &ScadaEngine::sceneUpdated);
    tick(timer); // the first tick: answers refresh the page no more
    QTRY_COMPARE(passes.count(), 1);
    QCOMPARE(showing(engine, QStringLiteral("1 1")), Texts);

    passes.clear();
    answer(firstTags, 2);
    // Each look between turns of the pass sees how far it got; at the first,
    // the second tags' values come and a tick with them.
    QSet<int> partLooks;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        if (!passes.isEmpty()) {
            look.stop();
            return;
        }
        const int passed = showing(engine, QStringLiteral("2 1")) + showing(engine, QStringLiteral("2 2"));
        if (passed == 0 || passed == Texts)
            return;
        if (partLooks.isEmpty()) {
            answer(secondTags, 2);
            tick(timer);
        }
        partLooks.insert(passed);
    });
    look.start(0);
    tick(timer);
    QTRY_COMPARE(passes.count(), 2);
    look.stop();
    QCOMPARE(showing(engine, QStringLiteral("2 2")), Texts);
    QVERIFY2(partLooks.size() >= 1, qPrintable(QString::number(partLooks.size())));
    QTest::qWait(50);
    QCOMPARE(passes.count(), 2); // and no third
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

namespace {
// The scene's items painted as a view paints them, item caches included.
QImage rendered(QGraphicsScene &scene, const QRectF &area)
{
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(), area);
    return image;
}
} // namespace

void TstPageEngine::unchangedTextsLeaveTheTurnToChangedOnes()
{
    // A turn is bounded by what the paint after it redraws: texts shown anew.
    // A pass in which a few texts of a large page change takes one turn while
    // its time lasts, however many texts it looks at; one in which all change
    // still goes in bounded turns. Either way every text shows its own newest
    // value, in its place, as a page built with those values shows it.
    const TimelessTurn timeless;
    constexpr int Texts = 1200;                                  // more than a turn takes, all shown anew
    const QString textTemplate = QStringLiteral("T${5%1,%.1f}"); // tags 50, 51, ... 5399
    PageShape grid;
    grid.textGrid = true;
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QGraphicsView view(&scene);
    view.show();
    QByteArray bytes = pageBytes(0, Texts, textTemplate, grid);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    QList<int> tags;
    for (int i = 0; i < Texts; ++i)
        tags.append(QStringLiteral("5%1").arg(i).toInt());
    answer(tags, 1);
    QVERIFY(engine.scadaengine_createObjects());
    QTimer *timer = heldTick(engine);
    QVERIFY(timer);
    QSignalSpy passes(&engine, &ScadaEngine::sceneUpdated);
    tick(timer);
    QTRY_COMPARE(passes.count(), 1);
    QCOMPARE(showing(engine, QStringLiteral("T1.0")), Texts);

    // Every 40th text changes: the tick's one turn passes the whole page.
    QList<int> few;
    for (int i = 0; i < Texts; i += 40)
        few.append(tags.at(i));
    const auto showsFew = [&](const QString &changed, const QString &rest) {
        for (int i = 0; i < Texts; ++i) {
            const QString expected = i % 40 == 0 ? changed : rest;
            if (engine.textItems().at(i)->noteText() != expected)
                return QStringLiteral("text %1 shows %2").arg(i).arg(engine.textItems().at(i)->noteText());
        }
        return QString();
    };
    answer(few, 2.2);
    tickAndFirstTurn(timer);
    QCOMPARE(showsFew(QStringLiteral("T2.2"), QStringLiteral("T1.0")), QString());
    QTRY_COMPARE(passes.count(), 2);

    // All change: the tick's turn takes a part, the rest follows in turns.
    answer(tags, 3.5);
    tickAndFirstTurn(timer);
    const int firstTurn = showing(engine, QStringLiteral("T3.5"));
    QVERIFY2(firstTurn > 0 && firstTurn < Texts, qPrintable(QString::number(firstTurn)));
    QTRY_COMPARE(passes.count(), 3);
    QCOMPARE(showing(engine, QStringLiteral("T3.5")), Texts);
    answer(few, 4.7);
    tickAndFirstTurn(timer);
    QCOMPARE(showsFew(QStringLiteral("T4.7"), QStringLiteral("T3.5")), QString());
    QTRY_COMPARE(passes.count(), 4);

    // What the view shows: the same pixels as a page built with these values.
    ScadaScene fresh(nullptr, nullptr, nullptr);
    ScadaEngine freshEngine(&fresh);
    QByteArray freshBytes = pageBytes(0, Texts, textTemplate, grid);
    std::unique_ptr<ScaFileData> freshData(freshEngine.scadaengine_readFile(&freshBytes));
    QVERIFY(freshEngine.scadaengine_createObjects());
    QCOMPARE(showing(freshEngine, QStringLiteral("T4.7")), few.size());
    QCoreApplication::processEvents();
    const QRectF area = scene.itemsBoundingRect() | fresh.itemsBoundingRect();
    QVERIFY(area.width() >= 80 * 19 && area.height() >= 30 * 19);
    QCOMPARE(rendered(scene, area), rendered(fresh, area));
    freshEngine.clearAllObjects();
    freshData->deleteAllItemRecords();
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

bool TstPageEngine::showTextGrid(TextGridPage *page, int texts)
{
    PageShape grid;
    grid.textGrid = true;
    page->view.show();
    QByteArray bytes = pageBytes(0, texts, QStringLiteral("T${5%1,%.1f}"), grid);
    page->data.reset(page->engine.scadaengine_readFile(&bytes));
    if (!page->data)
        return false;
    for (int i = 0; i < texts; ++i)
        page->tags.append(QStringLiteral("5%1").arg(i).toInt());
    answer(page->tags, 1);
    if (!page->engine.scadaengine_createObjects())
        return false;
    page->view.fitInView(page->scene.itemsBoundingRect()); // every text in sight
    page->timer = heldTick(page->engine);
    if (!page->timer)
        return false;
    page->passes.clear(); // the build's own pass
    tick(page->timer);
    return QTest::qWaitFor([page] { return page->passes.count() == 1; });
}

void TstPageEngine::aTurnAndThePaintOfTheTurnBeforeHoldTheThreadApart()
{
    // The paint of what a turn changed follows in the next pass of the event
    // loop; the next turn waits for the pass after that, so no pass holds the
    // thread for a turn and a paint together. (The tick here is called, not
    // fired by the loop: that its first turn waits a pass is pinned in
    // pageLeftBetweenSteps and in the slicer's own tests.)
    const TimelessTurn timeless;
    constexpr int Texts = 1200; // all shown anew: several turns
    TextGridPage page;
    QVERIFY(showTextGrid(&page, Texts));
    ScadaEngine &engine = page.engine;
    QSignalSpy &passes = page.passes;
    const QList<int> &tags = page.tags;
    QTimer *timer = page.timer;
    QGraphicsView &view = page.view;
    QTest::qWait(20); // its paints are over

    // A zero timer fires once in every pass: what happened since its last firing is that pass's.
    struct Pass
    {
        bool painted = false;
        int refreshed = 0;
    };
    QList<Pass> seen;
    Pass current;
    int shownBefore = 0;
    tvtest::PaintedArea painted(view.viewport(), [&current] { current.painted = true; });
    QTimer mark;
    connect(&mark, &QTimer::timeout, this, [&] {
        const int shown = showing(engine, QStringLiteral("T2.5"));
        current.refreshed = shown - shownBefore;
        shownBefore = shown;
        seen.append(current);
        current = Pass();
    });
    mark.start(0);
    QCoreApplication::processEvents(); // the mark's first pass
    seen.clear();
    answer(tags, 2.5);
    tick(timer);
    QTRY_COMPARE(passes.count(), 2);
    QTest::qWait(20);
    mark.stop();
    QCOMPARE(showing(engine, QStringLiteral("T2.5")), Texts);
    int turns = 0;
    int paints = 0;
    // A text shown anew costs some 30 us to paint: the paint after a turn
    // holds the thread for the other half of its 8 ms only while the turn
    // showed at most about 128 texts anew.
    constexpr int TurnTexts = 128;
    for (int i = 0; i < seen.size(); ++i) {
        turns += seen.at(i).refreshed > 0 ? 1 : 0;
        paints += seen.at(i).painted ? 1 : 0;
        QVERIFY2(seen.at(i).refreshed <= TurnTexts,
                 qPrintable(QStringLiteral("pass %1 showed %2 texts anew").arg(i).arg(seen.at(i).refreshed)));
        QVERIFY2(
            !(seen.at(i).painted && seen.at(i).refreshed > 0),
            qPrintable(
                QStringLiteral("pass %1 painted and refreshed %2 texts").arg(i).arg(seen.at(i).refreshed)));
    }
    QVERIFY2(turns > 1 && paints >= turns,
             qPrintable(QStringLiteral("%1 turns, %2 paints").arg(turns).arg(paints)));
}

void TstPageEngine::aTickOfTheLiveValuesPageReachesTheScreenInFewPaints()
{
    // Each turn's changes are painted in a pass of their own, a paint for what
    // a turn showed anew (128 texts), not one for every step of 32: the 1 100
    // values of the plant's 2 000-value page that change at a tick reach the
    // view in nine paints.
    const TimelessTurn timeless;
    constexpr int Texts = 2000;
    constexpr int Changing = 1100;
    TextGridPage page;
    QVERIFY(showTextGrid(&page, Texts));
    QVERIFY(QTest::qWaitForWindowExposed(&page.view));
    QCoreApplication::processEvents(); // the first pass's paint

    tvtest::PaintedArea painted(page.view.viewport());
    answer(page.tags.mid(0, Changing), 2.5);
    tick(page.timer);
    QTRY_COMPARE(page.passes.count(), 2);
    QCOMPARE(showing(page.engine, QStringLiteral("T2.5")), Changing);
    // The paint of the last turn follows in the pass after it.
    QTRY_VERIFY(painted.paints > 0);
    QCoreApplication::processEvents();
    QVERIFY2(painted.paints <= 9, qPrintable(QStringLiteral("%1 paints").arg(painted.paints)));
}

void TstPageEngine::objectsCountedByWhatTheyRepaint_data()
{
    QTest::addColumn<bool>("turns");
    QTest::newRow("moving") << false;
    QTest::newRow("turning") << true;
}

void TstPageEngine::objectsCountedByWhatTheyRepaint()
{
    // A process object that moves or turns is painted anew and counts for
    // the turn as much as eight texts shown anew (a turn takes 16 of them); one that looks as before
    // redraws nothing, so a pass in which none changes takes one turn while
    // its time lasts, however many it looks at. Its refresh costs the same
    // either way, so a step takes two objects at most, however they look.
    QFETCH(bool, turns);
    constexpr int Objects = 200;
    constexpr int FirstTag = 7000;
    // Objects without their component would refresh themselves on a retry
    // timer, outside the engine's turns, and blur what the turns show.
    const LoadedComponent component;
    QVERIFY(component.loaded());
    PageShape moving = placedBy(FirstTag);
    if (turns)
        moving.objectSlot = &ScadaObjectLoadData_t::tagID_rotAng;
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(Objects, 0, QString(), moving);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    const QList<int> tags = placingTags(Objects, FirstTag, 1);
    QVERIFY(engine.scadaengine_createObjects());
    for (const ScadaObject *object : engine.objects())
        QVERIFY(object->objectAddSuccesful());
    QTimer *timer = heldTick(engine);
    QVERIFY(timer);
    QSignalSpy passes(&engine, &ScadaEngine::sceneUpdated);
    const auto placedAt = [&engine, turns](int v) {
        int count = 0;
        for (const ScadaObject *object : engine.objects())
            count += (turns ? qRound(object->rotation()) : object->scadaItemX()) == v ? 1 : 0;
        return count;
    };
    tick(timer); // the first tick: answers refresh the page no more
    QTRY_COMPARE(passes.count(), 1);
    QCOMPARE(placedAt(1), Objects);
    // The turns a tick's pass takes, all values at the value.
    const auto passTurns = [&](int value) {
        answer(tags, value);
        const int before = passes.count();
        const quint64 turns = vorn::core::TurnBudget::current().turnsEnded();
        tick(timer);
        if (!QTest::qWaitFor([&] { return passes.count() > before; }))
            return quint64(0);
        return vorn::core::TurnBudget::current().turnsEnded() - turns;
    };
    {
        const TimelessTurn timeless;
        const quint64 changed = passTurns(2);
        QCOMPARE(placedAt(2), Objects);
        const quint64 unchanged = passTurns(2);
        QVERIFY2(unchanged == 1 && changed > 8,
                 qPrintable(QStringLiteral("%1 and %2 turns").arg(unchanged).arg(changed)));
    }
    {
        // A turn of one step: the tick's step refreshes two objects.
        const OneStepPerTurn oneStep;
        answer(tags, 3);
        tickAndFirstTurn(timer);
        QCOMPARE(placedAt(3), 2);
        QTRY_COMPARE(placedAt(3), Objects);
    }
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

void TstPageEngine::oneRequestPerSteppedPass()
{
    // The objects that ask lie in different steps of the pass; still one
    // request leaves a pass, and the next pass brings the next one.
    const OneStepPerTurn oneStep;
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(8, 40);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(engine.scadaengine_createObjects());
    QTimer *timer = heldTick(engine);
    QVERIFY(timer);
    QSignalSpy passes(&engine, &ScadaEngine::sceneUpdated);
    QSignalSpy screens(&engine, &ScadaEngine::request_screen_change);
    QSignalSpy links(&engine, &ScadaEngine::request_weblink_open);
    QList<ScadaObject *> objects = engine.objects();
    objects[1]->setPendingScreenNumber(8);
    objects[5]->setPendingWebLink(QStringLiteral("http://plant.example/"));
    objects[6]->setPendingScreenNumber(9);

    tick(timer);
    QTRY_COMPARE(passes.count(), 1);
    QCOMPARE(screens.count(), 1);
    QCOMPARE(screens.at(0).at(0).toInt(), 8);
    QCOMPARE(links.count(), 0);
    // A tick during the pass: the pass that follows is a pass of its own.
    tick(timer);
    tick(timer);
    QTRY_COMPARE(passes.count(), 3);
    QCOMPARE(links.count(), 1);
    QCOMPARE(screens.count(), 2);
    QCOMPARE(screens.at(1).at(0).toInt(), 9);
    QCOMPARE(links.count(), 1);
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

void TstPageEngine::pageLeftBetweenSteps_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("firstStepTaken");
    QTest::addColumn<double>("value");
    // Each row's values are new to the page: none shows them before its tick.
    double value = 0;
    for (const bool taken : {true, false}) {
        const char *when = taken ? "after its first step" : "before its first step";
        QTest::addRow("paused %s", when) << QStringLiteral("pause") << taken << ++value;
        QTest::addRow("cleared %s", when) << QStringLiteral("clear") << taken << ++value;
        QTest::addRow("retired %s", when) << QStringLiteral("retire") << taken << ++value;
    }
}

void TstPageEngine::pageLeftBetweenSteps()
{
    // The page is left after the first step of a pass that asked for a screen
    // change: the pass goes no further, touches no item, and the request,
    // still waiting for the step's end, never leaves. Left between the tick
    // and its delayed first step, the pass touches nothing at all.
    QFETCH(QString, leave);
    QFETCH(bool, firstStepTaken);
    QFETCH(double, value);
    const OneStepPerTurn oneStep;
    constexpr int Texts = 100;
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    // Tags 80, 81, ... 899.
    QByteArray bytes = pageBytes(2, Texts, QStringLiteral("${8%1}"));
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(engine.scadaengine_createObjects());
    QTimer *timer = heldTick(engine);
    QVERIFY(timer);
    tick(timer); // answers refresh the page no more
    QSignalSpy passes(&engine, &ScadaEngine::sceneUpdated);
    QTRY_COMPARE(passes.count(), 1);
    passes.clear();
    QList<int> tags;
    for (int i = 0; i < Texts; ++i)
        tags.append(QStringLiteral("8%1").arg(i).toInt());
    answer(tags, value);
    const QString shown = QString::number(value);
    QSignalSpy screens(&engine, &ScadaEngine::request_screen_change);
    engine.objects().first()->setPendingScreenNumber(8);

    if (firstStepTaken)
        tickAndFirstTurn(timer);
    else
        tick(timer); // its first step waits behind a pass
    const int passedFirst = showing(engine, shown);
    QVERIFY(passedFirst < Texts);
    QCOMPARE(passedFirst > 0, firstStepTaken);
    if (leave == QLatin1String("pause"))
        engine.pause();
    else if (leave == QLatin1String("clear"))
        engine.clearAllObjects();
    else
        engine.retire();
    for (int turn = 0; turn < 2 * Texts; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(screens.count(), 0);
    QCOMPARE(passes.count(), 0);
    QCOMPARE(showing(engine, shown), leave == QLatin1String("clear") ? 0 : passedFirst);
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

namespace {
// A page of process objects and texts built while Qt's pixmap cache is far
// smaller than its items' pictures need; the cache's limit is put back after.
struct PageBuiltInATinyCache
{
    static constexpr int LimitKiB = 16;
    const int limitBefore = QPixmapCache::cacheLimit();
    ScadaScene scene{nullptr, nullptr, nullptr};
    ScadaEngine engine{&scene};
    std::unique_ptr<ScaFileData> data;

    static PageShape shape()
    {
        PageShape grid;
        grid.textGrid = true;
        return grid;
    }
    bool build(QByteArray bytes)
    {
        QPixmapCache::setCacheLimit(LimitKiB);
        data.reset(engine.scadaengine_readFile(&bytes));
        return data && engine.scadaengine_createObjects();
    }
    ~PageBuiltInATinyCache()
    {
        engine.clearAllObjects();
        if (data)
            data->deleteAllItemRecords();
        QPixmapCache::setCacheLimit(limitBefore);
    }
};
} // namespace

void TstPageEngine::itemPicturesFitThePixmapCache()
{
    // Every item of a page draws from its picture in Qt's pixmap cache; a page
    // whose pictures outgrow the cache would have them pushed out by each
    // other at every paint and drawn anew, unchanged items too.
    PageBuiltInATinyCache page;
    QVERIFY(page.build(pageBytes(20, 200, QStringLiteral("Pump %1 running"), page.shape())));
    ScadaScene &scene = page.scene;
    // What Qt's item cache holds of an item: its bounds in whole pixels, two
    // pixels of margin on each side, four bytes a pixel.
    qint64 bytesNeeded = 0;
    for (QGraphicsItem *item : scene.items()) {
        if (item->cacheMode() != QGraphicsItem::ItemCoordinateCache)
            continue;
        const QSize size = item->boundingRect().toAlignedRect().size() + QSize(4, 4);
        bytesNeeded += qint64(size.width()) * size.height() * 4;
    }
    QVERIFY(bytesNeeded > PageBuiltInATinyCache::LimitKiB * 1024);
    QVERIFY2(qint64(QPixmapCache::cacheLimit()) * 1024 >= bytesNeeded,
             qPrintable(QStringLiteral("limit %1 KiB, pictures %2 KiB")
                            .arg(QPixmapCache::cacheLimit())
                            .arg(bytesNeeded / 1024)));
}

namespace {
// A paint device that keeps which pictures were drawn on it: a picture Qt's
// item cache still holds is the same pixmap each paint, one drawn anew is not.
class PictureLog : public QPaintDevice
{
public:
    explicit PictureLog(const QSize &size)
        : m_size(size)
    {}
    ~PictureLog() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QSet<qint64> pictures() const { return m_engine.keys; }
    void clear() { m_engine.keys.clear(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine
    {
        Engine()
            : QPaintEngine(AllFeatures)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &pixmap, const QRectF &) override
        {
            keys.insert(pixmap.cacheKey());
        }
        Type type() const override { return User; }
        QSet<qint64> keys;
    };
    QSize m_size;
    mutable Engine m_engine;
};
} // namespace

void TstPageEngine::unchangedPageRepaintsFromItsPictures()
{
    // A page repainted while none of its items changed is drawn from the
    // pictures of its items kept since the last paint, however small Qt's
    // pixmap cache was when the page was built.
    constexpr int Texts = 200;
    PageBuiltInATinyCache page;
    QVERIFY(page.build(pageBytes(0, Texts, QStringLiteral("Pump %1 running"), page.shape())));
    ScadaScene &scene = page.scene;
    const QRectF area = scene.itemsBoundingRect();
    PictureLog log(area.size().toSize());
    const auto paint = [&] {
        log.clear();
        QPainter painter(&log);
        scene.render(&painter, QRectF(), area);
        return log.pictures();
    };
    const QSet<qint64> first = paint();
    QCOMPARE(first.size(), Texts); // one picture a text
    const QSet<qint64> second = paint();
    QCOMPARE(QSet<qint64>(second).subtract(first).size(), 0);
}

// Texts whose every number is at a limit of its type (as a hostile or broken
// page gives them) are built through the same steps: the build ends, and
// making the items' pictures draws what lies under them at the scale the view
// draws it, however small or large, thin or turned the texts come out.
void TstPageEngine::absurdTextsDrawTheirNeighboursAsTheViewDoes()
{
    ScaFileData page;
    for (const int v : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1, 0}) {
        auto *item = new TextItemLoadData_t;
        item->rootData = new RootScadaData;
        item->rootData->scadaItemType = SCADA_ITEM_TEXT;
        item->rootData->X = item->rootData->Y = item->rootData->W = item->rootData->H = v;
        item->rootData->Rot = item->rootData->ZVAL = item->rootData->GZVAL = v;
        item->ItemText = QStringLiteral("absurd {1}");
        item->TextPixelSize = item->Alignment = v;
        page.textItems.append(item);
    }
    QByteArray bytes = fileOf(page);
    QVERIFY(!bytes.isEmpty());

    ScadaScene scene(nullptr, nullptr, nullptr);
    QGraphicsView view(&scene);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *neighbour = new QGraphicsRectItem(-100, -100, 200, 200); // under the texts near the origin
    auto *drawn = new DrawnScales;
    neighbour->setGraphicsEffect(drawn);
    scene.addItem(neighbour); // the scene's: cleared with the page
    ScadaEngine engine(&scene);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    const auto cleared = qScopeGuard([&] {
        engine.clearAllObjects();
        data->deleteAllItemRecords();
    });
    QVERIFY(engine.scadaengine_createObjects());
    QTRY_VERIFY(drawn->largest > 0); // the view's paint drew it
    const QString scales = QStringLiteral("%1 to %2").arg(drawn->smallest).arg(drawn->largest);
    QVERIFY2(qFuzzyCompare(drawn->smallest, 1.0) && qFuzzyCompare(drawn->largest, 1.0), qPrintable(scales));
}

#include "tst_pageengine.moc"

// A picture larger than the pixmap cache can ever hold is thrown away as soon
// as it is made: the build makes no such picture ahead of the first paint,
// which for an item out of view would take its memory for nothing.
void TstPageEngine::pictureTooLargeToKeepNotMadeAhead()
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    QGraphicsView view(&scene);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Far out of view, its picture past the most the cache may hold.
    const int side = int(std::ceil(std::sqrt((ItemCacheBudget::MaxLimitKb + 1024.) * 1024 / 4)));
    auto *huge = new CountedPicture(0);
    huge->setRect(100000, 100000, side, side);
    scene.addItem(huge); // the scene's: cleared with the page
    auto *small = new CountedPicture(0);
    scene.addItem(small);
    ScadaEngine engine(&scene);
    QByteArray bytes = pageBytes(1, 0, QString());
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    QVERIFY(data);
    const auto cleared = qScopeGuard([&] {
        engine.clearAllObjects();
        data->deleteAllItemRecords();
    });
    QVERIFY(engine.scadaengine_createObjects());
    QCOMPARE(small->drawn, 1);
    QCOMPARE(huge->drawn, 0);
}
