// Two measurements of the client core against the simulated server program:
// one 500 ms polling cycle over 64,000 tags (the client process's CPU time, every
// thread, against a bare QSslSocket client that sends the same request frames to
// the same server and takes the answers in with plain struct reads), and the
// download of a 50 MB project (time and peak memory from the first part to the
// loaded project). The server is a process of its own: only the client side counts.
#include "QorvexApi/connection/qorvexapi.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/instantsettings.h"
#include "core/projectsettings.h"

#include "bench/core/baretlspoller.h"
#include "bench/support/mediantimereporter.h"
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

#include <algorithm>
#include <vector>

#include <cstdio>
#include <ctime>

using namespace vorn::ruvo;

namespace {

constexpr int TagCount = 64000;

using tvbench::processCpuSeconds;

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
    std::unique_ptr<tvbench::BareTlsPoller> floor;
    int floorRecords = 0; // tag states the server gives the floor in one cycle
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

// Rounds of the client's cycles and the floor's, taken in turn so that a
// busy spell of the machine falls on both; the medians over the rounds count.
constexpr int Rounds = 7;

// 10 cycles a round; more for a profile (BENCH_CORE_POLL_CYCLES).
int cyclesPerRound()
{
    const int n = qEnvironmentVariableIntValue("BENCH_CORE_POLL_CYCLES");
    return n > 0 ? n : 10;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

void BM_PollCycle64k(benchmark::State &state)
{
    int answers = 0;
    const QMetaObject::Connection counted =
        QObject::connect(g->comm, &Comm::tagValuesReceived, [&answers] { ++answers; });
    const int expected = (TagCount + TagValueTable::MaxIdsPerRequest - 1) / TagValueTable::MaxIdsPerRequest;
    for (auto _ : state) {
        answers = 0;
        const double t0 = processCpuSeconds();
        QVariant value;
        for (int id = 0; id < TagCount; ++id)
            g->comm->bus_read_etiket_value(&value, id);
        g->comm->comm_manager_check();
        const double requested = processCpuSeconds();
        // Waiting blocks in the event loop; only the handling costs CPU.
        if (!waitFor([&answers, expected] { return answers >= expected; }, 20000)) {
            state.SkipWithError("answers missing");
            break;
        }
        state.SetIterationTime(processCpuSeconds() - t0);
        state.counters["queue_request_ms"] = (requested - t0) * 1e3;
    }
    QObject::disconnect(counted);
}

// The floor: the same requests and answers through a bare QSslSocket.
void BM_TlsFloor64k(benchmark::State &state)
{
    tvbench::BareTlsPoller &floor = *g->floor;
    for (auto _ : state) {
        const double t0 = processCpuSeconds();
        floor.startCycle(TagCount, TagValueTable::MaxIdsPerRequest);
        if (!waitFor([&floor] { return floor.cycleDone() || floor.failed(); }, 20000) || floor.failed() ||
            floor.recordsTaken() != g->floorRecords) {
            state.SkipWithError("floor answers missing");
            break;
        }
        state.SetIterationTime(processCpuSeconds() - t0);
    }
}

// The floor writes what the client writes and reads what the library reads.
bool floorAgreesWithLibrary()
{
    tvbench::BareTlsPoller &floor = *g->floor;
    const qint64 time = 1234567;
    user::TagRequestMessage request;
    QList<int> ids;
    for (int id = 256; id < 512; ++id)
        ids.append(id);
    request.setTagIds(ids);
    request.setSenderId(0);
    request.setReceiverId(QorvexApi::SERVER_ID);
    request.setTime(time);
    const QByteArray library(request.getBuffer(), request.getBufferSize());
    QByteArray bare = floor.requestFrame(256, 256, time);
    bare[7] = 0; // the sender id: the floor's own
    bare[8] = 0;
    return library == bare && tvbench::BareTagStateDecoder().agreesWithLibrary(floor.firstAnswerFrame());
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
    tvbench::MedianTimeReporter reporter;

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
    // The client at its own pace between cycles, as it runs.
    fixture.core->setStepInterval(CoreApp::StepMs);
    {
        // One cycle first: every tag holds a value, as in a running client.
        pEtiketItem_t *last = fixture.comm->bus_get_etiket(TagCount - 1);
        QVariant v;
        for (int id = 0; id < TagCount; ++id)
            fixture.comm->bus_read_etiket_value(&v, id);
        fixture.comm->comm_manager_check();
        waitFor([last] { return last->status != TagValueTable::NoValueStatus; }, 20000);
    }

    // The floor on a connection of its own to the same server, logged in as the
    // same user: both sessions get the server's alarm lists and clocks throughout.
    fixture.floor = std::make_unique<tvbench::BareTlsPoller>(TagCount);
    fixture.floor->connectAndLogin(quint16(fixture.server->port()),
                                   QSslCertificate::fromPath(fixture.certs + QStringLiteral("/ca.pem")),
                                   QStringLiteral("admin"), QStringLiteral("admin"));
    if (!waitFor([] { return g->floor->loggedIn() || g->floor->failed(); }, 60000) || !g->floor->loggedIn()) {
        fprintf(stderr, "floor login failed\n");
        return 1;
    }
    fixture.floor->startCycle(TagCount, TagValueTable::MaxIdsPerRequest);
    if (!waitFor([] { return g->floor->cycleDone(); }, 20000) || !floorAgreesWithLibrary()) {
        fprintf(stderr, "the floor does not write or read what the client writes and reads\n");
        return 1;
    }
    fixture.floorRecords = fixture.floor->recordsTaken();

    std::vector<double> cycles;
    std::vector<double> floors;
    std::vector<double> ratios;
    for (int round = 0; round < Rounds; ++round) {
        benchmark::RegisterBenchmark("PollCycle64k", BM_PollCycle64k)
            ->Arg(round)
            ->UseManualTime()
            ->Iterations(cyclesPerRound())
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("TlsFloor64k", BM_TlsFloor64k)
            ->Arg(round)
            ->UseManualTime()
            ->Iterations(cyclesPerRound())
            ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
        const std::string arg = "/" + std::to_string(round);
        const double cycle = reporter.at("PollCycle64k" + arg);
        const double floor = reporter.at("TlsFloor64k" + arg);
        if (cycle > 0 && floor > 0) {
            cycles.push_back(cycle);
            floors.push_back(floor);
            ratios.push_back(cycle / floor);
        }
    }
    fixture.floor->disconnect();
    fixture.core->logOff();

    if (!ratios.empty()) {
        const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
        printf("poll cycle: %.2f ms client process CPU = %.2fx the bare TLS floor (%.2f ms; goal <= 3), "
               "%.2f%% of the 500 ms period; %zu rounds of %d cycles, ratios %.2f-%.2f\n",
               median(cycles) * 1e3, median(ratios), median(floors) * 1e3, median(cycles) / 0.5 * 100,
               ratios.size(), cyclesPerRound(), *lo, *hi);
    }
    delete fixture.core;
    fixture.server.reset();
    return 0;
}
