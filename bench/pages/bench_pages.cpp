// The page runtime at plant size, screen included, each against a floor of
// plain Qt classes measured in the same run:
// - one refresh cycle of a 2,000-value page (answers handled, page refreshed,
//   view repainted) against a bare decode of the same answers setting the
//   changed texts on plain QGraphicsSimpleTextItems, with all and with 10 %
//   of the values changing;
// - opening the 2,000-value page against reading its file and creating as
//   many plain graphics items;
// - resident memory over 1,000 page switches among 20 pages;
// - an idle second of the 2,000-value page in the page view with its
//   scrolling strip (a few values changing at each pass, the strip stepping
//   every 50 ms) against plain simple text items with the same texts changing
//   and a plain strip moved as often, in a view of the same settings; whole
//   process CPU time, since painting may use more than the GUI thread.
// Times are the thread's CPU time, so other programs on the machine do not
// count.
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"
#include "pages/scadaengine.h"
#include "pages/scadascene.h"
#include "pages/scadaview.h"
#include "pages/texts/scrolltext.h"
#include "pages/texts/tagtext.h"
#include "pages/texts/textitem.h"

#include "bench/support/baredecode.h"
#include "bench/support/mediantimereporter.h"
#include "bench/support/plantfixture.h"
#include "bench/support/processmeters.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QPainter>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <malloc.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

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

