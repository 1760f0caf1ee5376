// Building the tag database for a project load, against appending the same
// records to plain vectors with hashes by id and name (the cheapest way to
// hold them for the same look-ups); the id/name look-ups of random tags at
// two project sizes and against a plain hash; reading the LargePlant
// definitions file (64,000 tags, 20,000 alarms) the way the client does (on
// its worker thread, from the XML and from the binary copy of a warm start)
// against one bare QXmlStreamReader pass over the file, and the resident
// memory the read adds at its peak and keeps. Times are CPU time in
// repetitions whose medians are compared: the whole process's wherever the
// work runs on another thread. Prints the goal ratios at the end of the run.
#include "projectfiles/tagdatabase/definitionscache.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include "core/definitionsfileread.h"
#include "largeplant.h"

#include "bench/support/barestreampass.h"
#include "bench/support/mediantimereporter.h"
#include "bench/support/processmeters.h"

#include <QEventLoop>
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
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using tvbench::processCpuSeconds;
using tvbench::residentKiB;
using tvbench::threadCpuSeconds;

QString g_definitionsPath;
QString g_cachePath;

constexpr int channelCount = 20;
constexpr int alarmCount = 5000;
constexpr int classCount = 50;

struct Project
{
    std::vector<pKanalDef_t> channels;
    std::vector<pEtiketDef_t> tags;
    std::vector<pAlarmItem_t> alarms;
    // Look-up probes: 4096 tags drawn at random from the whole project, so a
    // larger project also costs its cache misses.
    std::vector<int> probeIds;
    QStringList probeNames;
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
    for (int i = 0; i < 4096; ++i) {
        const int id = int(random() % unsigned(tagCount));
        p.probeIds.push_back(id);
        p.probeNames << p.tags.at(size_t(id)).Name;
    }
    return p;
}

// The tag database built as the core builds it; the CPU seconds it took
// (its teardown not counted). tags: records it may change (the tag's
// channel name), as the core's are.
double buildModelOnce(const Project &p, std::vector<pEtiketDef_t> &tags)
{
    const double t0 = threadCpuSeconds();
    auto model = std::make_unique<TagChannelItemModel>();
    model->clear();
    model->reserve(int(p.channels.size()), int(tags.size()), int(p.alarms.size()));
    for (const pKanalDef_t &channel : p.channels)
        model->addChannel(channel);
    for (pEtiketDef_t &tag : tags)
        model->addTag(tag);
    for (const pAlarmItem_t &alarm : p.alarms)
        model->addAlarm(alarm, false);
    benchmark::DoNotOptimize(model.get());
    return threadCpuSeconds() - t0;
}

// The floor: each record appended once to a plain vector, with hashes for
// the look-ups the tag database answers (channels and tags by id, tags by
// name, alarms by id, alarm classes by name), sized for the record counts
// first, as the tag database is (or not, for comparison with earlier runs).
double fillVectorsAndHashesOnce(const Project &p, bool sized)
{
    const double t0 = threadCpuSeconds();
    std::vector<pKanalDef_t> channels;
    std::vector<pEtiketDef_t> tags;
    std::vector<pAlarmItem_t> alarms;
    QHash<int, int> channelById;
    QHash<int, int> tagById;
    QHash<QString, int> tagByName;
    QHash<int, int> alarmById;
    QHash<QString, int> classByName;
    if (sized) {
        channels.reserve(p.channels.size());
        channelById.reserve(int(p.channels.size()));
        tags.reserve(p.tags.size());
        tagById.reserve(int(p.tags.size()));
        tagByName.reserve(int(p.tags.size()));
        alarms.reserve(p.alarms.size());
        alarmById.reserve(int(p.alarms.size()));
    }
    for (const pKanalDef_t &channel : p.channels) {
        channelById.insert(channel.Id, int(channels.size()));
        channels.push_back(channel);
    }
    for (const pEtiketDef_t &tag : p.tags) {
        tagById.insert(tag.Id, int(tags.size()));
        tagByName.insert(tag.Name, int(tags.size()));
        tags.push_back(tag);
    }
    for (const pAlarmItem_t &alarm : p.alarms) {
        alarmById.insert(alarm.Id, int(alarms.size()));
        if (!classByName.contains(alarm.alarm_class))
            classByName.insert(alarm.alarm_class, classByName.size());
        alarms.push_back(alarm);
    }
    benchmark::DoNotOptimize(tags.data());
    benchmark::DoNotOptimize(tagByName.size());
    return threadCpuSeconds() - t0;
}

