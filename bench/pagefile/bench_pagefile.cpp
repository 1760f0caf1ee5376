// Reading a page of 2,000 items of mixed kinds, against one bare
// QXmlStreamReader pass over the same bytes (the floor: the reader itself
// streams the bytes once into the page records), taking the cheaper of the
// pass over the bytes and over a buffer device. Parsing into a DOM document
// is shown beside it. Times are the process's CPU time in repetitions whose
// medians are compared. Goal: the whole read takes at most twice the pass.

#include "projectfiles/scafileprocessor.h"

#include "bench/support/barestreampass.h"
#include "bench/support/mediantimereporter.h"
#include "bench/support/processmeters.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A multiple of 20, so the kind mix in makePage comes out even: 100 full rounds of its switch.
constexpr int kItems = 2000;

// Fills the part that every item kind shares and hands the same pointer back, so a call can sit
// inside append(). Rec needs a rootData pointer, which gets a new object here. All values derive
// from i, so each run builds the same page: item 100 lands at X 3700 % 1900 = 1800, Y 5300 % 1000
// = 300, and is 80 by 50.
template <class Rec>
Rec *placed(Rec *rec, int i)
{
    rec->rootData = new RootScadaData;
    rec->rootData->X = (i * 37) % 1900;
    rec->rootData->Y = (i * 53) % 1000;
    rec->rootData->W = 40 + i % 60;
    rec->rootData->H = 30 + i % 40;
    rec->rootData->ZVAL = i;
    // Must stay within the ids 0 to 3 of the layers that makePage adds.
    rec->rootData->LayerId = quint64(i % 4);
    rec->rootData->Name = QStringLiteral("item_%1").arg(i);
    return rec;
}

// Mostly process objects and texts, as on real pages, with every other kind mixed in.
QByteArray makePage()
{
    ScaFileData page;
    page.sceneData.pageName = QStringLiteral("Benchmark");
    page.sceneData.pageGeometry = QSize(1920, 1080);
    for (int l = 0; l < 4; ++l)
        page.layers.append({QStringLiteral("Layer %1").arg(l), quint64(l), true, -1, -1});
    for (int i = 0; i < kItems; ++i) {
        // Each round of 20 gives one item to each of cases 0 to 6, four texts and nine process
        // objects. Over 2,000 items that is 100 of each of the first seven kinds, 400 texts and
        // 900 objects.
        switch (i % 20) {
        case 0: {
            auto *t = placed(new TableItemLoadData_t, i);
            t->TableWidth = 300;
            t->columnWidths = {0.5, 0.5};
            TableCellData cell;
            cell.text = QStringLiteral("${%1}").arg(i);
            // Two cells a row, to match the two column widths.
            t->rows = {{cell, cell}, {cell, cell}};
            page.tableItems.append(t);
            break;
        }
        case 1: {
            auto *c = placed(new RealTimeChartItemLoadData_t, i);
            c->lines = {{i, QStringLiteral("#ff0000"), 0}, {i + 1, QStringLiteral("#00ff00"), 1}};
            page.chartItems.append(c);
            break;
        }
        case 2:
            page.gaugeItems.append(placed(new GaugeItemLoadData_t, i));
            break;
        case 3:
            page.dbqTextItems.append(placed(new DbQueryTextItemLoadData_t, i));
            break;
        case 4:
            page.imageItems.append(placed(new ImageItemLoadData_t, i));
            break;
        case 5: {
            auto *s = placed(new ScheduleItemLoadData_t, i);
            s->tagIds = {i, i + 1, i + 2};
            page.scheduleItems.append(s);
            break;
        }
        case 6:
            page.webFrameItems.append(placed(new WebFrameItemLoadData_t, i));
            break;
        case 7:
        case 8:
        case 9:
        case 10: {
            auto *t = placed(new TextItemLoadData_t, i);
            // arg() replaces only %1. The %.1f is no place marker for QString and stays in the
            // template, so item 7 reads "Flow ${7,%.1f} m3/h".
            t->ItemText = QStringLiteral("Flow ${%1,%.1f} m3/h").arg(i);
            t->TextPixelSize = 14;
            t->Family = QStringLiteral("Arial");
            page.textItems.append(t);
            break;
        }
        default: {
            auto *o = placed(new ScadaObjectLoadData_t, i);
            o->Uid = i;
            o->tagID_label = i;
            o->tagID_image = i + 1;
            // Objects share components: i % 30 is never a multiple of 10 here, as i ends in 1 to
            // 9, so the 900 objects use 27 ids.
            o->componentUid = QStringLiteral("{component-%1}").arg(i % 30);
            o->indexOrder = {0, 1, 2};
            o->MacroText = QStringLiteral("if (v > 10) { setColor(1); }");
            page.scadaObjects.append(o);
            break;
        }
        }
    }
    // Declared before the file, so it is destroyed after it: the file is closed by the time the
    // directory is removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sca"));
    if (!ScaFileProcessor::saveFileData(&page, path))
        std::abort();
    // Only after the save, which reads these records.
    page.deleteAllItemRecords();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

// Builds the page on the first call and keeps it until exit, so all passes read identical bytes
// and the reference stays valid.
const QByteArray &pageBytes()
{
    static const QByteArray bytes = makePage();
    return bytes;
}

using tvbench::processCpuSeconds;

// Odd, so the median is one measured repetition and not the mean of two.
constexpr int repetitions = 7;

// Measures each call of work by process CPU time, including whatever work frees before it returns.
// The time set here counts only for benchmarks registered with UseManualTime().
template <typename Work>
void timed(benchmark::State &state, Work work)
{
    for (auto _ : state) {
        const double t0 = processCpuSeconds();
        work();
        state.SetIterationTime(processCpuSeconds() - t0);
    }
    state.SetBytesProcessed(state.iterations() * pageBytes().size());
}

void BM_StreamPass(benchmark::State &state)
{
    timed(state, [] {
        // A new reader for each pass, since one that has reached the end yields nothing more.
        QXmlStreamReader xml(pageBytes());
        benchmark::DoNotOptimize(tvbench::bareStreamPass(xml));
    });
}

void BM_StreamPassDevice(benchmark::State &state)
{
    timed(state, [] {
        QBuffer buffer;
        // Before open(): QBuffer ignores setData() while it is open.
        buffer.setData(pageBytes());
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&buffer);
        benchmark::DoNotOptimize(tvbench::bareStreamPass(xml));
    });
}

