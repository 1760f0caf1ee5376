// Two measurements of the client core against the simulated server program:
// one 500 ms polling cycle over 64,000 tags (client CPU time, against a bare
// decode of the same answer frames with plain struct reads), and the download of a 50 MB project
// (time and peak memory from the first part to the loaded project).
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/instantsettings.h"
#include "core/projectsettings.h"

#include "bench/support/baredecode.h"
#include "bench/support/processmeters.h"

#include "QorvexApi/message/message.h"
#include "QorvexApi/user/messages.h"
#include "demoprojectbuilder.h"
#include "projectfiles/tagdatabase/tgchfileprocessor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <ctime>

using namespace vorn::ruvo;

namespace {

constexpr int TagCount = 64000;

using tvbench::threadCpuSeconds;

qint64 procStatusKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
}

void resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

int freePortPair()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer a;
        if (!a.listen(QHostAddress::LocalHost, 0))
            continue;
        QTcpServer b;
        if (b.listen(QHostAddress::LocalHost, quint16(a.serverPort() + 1)))
            return a.serverPort();
    }
    return 0;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // Blocks in the event loop like the running client does; the tick only
    // bounds how long a missed condition goes unnoticed.
    QTimer tick;
    tick.start(50);
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The simulated server as its own process, on a free pair of ports.
class ServerProcess
{
public:
    bool start(const QString &demoDir, const QString &certDir, const QStringList &extra)
    {
        m_port = freePortPair();
        QStringList args{"--cert",
                         certDir + "/server.pem",
                         "--key",
                         certDir + "/server.key",
                         "--demo",
                         demoDir,
                         "--port",
                         QString::number(m_port),
                         "--quiet-after-download-ms",
                         "0"};
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TV_SIMSERVER), args + extra);
        return m_process.waitForStarted() &&
               waitFor([this] { return m_process.readAllStandardOutput().contains("listening"); }, 120000);
    }
    ~ServerProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

struct Fixture
{
    QTemporaryDir dir;
    QString certs;
    QString pollDemo;     // demo project with 64,000 tags
    QString downloadDemo; // the plain demo project (the server pads it)
    std::unique_ptr<ServerProcess> server;
    CoreApp *core = nullptr;
    Comm *comm = nullptr;
    QList<QByteArray> answerFrames; // what the server answers one cycle with
};

Fixture *g = nullptr;

bool buildDemo(const QString &out, bool manyTags)
{
    DemoProjectBuilder builder(out);
    builder.setPasswordIterations(10);
    QString error;
    if (!builder.build(&error)) {
        fprintf(stderr, "demo: %s\n", qPrintable(error));
        return false;
    }
    if (!manyTags)
        return true;
    FileDataTree tree;
    auto *channel = new pKanalDef_t;
    channel->Name = QStringLiteral("Bulk");
    channel->Id = 1;
    tree.channels.append(channel);
    for (int id = 0; id < TagCount; ++id) {
        auto *tag = new pEtiketDef_t;
        tag->Name = QStringLiteral("T%1").arg(id);
        tag->Id = id;
        tag->Kanal_Id = 1;
        tag->VariableType = id % 17;
        tree.tags.append(tag);
    }
    return TgchFileProcessor::writeToFile(&tree, builder.projectDir() + QStringLiteral("/defs/ctdefs.xml"));
}

bool loginAndLoad(const QString &user)
{
    InstantSettings::instance()->setServerIp(QStringLiteral("localhost:%1").arg(g->server->port()));
    InstantSettings::instance()->setUserName(user);
    InstantSettings::instance()->setUserPwd(user);
    g->core->startStateTimer();
    return waitFor([] { return g->core->appState() == A_RUNNING && g->core->isProjectLoaded(); }, 300000);
}

void makeAnswerFrames()
{
    for (int start = 0; start < TagCount; start += TagValueTable::MaxIdsPerRequest) {
        QList<pEtiketItem_t> items;
        for (int id = start; id < qMin(TagCount, start + TagValueTable::MaxIdsPerRequest); ++id)
            items.append(*g->comm->tagTable().peek(id));
        user::TagStateMessage m;
        m.setTagData(items);
        g->answerFrames.append(QByteArray(m.getBuffer(), m.getBufferSize()));
    }
}

void BM_PollCycle64k(benchmark::State &state)
{
    pEtiketItem_t *last = g->comm->bus_get_etiket(TagCount - 1);
    for (auto _ : state) {
        last->time = 0; // set again by the last answer of the cycle
        const double t0 = threadCpuSeconds();
        QVariant value;
        for (int id = 0; id < TagCount; ++id)
            g->comm->bus_read_etiket_value(&value, id);
        g->comm->comm_manager_check();
        const double requested = threadCpuSeconds();
        // Waiting blocks in the event loop; only the handling costs CPU.
        if (!waitFor([last] { return last->time != 0; }, 20000)) {
            state.SkipWithError("answers missing");
            break;
        }
        state.SetIterationTime(threadCpuSeconds() - t0);
        state.counters["queue_request_ms"] = (requested - t0) * 1e3;
    }
}

// The floor: the same answer frames decoded with plain struct reads into a
// plain table, the plainest way to take in what the server sends.
void BM_DecodeFloor(benchmark::State &state)
{
    const tvbench::BareTagStateDecoder bare;
    std::vector<tvbench::PlainTagState> table(size_t(TagCount), tvbench::PlainTagState{});
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
        for (const QByteArray &frame : qAsConst(g->answerFrames)) {
            bare.decode(frame, [&table](const tvbench::PlainTagState &s) {
                if (s.tagId < quint32(table.size()))
                    table[s.tagId] = s;
            });
        }
        benchmark::DoNotOptimize(table.data());
        state.SetIterationTime(threadCpuSeconds() - t0);
    }
}

