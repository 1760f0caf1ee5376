// The page runtime at plant size, screen included, each against a floor of
// plain Qt classes measured in the same run:
// - one refresh cycle of the plant-size "Areas/Live values" page as the
//   client shows it (answers handled, page refreshed, page view repainted)
//   against a bare decode of the same answers setting the changed texts on
//   plain QGraphicsSimpleTextItems, with all and with 10 % of the values
//   changing;
// - opening the 2,000-value page against reading its file and creating as
//   many plain graphics items;
// - resident memory over 1,000 page switches among 20 pages;
// - idle seconds of the demo overview and of "Areas/Live values" as the
//   client shows them, values coming as the simulated server sends them,
//   against plain simple text items showing the same texts and a plain strip
//   moved as often, in a plain view of the same size and scale; and, in runs
//   of their own, the longest the GUI thread held input meanwhile.
// Times are the thread's CPU time, so other programs on the machine do not
// count, except where painting or work of other threads may count (refresh
// and idle pages): there the whole process's.
#include "charts/chartpageitems.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"
#include "pages/scadaengine.h"
#include "pages/scadascene.h"
#include "pages/scadaview.h"
#include "pages/texts/expressionworker.h"
#include "pages/texts/scrolltext.h"
#include "pages/texts/tagtext.h"
#include "pages/texts/textitem.h"

#include "bench/support/baredecode.h"
#include "bench/support/mediantimereporter.h"
#include "bench/support/plantfixture.h"
#include "bench/support/processmeters.h"
#include "clientpage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QJSEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using tvbench::processCpuSeconds;
using tvbench::residentKiB;
using tvbench::threadCpuSeconds;

// A view that counts its paints, so each run can check the screen was drawn.
class CountingView : public QGraphicsView
{
public:
    using QGraphicsView::QGraphicsView;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QGraphicsView::paintEvent(event);
    }
};

// Lets the scene hand its changes to the view and the view paint them.
void flushScreen()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

const tvbench::ValueGrid grid;

// Finds the longest the GUI thread held input: a zero timer fires once in
// every pass of the event loop, so the thread CPU time between two of its
// firings is what one pass did while input waited (a refresh step, a paint,
// a poll's answers, whatever ran in that pass). It keeps the loop spinning,
// so runs that use it are not timed.
class HoldProbe
{
public:
    HoldProbe()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = threadCpuSeconds();
            if (m_last >= 0)
                longestMs = std::max(longestMs, (now - m_last) * 1000);
            m_last = now;
        });
        m_timer.start(0);
    }
    double longestMs = 0;

private:
    QTimer m_timer;
    double m_last = -1;
};

struct Fixture
{
    QTemporaryDir dir;
    QString pagePath;
    QList<int> ids;
    // Two sets of answers per share of changing values: the base values and
    // the same with that share changed; runs alternate between them.
    std::map<int, std::pair<QList<QByteArray>, QList<QByteArray>>> answers;
    tvbench::BareTagStateDecoder bare;
    Comm *comm = nullptr;
    // Pages kept to the end, so that no later figure takes memory they would give back.
    std::unique_ptr<QTabWidget> keptTabs;
    std::vector<std::shared_ptr<void>> keptPages;
};
Fixture *g = nullptr;

const std::pair<QList<QByteArray>, QList<QByteArray>> &answersFor(int percent)
{
    auto &slot = g->answers[percent];
    if (slot.first.isEmpty()) {
        const int changing = grid.count * percent / 100;
        slot.first = tvbench::answerFrames(
            g->ids, [](int id) { return 1000.25 + id; }, 1);
        slot.second = tvbench::answerFrames(
            g->ids, [changing](int id) { return id < changing ? 2000.5 + id : 1000.25 + id; }, 2);
    }
    return slot;
}

constexpr int IdleMs = 4000;
constexpr int PollMs = 500;
const QSize idleViewSize(1280, 800);
constexpr int OverviewPageId = 1;

tvbench::ClientProject *projectFor(bool large)
{
    static std::unique_ptr<tvbench::ClientProject> projects[2];
    auto &slot = projects[large ? 1 : 0];
    if (!slot) {
        slot = std::make_unique<tvbench::ClientProject>();
        QString error;
        if (!slot->write(QStringLiteral("admin"), large, &error)) {
            fprintf(stderr, "project not written: %s\n", qPrintable(error));
            slot.reset();
        }
    }
    return slot.get();
}

// A page's file as the floors read it, and the tag ids the page uses.
std::unique_ptr<ScaFileData> readPageFile(const tvbench::ClientProject &project, int pageId,
                                          QList<int> *ids = nullptr)
{
    for (const PageRecord &record : ProjectSettingsFile::readPageRecords(project.folder())) {
        if (record.header.pageID != pageId)
            continue;
        if (ids)
            *ids = record.tagIdsInUse;
        QByteArray bytes = tvbench::readAll(project.folder() + record.header.relativePath);
        return std::unique_ptr<ScaFileData>(ScadaEngine(nullptr).scadaengine_readFile(&bytes));
    }
    return nullptr;
}

