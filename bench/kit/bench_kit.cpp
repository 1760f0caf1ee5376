// A new filter text or a new sort on a list of N rows (10 000 and 100 000) under a view, as
// the alarm list and the Reports lists take them. Reported is the longest step the GUI thread
// takes (thread CPU time, ms) from the change until the list shows its outcome:
//   sliced:   the filter proxy's own setter and sort, in slices of sliced work
//   one pass: Qt's proxy with the same filter and sort, each change one step over every row
// and, as the time, the thread CPU time of the whole change.
#include "QorvexApi/slicing/workslicer.h"
#include "alarms/alarmfiltermodel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

namespace {

using vorn::core::TurnBudget;
using vorn::core::WorkSlicer;

enum class Change
{
    Filter,
    Sort,
};

// What the alarm filter judges, in Qt's proxy.
class OnePassFilter : public NumericSortProxyModel
{
public:
    using NumericSortProxyModel::NumericSortProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        return sourceModel()->index(row, 1, parent).data().toString().contains(filterRegExp());
    }
};

struct List
{
    explicit List(int rows)
        : source(rows, 3)
        , filter(nullptr, AlarmFilterModel::AllColumns)
    {
        for (int row = 0; row < rows; ++row) {
            source.setItem(row, 0, new QStandardItem(QString::number((row * 7919) % rows)));
            source.setItem(row, 1, new QStandardItem(QStringLiteral("Tag%1").arg((row * 7919) % rows)));
            source.setItem(row, 2, new QStandardItem(QStringLiteral("Channel%1").arg(row % 20)));
        }
        filter.setSourceModel(&source);
        filter.setFilterColumn(1);
        onePass.setSourceModel(&source);
        view.setUniformRowHeights(true);
        view.setModel(&filter);
        onePassView.setUniformRowHeights(true);
        onePassView.setModel(&onePass);
        filter.finishFilterPass();
    }

    QStandardItemModel source;
    AlarmFilterModel filter;
    OnePassFilter onePass;
    QTreeView view;
    QTreeView onePassView;
};

void runChange(benchmark::State &state, Change change, bool sliced)
{
    List list(int(state.range(0)));
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        const QString text = round % 2 ? QString() : QStringLiteral("[0-4]$");
        const int column = round % 2 ? 1 : 0;
        ++round;
        TurnBudget::current().resetLongestStep();
        const double start = WorkSlicer::threadCpuMs();
        if (change == Change::Filter) {
            if (sliced)
                list.filter.setFilterRegExp(text);
            else
                list.onePass.setFilterRegExp(text);
        } else if (sliced) {
            list.filter.sort(column);
        } else {
            list.onePass.sort(column);
        }
        // The call itself (a header click, a key in the filter field) is a step too.
        double step = WorkSlicer::threadCpuMs() - start;
        while (list.filter.isFilterPassPending())
            QCoreApplication::processEvents();
        const double spent = WorkSlicer::threadCpuMs() - start;
        step = std::max(step, TurnBudget::current().longestStep().cpuMs);
        longest = std::max(longest, step);
        state.SetIterationTime(spent / 1000.0);
    }
    state.counters["longest_step_ms"] = longest;
}

void BM_FilterSliced(benchmark::State &state)
{
    runChange(state, Change::Filter, true);
}
void BM_FilterOnePass(benchmark::State &state)
{
    runChange(state, Change::Filter, false);
}
void BM_SortSliced(benchmark::State &state)
{
    runChange(state, Change::Sort, true);
}
void BM_SortOnePass(benchmark::State &state)
{
    runChange(state, Change::Sort, false);
}

void perList(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
}

} // namespace

BENCHMARK(BM_FilterSliced)->Apply(perList);
BENCHMARK(BM_FilterOnePass)->Apply(perList);
BENCHMARK(BM_SortSliced)->Apply(perList);
BENCHMARK(BM_SortOnePass)->Apply(perList);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
