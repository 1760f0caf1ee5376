#include "scadaengine.h"
#include "itemcachebudget.h"

#include "itempictures.h"
#include "layermanager.h"
#include "pageitembuilders.h"
#include "pageitemfactory.h"
#include "scadascene.h"
#include "scadaview.h"

#include "core/comm.h"
#include "core/commandqueueitem.h"
#include "core/coreapp.h"
#include "items/noticeiconlabel.h"
#include "items/scadaobject.h"
#include "projectfiles/pageitemkinds.h"
#include "projectfiles/scafileprocessor.h"
#include "texts/dbquerytextitem.h"
#include "texts/imageitem.h"
#include "texts/textitem.h"
#include "texts/webframeitem.h"
#include "widgets/kit/nestedloop.h"

#include "QorvexApi/slicing/workslicer.h"

#include <QDebug>
#include <QGraphicsView>
#include <QPointer>
#include <QTimer>

#include <limits>
#include <optional>
#include <utility>

namespace {

// Keeps the views of a scene from painting while the page is built: the event
// loop runs every few items, and painting the page half-built each time draws
// most items twice (their caches drop again on the first refresh). The views
// paint the whole page once the build ends or is abandoned.
class ViewPaintHold
{
public:
    explicit ViewPaintHold(QGraphicsScene *scene)
    {
        for (QGraphicsView *view : scene->views()) {
            QWidget *viewport = view->viewport();
            if (viewport && viewport->updatesEnabled()) {
                viewport->setUpdatesEnabled(false);
                m_held.append(viewport);
            }
        }
    }
    ~ViewPaintHold()
    {
        for (const QPointer<QWidget> &viewport : qAsConst(m_held)) {
            if (viewport)
                viewport->setUpdatesEnabled(true);
        }
    }
    ViewPaintHold(const ViewPaintHold &) = delete;
    ViewPaintHold &operator=(const ViewPaintHold &) = delete;

private:
    QList<QPointer<QWidget>> m_held;
};

} // namespace

namespace {

// What refreshing an item costs, in units of a quarter of a text shown anew:
// a step takes items worth StepWork, well under a millisecond of a large
// page's pass. A text shown anew is laid out and, in the paint after the
// turn, redrawn into its cached picture; a text whose tags did not change
// costs its tag reads alone and is not painted.
constexpr int ShownTextWork = 8;
constexpr int UnchangedTextWork = 1;
// A process object redrawn lays out its label and redraws its cached picture;
// one that looks as before costs about what a text shown anew costs.
constexpr int ObjectWork = 64;
constexpr int UnchangedObjectWork = 8;
constexpr int PlugInWork = 64;
constexpr int StepWork = 256;
// An object's refresh (tag reads, alarm look-ups, macro, tooltip) costs the
// same whether it repaints or not: a step takes few, however they look.
constexpr int StepObjects = 2;
// What a turn takes at most: items whose paint, in the next pass of the event
// loop, redraws that much (in the units above; an item that looks as before
// redraws nothing), and a share of the turn's budget of thread CPU time for
// the refresh itself. The paint costs several times the refresh of what it
// redraws; items that look as before cost their refresh alone, which the
// time bounds, so a pass in which few values change takes few turns and paints.
constexpr int TurnPaint = 1024;
constexpr int TurnRefreshShare = 2; // half the budget: 4 ms of the usual 8

// What a process object shows, as far as its refresh may change it: label,
// picture, place, size, rotation, alarm badge (the blink's icon of the
// second) and a schedule clock's face. When none of it changed, the refresh
// asked for no paint. An object that shows a loading, refused or lost state
// is painted at every refresh.
struct ObjectLook
{
    explicit ObjectLook(const ScadaObject &object)
        : label(object.labelText())
        , badge(object.badge() ? object.badge()->noticeIcon() : QString())
        , image(object.getImageIndex())
        , face(object.faceShown())
        , pos(object.pos())
        , bounds(object.boundingRect())
        , rotation(object.rotation())
        , alarmed(object.getIsAlarmed())
        , repainted(object.isLoading() || object.isNotAllowed() ||
                    (object.isDeviceLost() && object.isStale()))
    {}
    bool sameAs(const ObjectLook &o) const
    {
        return !repainted && !o.repainted && label == o.label && badge == o.badge && image == o.image &&
               face == o.face && pos == o.pos && bounds == o.bounds && rotation == o.rotation &&
               alarmed == o.alarmed;
    }
    QString label;
    QString badge; // the blink's icon of the second, none when off or gone
    int image;
    int face;
    QPointF pos;
    QRectF bounds;
    qreal rotation;
    bool alarmed;
    bool repainted;
};

} // namespace