// What the floor of a page takes from the page as the client showed it.
struct ShownPage
{
    QTransform transform;
    QRectF sceneRect;
    QSize viewSize;
    int stripHeight = 0;
};
ShownPage shownPage(const tvbench::ClientPage &page)
{
    return ShownPage{page.view()->transform(), page.view()->sceneRect(), page.view()->size(),
                     page.strip() ? page.strip()->height() : 0};
}
std::map<int, ShownPage> shownPages;

// How the client's view showed the page of that key; null, the run skipped, when the
// client's page has not run first.
const ShownPage *clientPageShown(benchmark::State &state, const tvbench::ClientProject *project, int key)
{
    const auto shown = shownPages.find(key);
    if (project && shown != shownPages.end())
        return &shown->second;
    state.SkipWithError("the client's page ran first");
    return nullptr;
}

// The floor's page: the page's file as plain items, in a plain view of the settings
// and scale the client's view showed it with; null, the run skipped, when the file
// cannot be read.
std::unique_ptr<tvbench::PlainPage> plainFloorPage(benchmark::State &state,
                                                   const tvbench::ClientProject &project,
                                                   const ShownPage &shown, int pageId,
                                                   QList<int> *ids = nullptr)
{
    std::unique_ptr<ScaFileData> data = readPageFile(project, pageId, ids);
    if (!data) {
        state.SkipWithError("page not read");
        return nullptr;
    }
    QGraphicsView like;
    like.setTransform(shown.transform);
    like.setSceneRect(shown.sceneRect);
    like.resize(shown.viewSize);
    auto floor = std::make_unique<tvbench::PlainPage>(*data, like);
    data->deleteAllItemRecords();
    return floor;
}
// Pixels of the view and its strip painted per second by the last run of each variant.
std::map<std::string, double> idlePixelsPerSecond;
// The longest pass of the GUI thread's event loop in the hold runs of each variant, ms of thread CPU time.
std::map<std::string, double> idleLongestMs;

// Refresh of the plant-size "Areas/Live values" page (2,000 values with the
// plant's own text templates, 200 process objects) as the client shows it:
// opened through the page store into the page view, the runs driving the
// engine's passes. Answers alternate between two sets, the second with the
// given share of the values changed; every run must have painted.
struct RefreshAnswers
{
    QList<QByteArray> base;
    QList<QByteArray> changed;
};

RefreshAnswers refreshAnswers(const QList<int> &ids, int percent)
{
    // The changing share is spread evenly over the page's tags: the first
    // tags of the page are also those of its process objects, which a share
    // taken from the front would nearly all change.
    QSet<int> changes;
    for (int i = 0; i < ids.size(); ++i) {
        if (i * percent / 100 != (i + 1) * percent / 100)
            changes.insert(ids[i]);
    }
    return RefreshAnswers{
        tvbench::answerFrames(
            ids, [](int id) { return 40.25 + id % 50; }, 1),
        tvbench::answerFrames(
            ids, [&changes](int id) { return changes.contains(id) ? 60.5 + id % 30 : 40.25 + id % 50; }, 2)};
}

void BM_RefreshCycle(benchmark::State &state)
{
    tvbench::ClientProject *project = projectFor(true);
    if (!project) {
        state.SkipWithError("no project");
        return;
    }
    tvbench::ClientPage page(*project, LargePlant::LiveValuesPageId, idleViewSize);
    if (!page.isOpen()) {
        state.SkipWithError("page not opened");
        return;
    }
    page.engine()->pause(); // the runs drive the passes
    const RefreshAnswers sets = refreshAnswers(page.tagIds(), int(state.range(0)));
    shownPages[2] = shownPage(page);
    flushScreen();
    tvbench::PaintCounter painted(page.view()->viewport());
    // The client's pass: in steps of the thread's turn, each turn's paint in
    // between, until the pass reports the page brought up to the answers.
    bool passDone = false;
    const QMetaObject::Connection done =
        QObject::connect(page.engine(), &ScadaEngine::sceneUpdated, [&passDone] { passDone = true; });
    bool second = false;
    for (auto _ : state) {
        const QList<QByteArray> &frames = second ? sets.changed : sets.base;
        second = !second;
        const int paints = painted.paints;
        const double t0 = tvbench::processCpuSeconds();
        tvbench::deliver(frames);
        passDone = false;
        page.engine()->refreshInSteps();
        while (!passDone)
            QCoreApplication::processEvents();
        flushScreen();
        state.SetIterationTime(tvbench::processCpuSeconds() - t0);
        if (painted.paints == paints) {
            state.SkipWithError("a refresh did not paint");
            break;
        }
    }
    QObject::disconnect(done);
    page.view()->hide();
    page.engine()->clearAllObjects();
}

