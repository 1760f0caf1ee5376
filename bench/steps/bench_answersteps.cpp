// The longest step the GUI thread takes (thread CPU time, ms) to show a large server answer:
//   ColumnFit:  a report result of 1 000 rows by 8 columns fitted to its texts
//   PlotFill:   a trend answer of 32 tags by 20 000 samples put into a trend plot and drawn
//   ReportTrendApply: the report window's Apply on a 32-pen chart of 14 days, in a window
//               of 1600 x 1000: the click, the answer taken from the connection, decoded
//               on the worker, plotted, replotted and painted on screen; the answer the
//               simulator sends for 32 pens of the large plant (2 000 samples a pen, each
//               anywhere in its range), or a dense one (20 000 samples a pen, smooth)
//   TagStates:  one frame of 64 000 tag states taken into the tag table (and, with the
//               debug overlay on, each read back into a line)
// each as one step over the whole answer (Qt's column fit, the points given to the graphs
// where the answer is plotted, every state applied in the frame's handler) and as the client
// takes it (the fit and the states in slices of the turn, the plot's points made where the
// answer is decoded and taken over whole). Where a plot is drawn, every event the GUI
// thread handles until the plot is on screen is a step of its own (StepTimedApp).
#include "QorvexApi/message/message.h"
#include "QorvexApi/slicing/workslicer.h"
#include "QorvexApi/user/tagstatemessage.h"
#include "charts/plot/plotterwidget.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/serverclock.h"
#include "core/tagstateintake.h"
#include "core/tagvaluetable.h"
#include "historyquery.h"
#include "largeplant.h"
#include "projectfiles/tagdatabase/filedatatree.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "reports/engine/reportdataengine.h"
#include "reports/engine/reportplotwidget.h"
#include "reports/window/reportwidget.h"
#include "tagsimulator.h"
#include "widgets/kit/slicedcolumnfit.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using vorn::core::TurnBudget;
using vorn::core::WorkSlicer;

// Times every event the GUI thread handles (a timer, a posted result, a replot, a
// paint) as one step, in thread CPU time, and counts the paints of one widget.
// With TV_STEPS set, each step over 10 ms is printed with its receiver and event.
class StepTimedApp : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && receiver == watched)
            ++paints;
        if (depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++depth;
        const double start = WorkSlicer::threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double took = WorkSlicer::threadCpuMs() - start;
        if (took > 10 && qEnvironmentVariableIsSet("TV_STEPS"))
            std::fprintf(stderr, "step %.1f ms: %s event %d\n", took, receiver->metaObject()->className(),
                         int(event->type()));
        longest = std::max(longest, took);
        --depth;
        return handled;
    }
    // One step the caller takes itself (a click, a poll).
    template <class Step>
    void step(Step run)
    {
        ++depth;
        const double start = WorkSlicer::threadCpuMs();
        run();
        const double took = WorkSlicer::threadCpuMs() - start;
        if (took > 10 && qEnvironmentVariableIsSet("TV_STEPS"))
            std::fprintf(stderr, "step %.1f ms: called\n", took);
        longest = std::max(longest, took);
        --depth;
    }

    QObject *watched = nullptr;
    int paints = 0;
    double longest = 0;

private:
    int depth = 0;
};

StepTimedApp *stepApp()
{
    return static_cast<StepTimedApp *>(QCoreApplication::instance());
}

