// Building the tag database for a project load, against filling plain
// QStandardItemModels with the same items; the id/name look-ups at two
// project sizes; reading a plant's definitions file (64,000 tags, 5,000
// alarms) against one bare QXmlStreamReader pass over it, and the resident
// memory the read records add. Build and read times are the thread's CPU
// time in repetitions whose medians are compared, so neither the heap's
// growth nor other programs on the machine move the ratios. Prints the goal
// ratios at the end of the run.
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include "bench/support/mediantimereporter.h"
#include "bench/support/plantdefinitions.h"
#include "bench/support/processmeters.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using tvbench::residentKiB;
using tvbench::threadCpuSeconds;

QString g_definitionsPath;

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
        const double t0 = threadCpuSeconds();
        auto model = std::make_unique<TagChannelItemModel>();
        model->clear();
        for (const pKanalDef_t &channel : p.channels)
            model->addChannel(channel);
        for (pEtiketDef_t tag : p.tags)
            model->addTag(tag);
        for (const pAlarmItem_t &alarm : p.alarms)
            model->addAlarm(alarm, false);
        benchmark::DoNotOptimize(model.get());
        state.SetIterationTime(threadCpuSeconds() - t0);
        model.reset();
    }
}

// The floor: the same rows appended to plain models, every parent already at hand.
void BM_FillPlainModels(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    const TagDatabaseRows rows;
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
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
        state.SetIterationTime(threadCpuSeconds() - t0);
        channels.reset();
        tags.reset();
        alarms.reset();
        classes.reset();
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

// The plant's definitions file read into records, as a project load does.
void BM_ReadDefinitions(benchmark::State &state)
{
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
        std::unique_ptr<FileDataTree> tree(TgchFileProcessor::loadFileData(g_definitionsPath));
        state.SetIterationTime(threadCpuSeconds() - t0);
        if (!tree || tree->tags.isEmpty()) {
            state.SkipWithError("definitions not read");
            break;
        }
    }
}

// The floor: the file read and passed over once by a bare stream reader.
void BM_ReadDefinitionsFloor(benchmark::State &state)
{
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
        QFile file(g_definitionsPath);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(file.readAll());
        qint64 characters = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::Characters)
                characters += xml.text().size();
        }
        benchmark::DoNotOptimize(characters);
        state.SetIterationTime(threadCpuSeconds() - t0);
    }
}

// Resident memory added by the read records and by the model built on them,
// against the file's size (one run; freed heap given back first).
void BM_DefinitionsMemory(benchmark::State &state)
{
    const double fileKiB = QFile(g_definitionsPath).size() / 1024.0;
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 before = residentKiB();
        std::unique_ptr<FileDataTree> tree(TgchFileProcessor::loadFileData(g_definitionsPath));
        const qint64 records = residentKiB();
        // As the core loads a project: each record leaves the tree once the
        // tag database holds it.
        auto model = std::make_unique<TagChannelItemModel>();
        for (const pKanalDef_t *channel : qAsConst(tree->channels))
            model->addChannel(*channel);
        for (pEtiketDef_t *&tag : tree->tags) {
            model->addTag(*tag);
            delete tag;
            tag = nullptr;
        }
        for (const pAlarmItem_t *alarm : qAsConst(tree->alarms))
            model->addAlarm(*alarm, false);
        tree.reset();
        malloc_trim(0);
        const qint64 loaded = residentKiB();
        state.counters["file_MiB"] = fileKiB / 1024.0;
        state.counters["records_per_file"] = double(records - before) / fileKiB;
        state.counters["model_per_file"] = double(loaded - before) / fileKiB;
    }
}

// Repetitions at both sizes, medians compared.
constexpr int repetitions = 7;
BENCHMARK(BM_FillPlainModels)
    ->Arg(1000)
    ->Arg(64000)
    ->UseManualTime()
    ->MinTime(1.0)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildModel)
    ->Arg(1000)
    ->Arg(64000)
    ->UseManualTime()
    ->MinTime(1.0)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupNameById)->Arg(1000)->Arg(64000)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_LookupIdByName)->Arg(1000)->Arg(64000)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_LookupNameByIdSpread)
    ->Arg(1000)
    ->Arg(64000)
    ->Repetitions(repetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadDefinitionsFloor)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDefinitions)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefinitionsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Remembers each benchmark's median time and its counters so the ratios can be printed.

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_definitionsPath = dir.filePath(QStringLiteral("ctdefs.xml"));
    if (!tvbench::writePlantDefinitions(g_definitionsPath)) {
        std::fprintf(stderr, "definitions not written\n");
        return 1;
    }
    tvbench::MedianTimeReporter reporter;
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
    std::printf("read plant definitions / bare stream pass: %.2f (goal <= 2)\n",
                reporter.ratio("BM_ReadDefinitions", "BM_ReadDefinitionsFloor"));
    std::printf("resident memory added / file size: records %.2f, model after load %.2f (goal <= 1)\n",
                reporter.counter("BM_DefinitionsMemory:records_per_file"),
                reporter.counter("BM_DefinitionsMemory:model_per_file"));
    benchmark::Shutdown();
    return 0;
}