// The floor: the same answers decoded with plain struct reads, the values put
// into plain simple texts of the same templates where the page shows them,
// in a plain view of the page view's settings and scale.
void BM_RefreshFloor(benchmark::State &state)
{
    tvbench::ClientProject *project = projectFor(true);
    const ShownPage *shown = clientPageShown(state, project, 2);
    QList<int> ids;
    std::unique_ptr<tvbench::PlainPage> floor =
        shown ? plainFloorPage(state, *project, *shown, LargePlant::LiveValuesPageId, &ids) : nullptr;
    if (!floor)
        return;
    const RefreshAnswers sets = refreshAnswers(ids, int(state.range(0)));
    std::vector<double> table(size_t(simserver::TagSimulator::MaxTagId + 1), 0.0);
    flushScreen();
    tvbench::PaintCounter painted(floor->view()->viewport());
    bool second = false;
    for (auto _ : state) {
        const QList<QByteArray> &frames = second ? sets.changed : sets.base;
        second = !second;
        const int paints = painted.paints;
        const double t0 = tvbench::processCpuSeconds();
        for (const QByteArray &frame : frames) {
            g->bare.decode(frame, [&table](const tvbench::PlainTagState &s) {
                if (s.tagId < quint32(table.size()))
                    table[s.tagId] = tvbench::plainDouble(s.raw);
            });
        }
        floor->apply([&table](int id) { return table[size_t(id)]; });
        flushScreen();
        state.SetIterationTime(tvbench::processCpuSeconds() - t0);
        if (painted.paints == paints) {
            state.SkipWithError("a refresh did not paint");
            break;
        }
    }
}

// Opening the page as the page store does for a page not yet built: its
// file read, its items created, the first pass made and the view painted.
void BM_OpenPage(benchmark::State &state)
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    CountingView view(&scene);
    view.resize(grid.width() + 20, grid.height() + 20);
    view.show();
    ScadaEngine engine(&scene);
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
        QByteArray bytes = tvbench::readAll(g->pagePath);
        ScaFileData *data = engine.scadaengine_readFile(&bytes);
        const int paintsBefore = view.paints;
        engine.scadaengine_createObjects();
        flushScreen();
        state.SetIterationTime(threadCpuSeconds() - t0);
        if (view.paints == paintsBefore || engine.textItems().size() != grid.count)
            state.SkipWithError("the page was not built and painted");
        engine.clearAllObjects();
        if (data) {
            data->deleteAllItemRecords();
            delete data;
        }
    }
    state.counters["items_per_second"] =
        benchmark::Counter(grid.count, benchmark::Counter::kIsIterationInvariantRate);
}

// What the page shows once open: each text item's text and colour, in the
// order of the file. Taken outside the timed runs.
struct ShownText
{
    QString text;
    QColor colour;
};
std::vector<ShownText> shownTexts()
{
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaEngine engine(&scene);
    QByteArray bytes = tvbench::readAll(g->pagePath);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    engine.scadaengine_createObjects();
    std::vector<ShownText> shown;
    for (const TextItem *text : engine.textItems())
        shown.push_back({text->noteText(), text->noteTextColor()});
    engine.clearAllObjects();
    data->deleteAllItemRecords();
    return shown;
}

// The floor: the file read with one bare stream-reader pass and as many plain
// simple text items created, showing the page's texts in its font and colour
// (its texts are of one line: no alignment to apply), and painted. With
// argument 1, plain rich-text items instead (not the goal's floor: it shows
// what Qt's own text item costs).
void BM_OpenPageFloor(benchmark::State &state)
{
    const bool richText = state.range(0) == 1;
    QFont font = QApplication::font();
    font.setPixelSize(grid.pixelSize);
    const std::vector<ShownText> shown = shownTexts();
    for (auto _ : state) {
        QGraphicsScene scene;
        CountingView view(&scene);
        view.resize(grid.width() + 20, grid.height() + 20);
        view.show();
        flushScreen();
        const int paintsBefore = view.paints;
        const double t0 = threadCpuSeconds();
        QFile file(g->pagePath);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        QXmlStreamReader xml(bytes);
        size_t items = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Item") &&
                items < shown.size()) {
                const ShownText &s = shown[items];
                QGraphicsItem *text;
                if (richText) {
                    QGraphicsTextItem *rich = scene.addText(s.text, font);
                    rich->setDefaultTextColor(s.colour);
                    text = rich;
                } else {
                    QGraphicsSimpleTextItem *simple = scene.addSimpleText(s.text, font);
                    simple->setBrush(s.colour);
                    text = simple;
                }
                text->setPos(grid.x(int(items)), grid.y(int(items)));
                text->setCacheMode(QGraphicsItem::ItemCoordinateCache);
                ++items;
            }
        }
        flushScreen();
        state.SetIterationTime(threadCpuSeconds() - t0);
        if (items != shown.size() || view.paints == paintsBefore)
            state.SkipWithError("the floor did not show and paint every text");
    }
    state.counters["items_per_second"] =
        benchmark::Counter(grid.count, benchmark::Counter::kIsIterationInvariantRate);
}

// Idle pages as the client shows them: the demo overview (ticker, gauge,
// table, chart, objects) and the plant-size "Areas/Live values", opened
// through the page store into the page view, the engine and the strip on
// their own timers, the simulated server's values handed in at each 500 ms
// poll; process CPU time over a few seconds of the event loop, screen
// included. Each repetition opens the page anew.
// Runs the event loop for ms milliseconds of wall time.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The poll timer of a run: at each poll the simulated server's answers for
// the page's tags are made and handed to the run's intake. Making them is
// the server's work: its CPU time is kept apart and left out of both sides.
struct Poller
{
    QTimer timer;
    int polls = 0;
    double serverSeconds = 0;
    Poller(const tvbench::ClientProject &project, const QList<int> &ids,
           const std::function<void(const QList<QByteArray> &frames)> &take)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, &project, ids, take] {
            const double t0 = tvbench::processCpuSeconds();
            const QList<QByteArray> frames = project.answers(ids, QDateTime::currentMSecsSinceEpoch());
            serverSeconds += tvbench::processCpuSeconds() - t0;
            take(frames);
            ++polls;
        });
        timer.start(PollMs);
    }
};