void BM_BuildModel(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    std::vector<pEtiketDef_t> tags = p.tags;
    for (auto _ : state)
        state.SetIterationTime(buildModelOnce(p, tags));
}

void BM_FillVectorsAndHashes(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(fillVectorsAndHashesOnce(p, true));
}

void BM_FillVectorsAndHashesUnsized(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(fillVectorsAndHashesOnce(p, false));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The build and its floor in turn, one after the other in every iteration
// (which goes first alternates), so that the changing load of a shared
// machine falls on both alike: the goal figure is the median of the pairs'
// ratios, beside the medians of the two times.
// Ours and the floor taken in turn, each first in every other iteration, so
// that what the machine does meanwhile falls on both alike; the medians and
// the median of the pairs' ratios go into the counters `<ours>_ms`,
// "floor_ms" and "ratio". Each call times itself and returns seconds.
void timeInTurn(benchmark::State &state, const char *oursName, const std::function<double()> &ours,
                const std::function<double()> &floor)
{
    std::vector<double> oursTimes;
    std::vector<double> floors;
    std::vector<double> ratios;
    bool floorFirst = false;
    for (auto _ : state) {
        double o = 0;
        double f = 0;
        if (floorFirst) {
            f = floor();
            o = ours();
        } else {
            o = ours();
            f = floor();
        }
        floorFirst = !floorFirst;
        oursTimes.push_back(o);
        floors.push_back(f);
        ratios.push_back(o / f);
        state.SetIterationTime(o + f);
    }
    state.counters[std::string(oursName) + "_ms"] = median(oursTimes) * 1e3;
    state.counters["floor_ms"] = median(floors) * 1e3;
    state.counters["ratio"] = median(ratios);
}

void BM_BuildModelInTurnWithFloor(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    std::vector<pEtiketDef_t> tags = p.tags;
    timeInTurn(
        state, "build", [&] { return buildModelOnce(p, tags); },
        [&] { return fillVectorsAndHashesOnce(p, true); });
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
        benchmark::DoNotOptimize(model.getTagNameWithID(p.probeIds[i]));
        i = (i + 1) & 4095;
    }
}

void BM_LookupIdByName(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    TagChannelItemModel &model = loaded(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.getTagIDWithName(p.probeNames.at(i)));
        i = (i + 1) & 4095;
    }
}

// The floors of the look-ups: the same probes in plain hashes.
void BM_LookupNameByIdFloor(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    QHash<int, QString> names;
    for (const pEtiketDef_t &tag : p.tags)
        names.insert(tag.Id, tag.Name);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(names.value(p.probeIds[i], QStringLiteral("None")));
        i = (i + 1) & 4095;
    }
}

void BM_LookupIdByNameFloor(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    QHash<QString, int> ids;
    for (const pEtiketDef_t &tag : p.tags)
        ids.insert(tag.Name, tag.Id);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ids.value(p.probeNames.at(i), -1));
        i = (i + 1) & 4095;
    }
}

// The plant's definitions file read as a project load reads it: on the
// reader's worker thread while this thread waits in its event loop; with a
// cache path, from the binary copy when it fits the file.
DefinitionsFileRead readAsTheClient(const QString &cachePath)
{
    DefinitionsReader reader;
    QEventLoop loop;
    QObject::connect(&reader, &DefinitionsReader::finished, &loop, &QEventLoop::quit);
    reader.start(g_definitionsPath, cachePath);
    if (reader.isRunning())
        loop.exec();
    reader.wait();
    return reader.take();
}

void timeRead(benchmark::State &state, const QString &cachePath, bool dropCache, bool expectCache)
{
    for (auto _ : state) {
        if (dropCache)
            QFile::remove(cachePath);
        const double t0 = processCpuSeconds();
        DefinitionsFileRead read = readAsTheClient(cachePath);
        read.tree.reset();
        state.SetIterationTime(processCpuSeconds() - t0);
        if (read.fromCache != expectCache) {
            state.SkipWithError("definitions not read as expected");
            break;
        }
    }
}

// From the XML, no copy kept.
void BM_ReadDefinitions(benchmark::State &state)
{
    timeRead(state, QString(), false, false);
}

// The first start with a file: from the XML, then its binary copy written.
void BM_ReadDefinitionsAndWriteCopy(benchmark::State &state)
{
    timeRead(state, g_cachePath, true, false);
}

// A warm start: the records from the binary copy of the unchanged file.
void BM_ReadDefinitionsFromCopy(benchmark::State &state)
{
    readAsTheClient(g_cachePath); // makes the copy when there is none
    timeRead(state, g_cachePath, false, true);
}