// Runs the event loop until `plot` has been replotted showing the answer
// (`shows` held as the replot began) and painted on screen after that replot
// (within it or later). An earlier replot followed by a later paint, such as
// the busy animation's, does not count.
template <class Shows>
bool paintedUntil(QCustomPlot *plot, Shows shows)
{
    StepTimedApp *app = stepApp();
    app->watched = plot;
    int paintsAtReplot = -1;
    const QMetaObject::Connection watch = QObject::connect(plot, &QCustomPlot::beforeReplot, [&] {
        if (paintsAtReplot < 0 && shows())
            paintsAtReplot = app->paints;
    });
    const auto drawn = [&] {
        return paintsAtReplot >= 0 && app->paints > paintsAtReplot;
    };
    QElapsedTimer wall;
    wall.start();
    while (!drawn() && wall.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(watch);
    app->watched = nullptr;
    return drawn();
}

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
    widget.show();
    QCustomPlot plain;
    plain.resize(800, 400);
    double longest = 0;
    for (auto _ : state) {
        settle();
        if (taken) {
            // Made where the answer is decoded: not the GUI thread's time.
            const PlotTraces traces = tracesOf(samples);
            widget.requestTrend();
            settle();
            StepTimedApp *app = stepApp();
            app->longest = 0;
            app->step([&] { widget.onTracesReady(transaction, traces); });
            // The replot it queued and the paint on screen, each a step of its own.
            if (!paintedUntil(widget.plot(), [] { return true; })) {
                state.SkipWithError("the plot was not drawn");
                break;
            }
            longest = std::max(longest, app->longest);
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
            plain.rescaleAxes();
            plain.replot();
            longest = std::max(longest, WorkSlicer::threadCpuMs() - start);
        }
    }
    state.counters["longest_step_ms"] = longest;
}

// ---- ReportTrendApply

constexpr qint64 DayMs = 24 * 3600 * 1000LL;
constexpr int ReportDays = 14;
constexpr int FirstPlantPen = 10000; // 32 of the plant's generated tags: sines, ramps, switches

// Samples of the answer, from the first and the last pen.
struct ReportAnswer
{
    QByteArray bytes;
    int samplesPerPen = 0;
};

// The answer the simulator sends for the plant's pens over the last 14 days: its
// own history of the plant's signals (sines and ramps of one to ten minutes, so
// each of its 2 000 samples a pen lands anywhere in the range, and switches).
ReportAnswer plantPayload(const QList<int> &pens, qint64 endMs)
{
    static simserver::TagSimulator plant = [] {
        const LargePlant::Size size;
        std::unique_ptr<FileDataTree> tree(LargePlant::definitions(size));
        QList<simserver::SimTag> tags;
        for (const pEtiketDef_t *t : tree->tags)
            tags.append(simserver::SimTag::fromDefinition(*t));
        simserver::TagSimulator simulator;
        simulator.setTags(tags);
        QString error;
        simulator.applySimulation(LargePlant::simulation(size), &error);
        return simulator;
    }();
    const simserver::HistoryQuery history([](int tag, qint64 t) { return plant.valueAt(tag, t); });
    const qint64 startMs = endMs - ReportDays * DayMs;
    return {history.trendPayload(pens, startMs, endMs),
            simserver::HistoryQuery::sampleTimes(startMs, endMs).size()};
}

// A dense answer: 20 000 samples a pen over the 14 days, a slow swing with the
// noise of a real measurement on it (fixed, not random).
ReportAnswer densePayload(const QList<int> &pens, qint64 endMs)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_11);
    out << 0.0;
    const qint64 startMs = endMs - ReportDays * DayMs;
    const double stepMs = double(ReportDays * DayMs) / SamplesPerPen;
    quint32 noise = 12345;
    for (int tag : pens) {
        out << qint32(tag) << qint32(SamplesPerPen);
        for (int i = 0; i < SamplesPerPen; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double jitter = (noise >> 8) / double(1 << 24) * 6.0 - 3.0;
            out << qint32(i) << qint32(tag) << (50.0 + 40.0 * std::sin(i * 0.01 + tag) + jitter)
                << qint64(startMs + qint64(i * stepMs));
        }
    }
    return {bytes, SamplesPerPen};
}

