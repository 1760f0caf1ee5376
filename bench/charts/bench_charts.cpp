// A 32-pen trend of 2,000 logged samples per pen, as the server answers a page
// chart's history request: decoded and plotted by the page's trend chart item
// (replot included, offscreen), against the floor of decoding the same bytes
// with a plain QDataStream loop into QVectors and feeding a plain QCustomPlot
// of the same size directly.
#include "bench/support/ratioreporter.h"

#include "QorvexApi/slicing/workslicer.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "pages/scadascene.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QDataStream>
#include <QIODevice>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int Pens = 32;
constexpr int SamplesPerPen = 2000;
constexpr int PlotW = 800;
constexpr int PlotH = 400;
constexpr qint64 NowMs = 1700000000000LL;

// The bytes as the server writes them: a leading double, then per tag its id,
// its count and that many (int32, int32 tag id, double value, int64 time ms).
QByteArray trendPayload()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_11);
    out.setByteOrder(QDataStream::BigEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << 600.0;
    for (int tag = 0; tag < Pens; ++tag) {
        out << qint32(tag) << qint32(SamplesPerPen);
        for (int i = 0; i < SamplesPerPen; ++i) {
            const qint64 timeMs = NowMs - qint64(SamplesPerPen - i) * 1000;
            out << qint32(i) << qint32(tag) << (50.0 + 40.0 * std::sin(i * 0.01 + tag)) << timeMs;
        }
    }
    return bytes;
}

struct Fixture
{
    QByteArray payload;
    std::unique_ptr<ScadaScene> scene;
    RealTimeChartItemLoadData_t record;
    RootScadaData root;
    std::unique_ptr<RealTimeChartItem> item;
};

Fixture *g = nullptr;

// The client's path: the answer arrives in the connection's trend slot of the
// chart, the chart's poll takes it and hands it to the decoding worker, the
// event loop brings the result back, the chart plots every pen and queues the
// replot, which the event loop then runs. Timed as the process's CPU time, so
// the worker's decoding counts as well as the GUI thread's work.
void BM_ChartItemTrend(benchmark::State &state)
{
    Comm *comm = Comm::instance();
    RealTimeChartItem *item = g->item.get();
    QCustomPlot *plot = item->getWidget_plot()->plot();
    int replots = 0;
    const QMetaObject::Connection counted =
        QObject::connect(plot, &QCustomPlot::afterReplot, [&replots] { ++replots; });
    double longestApplyMs = 0;
    for (auto _ : state) {
        const int before = replots;
        TrendReceiveSlot slot;
        slot.transactionNo = item->transaction();
        slot.data.addPart({g->payload, 0, 1, 0});
        comm->trendReceiveBuffer().append(slot);
        item->pollTrendData();
        // The GUI thread's time while the answer is decoded and taken in: the one
        // step that puts the decoded answer into the plot, waiting aside.
        const double applyStart = vorn::core::WorkSlicer::threadCpuMs();
        while (item->isDecodingTrend()) // sleeps until the worker's result is posted
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longestApplyMs = std::max(longestApplyMs, vorn::core::WorkSlicer::threadCpuMs() - applyStart);
        QCoreApplication::processEvents(); // the queued replot
        if (plot->graphCount() != Pens || replots == before) {
            state.SkipWithError("the chart did not plot and draw every pen");
            break;
        }
    }
    QObject::disconnect(counted);
    state.counters["gui_apply_max_ms"] = longestApplyMs;
    state.SetItemsProcessed(state.iterations() * Pens * SamplesPerPen);
}

// The floor: the same bytes read with a plain QDataStream loop into QVectors,
// fed to a plain QCustomPlot of the same size and drawn.
void BM_PlainQCustomPlot(benchmark::State &state)
{
    QCustomPlot plot;
    plot.resize(PlotW, PlotH);
    for (auto _ : state) {
        QDataStream in(g->payload);
        in.setVersion(QDataStream::Qt_5_11);
        in.setByteOrder(QDataStream::BigEndian);
        in.setFloatingPointPrecision(QDataStream::DoublePrecision);
        double leading = 0;
        in >> leading;
        plot.clearGraphs();
        double first = 0;
        double last = 0;
        while (!in.atEnd() && in.status() == QDataStream::Ok) {
            qint32 tag = 0;
            qint32 count = 0;
            in >> tag >> count;
            QVector<double> x;
            QVector<double> y;
            x.reserve(count);
            y.reserve(count);
            for (qint32 i = 0; i < count; ++i) {
                qint32 logId = 0;
                qint32 sampleTag = 0;
                double value = 0;
                qint64 timeMs = 0;
                in >> logId >> sampleTag >> value >> timeMs;
                x.append(double(timeMs / 1000));
                y.append(value);
            }
            if (!x.isEmpty()) {
                first = x.constFirst();
                last = x.constLast();
            }
            plot.addGraph()->setData(x, y, true);
        }
        plot.xAxis->setRange(first, last);
        plot.yAxis->setRange(0, 100);
        plot.replot();
        benchmark::DoNotOptimize(leading);
    }
    state.SetItemsProcessed(state.iterations() * Pens * SamplesPerPen);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    Fixture fixture;
    g = &fixture;
    fixture.payload = trendPayload();

    // No server: the core's state steps stay idle, requests go nowhere.
    CoreApp::instance()->setStepInterval(3600 * 1000);
    fixture.scene.reset(new ScadaScene(nullptr, nullptr, nullptr));
    fixture.root.X = 10;
    fixture.root.Y = 10;
    fixture.root.W = PlotW;
    fixture.root.H = PlotH;
    fixture.record.rootData = &fixture.root;
    fixture.record.ChartType = CHART_LINE;
    fixture.record.ChartViewType = 0;
    fixture.record.ShowLastSeconds = 3600;
    fixture.record.FollowLastVal = true;
    for (int tag = 0; tag < Pens; ++tag)
        fixture.record.lines.append(ChartLineData{tag, QColor::fromHsv(tag * 11, 255, 230).name(), 0});
    fixture.item.reset(new RealTimeChartItem(fixture.scene.get(), &fixture.record));
    fixture.item->setClock([] { return NowMs; });
    Comm::instance()->trendReceiveBuffer().clear(); // the item's own first request

    // One pass of each first, outside the figures: the first drawing of a
    // plot sets up fonts and caches once per program.
    benchmark::RegisterBenchmark("WarmUpChart", BM_ChartItemTrend)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WarmUpPlain", BM_PlainQCustomPlot)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ChartItemTrend32x2000", BM_ChartItemTrend)
        ->MeasureProcessCPUTime()
        ->MinTime(0.5)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainQCustomPlot32x2000", BM_PlainQCustomPlot)
        ->MeasureProcessCPUTime()
        ->MinTime(0.5)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);

    // Repetitions, medians compared; rates are per CPU second of this
    // process (all its threads), so other programs on the machine barely move
    // them. The floor's rate
    // over the chart's is the chart's time as a multiple of the floor's.
    tvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double chart = reporter.rate("ChartItemTrend32x2000", "items_per_second");
    const double floor = reporter.rate("PlainQCustomPlot32x2000", "items_per_second");
    if (chart > 0 && floor > 0)
        std::printf("32-pen trend, decode and plot: %.2fx feeding QCustomPlot directly (goal <= 2)\n",
                    floor / chart);
    fixture.item.reset();
    fixture.scene.reset();
    return 0;
}