// The floors: the file passed over once by a bare stream reader, reading
// from the file as it goes or from all of its bytes read first. The cheaper
// of the two is the floor.
double streamPassOnce()
{
    const double t0 = processCpuSeconds();
    QFile file(g_definitionsPath);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    benchmark::DoNotOptimize(tvbench::bareStreamPass(xml));
    return processCpuSeconds() - t0;
}

double wholePassOnce()
{
    const double t0 = processCpuSeconds();
    QFile file(g_definitionsPath);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(file.readAll());
    benchmark::DoNotOptimize(tvbench::bareStreamPass(xml));
    return processCpuSeconds() - t0;
}

void BM_ReadDefinitionsFloor(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(streamPassOnce());
}

// The figure: the client's read and the floor taken in turn; the floor is the
// cheaper of the two bare passes, both taken each turn.
void BM_ReadDefinitionsInTurnWithFloor(benchmark::State &state)
{
    timeInTurn(
        state, "read",
        [] {
            const double t0 = processCpuSeconds();
            DefinitionsFileRead read = readAsTheClient(QString());
            read.tree.reset();
            return processCpuSeconds() - t0;
        },
        [] { return std::min(streamPassOnce(), wholePassOnce()); });
}

void BM_ReadDefinitionsFloorWhole(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(wholePassOnce());
}

// Resident memory against the file's size (one run each, freed heap given
// back first): the peak while the client's read runs and while the core
// adds the records to the tag database, what the records hold, and what the
// model keeps after the load.
void definitionsMemory(benchmark::State &state, const QString &cachePath)
{
    const double fileKiB = QFile(g_definitionsPath).size() / 1024.0;
    if (!cachePath.isEmpty())
        readAsTheClient(cachePath); // makes the copy when there is none
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 before = residentKiB();
        tvbench::resetPeakResident();
        DefinitionsFileRead read = readAsTheClient(cachePath);
        std::unique_ptr<FileDataTree> tree = std::move(read.tree);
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
        const qint64 peak = tvbench::peakResidentKiB();
        malloc_trim(0);
        const qint64 loaded = residentKiB();
        state.counters["file_MiB"] = fileKiB / 1024.0;
        state.counters["peak_per_file"] = double(peak - before) / fileKiB;
        state.counters["records_per_file"] = double(records - before) / fileKiB;
        state.counters["model_per_file"] = double(loaded - before) / fileKiB;
    }
}

void BM_DefinitionsMemory(benchmark::State &state)
{
    definitionsMemory(state, QString());
}

void BM_DefinitionsMemoryFromCopy(benchmark::State &state)
{
    definitionsMemory(state, g_cachePath);
}

// Repetitions at both sizes, medians compared.
constexpr int repetitions = 7;
void bothSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(64000);
}
void bothSizesRepeated(benchmark::internal::Benchmark *b)
{
    bothSizes(b);
    b->Repetitions(repetitions)->ReportAggregatesOnly(true);
}
void buildRepeated(benchmark::internal::Benchmark *b)
{
    bothSizesRepeated(b);
    b->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
}
// One pass over the plant's file per repetition.
void readRepeated(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(
        benchmark::kMillisecond);
}
BENCHMARK(BM_FillVectorsAndHashes)->Apply(buildRepeated);
BENCHMARK(BM_FillVectorsAndHashesUnsized)->Apply(buildRepeated);
BENCHMARK(BM_BuildModel)->Apply(buildRepeated);
BENCHMARK(BM_BuildModelInTurnWithFloor)
    ->Apply(bothSizes)
    ->UseManualTime()
    ->MinTime(7.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupNameById)->Apply(bothSizesRepeated);