// Times the idle runs of a shown page; every run must have painted its strip
// (when it has one) at each strip step and its view at each poll (paints of
// a step or a pass in one go with another count once).
void timeIdle(benchmark::State &state, QWidget *viewport, QWidget *strip, const Poller &poller,
              const int &steps, const std::string &name)
{
    tvbench::PaintCounter painted(viewport);
    QWidget stripless;
    tvbench::PaintCounter stripPainted(strip ? strip : &stripless);
    // The first passes and animations settle: a chart's busy indicator turns
    // until its first history requests end, two of its one-second looks here,
    // where no server answers them.
    runEventLoop(2500);
    qint64 pixels = 0;
    // Argument 1 of the run: the holds of the event loop are looked at, not the time.
    std::unique_ptr<HoldProbe> holds(state.range(1) == 1 ? new HoldProbe : nullptr);
    for (auto _ : state) {
        const int paints0 = painted.paints;
        const int stripPaints0 = stripPainted.paints;
        const int steps0 = steps;
        const int polls0 = poller.polls;
        const qint64 pixels0 = painted.pixels + stripPainted.pixels;
        const double server0 = poller.serverSeconds;
        const double t0 = tvbench::processCpuSeconds();
        runEventLoop(IdleMs);
        state.SetIterationTime(tvbench::processCpuSeconds() - t0 - (poller.serverSeconds - server0));
        if (painted.paints - paints0 < (poller.polls - polls0) * 9 / 10 ||
            stripPainted.paints - stripPaints0 < (steps - steps0) * 9 / 10) {
            state.SkipWithError("the view or strip did not paint every cycle");
            return;
        }
        pixels += painted.pixels + stripPainted.pixels - pixels0;
        state.counters["view_paints_per_s"] = (painted.paints - paints0) * 1000.0 / IdleMs;
        state.counters["strip_paints_per_s"] = (stripPainted.paints - stripPaints0) * 1000.0 / IdleMs;
    }
    if (!holds)
        idlePixelsPerSecond[name] = double(pixels) / double(state.iterations()) / (IdleMs / 1000.0);
    if (holds)
        idleLongestMs[name] = std::max(idleLongestMs[name], holds->longestMs);
}

// The client's page: argument 0 the demo overview, 1 "Areas/Live values".
void BM_IdlePage(benchmark::State &state)
{
    const bool large = state.range(0) == 1;
    tvbench::ClientProject *project = projectFor(large);
    if (!project) {
        state.SkipWithError("no project");
        return;
    }
    tvbench::ClientPage page(*project, large ? LargePlant::LiveValuesPageId : OverviewPageId, idleViewSize);
    if (!page.isOpen()) {
        state.SkipWithError("page not opened");
        return;
    }
    int steps = 0;
    if (page.strip())
        QObject::connect(page.strip()->scrollTimer(), &QTimer::timeout, [&steps] { ++steps; });
    const QList<int> ids = page.tagIds();
    Poller poller(*project, ids, [](const QList<QByteArray> &frames) { tvbench::deliver(frames); });
    shownPages[int(state.range(0))] = shownPage(page);
    timeIdle(state, page.view()->viewport(), page.strip(), poller, steps, large ? "page/1" : "page/0");
    page.engine()->pause();
    page.view()->hide();
    page.engine()->clearAllObjects();
}

// The floor: plain simple texts showing the same values, the same answers
// decoded with plain struct reads at each poll, in a plain view of the page
// view's size and scale; a plain strip as high as the page's, moved as often.
void BM_IdleFloor(benchmark::State &state)
{
    const bool large = state.range(0) == 1;
    tvbench::ClientProject *project = projectFor(large);
    const ShownPage *shown = clientPageShown(state, project, int(state.range(0)));
    QList<int> ids;
    std::unique_ptr<tvbench::PlainPage> floor =
        shown ? plainFloorPage(state, *project, *shown, large ? LargePlant::LiveValuesPageId : OverviewPageId,
                               &ids)
              : nullptr;
    if (!floor)
        return;
    int steps = 0;
    QTimer stepTimer;
    tvbench::PlainStrip *strip = nullptr;
    if (shown->stripHeight > 0) {
        strip = new tvbench::PlainStrip(floor->view(), shown->stripHeight);
        strip->show();
        QObject::connect(&stepTimer, &QTimer::timeout, [strip, &steps] {
            strip->step();
            ++steps;
        });
        stepTimer.start(ScrollText::ScrollIntervalMs);
    }
    std::vector<double> table(size_t(simserver::TagSimulator::MaxTagId + 1), 0.0);
    Poller poller(*project, ids, [&floor, &table](const QList<QByteArray> &frames) {
        for (const QByteArray &frame : frames) {
            g->bare.decode(frame, [&table](const tvbench::PlainTagState &s) {
                if (s.tagId < quint32(table.size()))
                    table[s.tagId] = tvbench::plainDouble(s.raw);
            });
        }
        floor->apply([&table](int id) { return table[size_t(id)]; });
    });
    timeIdle(state, floor->view()->viewport(), strip, poller, steps, large ? "floor/1" : "floor/0");
}

