// Building the tag database for a project load, against filling plain
// QStandardItemModels with the same items, and the id/name look-ups at two
// project sizes. Prints the two goal ratios at the end of the run.
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"

#include <QGuiApplication>
#include <QHash>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int channelCount = 20;
constexpr int alarmCount = 5000;
constexpr int classCount = 50;

struct Project
{
    std::vector<pKanalDef_t> channels;
    std::vector<pEtiketDef_t> tags;
    std::vector<pAlarmItem_t> alarms;
    // Look-up probes in random order. The page set is what a refresh reads:
    // 256 distinct tags (one request batch) at every project size, so both
    // sizes do the same work; the spread set hits 4096 random tags of the
    // whole project and so also measures cache misses.
    std::vector<int> pageIds;
    QStringList pageNames;
    std::vector<int> spreadIds;
};

const Project &project(int tagCount)
{
    static std::map<int, std::unique_ptr<Project>> cache;
    auto &slot = cache[tagCount];
    if (slot)
        return *slot;
    slot = std::make_unique<Project>();
    Project &p = *slot;
    pKanalDef_t none;
    none.Name = "None";
    p.channels.push_back(none);
    for (int c = 1; c <= channelCount; ++c) {
        pKanalDef_t channel;
        channel.Id = c;
        channel.Name = QStringLiteral("Channel %1").arg(c);
        channel.ProtokolType = c % 18;
        p.channels.push_back(channel);
    }
    for (int i = 0; i < tagCount; ++i) {
        pEtiketDef_t tag;
        tag.Id = i;
        tag.Name = QStringLiteral("Area%1.Tag%2").arg(i % 97).arg(i);
        tag.Kanal_Id = i % (channelCount + 1) == 0 ? -1 : i % (channelCount + 1);
        tag.Description = QStringLiteral("Tag number %1").arg(i);
        p.tags.push_back(tag);
    }
    for (int i = 0; i < alarmCount; ++i) {
        pAlarmItem_t alarm;
        alarm.Id = i;
        alarm.alarm_name = QStringLiteral("Alarm %1").arg(i);
        alarm.alarm_class = QStringLiteral("Class %1").arg(i % classCount);
        alarm.tagID = i % tagCount;
        alarm.subscribers = {1, 2};
        p.alarms.push_back(alarm);
    }
    std::mt19937 random(42);
    std::vector<int> all(size_t(tagCount), 0);
    for (int i = 0; i < tagCount; ++i)
        all[size_t(i)] = i;
    std::shuffle(all.begin(), all.end(), random);
    for (int i = 0; i < 4096; ++i)
        p.pageIds.push_back(all[size_t(i % 256)]);
    std::shuffle(p.pageIds.begin(), p.pageIds.end(), random);
    for (int id : p.pageIds)
        p.pageNames << p.tags.at(size_t(id)).Name;
    for (int i = 0; i < 4096; ++i)
        p.spreadIds.push_back(int(random() % unsigned(tagCount)));
    return p;
}

