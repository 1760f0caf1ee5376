// The longest step the GUI thread takes (thread CPU time, ms) to show a large server answer:
//   ColumnFit:  a report result of 1 000 rows by 8 columns fitted to its texts
//   PlotFill:   a trend answer of 32 tags by 20 000 samples put into a trend plot
//   TagStates:  one frame of 64 000 tag states taken into the tag table (and, with the
//               debug overlay on, each read back into a line)
// each as one step over the whole answer (Qt's column fit, the points given to the graphs
// where the answer is plotted, every state applied in the frame's handler) and as the client
// takes it (the fit and the states in slices of the turn, the plot's points made where the
// answer is decoded and taken over whole).
#include "QorvexApi/message/message.h"
#include "QorvexApi/slicing/workslicer.h"
#include "QorvexApi/user/tagstatemessage.h"
#include "charts/plot/plotterwidget.h"
#include "core/tagstateintake.h"
#include "core/tagvaluetable.h"
#include "widgets/kit/slicedcolumnfit.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using vorn::core::TurnBudget;
using vorn::core::WorkSlicer;

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Sliced work until `done`, then the longest step it took.
template <class Done>
double longestStepUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents();
    return TurnBudget::current().longestStep().cpuMs;
}

// ---- ColumnFit

constexpr int ResultRows = 1000;
constexpr int ResultColumns = 8;

struct Result
{
    QStandardItemModel model{ResultRows, ResultColumns};
    QTreeView view;
    Result()
    {
        const QDateTime start(QDate(2024, 3, 5), QTime(10, 31), Qt::UTC);
        for (int row = 0; row < ResultRows; ++row) {
            model.setItem(row, 0, new QStandardItem(start.addSecs(row).toString("dd.MM.yyyy hh:mm:ss")));
            for (int column = 1; column < ResultColumns; ++column)
                model.setItem(
                    row, column,
                    new QStandardItem(QStringLiteral("Tag%1 %2").arg(row * column).arg(row % 97 * 1.5)));
        }
        view.resize(800, 400);
        view.setModel(&model);
        view.show();
        settle();
    }
};

void BM_ColumnFit(benchmark::State &state, bool sliced)
{
    Result result;
    double longest = 0;
    for (auto _ : state) {
        settle();
        TurnBudget::current().resetLongestStep();
        if (sliced) {
            SlicedColumnFit *fit = SlicedColumnFit::of(&result.view);
            fit->start(60);
            longest = std::max(longest, longestStepUntil([fit] { return !fit->isRunning(); }));
        } else {
            const double start = WorkSlicer::threadCpuMs();
            for (int column = 0; column < ResultColumns; ++column) {
                result.view.resizeColumnToContents(column);
                result.view.setColumnWidth(column, std::max(result.view.columnWidth(column), 60));
            }
            longest = std::max(longest, WorkSlicer::threadCpuMs() - start);
        }
    }
    state.counters["longest_step_ms"] = longest;
}

// ---- PlotFill

constexpr int Pens = 32;
constexpr int SamplesPerPen = 20000;

QList<TagLog> trendSamples()
{
    QList<TagLog> samples;
    samples.reserve(Pens * SamplesPerPen);
    for (int tag = 0; tag < Pens; ++tag) {
        for (int i = 0; i < SamplesPerPen; ++i) {
            TagLog log;
            log.tagId = tag;
            log.value = 50.0 + 40.0 * std::sin(i * 0.01 + tag);
            log.time = 1700000000000LL + qint64(i) * 1000;
            samples.append(log);
        }
    }
    return samples;
}