ScadaEngine::ScadaEngine(ScadaScene *scene)
    : m_timer(new QTimer(this))
    , m_scene(scene)
    , m_pass(new vorn::core::WorkSlicer(
          "page refresh", [this] { return refreshStep(); }, this))
{
    // How this library builds its own kinds is registered once, before the first build.
    static const bool buildersRegistered = (registerPageItemBuilders(), true);
    Q_UNUSED(buildersRegistered)
    m_timer->setInterval(UpdateIntervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_untilAnswered)
            m_awaitingValues = false;
        refreshInSteps(Start::AfterPass);
    });
}

ScadaEngine::~ScadaEngine()
{
    // The protocol client only points to queued requests.
    if (m_comm) {
        for (CommandQueueItem *item : qAsConst(m_requests))
            m_comm->removeCommand(item);
    }
    qDeleteAll(m_requests);
}

ScaFileData *ScadaEngine::scadaengine_readFile(QByteArray *bytes)
{
    m_fileData = bytes ? ScaFileProcessor::loadFileData(*bytes) : nullptr;
    if (m_scene && m_fileData)
        m_scene->getLayerManager()->setLayerData(m_fileData->layers);
    return m_fileData;
}

int ScadaEngine::eventCadence(const ScaFileData &data)
{
    const int s = data.scadaObjects.size() + data.textItems.size() + data.scheduleItems.size() +
                  data.chartItems.size() + data.dbqTextItems.size();
    return s / 7 + 1;
}

void ScadaEngine::place(QGraphicsItem *item, int x, int y)
{
    item->setPos(x, y);
    m_scene->addItem(item);
}

bool ScadaEngine::afterCreated(ScadaEngine *engine, quint64 serial)
{
    // Let the window breathe while a large page is built: at the page's own
    // cadence, and whenever the turn's time is spent, so no stretch of the
    // build holds the thread long however costly its items. What runs here
    // may clear the items, leave or reopen the page, or unload every page.
    const bool cadence = ++engine->m_created % engine->m_cadence == 0;
    if (!cadence && vorn::core::TurnBudget::current().hasTime())
        return true;
    return yieldToLoop(engine, serial);
}

bool ScadaEngine::yieldToLoop(ScadaEngine *engine, quint64 serial)
{
    QPointer<ScadaEngine> alive(engine);
    if (!NestedLoop::yield(engine))
        return false;
    return alive->m_buildSerial == serial;
}

bool ScadaEngine::scadaengine_createObjects()
{
    // Items still standing (a popup shown again, a page rebuilt while cached)
    // are dropped first, so each item exists once.
    if (!m_objects.isEmpty() || !m_texts.isEmpty() || !m_dbqTexts.isEmpty() || !m_images.isEmpty() ||
        !m_webFrames.isEmpty() || !m_plugInItems.isEmpty())
        clearAllObjects();
    m_objects.clear();
    if (m_retired)
        return false;
    if (!m_fileData || !m_scene)
        return true; // nothing to build
    const quint64 serial = ++m_buildSerial;
    m_runningBuild = serial;
    m_timer->stop();
    m_cadence = eventCadence(*m_fileData);
    m_created = 0;
    // Items read their tags as they are built and in the first pass: whether
    // any met a tag without a value yet (another page read meanwhile may
    // count too: its first answers then refresh this one once more).
    const quint64 missingBefore = Comm::instance()->noValueReads();
    {
        // The views paint the page once its items show their first values
        // from pictures already drawn: a first pass and a first paint of a
        // large page at once would each hold the thread far longer than a turn.
        const ViewPaintHold hold(m_scene);
        if (!buildItems(m_fileData, serial) || !firstPassInSteps(serial) || !drawPicturesInSteps(serial)) {
            // Abandoned: whoever abandoned it cleared the items or built them
            // anew; this engine and its page may be gone.
            return false;
        }
    }
    m_runningBuild = 0;
    m_untilAnswered = Comm::instance()->noValueReads() != missingBefore;
    m_timer->start(UpdateIntervalMs);
    if (std::exchange(m_answeredWhileBuilding, false))
        onTagValuesReceived();
    emit objectsReady();
    return true;
}

