// Reading a page of 2,000 items of mixed kinds, against parsing the same bytes
// into a DOM document alone (the floor: the plain Qt way to take in an XML
// document; the reader itself streams the bytes once into a lighter tree).
// Goal: the whole read takes at most twice the bare parse.

#include "projectfiles/scafileprocessor.h"

#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

constexpr int kItems = 2000;

template <class Rec>
Rec *placed(Rec *rec, int i)
{
    rec->rootData = new RootScadaData;
    rec->rootData->X = (i * 37) % 1900;
    rec->rootData->Y = (i * 53) % 1000;
    rec->rootData->W = 40 + i % 60;
    rec->rootData->H = 30 + i % 40;
    rec->rootData->ZVAL = i;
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
        switch (i % 20) {
        case 0: {
            auto *t = placed(new TableItemLoadData_t, i);
            t->TableWidth = 300;
            t->columnWidths = {0.5, 0.5};
            TableCellData cell;
            cell.text = QStringLiteral("${%1}").arg(i);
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
            o->componentUid = QStringLiteral("{component-%1}").arg(i % 30);
            o->indexOrder = {0, 1, 2};
            o->MacroText = QStringLiteral("if (v > 10) { setColor(1); }");
            page.scadaObjects.append(o);
            break;
        }
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sca"));
    if (!ScaFileProcessor::saveFileData(&page, path))
        std::abort();
    page.deleteAllItemRecords();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

const QByteArray &pageBytes()
{
    static const QByteArray bytes = makePage();
    return bytes;
}

void BM_DomParseOnly(benchmark::State &state)
{
    const QByteArray &bytes = pageBytes();
    for (auto _ : state) {
        QDomDocument document;
        benchmark::DoNotOptimize(document.setContent(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DomParseOnly)->Unit(benchmark::kMillisecond);

void BM_ReadPage(benchmark::State &state)
{
    const QByteArray &bytes = pageBytes();
    for (auto _ : state) {
        ScaFileData *page = ScaFileProcessor::loadFileData(bytes);
        if (!page)
            std::abort();
        page->deleteAllItemRecords();
        delete page;
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadPage)->Unit(benchmark::kMillisecond);

// Prints the ratio of the two in the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double floor = m_times["BM_DomParseOnly"];
        const double read = m_times["BM_ReadPage"];
        if (floor > 0 && read > 0)
            std::printf("page of %d items, %d bytes: read / bare DOM parse = %.2f (goal <= 2.00)\n", kItems,
                        pageBytes().size(), read / floor);
    }

private:
    std::map<std::string, double> m_times;
};

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quiet); // the chart reader logs a debug line per chart
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