// The process's children (the expression worker): their ids.
QStringList childPids()
{
    QStringList pids;
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (children.open(QIODevice::ReadOnly))
            pids += QString::fromLatin1(children.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return pids;
}

// Memory the process's children hold for themselves alone (private pages,
// not the libraries they share with the client), KiB.
double childResidentKiB()
{
    double kib = 0;
    for (const QString &pid : childPids()) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
                kib += line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
        }
    }
    return kib;
}

// CPU seconds of the process's children (the expression worker), every thread.
double childCpuSeconds()
{
    double seconds = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    for (const QString &pid : childPids()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            seconds += double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(ticks);
    }
    return seconds;
}

// Resident memory each expression text adds to a page, the page text item
// included: a page of N texts, each "#{v=${tag}*2}/#{v+1}" (a variable, so the
// script engine evaluates it), read from its file and built by the page's
// engine as the client builds a page, its values delivered, expanded by a pass
// and painted, and kept as a shown page keeps its texts. Beside it, the same
// page of plain "${tag}" texts, kept too, so that neither takes memory the
// other gave back: what the expressions themselves add is the difference.
// The two kinds are built plain, expressions, expressions, plain and each
// kind's two figures averaged, so neither gains from coming second. The
// process's first two pages (one of each kind) are built before and counted
// apart, as one figure for both: they fill what a process fills once (the
// shared script engine, fonts, caches of bounded size), whichever comes first.
class TextPage
{
public:
    TextPage(int texts, bool expressions, QTabWidget &tabs)
        : m_tabs(tabs)
    {
        tvbench::ValueGrid page = grid;
        page.count = texts;
        page.columns = 50;
        const QString path =
            g->dir.filePath(QStringLiteral("texts-%1-%2.sca").arg(texts).arg(expressions ? 1 : 0));
        const auto textOf = [expressions](int tag) {
            return expressions ? QStringLiteral("#{v=${%1}*2}/#{v+1}").arg(tag)
                               : QStringLiteral("${%1}").arg(tag);
        };
        if (!tvbench::writeValuePage(page, path, 900 + texts, textOf))
            return;
        QList<int> ids;
        for (int i = 0; i < texts; ++i)
            ids << page.tagOf(i);
        const QList<QByteArray> answers = tvbench::answerFrames(
            ids, [](int id) { return 1000.25 + id; }, 1);
        QByteArray bytes = tvbench::readAll(path);
        malloc_trim(0);
        const qint64 before = residentKiB();
        m_scene = new ScadaScene(nullptr, nullptr, nullptr, &tabs);
        m_view = new ScadaView(m_scene);
        tvbench::PaintCounter painted(m_view->viewport());
        m_engine = new ScadaEngine(m_scene);
        m_data = m_engine->scadaengine_readFile(&bytes);
        tabs.setCurrentIndex(tabs.addTab(m_view, QStringLiteral("texts")));
        m_engine->scadaengine_createObjects();
        m_engine->resume();
        tvbench::deliver(answers);
        m_engine->scadaengine_updatescene();
        flushScreen();
        m_engine->pause();
        if (painted.paints > 0)
            m_kibPerText = double(residentKiB() - before) / texts;
    }
    ~TextPage()
    {
        if (!m_engine)
            return;
        m_engine->clearAllObjects();
        m_tabs.removeTab(m_tabs.indexOf(m_view));
        delete m_engine;
        delete m_view;
        delete m_scene;
        if (m_data) {
            m_data->deleteAllItemRecords();
            delete m_data;
        }
    }
    TextPage(const TextPage &) = delete;
    TextPage &operator=(const TextPage &) = delete;
    // -1 when the page could not be written or was not painted.
    double kibPerText() const { return m_kibPerText; }

private:
    QTabWidget &m_tabs;
    ScadaScene *m_scene = nullptr;
    ScadaView *m_view = nullptr;
    ScadaEngine *m_engine = nullptr;
    ScaFileData *m_data = nullptr;
    double m_kibPerText = -1;
};

constexpr int FirstPageTexts = 1000;
// A page this small shows what a page holds apart from its texts.
constexpr int SmallTextPage = 10;