void BM_DomParse(benchmark::State &state)
{
    timed(state, [] {
        QDomDocument document;
        benchmark::DoNotOptimize(document.setContent(pageBytes()));
    });
}

// Freeing the page is part of the measured time, as it is for the DOM document, which dies inside
// its own timed call.
void BM_ReadPage(benchmark::State &state)
{
    timed(state, [] {
        ScaFileData *page = ScaFileProcessor::loadFileData(pageBytes());
        if (!page)
            std::abort();
        // The records go first, while the page that lists them still exists.
        page->deleteAllItemRecords();
        delete page;
    });
}

BENCHMARK(BM_StreamPass)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamPassDevice)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DomParse)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPage)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    // The last argument 0 keeps a platform the caller has already set. This has to come before the
    // application object, which loads the platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quiet); // the chart reader logs a debug line per chart
    benchmark::Initialize(&argc, argv);
    tvbench::MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bytesPass = reporter.at("BM_StreamPass");
    const double devicePass = reporter.at("BM_StreamPassDevice");
    // The cheaper pass becomes the floor, which makes the goal the stricter of the two. With 8 ms
    // for bytes and 6 ms for the device, the device is taken; on a tie, or when the device figure
    // is not positive, bytes are.
    const char *floor = devicePass > 0 && devicePass < bytesPass ? "BM_StreamPassDevice" : "BM_StreamPass";
    // The reporter's figures are in seconds, hence the factor 1e3 for ms.
    std::printf(
        "page of %d items, %d bytes: bare stream pass %.2f ms (bytes) / %.2f ms (device), read %.2f ms\n",
        kItems, pageBytes().size(), bytesPass * 1e3, devicePass * 1e3, reporter.at("BM_ReadPage") * 1e3);
    std::printf("read / bare stream pass = %.2f (goal <= 2.00); read / DOM parse = %.2f\n",
                reporter.ratio("BM_ReadPage", floor), reporter.ratio("BM_ReadPage", "BM_DomParse"));
    benchmark::Shutdown();
    return 0;
}
