#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QGraphicsItem;
class Comm;
class QTimer;
struct CommandQueueItem;
class ScaFileData;
class ScadaScene;
class ScadaObject;
class TextItem;
namespace vorn {
namespace core {
class WorkSlicer;
}
} // namespace vorn
class DbQueryTextItem;
class ImageItem;
class WebFrameItem;

// The runner of one page: reads the page file, builds the page items in the
// scene and refreshes them every 500 ms while the page is shown. Process
// objects ask for screen changes and web links; the engine hands at most one
// per pass on as a signal.
class ScadaEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr int UpdateIntervalMs = 500;

    explicit ScadaEngine(ScadaScene *scene);
    ~ScadaEngine() override;

    ScaFileData *scadaengine_readFile(QByteArray *bytes);
    ScaFileData *fileData() const { return m_fileData; }
    // Builds the page's items. Returns false when the build was abandoned:
    // the items were cleared, another build started or the engine was
    // deleted while the event loop ran; the caller must then not touch the
    // page, which may be gone.
    bool scadaengine_createObjects();
    bool isBuilding() const { return m_buildSerial != 0 && m_runningBuild == m_buildSerial; }
    // A build running below this call stops at its next look.
    void abandonBuild();
    void clearAllObjects();
    // Lets go of the items, leaving them in the scene for whoever deletes
    // them: a retired page's teardown deletes them a share at a time.
    void forgetObjects();
    void pause();
    void resume();
    // The page has left the store (an unload, a new project): whatever still
    // holds the engine, it never builds, refreshes or runs its timer again,
    // since what its items point to (components, tags) may be gone.
    void retire();
    bool isRetired() const { return m_retired; }
    bool isRunning() const;
    void queueComponentDataRequest(ScadaObject *object, const QString &uid);

    ScadaScene *scene() const { return m_scene; }
    const QList<ScadaObject *> &objects() const { return m_objects; }
    const QList<TextItem *> &textItems() const { return m_texts; }
    const QList<DbQueryTextItem *> &dbQueryTextItems() const { return m_dbqTexts; }
    const QList<ImageItem *> &imageItems() const { return m_images; }
    const QList<WebFrameItem *> &webFrameItems() const { return m_webFrames; }
    // Charts, tables and gauges, once their kinds exist.
    const QList<QGraphicsItem *> &plugInItems() const { return m_plugInItems; }

    // Items created after which the event loop runs once while a page is built.
    static int eventCadence(const ScaFileData &data);
    // Whether a chart record is drawn with Qt Charts rather than as a real-time chart.
    static bool isQtChart(int chartType, int chartViewType) { return chartType != 0 && chartViewType != 1; }

    // Where a pass in steps begins: in this call, or behind a whole pass of
    // the event loop.
    enum class Start
    {
        Now,
        AfterPass
    };

signals:
    void request_screen_change(int screen);
    void request_weblink_open(const QString &link);
    void objectsReady();
    // A pass has brought the page's items up to the tag table as it was when
    // the pass began.
    void sceneUpdated();

public slots:
    // One whole pass, at once.
    void scadaengine_updatescene();
    // One pass in steps of the thread's turn, so that input and painting go
    // on between them; asked while a pass is under way, the next pass follows
    // as soon as that one ends.
    void refreshInSteps(Start start = Start::Now);

private slots:
    void onTagValuesReceived();

private:
    // A pass goes through the objects, then the plug-in items, then the texts.
    enum class PassPart
    {
        Objects,
        PlugIns,
        Texts,
        Done
    };
    // Refreshes items of the pass under way worth up to `work` units (a
    // text shown anew is eight), less what they took, and at most `objects`
    // process objects; false when the pass is over. What the items refreshed
    // redraw in the next paint, in the same units, is added to `paint`.
    bool refreshItems(int &work, int objects, int &paint);
    // One step of a pass in turns; a turn takes items whose paint redraws a
    // bounded amount, in a bounded time.
    bool refreshStep();
    void beginPass();
    void cancelPass();
    // Stops keeping the tag table's moment for the page (not refreshed now).
    void closeMoment();
    // Emits a screen change or web link that a pass asked for.
    void handOnRequest(std::function<void()> emitRequest);
    void place(QGraphicsItem *item, int x, int y);
    // Lets the event loop run every few items; false when the build was
    // abandoned meanwhile (this engine may be gone: touch nothing then).
    static bool afterCreated(ScadaEngine *engine, quint64 serial);
    // Lets the event loop run once; false as above.
    static bool yieldToLoop(ScadaEngine *engine, quint64 serial);
    // The built page's first pass, and the pictures its items draw from, made
    // before the page is first painted, letting the event loop run whenever
    // the turn's time is spent; false as above.
    bool firstPassInSteps(quint64 serial);
    bool drawPicturesInSteps(quint64 serial);
    bool buildItems(ScaFileData *data, quint64 serial);
    // Puts a built item into the list its refreshes go by.
    void keep(QGraphicsItem *item);

    QTimer *m_timer;
    ScaFileData *m_fileData = nullptr;
    ScadaScene *m_scene;
    QList<ScadaObject *> m_objects;
    QList<TextItem *> m_texts;
    QList<DbQueryTextItem *> m_dbqTexts;
    QList<ImageItem *> m_images;
    QList<WebFrameItem *> m_webFrames;
    QList<QGraphicsItem *> m_plugInItems;
    // Component requests made by this engine; deleted with it.
    QList<CommandQueueItem *> m_requests;
    QPointer<Comm> m_comm; // where they were queued
    bool m_busy = false;
    // Answers refresh the page at once, from the page being shown until the
    // first tick; a page whose build or first pass met tags without values
    // keeps that past ticks until a tag-state frame comes (its request leaves
    // at the next polling run, up to a poll period later).
    bool m_awaitingValues = false;
    bool m_untilAnswered = false;
    bool m_refreshQueued = false;
    // Answers came while the page's first pass and pictures were made, its
    // timer not yet running: they are shown once the build is over.
    bool m_answeredWhileBuilding = false;
    int m_created = 0; // items created in the current build
    int m_cadence = 1;
    // Every build and every clearing draws a new number; a build that finds
    // another number after the event loop ran has been abandoned.
    quint64 m_buildSerial = 0;
    quint64 m_runningBuild = 0;
    bool m_retired = false;
    vorn::core::WorkSlicer *m_pass;
    PassPart m_passPart = PassPart::Done;
    int m_passNext = 0;       // the next item of the part
    bool m_passAgain = false; // a tick or an answer came during the pass
    quint64 m_passTurn = 0;   // the turn of the last step, and what its paint redraws
    int m_turnPaint = 0;
    double m_turnStartMs = 0;
    bool m_momentDue = false; // the pass's first step reopens the page's moment
};