void BM_ExpressionTextMemory(benchmark::State &state)
{
    const int texts = int(state.range(0));
    if (!g->keptTabs) {
        g->keptTabs = std::make_unique<QTabWidget>();
        g->keptTabs->resize(1200, 900);
        g->keptTabs->show();
        flushScreen();
    }
    QTabWidget &tabs = *g->keptTabs;
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 start = residentKiB();
        QElapsedTimer made;
        made.start();
        TagTextExpander first; // the engine every text shares, made once
        benchmark::DoNotOptimize(
            first.expand(QStringLiteral("#{x=1}"), [](int id) { return QString::number(id); }));
        state.counters["shared_engine_ms"] = double(made.nsecsElapsed()) / 1e6;
        // In the client or in the worker beside it: what the process gained, and the worker.
        state.counters["shared_engine_kib"] = double(residentKiB() - start) + childResidentKiB();
        if (g->keptPages.empty()) {
            // What the first pages of a process fill once: Qt's pixmap cache of item
            // pictures (bounded), fonts, glyphs, the script heap's first blocks.
            malloc_trim(0);
            const qint64 beforeFirst = residentKiB();
            auto plainFirst = std::make_shared<TextPage>(FirstPageTexts, false, tabs);
            auto expressionsFirst = std::make_shared<TextPage>(FirstPageTexts, true, tabs);
            if (plainFirst->kibPerText() < 0 || expressionsFirst->kibPerText() < 0) {
                state.SkipWithError("a first page was not built and painted");
                return;
            }
            state.counters["first_kib_per_text"] = double(residentKiB() - beforeFirst) / (2 * FirstPageTexts);
            g->keptPages.push_back(plainFirst);
            g->keptPages.push_back(expressionsFirst);
        }
        // Kept: pages measured later do not take what these would give back.
        std::vector<std::shared_ptr<TextPage>> pages;
        double plainKiB = 0;
        double expressionKiB = 0;
        for (const bool expressions : {false, true, true, false}) {
            pages.push_back(std::make_shared<TextPage>(texts, expressions, tabs));
            (expressions ? expressionKiB : plainKiB) += pages.back()->kibPerText() / 2;
            g->keptPages.push_back(pages.back());
        }
        for (const auto &page : pages) {
            if (page->kibPerText() < 0) {
                state.SkipWithError("a page was not built and painted");
                return;
            }
        }
        state.counters["kib_per_text"] = expressionKiB;
        state.counters["plain_kib_per_text"] = plainKiB;
        state.counters["added_kib_per_text"] = expressionKiB - plainKiB;
        state.counters["worker_kib"] = childResidentKiB();
    }
}

// One refresh of a text whose expressions the script engine evaluates (a
// variable, Math), its values changed since the last; the thread's CPU time.
void BM_ExpressionEvaluation(benchmark::State &state)
{
    TagTextExpander text;
    int pass = 0;
    const auto valueOf = [&pass](int id) {
        return QString::number(id + pass);
    };
    const QString expressions = QStringLiteral("#{v=${1}*2}/#{Math.max(v,${2})}");
    benchmark::DoNotOptimize(text.expand(expressions, valueOf)); // the engine is made
    for (auto _ : state) {
        ++pass;
        const double t0 = threadCpuSeconds();
        benchmark::DoNotOptimize(text.expand(expressions, valueOf));
        state.SetIterationTime(threadCpuSeconds() - t0);
    }
}

constexpr int ExpressionPageTexts = 400;

QString expressionTextOf(int tag)
{
    return QStringLiteral("#{v=${%1}*2}/#{v+1}").arg(tag);
}

// The expansion of 400 page texts whose expressions the script engine runs
// (a variable each), every value changed, as a page's pass expands them:
// CPU time of the process and of the expression worker; the wall time the
// pass waits apart.
void BM_ExpressionPage(benchmark::State &state)
{
    std::vector<std::unique_ptr<TagTextExpander>> texts;
    QStringList templates;
    for (int i = 0; i < ExpressionPageTexts; ++i) {
        texts.push_back(std::make_unique<TagTextExpander>());
        templates << expressionTextOf(i);
    }
    int run = 0;
    const auto valueOf = [&run](int id) {
        return QString::number(40.25 + id + run);
    };
    for (int i = 0; i < ExpressionPageTexts; ++i) // the engine made, the worker started
        benchmark::DoNotOptimize(texts[size_t(i)]->expand(templates.at(i), valueOf));
    double wall = 0;
    int runs = 0;
    for (auto _ : state) {
        ++run;
        QElapsedTimer clock;
        clock.start();
        const double t0 = tvbench::processCpuSeconds() + childCpuSeconds();
        for (int i = 0; i < ExpressionPageTexts; ++i)
            benchmark::DoNotOptimize(texts[size_t(i)]->expand(templates.at(i), valueOf));
        state.SetIterationTime(tvbench::processCpuSeconds() + childCpuSeconds() - t0);
        wall += double(clock.nsecsElapsed()) / 1e6;
        ++runs;
    }
    state.counters["wall_ms"] = runs > 0 ? wall / runs : 0;
}

// The floor: the same expressions run in one bare script engine, no keeping
// apart, no time bound, the values written into the scripts: the least any
// program pays to compute what the same scripts compute.
void BM_ExpressionPageFloor(benchmark::State &state)
{
    QJSEngine engine;
    int run = 0;
    for (auto _ : state) {
        ++run;
        const double t0 = tvbench::processCpuSeconds();
        for (int i = 0; i < ExpressionPageTexts; ++i) {
            const double a = engine.evaluate(QStringLiteral("v=%1*2").arg(40.25 + i + run)).toNumber();
            const double b = engine.evaluate(QStringLiteral("v+1")).toNumber();
            benchmark::DoNotOptimize(QString::number(a, 'f', 2) + QLatin1Char('/') +
                                     QString::number(b, 'f', 2));
        }
        state.SetIterationTime(tvbench::processCpuSeconds() - t0);
    }
}