void BM_BuildModel(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    for (auto _ : state) {
        auto model = std::make_unique<TagChannelItemModel>();
        model->clear();
        for (const pKanalDef_t &channel : p.channels)
            model->addChannel(channel);
        for (pEtiketDef_t tag : p.tags)
            model->addTag(tag);
        for (const pAlarmItem_t &alarm : p.alarms)
            model->addAlarm(alarm, false);
        benchmark::DoNotOptimize(model.get());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

// The floor: the same rows appended to plain models, every parent already at hand.
void BM_FillPlainModels(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    const TagDatabaseRows rows;
    for (auto _ : state) {
        auto channels = std::make_unique<QStandardItemModel>(0, ChannelColumn::Count);
        auto tags = std::make_unique<QStandardItemModel>(0, TagColumn::Count);
        auto alarms = std::make_unique<QStandardItemModel>(0, AlarmColumn::Count);
        auto classes = std::make_unique<QStandardItemModel>(0, AlarmColumn::Count);
        QHash<int, QStandardItem *> channelItems;
        for (const pKanalDef_t &channel : p.channels) {
            const QList<QStandardItem *> row = rows.channelRow(channel);
            channels->appendRow(row);
            channelItems.insert(channel.Id, row.first());
        }
        for (pEtiketDef_t tag : p.tags) {
            QStandardItem *channel = channelItems.value(tag.Kanal_Id);
            channel->appendRow(rows.tagRow(tag));
            tags->appendRow(rows.tagRow(tag));
        }
        QHash<QString, QStandardItem *> classItems;
        for (const pAlarmItem_t &alarm : p.alarms) {
            QStandardItem *&classItem = classItems[alarm.alarm_class];
            if (!classItem) {
                classItem = rows.classItem(alarm.alarm_class);
                classes->appendRow(classItem);
            }
            classItem->appendRow(rows.alarmRow(alarm));
            alarms->appendRow(rows.alarmRow(alarm));
        }
        benchmark::DoNotOptimize(tags.get());
        state.PauseTiming();
        channels.reset();
        tags.reset();
        alarms.reset();
        classes.reset();
        state.ResumeTiming();
    }
}

// One loaded model per size, kept for the look-up runs.
TagChannelItemModel &loaded(int tagCount)
{
    static std::map<int, std::unique_ptr<TagChannelItemModel>> models;
    auto &slot = models[tagCount];
    if (!slot) {
        const Project &p = project(tagCount);
        slot = std::make_unique<TagChannelItemModel>();
        for (const pKanalDef_t &channel : p.channels)
            slot->addChannel(channel);
        for (pEtiketDef_t tag : p.tags)
            slot->addTag(tag);
        for (const pAlarmItem_t &alarm : p.alarms)
            slot->addAlarm(alarm, false);
    }
    return *slot;
}

void BM_LookupNameById(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    TagChannelItemModel &model = loaded(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.getTagNameWithID(p.pageIds[i]));
        i = (i + 1) & 4095;
    }
}

void BM_LookupIdByName(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    TagChannelItemModel &model = loaded(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.getTagIDWithName(p.pageNames.at(i)));
        i = (i + 1) & 4095;
    }
}

void BM_LookupNameByIdSpread(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    TagChannelItemModel &model = loaded(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.getTagNameWithID(p.spreadIds[i]));
        i = (i + 1) & 4095;
    }
}

// Several iterations at both sizes, so neither side pays alone for growing the heap.
BENCHMARK(BM_FillPlainModels)->Arg(1000)->Arg(64000)->MinTime(4.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildModel)->Arg(1000)->Arg(64000)->MinTime(4.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupNameById)->Arg(1000)->Arg(64000);
BENCHMARK(BM_LookupIdByName)->Arg(1000)->Arg(64000);
BENCHMARK(BM_LookupNameByIdSpread)->Arg(1000)->Arg(64000);

// Remembers each run's time per iteration so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double ratio(const std::string &a, const std::string &b) const
    {
        const auto x = times.find(a);
        const auto y = times.find(b);
        return x == times.end() || y == times.end() || y->second == 0 ? -1 : x->second / y->second;
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QGuiApplication app(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("build / plain fill, 1000 tags:   %.2f (goal <= 1.5)\n",
                reporter.ratio("BM_BuildModel/1000", "BM_FillPlainModels/1000"));
    std::printf("build / plain fill, 64000 tags:  %.2f (goal <= 1.5)\n",
                reporter.ratio("BM_BuildModel/64000", "BM_FillPlainModels/64000"));
    std::printf("look-up by id, 64000 / 1000:     %.2f (goal <= 2)\n",
                reporter.ratio("BM_LookupNameById/64000", "BM_LookupNameById/1000"));
    std::printf("look-up by name, 64000 / 1000:   %.2f (goal <= 2)\n",
                reporter.ratio("BM_LookupIdByName/64000", "BM_LookupIdByName/1000"));
    std::printf("look-up by id, 4096 random tags, 64000 / 1000 (cache misses, no goal): %.2f\n",
                reporter.ratio("BM_LookupNameByIdSpread/64000", "BM_LookupNameByIdSpread/1000"));
    benchmark::Shutdown();
    return 0;
}