bool ScadaEngine::buildItems(ScaFileData *data, quint64 serial)
{
    return forEachPageItemKind([&](auto kind) {
        using Rec = typename decltype(kind)::Record;
        const PageItemBuilder<Rec> &build = pageItemBuilder<Rec>();
        if (!build)
            return true;
        for (Rec *record : qAsConst(data->*kind.list)) {
            const BuiltPageItem built = build(*this, record);
            if (!built.item)
                continue;
            place(built.item, built.at.x(), built.at.y());
            keep(built.item);
            if (!afterCreated(this, serial))
                return false;
        }
        return true;
    });
}

bool ScadaEngine::firstPassInSteps(quint64 serial)
{
    ItemCacheBudget::makeRoomFor(*m_scene);
    // The first pass queues the page's tags for the next polling run; their
    // answers refresh the page when they come instead of at the next tick.
    connect(Comm::instance(), &Comm::tagValuesReceived, this, &ScadaEngine::onTagValuesReceived,
            Qt::UniqueConnection);
    m_awaitingValues = true;
    m_answeredWhileBuilding = false;
    cancelPass();
    beginPass();
    for (;;) {
        int work = StepWork;
        int paint = 0;
        if (!refreshItems(work, StepObjects, paint))
            return true;
        if (!vorn::core::TurnBudget::current().hasTime() && !yieldToLoop(this, serial))
            return false;
    }
}

bool ScadaEngine::drawPicturesInSteps(quint64 serial)
{
    ItemPictures pictures(*m_scene);
    while (pictures.drawNext()) {
        if (!vorn::core::TurnBudget::current().hasTime() && !yieldToLoop(this, serial))
            return false;
    }
    return true;
}

void ScadaEngine::keep(QGraphicsItem *item)
{
    // Each list is refreshed or handed out in its own way.
    if (auto *object = dynamic_cast<ScadaObject *>(item))
        m_objects.append(object);
    else if (auto *text = dynamic_cast<TextItem *>(item))
        m_texts.append(text);
    else if (auto *dbqText = dynamic_cast<DbQueryTextItem *>(item))
        m_dbqTexts.append(dbqText);
    else if (auto *image = dynamic_cast<ImageItem *>(item))
        m_images.append(image);
    else if (auto *frame = dynamic_cast<WebFrameItem *>(item))
        m_webFrames.append(frame);
    else
        m_plugInItems.append(item);
}

void ScadaEngine::scadaengine_updatescene()
{
    if (m_busy || isBuilding() || m_retired)
        return;
    // A pass going on in steps is done with at once.
    cancelPass();
    beginPass();
    for (;;) {
        int work = std::numeric_limits<int>::max();
        int paint = 0;
        if (!refreshItems(work, std::numeric_limits<int>::max(), paint))
            break;
    }
}

void ScadaEngine::refreshInSteps(Start start)
{
    if (m_busy || isBuilding() || m_retired)
        return;
    // A tick or an answer that finds a pass under way starts the next one as
    // soon as it ends: the items it has passed read the newest values then,
    // and a slow pass does not stretch the refresh period to whole ticks.
    if (m_passPart != PassPart::Done) {
        m_passAgain = true;
        return;
    }
    beginPass();
    // A tick fires among other timers (the poll's answers may be taken in the
    // same pass): its first turn waits for a pass of its own.
    if (start == Start::AfterPass)
        m_pass->runAfterPass();
    else
        m_pass->run();
}