void BM_PlotFill(benchmark::State &state, bool taken)
{
    const QList<TagLog> samples = trendSamples();
    PlotterWidget widget;
    widget.resize(800, 400);
    widget.initWidget(CHART_LINE);
    qint64 transaction = 0;
    QObject::connect(&widget, &PlotterWidget::requestTrendDataFromServer,
                     [&transaction](qint64 number, const ReportQueryData &) { transaction = number; });
    ReportQueryData query;
    query.timeinterval.intervaltip = 2;
    query.timeinterval.startTime = 1700000000000LL;
    query.timeinterval.endTime = 1700000000000LL + qint64(SamplesPerPen) * 1000;
    for (int tag = 0; tag < Pens; ++tag)
        query.tagfilter.itemIdList.append(tag);
    widget.initPlot(query);
    QCustomPlot plain;
    double longest = 0;
    for (auto _ : state) {
        settle();
        if (taken) {
            // Made where the answer is decoded: not the GUI thread's time.
            const PlotTraces traces = tracesOf(samples);
            widget.requestTrend();
            const double start = WorkSlicer::threadCpuMs();
            widget.onTracesReady(transaction, traces);
            longest = std::max(longest, WorkSlicer::threadCpuMs() - start);
        } else {
            // The one step of before: each tag's times and values picked out of the
            // answer and given to its graph.
            const double start = WorkSlicer::threadCpuMs();
            plain.clearGraphs();
            double minimum = 1e300;
            double maximum = -1e300;
            for (int tag = 0; tag < Pens; ++tag) {
                const auto xy = PlotterWidget::logsToXY(samples, tag);
                for (double v : xy.second) {
                    if (std::isfinite(v)) {
                        minimum = std::min(minimum, v);
                        maximum = std::max(maximum, v);
                    }
                }
                plain.addGraph()->setData(xy.first, xy.second,
                                          std::is_sorted(xy.first.cbegin(), xy.first.cend()));
            }
            plain.yAxis->setRange(minimum, maximum);
            longest = std::max(longest, WorkSlicer::threadCpuMs() - start);
        }
    }
    state.counters["longest_step_ms"] = longest;
}

// ---- TagStates

vorn::ruvo::msg::Message plantFrame()
{
    QList<pEtiketItem_t> items;
    for (quint32 id = 0; id < quint32(TagValueTable::TagCount); ++id) {
        pEtiketItem_t item;
        item.tagId = id;
        item.time = 1700000000;
        item.rawValue[1] = static_cast<unsigned char>(id);
        items.append(item);
    }
    vorn::ruvo::user::TagStateMessage states;
    states.setTagData(items);
    vorn::ruvo::msg::Message in;
    in.setBuffer(states.getBuffer(), states.getBufferSize());
    return in;
}

// With the debug overlay on, every state's line is read back from the table too.
QString lineOf(TagValueTable &table, const pEtiketItem_t &item)
{
    QVariant value;
    table.read(&value, item.tagId);
    return QStringLiteral("TagID: %1 , Data: %2").arg(item.tagId).arg(TagValueTable::valueText(value));
}

void BM_TagStates(benchmark::State &state, bool sliced, bool lines)
{
    vorn::ruvo::msg::Message frame = plantFrame();
    TagValueTable table;
    TagStateIntake intake(table);
    if (lines)
        intake.setLines([] { return true; },
                        [&table](const pEtiketItem_t &item) { return lineOf(table, item); });
    QVector<pEtiketItem_t> states;
    double longest = 0;
    double decode = 0;
    for (auto _ : state) {
        settle();
        TurnBudget::current().resetLongestStep();
        const double start = WorkSlicer::threadCpuMs();
        vorn::ruvo::user::TagStateMessage::readTagData(frame, states);
        const double decoded = WorkSlicer::threadCpuMs();
        decode = std::max(decode, decoded - start);
        if (sliced) {
            intake.take(states);
            const double first = WorkSlicer::threadCpuMs() - start;
            longest = std::max({longest, first, longestStepUntil([&intake] { return !intake.isBusy(); })});
        } else {
            for (const pEtiketItem_t &item : qAsConst(states))
                table.apply(item);
            if (lines) {
                QStringList made;
                for (const pEtiketItem_t &item : qAsConst(states))
                    made << lineOf(table, item);
                benchmark::DoNotOptimize(made);
            }
            longest = std::max(longest, WorkSlicer::threadCpuMs() - start);
        }
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["decode_ms"] = decode;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (bool now : {false, true}) {
        const char *how = now ? "/now" : "/before";
        benchmark::RegisterBenchmark((std::string("ColumnFit1000x8") + how).c_str(), BM_ColumnFit, now)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("PlotFill32x20000") + how).c_str(), BM_PlotFill, now)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("TagStates64000") + how).c_str(), BM_TagStates, now, false)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("TagStates64000DebugLines") + how).c_str(), BM_TagStates,
                                     now, true)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