// 1,000 switches among 20 pages, each page built when shown and cleared when
// left, as the page store does for pages it does not keep.
void BM_PageSwitchMemory(benchmark::State &state)
{
    constexpr int Pages = 20;
    constexpr int Switches = 1000;
    tvbench::ValueGrid small = grid;
    small.count = 200;
    QTabWidget tabs;
    tabs.resize(1200, 900);
    struct Page
    {
        ScadaScene *scene;
        ScadaView *view;
        ScadaEngine *engine;
        ScaFileData *data;
    };
    std::vector<Page> pages;
    for (int p = 0; p < Pages; ++p) {
        small.firstTag = p * small.count;
        const QString path = g->dir.filePath(QStringLiteral("switch%1.sca").arg(p));
        if (!tvbench::writeValuePage(small, path, p + 2)) {
            state.SkipWithError("page not written");
            return;
        }
        Page page;
        page.scene = new ScadaScene(nullptr, nullptr, nullptr, &tabs);
        page.view = new ScadaView(page.scene);
        page.engine = new ScadaEngine(page.scene);
        QByteArray bytes = tvbench::readAll(path);
        page.data = page.engine->scadaengine_readFile(&bytes);
        tabs.addTab(page.view, QString::number(p));
        pages.push_back(page);
    }
    tabs.show();
    for (auto _ : state) {
        qint64 afterFirst = 0;
        int current = -1;
        for (int s = 0; s < Switches; ++s) {
            if (current >= 0) {
                pages[size_t(current)].engine->pause();
                pages[size_t(current)].engine->clearAllObjects();
            }
            current = s % Pages;
            tabs.setCurrentIndex(current);
            pages[size_t(current)].engine->scadaengine_createObjects();
            pages[size_t(current)].engine->resume();
            flushScreen();
            if (s + 1 == Pages)
                afterFirst = residentKiB();
        }
        const qint64 afterLast = residentKiB();
        state.counters["rss_after_20_MiB"] = afterFirst / 1024.0;
        state.counters["rss_after_1000_MiB"] = afterLast / 1024.0;
        state.counters["rss_ratio"] = double(afterLast) / double(afterFirst);
    }
    for (Page &page : pages) {
        page.engine->clearAllObjects();
        delete page.engine;
        if (page.data) {
            page.data->deleteAllItemRecords();
            delete page.data;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What an evaluation costs, not when the worker became ready.
    ExpressionWorker::forThisThread()->setWaitsForStart(true);
    Fixture fixture;
    g = &fixture;
    const QString root = fixture.dir.path();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/config"));
    qputenv("XDG_DATA_HOME", root.toUtf8() + "/data");
    ProjectSettings::useCredentialStore(new MemoryCredentialStore);
    // Gauges, tables and charts, as the program registers them; web frames
    // get a blank widget, since no browser runs offscreen.
    registerChartPageItems();
    WebFrameItem::setViewFactory([] {
        auto *blank = new QWidget;
        blank->setAutoFillBackground(true);
        return blank;
    });
    qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &, const QString &m) {
        if (t >= QtWarningMsg)
            fprintf(stderr, "%s\n", qPrintable(m));
    });

    fixture.pagePath = fixture.dir.filePath(QStringLiteral("values.sca"));
    if (!tvbench::writeValuePage(grid, fixture.pagePath)) {
        fprintf(stderr, "page not written\n");
        return 1;
    }
    for (int i = 0; i < grid.count; ++i)
        fixture.ids.append(grid.tagOf(i));
    CoreApp *core = CoreApp::instance();
    fixture.comm = Comm::instance();
    if (!fixture.bare.agreesWithLibrary(answersFor(100).second.first())) {
        fprintf(stderr, "the bare decode does not read what the library reads\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    // Repetitions, medians compared: one slow moment of the machine moves
    // one repetition, not the ratio.
    const int repetitions = 7;
    const auto timed = [repetitions](benchmark::internal::Benchmark *b) {
        return b->UseManualTime()
            ->MinTime(0.5)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    };
    // The client's page first: the floors take the page's scale from it.
    for (int percent : {100, 10}) {
        timed(benchmark::RegisterBenchmark("RefreshCycle", BM_RefreshCycle)->Arg(percent));
        timed(benchmark::RegisterBenchmark("RefreshFloor", BM_RefreshFloor)->Arg(percent));
    }
    // Second argument 0: timed; 1: the event loop's holds looked at, in runs of their own.
    for (int page : {0, 1}) {
        for (int holds : {0, 1}) {
            for (auto *b : {benchmark::RegisterBenchmark("IdlePage", BM_IdlePage),
                            benchmark::RegisterBenchmark("IdleFloor", BM_IdleFloor)}) {
                b->Args({page, holds})
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Repetitions(holds ? 2 : 5)
                    ->ReportAggregatesOnly(true)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    timed(benchmark::RegisterBenchmark("OpenPageFloor", BM_OpenPageFloor)->Arg(0));
    timed(benchmark::RegisterBenchmark("OpenPageFloor", BM_OpenPageFloor)->Arg(1));
    timed(benchmark::RegisterBenchmark("OpenPage", BM_OpenPage));
    for (int texts : {SmallTextPage, 1000, 5000})
        benchmark::RegisterBenchmark("ExpressionTextMemory", BM_ExpressionTextMemory)
            ->Arg(texts)
            ->Iterations(1);
    timed(benchmark::RegisterBenchmark("ExpressionPage", BM_ExpressionPage));
    timed(benchmark::RegisterBenchmark("ExpressionPageFloor", BM_ExpressionPageFloor));
    benchmark::RegisterBenchmark("ExpressionEvaluation", BM_ExpressionEvaluation)
        ->UseManualTime()
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PageSwitchMemory", BM_PageSwitchMemory)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

    tvbench::MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double all = reporter.at("RefreshCycle/100");
    const double tenth = reporter.at("RefreshCycle/10");
    std::printf(
        "refresh, all 2000 values changing: %.2fx the floor (goal <= 3), %.1f%% of the 500 ms period\n",
        reporter.ratio("RefreshCycle/100", "RefreshFloor/100"), all / 0.5 * 100);
    std::printf("refresh, 10%% changing:             %.2fx the floor, %.1f%% of the 500 ms period\n",
                reporter.ratio("RefreshCycle/10", "RefreshFloor/10"), tenth / 0.5 * 100);
    std::printf("refresh, 10%% / all changing:       %.2f (goal <= 0.2)\n",
                reporter.ratio("RefreshCycle/10", "RefreshCycle/100"));
    std::printf(
        "open the 2000-value page:          %.2fx the floor (goal <= 2); %.2fx plain rich-text items\n",
        reporter.ratio("OpenPage", "OpenPageFloor/0"), reporter.ratio("OpenPage", "OpenPageFloor/1"));
    const char *const idleNames[] = {"demo overview", "\"Areas/Live values\""};
    for (int page : {0, 1}) {
        const std::string ours = "IdlePage/" + std::to_string(page) + "/0";
        const std::string plain = "IdleFloor/" + std::to_string(page) + "/0";
        std::printf("idle %s: %.2fx the floor (goal <= 2), %.1f%% of a core against %.1f%%; pixels painted "
                    "per second (view and strip) %.0f, floor %.0f\n",
                    idleNames[page], reporter.ratio(ours, plain), reporter.at(ours) / (IdleMs / 1000.0) * 100,
                    reporter.at(plain) / (IdleMs / 1000.0) * 100,
                    idlePixelsPerSecond["page/" + std::to_string(page)],
                    idlePixelsPerSecond["floor/" + std::to_string(page)]);
        std::printf("    longest hold of the GUI thread (one pass of its event loop, thread CPU time): %.1f "
                    "ms, floor %.1f ms "
                    "(goal <= 16)\n",
                    idleLongestMs["page/" + std::to_string(page)],
                    idleLongestMs["floor/" + std::to_string(page)]);
    }
    for (int texts : {SmallTextPage, 1000, 5000}) {
        const std::string run = "ExpressionTextMemory/" + std::to_string(texts);
        if (reporter.at(run) < 0)
            continue;
        if (texts == SmallTextPage) {
            std::printf(
                "a page of %d expression texts: %.0f KiB in all (what a page holds besides its texts)\n",
                texts, reporter.counter(run + ":kib_per_text") * texts);
            continue;
        }
        std::printf(
            "resident memory per expression text on a page of %d, text item included: %.1f KiB (goal "
            "<= 16); plain value texts %.1f KiB; what an expression adds over a plain text %.1f KiB; the "
            "expression worker's own memory %.0f KiB\n",
            texts, reporter.counter(run + ":kib_per_text"), reporter.counter(run + ":plain_kib_per_text"),
            reporter.counter(run + ":added_kib_per_text"), reporter.counter(run + ":worker_kib"));
    }
    for (int texts : {SmallTextPage, 1000, 5000}) {
        const std::string run = "ExpressionTextMemory/" + std::to_string(texts);
        if (reporter.counter(run + ":first_kib_per_text") >= 0)
            std::printf(
                "  the process's first two pages of %d texts (one of each kind): %.1f KiB a text; the one "
                "shared engine %.0f KiB, made in %.1f ms\n",
                FirstPageTexts, reporter.counter(run + ":first_kib_per_text"),
                reporter.counter(run + ":shared_engine_kib"), reporter.counter(run + ":shared_engine_ms"));
    }
    if (reporter.at("ExpressionPage") >= 0)
        std::printf(
            "expanding %d engine expression texts, all changing: %.2fx the floor, %.1f ms of CPU (client and "
            "worker; floor %.1f ms), waited %.1f ms\n",
            ExpressionPageTexts, reporter.ratio("ExpressionPage", "ExpressionPageFloor"),
            reporter.at("ExpressionPage") * 1e3, reporter.at("ExpressionPageFloor") * 1e3,
            reporter.counter("ExpressionPage:wall_ms"));
    if (reporter.at("ExpressionEvaluation") >= 0)
        std::printf("one refresh of a text of two engine expressions: %.1f us\n",
                    reporter.at("ExpressionEvaluation") * 1e6);
    const double rss = reporter.counter("PageSwitchMemory:rss_ratio");
    if (rss >= 0)
        std::printf("1000 page switches, resident memory after the last / after the first 20: %.3f (goal <= "
                    "1.05)\n",
                    rss);
    benchmark::Shutdown();
    // The kept pages go while the client's core they read from still stands.
    fixture.keptPages.clear();
    fixture.keptTabs.reset();
    delete core;
    return 0;
}