bool ScadaEngine::refreshStep()
{
    const quint64 turn = vorn::core::TurnBudget::current().turnsEnded();
    if (turn != m_passTurn) {
        m_passTurn = turn;
        m_turnPaint = 0;
        m_turnStartMs = vorn::core::WorkSlicer::threadCpuMs();
    }
    int work = StepWork;
    bool more = refreshItems(work, StepObjects, m_turnPaint);
    if (!more && std::exchange(m_passAgain, false) && !m_busy && !m_retired) {
        beginPass();
        more = true;
    }
    // The time bound follows the thread's budget: none to speak of for a
    // thread whose turns take a single step, none at all for one whose turns
    // have time without end.
    const double turnMs = double(vorn::core::TurnBudget::current().budgetMs()) / TurnRefreshShare;
    // The next turn waits until the pass that paints this one's changes is
    // over, so that pass holds the thread for the paint alone.
    if (more && (m_turnPaint >= TurnPaint || vorn::core::WorkSlicer::threadCpuMs() - m_turnStartMs >= turnMs))
        m_pass->endTurnAndPass();
    return more;
}

void ScadaEngine::beginPass()
{
    m_passPart = PassPart::Objects;
    m_passNext = 0;
    m_passAgain = false;
    // Its first step reads the table as it is then.
    m_momentDue = true;
}

void ScadaEngine::cancelPass()
{
    m_pass->cancel();
    m_passPart = PassPart::Done;
    m_passNext = 0;
    m_passAgain = false;
    closeMoment();
}

void ScadaEngine::closeMoment()
{
    if (m_scene)
        m_scene->closeTagMoment();
    m_momentDue = false;
}

void ScadaEngine::handOnRequest(std::function<void()> emitRequest)
{
    if (!vorn::core::TurnBudget::current().inStep()) {
        emitRequest();
        return;
    }
    // Asked in a step, it leaves once the step is over (what it opens may let
    // the event loop in), and only while the page is still shown: a page left
    // or retired meanwhile asks for nothing.
    QMetaObject::invokeMethod(
        this,
        [this, emitRequest = std::move(emitRequest)] {
            if (!m_retired && m_timer->isActive())
                emitRequest();
        },
        Qt::QueuedConnection);
}

bool ScadaEngine::refreshItems(int &work, int objects, int &paint)
{
    // Every item of a pass reads the tag table as it was at the pass's first
    // step, so one tag shows one value all over the page, whatever frames go
    // in between the steps; the items a pass has not reached yet show the last
    // pass's until it does.
    if (m_busy || m_retired)
        m_passPart = PassPart::Done;
    if (m_passPart == PassPart::Done)
        return false;
    // What the pass sets off (a screen change, a web link, its end) leaves once
    // the reading is over: it is no item of the pass and reads the table as it is.
    std::function<void()> request;
    bool ended = false;
    std::optional<TagValueTable::Reading> reading;
    if (m_scene) {
        const TagValueTable &table = Comm::instance()->tagTable();
        TagValueTable::Moment &moment = m_scene->tagMoment(table);
        if (std::exchange(m_momentDue, false) || !moment.isOpen())
            moment.open();
        reading.emplace(table, moment);
    }
    while (work > 0 && objects-- > 0 && m_passPart == PassPart::Objects) {
        if (m_passNext >= m_objects.size()) {
            m_passPart = PassPart::PlugIns;
            m_passNext = 0;
            break;
        }
        ScadaObject *object = m_objects.at(m_passNext++);
        const ObjectLook before(*object);
        object->scadaobj_update();
        if (before.sameAs(ObjectLook(*object))) {
            work -= UnchangedObjectWork;
        } else {
            work -= ObjectWork;
            paint += ObjectWork;
        }
        // At most one screen change or web link a pass; the objects after
        // the one that asked are not refreshed in this pass.
        if (const int screen = object->pendingScreenNumber()) {
            object->setPendingScreenNumber(0);
            request = [this, screen] {
                emit request_screen_change(screen);
            };
            m_passPart = PassPart::PlugIns;
            m_passNext = 0;
            break;
        }
        const QString link = object->pendingWebLink();
        if (!link.isNull()) {
            object->setPendingWebLink(QString());
            request = [this, link] {
                emit request_weblink_open(link);
            };
            m_passPart = PassPart::PlugIns;
            m_passNext = 0;
            break;
        }
    }
    while (work > 0 && m_passPart == PassPart::PlugIns) {
        if (m_passNext >= m_plugInItems.size()) {
            m_passPart = PassPart::Texts;
            m_passNext = 0;
            break;
        }
        work -= PlugInWork;
        paint += PlugInWork;
        updatePlugInItem(m_plugInItems.at(m_passNext++));
    }
    while (work > 0 && m_passPart == PassPart::Texts) {
        if (m_passNext >= m_texts.size()) {
            m_passPart = PassPart::Done;
            m_passNext = 0;
            ended = true;
            break;
        }
        if (m_texts.at(m_passNext++)->object_update()) {
            work -= ShownTextWork;
            paint += ShownTextWork;
        } else {
            work -= UnchangedTextWork;
        }
    }
    reading.reset();
    if (request)
        handOnRequest(std::move(request));
    if (ended)
        vorn::core::TurnBudget::outsideSteps(this, [this] { emit sceneUpdated(); });
    return m_passPart != PassPart::Done;
}