void BM_ReportTrendApply(benchmark::State &state, bool dense)
{
    QList<int> pens;
    for (int i = 0; i < Pens; ++i)
        pens.append(FirstPlantPen + i);
    TagChannelItemModel tags;
    pKanalDef_t channel;
    channel.Id = 1;
    channel.Name = QStringLiteral("Plant");
    tags.addChannel(channel);
    for (int id : pens) {
        pEtiketDef_t tag;
        tag.Id = id;
        tag.Name = QStringLiteral("Tag%1").arg(id);
        tag.Kanal_Id = 1;
        tag.IsLogging = 1;
        tags.addTag(tag);
    }
    tags.announceRows();
    ReportWidget window(&tags, nullptr);
    // The report window as it stands in a main window of 1600 x 1000.
    window.resize(1540, 930);
    window.show();
    settle();
    for (int id : pens)
        window.chosenTagModel()->appendRow(
            {new QStandardItem(QString::number(id)), new QStandardItem(tags.getTagNameWithID(id))});
    Ui::ReportWidget *ui = window.form();
    ui->pushButton_reportSelectedTags->click(); // the chart page, the last hour
    settle();
    PlotterWidget *plot = ui->widget_plot->plot();
    Comm *comm = Comm::instance();
    ReportDataEngine *engine = window.engine();
    StepTimedApp *app = stepApp();
    int samplesPerPen = 0;
    ReportAnswer made;
    const auto answer = [&]() {
        // Made once: the Applies ask for the same 14 days, a few seconds on.
        if (made.bytes.isEmpty()) {
            const qint64 now = ServerClock::instance().nowMs();
            made = dense ? densePayload(pens, now) : plantPayload(pens, now);
        }
        samplesPerPen = made.samplesPerPen;
        // Not logged in, the connection put a refusal in the request's slot: the
        // answer takes its place, as if the server had sent it.
        QList<TrendReceiveSlot> &transfers = comm->trendReceiveBuffer();
        for (int i = transfers.size() - 1; i >= 0; --i)
            if (transfers.at(i).transactionNo == plot->lastTransaction())
                transfers.removeAt(i);
        TrendReceiveSlot slot;
        slot.transactionNo = plot->lastTransaction();
        slot.data.addPart({made.bytes, 0, 1, 0});
        comm->trendReceiveBuffer().append(slot);
        // Only a replot after this answer's graphs are made shows it.
        const qint64 transaction = plot->lastTransaction();
        bool plotted = false;
        const QMetaObject::Connection watch = QObject::connect(plot, &PlotterWidget::plotsReady, [&] {
            plotted = plot->lastTransaction() == transaction && plot->plot()->graphCount() == Pens;
        });
        app->step([engine] { engine->pollTrendData(); });
        const bool drawn = paintedUntil(plot->plot(), [&plotted] { return plotted; });
        QObject::disconnect(watch);
        return drawn;
    };
    if (!answer()) {
        state.SkipWithError("the first answer was not drawn");
        return;
    }
    // The operator asks for the last 14 days; every Apply asks again.
    ui->radioButton_dt_winlast->setChecked(true);
    ui->spinBox_lastval->setValue(ReportDays);
    ui->comboBox_lastunit->setCurrentIndex(2); // days
    double longest = 0;
    for (auto _ : state) {
        settle();
        app->longest = 0;
        app->step([ui] { ui->pushButton_goInterval->click(); });
        settle();
        const QPair<double, double> window = plot->requestedWindow();
        if (window.second - window.first < (ReportDays - 1) * DayMs / 1000.0) {
            state.SkipWithError("Apply did not ask for 14 days");
            break;
        }
        if (!answer() || plot->plot()->graphCount() != Pens ||
            plot->plot()->graph(0)->dataCount() < samplesPerPen) {
            state.SkipWithError("the answer was not drawn");
            break;
        }
        longest = std::max(longest, app->longest);
    }
    state.counters["longest_step_ms"] = longest;
    state.counters["samples_a_pen"] = samplesPerPen;
    comm->trendReceiveBuffer().clear();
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
    StepTimedApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // No server: the core's state steps stay idle, requests go nowhere.
    CoreApp::instance()->setStepInterval(3600 * 1000);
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
    benchmark::RegisterBenchmark("ReportTrendApply32/plant", BM_ReportTrendApply, false)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReportTrendApply32/dense20000", BM_ReportTrendApply, true)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