qint64 folderBytes(const QString &path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void BM_ProjectDownload50MB(benchmark::State &state)
{
    for (auto _ : state) {
        g->core->logOff();
        g->core->clearCacheFolder();
        ProjectSettings::instance()->setProjectVersion(0);
        QElapsedTimer clock;
        qint64 baseKiB = 0;
        bool first = true;
        const QMetaObject::Connection c =
            QObject::connect(g->core, &CoreApp::guiStateChanged, [&](GuiStates s, const QString &) {
                if (s == GUI_DOWNLOAD_PROGRESS && first) {
                    first = false;
                    // Freed heap from earlier work would hide growth: give it
                    // back so the peak counts what the download needs.
                    malloc_trim(0);
                    resetPeakRss();
                    baseKiB = procStatusKiB("VmRSS:");
                    clock.start();
                }
            });
        const bool ok = loginAndLoad(QStringLiteral("operator"));
        const double seconds = clock.isValid() ? clock.nsecsElapsed() * 1e-9 : 0;
        const qint64 peakKiB = procStatusKiB("VmHWM:") - baseKiB;
        QObject::disconnect(c);
        if (!ok || first) {
            state.SkipWithError("download failed");
            break;
        }
        state.SetIterationTime(seconds);
        const double archiveMiB = folderBytes(g->core->projectFolder()) / 1048576.0;
        state.counters["archive_MiB"] = archiveMiB;
        state.counters["peak_growth_MiB"] = peakKiB / 1024.0;
        state.counters["peak_ratio"] = (peakKiB / 1024.0) / archiveMiB;
    }
}

// Keeps each run's per-iteration time so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                seconds[r.benchmark_name()] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fixture fixture;
    g = &fixture;
    const QString root = fixture.dir.path();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + QStringLiteral("/config"));
    qputenv("XDG_DATA_HOME", root.toUtf8() + "/data");
    ProjectSettings::useCredentialStore(new MemoryCredentialStore);
    qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &, const QString &m) {
        if (t >= QtWarningMsg && t != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(m));
    });

    fixture.certs = root + QStringLiteral("/certs");
    if (QProcess::execute(QStringLiteral("bash"), {QStringLiteral(TV_MAKE_CERTS), fixture.certs}) != 0)
        return 1;
    QSettings client(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                     QStringLiteral("SentrovaClient"));
    client.setValue(QStringLiteral("Remote/CaCertificates"), fixture.certs + QStringLiteral("/ca.pem"));
    client.sync();

    fixture.pollDemo = root + QStringLiteral("/poll");
    fixture.downloadDemo = root + QStringLiteral("/download");
    if (!buildDemo(fixture.pollDemo, true) || !buildDemo(fixture.downloadDemo, false))
        return 1;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;

    fixture.core = CoreApp::instance();
    fixture.core->setStepInterval(20);
    fixture.comm = Comm::instance();

    // Download: the plain demo project padded to 50 MB.
    fixture.server = std::make_unique<ServerProcess>();
    if (!fixture.server->start(fixture.downloadDemo, fixture.certs, {"--pad-project-kib", "51200"})) {
        fprintf(stderr, "download set-up failed\n");
        return 1;
    }
    benchmark::RegisterBenchmark("ProjectDownload50MB", BM_ProjectDownload50MB)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    fixture.core->logOff();

    // Polling: one server with the 64,000-tag project, logged in as admin.
    fixture.server = std::make_unique<ServerProcess>();
    if (!fixture.server->start(fixture.pollDemo, fixture.certs, {}) ||
        !loginAndLoad(QStringLiteral("admin"))) {
        fprintf(stderr, "poll set-up failed\n");
        return 1;
    }
    {
        // Fill the table once so the floor decodes real answers.
        pEtiketItem_t *last = fixture.comm->bus_get_etiket(TagCount - 1);
        QVariant v;
        for (int id = 0; id < TagCount; ++id)
            fixture.comm->bus_read_etiket_value(&v, id);
        fixture.comm->comm_manager_check();
        waitFor([last] { return last->status != TagValueTable::NoValueStatus; }, 20000);
        makeAnswerFrames();
        if (!tvbench::BareTagStateDecoder().agreesWithLibrary(fixture.answerFrames.first())) {
            fprintf(stderr, "the bare decode does not read what the library reads\n");
            return 1;
        }
    }
    benchmark::RegisterBenchmark("PollCycle64k", BM_PollCycle64k)
        ->UseManualTime()
        ->Iterations(qEnvironmentVariableIntValue("BENCH_CORE_POLL_ITERATIONS") > 0
                         ? qEnvironmentVariableIntValue("BENCH_CORE_POLL_ITERATIONS")
                         : 30)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DecodeFloor64k", BM_DecodeFloor)
        ->UseManualTime()
        ->MinTime(1.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    fixture.core->logOff();

    double cycle = 0;
    double floor = 0;
    for (const auto &entry : reporter.seconds) {
        if (entry.first.rfind("PollCycle64k", 0) == 0)
            cycle = entry.second;
        else if (entry.first.rfind("DecodeFloor64k", 0) == 0)
            floor = entry.second;
    }
    if (cycle > 0 && floor > 0)
        printf("poll cycle: %.2f ms client CPU = %.2fx the decode floor (%.2f ms), %.2f%% of the 500 ms "
               "period\n",
               cycle * 1e3, cycle / floor, floor * 1e3, cycle / 0.5 * 100);
    delete fixture.core;
    fixture.server.reset();
    return 0;
}