BENCHMARK(BM_LookupNameByIdFloor)->Apply(bothSizesRepeated);
BENCHMARK(BM_LookupIdByName)->Apply(bothSizesRepeated);
BENCHMARK(BM_LookupIdByNameFloor)->Apply(bothSizesRepeated);
// The memory figures first, before the read benchmarks' heap can hide the
// reader's passing buffers.
BENCHMARK(BM_DefinitionsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefinitionsMemoryFromCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDefinitionsFloor)->Apply(readRepeated);
BENCHMARK(BM_ReadDefinitionsFloorWhole)->Apply(readRepeated);
BENCHMARK(BM_ReadDefinitions)->Apply(readRepeated);
BENCHMARK(BM_ReadDefinitionsAndWriteCopy)->Apply(readRepeated);
BENCHMARK(BM_ReadDefinitionsFromCopy)->Apply(readRepeated);
BENCHMARK(BM_ReadDefinitionsInTurnWithFloor)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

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
    g_cachePath = dir.filePath(QStringLiteral(".definitions-cache"));
    {
        // The LargePlant's definitions, as the simulator serves them.
        std::unique_ptr<FileDataTree> plant(LargePlant::definitions(LargePlant::Size()));
        if (!TgchFileProcessor::writeToFile(plant.get(), g_definitionsPath)) {
            std::fprintf(stderr, "definitions not written\n");
            return 1;
        }
    }
    tvbench::MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *size : {"1000", "64000"}) {
        const std::string inTurn = std::string("BM_BuildModelInTurnWithFloor/") + size;
        std::printf("build / vector and hash fill, %s tags: %.2f in turn (goal <= 1.5; %.3f ms against %.3f "
                    "ms); %.2f apart, %.2f against the fill unsized\n",
                    size, reporter.counter(inTurn + ":ratio"), reporter.counter(inTurn + ":build_ms"),
                    reporter.counter(inTurn + ":floor_ms"),
                    reporter.ratio(std::string("BM_BuildModel/") + size,
                                   std::string("BM_FillVectorsAndHashes/") + size),
                    reporter.ratio(std::string("BM_BuildModel/") + size,
                                   std::string("BM_FillVectorsAndHashesUnsized/") + size));
    }
    std::printf("look-up by id, random tags, 64000 / 1000:   %.2f (goal <= 2); / plain hash: %.2f\n",
                reporter.ratio("BM_LookupNameById/64000", "BM_LookupNameById/1000"),
                reporter.ratio("BM_LookupNameById/64000", "BM_LookupNameByIdFloor/64000"));
    // By name the floor is a plain hash of the same names at the same size;
    // 64000 / 1000 shows what a large project's cache misses add, to the
    // plain hash as well.
    std::printf("look-up by name, random tags / plain hash: %.2f at 64000 (goal <= 2), %.2f at 1000; "
                "64000 / 1000: %.2f, the plain hash's %.2f\n",
                reporter.ratio("BM_LookupIdByName/64000", "BM_LookupIdByNameFloor/64000"),
                reporter.ratio("BM_LookupIdByName/1000", "BM_LookupIdByNameFloor/1000"),
                reporter.ratio("BM_LookupIdByName/64000", "BM_LookupIdByName/1000"),
                reporter.ratio("BM_LookupIdByNameFloor/64000", "BM_LookupIdByNameFloor/1000"));
    const double streamed = reporter.at("BM_ReadDefinitionsFloor");
    const double whole = reporter.at("BM_ReadDefinitionsFloorWhole");
    const char *floorName =
        whole > 0 && whole < streamed ? "BM_ReadDefinitionsFloorWhole" : "BM_ReadDefinitionsFloor";
    std::printf("bare stream pass: %.0f ms streamed, %.0f ms from all bytes; floor %s\n", streamed * 1e3,
                whole * 1e3, floorName);
    std::printf("read plant definitions (XML) / bare stream pass: %.2f apart\n",
                reporter.ratio("BM_ReadDefinitions", floorName));
    std::printf(
        "read plant definitions (XML) / bare stream pass, in turn: %.2f (goal <= 1.3; %.0f ms against "
        "%.0f ms, median of 8 pairs)\n",
        reporter.counter("BM_ReadDefinitionsInTurnWithFloor:ratio"),
        reporter.counter("BM_ReadDefinitionsInTurnWithFloor:read_ms"),
        reporter.counter("BM_ReadDefinitionsInTurnWithFloor:floor_ms"));
    std::printf("the same with the binary copy written:          %.2f\n",
                reporter.ratio("BM_ReadDefinitionsAndWriteCopy", floorName));
    std::printf("from the binary copy / bare stream pass:         %.2f\n",
                reporter.ratio("BM_ReadDefinitionsFromCopy", floorName));
    for (const char *run : {"BM_DefinitionsMemory", "BM_DefinitionsMemoryFromCopy"}) {
        const std::string name(run);
        std::printf("%s, resident memory added / file size: peak %.2f (goal <= 1.5), records %.2f, model "
                    "after load %.2f (goal <= 1)\n",
                    run, reporter.counter(name + ":peak_per_file"),
                    reporter.counter(name + ":records_per_file"), reporter.counter(name + ":model_per_file"));
    }
    benchmark::Shutdown();
    return 0;
}