void ScadaEngine::onTagValuesReceived()
{
    if (m_awaitingValues && isBuilding())
        m_answeredWhileBuilding = true;
    if (!m_awaitingValues || m_refreshQueued || !m_timer->isActive())
        return;
    m_untilAnswered = false; // the next tick ends the wait
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshQueued = false;
            if (m_timer->isActive()) {
                refreshInSteps();
                // A mark in the log for measuring how long the program takes to start,
                // written once the values are painted.
                static bool firstShown = false;
                if (!std::exchange(firstShown, true)) {
                    for (QGraphicsView *view : m_scene->views()) {
                        if (auto *page = qobject_cast<ScadaView *>(view))
                            page->logAfterNextPaint("First live values shown on a page");
                    }
                }
            }
        },
        Qt::QueuedConnection);
}

void ScadaEngine::abandonBuild()
{
    // Stops at its next look; its items stay until they are cleared.
    ++m_buildSerial;
    m_runningBuild = 0;
}

void ScadaEngine::clearAllObjects()
{
    m_busy = true;
    forgetObjects();
    if (m_scene)
        m_scene->clear();
    m_busy = false;
}

void ScadaEngine::forgetObjects()
{
    const bool busy = std::exchange(m_busy, true);
    // A build running below this call stops at its next look.
    ++m_buildSerial;
    m_runningBuild = 0;
    m_timer->stop();
    cancelPass();
    if (m_scene)
        m_scene->getLayerManager()->removeAllItemRows();
    m_objects.clear();
    m_texts.clear();
    m_dbqTexts.clear();
    m_images.clear();
    m_webFrames.clear();
    m_plugInItems.clear();
    m_busy = busy;
}

void ScadaEngine::pause()
{
    m_timer->stop();
    cancelPass();
    for (QGraphicsItem *item : qAsConst(m_plugInItems))
        setPlugInItemShown(item, false);
}

void ScadaEngine::resume()
{
    if (m_retired)
        return;
    for (QGraphicsItem *item : qAsConst(m_plugInItems))
        setPlugInItemShown(item, true);
    // A page whose build did not finish has nothing to refresh yet.
    if (!isBuilding()) {
        // A page shown again answers at once until its next tick; one just
        // built keeps waiting for its first values, if it waits for them.
        m_awaitingValues = true;
        m_timer->start(UpdateIntervalMs);
    }
}

void ScadaEngine::retire()
{
    m_retired = true;
    // A build running below this call stops at its next look.
    ++m_buildSerial;
    m_runningBuild = 0;
    pause();
    // The page may live on until no dialog runs from it, past the load of
    // the next project's components.
    for (ScadaObject *object : qAsConst(m_objects))
        object->retire();
    for (DbQueryTextItem *text : qAsConst(m_dbqTexts))
        text->retire();
}

bool ScadaEngine::isRunning() const
{
    return m_timer->isActive();
}

void ScadaEngine::queueComponentDataRequest(ScadaObject *object, const QString &uid)
{
    const QString name = QStringLiteral("req_comx_file_") + uid;
    Comm *comm = Comm::instance();
    m_comm = comm;
    for (const FileReceiveSlot &slot : comm->fileReceiveBuffer()) {
        if (slot.fileName == name)
            return; // already on its way
    }
    qDebug().noquote() << name;
    auto *item = new CommandQueueItem;
    item->transactionNo = CoreApp::getRandomNumber();
    item->type = CMD_COMPONENT_PACKAGE;
    item->object = object;
    m_requests.append(item);
    comm->appendCommand(item);
    comm->requestFile(item->transactionNo, name);
}