// The client's path: the answers through the protocol client into the tag
// table, one pass of the page engine, the view repainted.
void BM_RefreshCycle(benchmark::State &state)
{
    const auto &sets = answersFor(int(state.range(0)));
    ScadaScene scene(nullptr, nullptr, nullptr);
    CountingView view(&scene);
    view.resize(grid.width() + 20, grid.height() + 20);
    view.show();
    ScadaEngine engine(&scene);
    QByteArray bytes = tvbench::readAll(g->pagePath);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    engine.scadaengine_createObjects();
    engine.pause(); // the runs drive the passes
    flushScreen();
    bool second = false;
    const int paintsBefore = view.paints;
    for (auto _ : state) {
        const QList<QByteArray> &frames = second ? sets.second : sets.first;
        second = !second;
        const double t0 = threadCpuSeconds();
        for (const QByteArray &frame : frames) {
            vorn::ruvo::msg::Message m;
            m.setBuffer(frame.constData(), frame.size());
            g->comm->onMessageReceived(m);
        }
        engine.scadaengine_updatescene();
        flushScreen();
        state.SetIterationTime(threadCpuSeconds() - t0);
    }
    state.counters["paints"] = double(view.paints - paintsBefore) / double(state.iterations());
    state.counters["items_per_second"] =
        benchmark::Counter(grid.count, benchmark::Counter::kIsIterationInvariantRate);
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

// The floors' page: plain simple text items in the grid, and what a floor does
// with one set of answers: decode them with plain struct reads and set the
// changed values as texts.
struct PlainTextFloor
{
    std::vector<QGraphicsSimpleTextItem *> texts;
    std::vector<tvbench::PlainTagState> table = std::vector<tvbench::PlainTagState>(size_t(grid.count));
    std::vector<double> shown = std::vector<double>(size_t(grid.count), -1);

    explicit PlainTextFloor(QGraphicsScene *scene)
    {
        QFont font = QApplication::font();
        font.setPixelSize(grid.pixelSize);
        for (int i = 0; i < grid.count; ++i) {
            auto *text = scene->addSimpleText(QStringLiteral("Loading.."), font);
            text->setPos(grid.x(i), grid.y(i));
            text->setCacheMode(QGraphicsItem::ItemCoordinateCache);
            texts.push_back(text);
        }
    }

    void apply(const QList<QByteArray> &frames)
    {
        for (const QByteArray &frame : frames) {
            g->bare.decode(frame, [this](const tvbench::PlainTagState &s) {
                if (s.tagId < quint32(table.size()))
                    table[s.tagId] = s;
            });
        }
        for (int i = 0; i < grid.count; ++i) {
            const double v = tvbench::plainDouble(table[size_t(grid.tagOf(i))].raw);
            if (v != shown[size_t(i)]) {
                shown[size_t(i)] = v;
                texts[size_t(i)]->setText(QString::number(v));
            }
        }
    }
};

// The floor: the same answers decoded with plain struct reads, the changed
// values set as texts on plain simple text items, painted the same way.
void BM_RefreshFloor(benchmark::State &state)
{
    const auto &sets = answersFor(int(state.range(0)));
    QGraphicsScene scene;
    CountingView view(&scene);
    view.resize(grid.width() + 20, grid.height() + 20);
    view.show();
    PlainTextFloor floor(&scene);
    flushScreen();
    bool second = false;
    const int paintsBefore = view.paints;
    for (auto _ : state) {
        const QList<QByteArray> &frames = second ? sets.second : sets.first;
        second = !second;
        const double t0 = threadCpuSeconds();
        floor.apply(frames);
        flushScreen();
        state.SetIterationTime(threadCpuSeconds() - t0);
    }
    state.counters["paints"] = double(view.paints - paintsBefore) / double(state.iterations());
    state.counters["items_per_second"] =
        benchmark::Counter(grid.count, benchmark::Counter::kIsIterationInvariantRate);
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

// The simulated idle period: the strip steps every 50 ms, the engine passes
// every 500 ms, over two seconds.
constexpr int IdleSteps = 40;
constexpr int StepsPerPass = 10;
constexpr double IdleSeconds = IdleSteps * 0.05;
constexpr int IdleChangingPercent = 1; // 20 of the 2,000 values change at each pass
const QSize idleViewSize(1280, 800);
// Viewport pixels painted per simulated second by the last run of each
// variant (-1 the floor); repetitions' counters would come back aggregated.
std::map<int, double> idlePixelsPerSecond;

// What a slow step of the machine cannot move: paints are counted, not timed.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// The client's idle page: the page view with its scrolling strip, the
// engine's passes over answers in which a few values changed. Argument 1
// puts the view back to repainting the whole page on every change, as it did.
void BM_IdlePage(benchmark::State &state)
{
    const auto &sets = answersFor(IdleChangingPercent);
    ScadaScene scene(nullptr, nullptr, nullptr);
    ScadaView view;
    view.setScadaScene(&scene);
    if (state.range(0) == 1)
        view.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    view.resize(idleViewSize);
    auto *strip = new ScrollText(&view);
    strip->setScrollingTextList({{-1, QStringLiteral("Plant running")},
                                 {5, QStringLiteral("Level %.1f m")},
                                 {-1, QStringLiteral("Shift B on duty")}});
    ScadaEngine engine(&scene);
    QByteArray bytes = tvbench::readAll(g->pagePath);
    std::unique_ptr<ScaFileData> data(engine.scadaengine_readFile(&bytes));
    engine.scadaengine_createObjects();
    engine.pause(); // the runs drive the passes
    view.show();
    strip->show();
    strip->scrollTimer()->stop(); // and the steps
    strip->dataTimer()->stop();
    flushScreen();
    PaintCounter painted(view.viewport());
    bool second = false;
    for (auto _ : state) {
        const double t0 = processCpuSeconds();
        for (int step = 0; step < IdleSteps; ++step) {
            if (step % StepsPerPass == 0) {
                const QList<QByteArray> &frames = second ? sets.second : sets.first;
                second = !second;
                for (const QByteArray &frame : frames) {
                    vorn::ruvo::msg::Message m;
                    m.setBuffer(frame.constData(), frame.size());
                    g->comm->onMessageReceived(m);
                }
                engine.scadaengine_updatescene();
            }
            strip->timer_timeout();
            flushScreen();
        }
        state.SetIterationTime(processCpuSeconds() - t0);
    }
    idlePixelsPerSecond[int(state.range(0))] =
        double(painted.pixels) / double(state.iterations()) / IdleSeconds;
    engine.clearAllObjects();
    data->deleteAllItemRecords();
}

// A plain strip along the bottom of a view: a translucent band with a text,
// moved by two pixels at each step.
class PlainStrip : public QWidget
{
public:
    explicit PlainStrip(QWidget *parent)
        : QWidget(parent)
    {
        setGeometry(0, parent->height() - 40, parent->width(), 40);
    }
    void step()
    {
        m_offset = (m_offset + 2) % 600;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(10, 10, 255, 200));
        p.setPen(Qt::white);
        for (int x = -m_offset; x < width(); x += 600)
            p.drawText(x, 28, QStringLiteral("Plant running    Level 3.5 m    Shift B on duty"));
    }

private:
    int m_offset = 0;
};

// The floor: the same answers decoded with plain struct reads, the changed
// values set on plain simple text items in a plain view of the page view's
// settings, a plain strip moved as often.
void BM_IdleFloor(benchmark::State &state)
{
    const auto &sets = answersFor(IdleChangingPercent);
    QGraphicsScene scene;
    scene.setSceneRect(0, 0, grid.width(), grid.height());
    scene.setBackgroundBrush(Qt::white);
    QGraphicsView view(&scene);
    view.setCacheMode(QGraphicsView::CacheBackground);
    view.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    view.setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    view.resize(idleViewSize);
    auto *strip = new PlainStrip(&view);
    PlainTextFloor floor(&scene);
    view.show();
    strip->show();
    flushScreen();
    PaintCounter painted(view.viewport());
    bool second = false;
    for (auto _ : state) {
        const double t0 = processCpuSeconds();
        for (int step = 0; step < IdleSteps; ++step) {
            if (step % StepsPerPass == 0) {
                const QList<QByteArray> &frames = second ? sets.second : sets.first;
                second = !second;
                floor.apply(frames);
            }
            strip->step();
            flushScreen();
        }
        state.SetIterationTime(processCpuSeconds() - t0);
    }
    idlePixelsPerSecond[-1] = double(painted.pixels) / double(state.iterations()) / IdleSeconds;
}

// Resident memory each expression text adds: 200 texts, each expanded once
// as a page's first pass does, kept alive as a page keeps its texts.
void BM_ExpressionTextMemory(benchmark::State &state)
{
    constexpr int Texts = 200;
    const auto valueOf = [](int id) {
        return QString::number(id);
    };
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 start = residentKiB();
        TagTextExpander first; // the engine every text shares, made once
        benchmark::DoNotOptimize(first.expand(QStringLiteral("#{1+1}"), valueOf));
        const qint64 before = residentKiB();
        state.counters["shared_engine_kib"] = double(before - start);
        std::vector<std::unique_ptr<TagTextExpander>> texts;
        for (int i = 0; i < Texts; ++i) {
            texts.push_back(std::make_unique<TagTextExpander>());
            benchmark::DoNotOptimize(
                texts.back()->expand(QStringLiteral("#{v=${%1}*2}/#{v+1}").arg(i), valueOf));
        }
        const qint64 after = residentKiB();
        state.counters["kib_per_text"] = double(after - before) / Texts;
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
    Fixture fixture;
    g = &fixture;
    const QString root = fixture.dir.path();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/config"));
    qputenv("XDG_DATA_HOME", root.toUtf8() + "/data");
    ProjectSettings::useCredentialStore(new MemoryCredentialStore);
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
    for (int percent : {100, 10}) {
        timed(benchmark::RegisterBenchmark("RefreshFloor", BM_RefreshFloor)->Arg(percent));
        timed(benchmark::RegisterBenchmark("RefreshCycle", BM_RefreshCycle)->Arg(percent));
    }
    timed(benchmark::RegisterBenchmark("IdleFloor", BM_IdleFloor));
    timed(benchmark::RegisterBenchmark("IdlePage", BM_IdlePage)->Arg(0));
    timed(benchmark::RegisterBenchmark("IdlePage", BM_IdlePage)->Arg(1));
    timed(benchmark::RegisterBenchmark("OpenPageFloor", BM_OpenPageFloor)->Arg(0));
    timed(benchmark::RegisterBenchmark("OpenPageFloor", BM_OpenPageFloor)->Arg(1));
    timed(benchmark::RegisterBenchmark("OpenPage", BM_OpenPage));
    benchmark::RegisterBenchmark("ExpressionTextMemory", BM_ExpressionTextMemory)->Iterations(1);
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
    std::printf("idle second of the 2000-value page with the strip: %.2fx the floor (goal <= 2), %.1f%% of a "
                "core against %.1f%%; whole-page repaints as before: %.2fx\n",
                reporter.ratio("IdlePage/0", "IdleFloor"), reporter.at("IdlePage/0") / IdleSeconds * 100,
                reporter.at("IdleFloor") / IdleSeconds * 100, reporter.ratio("IdlePage/1", "IdleFloor"));
    std::printf("  viewport pixels painted per second: %.0f, floor %.0f, whole-page repaints %.0f\n",
                idlePixelsPerSecond[0], idlePixelsPerSecond[-1], idlePixelsPerSecond[1]);
    const double perText = reporter.counter("ExpressionTextMemory:kib_per_text");
    if (reporter.at("ExpressionTextMemory") >= 0)
        std::printf(
            "resident memory per expression text: %.1f KiB (goal <= 16); the one shared engine %.0f KiB\n",
            perText, reporter.counter("ExpressionTextMemory:shared_engine_kib"));
    const double rss = reporter.counter("PageSwitchMemory:rss_ratio");
    if (rss >= 0)
        std::printf("1000 page switches, resident memory after the last / after the first 20: %.3f (goal <= "
                    "1.05)\n",
                    rss);
    benchmark::Shutdown();
    delete core;
    return 0;
}
