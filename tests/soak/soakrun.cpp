// soakrun: drives the real main window against the simulated server for a
// while, from a seed: a random schedule of operator actions interleaved with
// server faults. Fails (non-zero exit, seed, step and last actions printed) on
// a crash or sanitizer report, a GUI thread that stops for over 2 s, tag
// polling that stalls for over 5 s while connected, growth of resident
// memory over a bound, or a simulator that ends by itself.
//
//   soakrun --seed N --duration S [--rss-growth-mb M] [--no-probes] [--verbose]
//
// What it draws and judges, and how to replay a seed: docs/soak.md.

#include "soak.h"

#include "core/coreapp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtWebView/QtWebView>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>

#ifdef SOAK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

std::atomic<bool> s_runEnded{false};

namespace {

void onFatalSignal(int sig)
{
    SoakJournal::writeSummaryRaw();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// exit() from anywhere but the end of the run (a library giving up).
void onUnexpectedExit()
{
    if (s_runEnded.load())
        return;
    static const char text[] = "\nsoak: the process is exiting in the middle of the run\n";
    ssize_t ignored = ::write(STDERR_FILENO, text, sizeof text - 1);
    (void)ignored;
    SoakJournal::writeSummaryRaw();
    ::_exit(5);
}

#ifdef SOAK_ASAN
void onSanitizerDeath()
{
    SoakJournal::writeSummaryRaw();
}
#endif

// The faults --plant puts in, each the own check of a judgement (docs/soak.md).
QStringList plantKinds()
{
    return {QStringLiteral("outliving-notice"),  QStringLiteral("restart-wrong-page"),
            QStringLiteral("restart-no-values"), QStringLiteral("gui-hold"),
            QStringLiteral("fail-after"),        QStringLiteral("rights-kept"),
            QStringLiteral("alarms-stale"),      QStringLiteral("wrong-shown"),
            QStringLiteral("station-gives-up")};
}

bool parseOptions(const QStringList &arguments, SoakOptions *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Seeded soak run of the client against the simulator."));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("seed of the schedule"),
                                  QStringLiteral("n"));
    const QCommandLineOption duration(QStringLiteral("duration"),
                                      QStringLiteral("seconds to run (default 60)"), QStringLiteral("s"));
    const QCommandLineOption steps(
        QStringLiteral("steps"),
        QStringLiteral("end after this many schedule steps, if sooner than the duration"),
        QStringLiteral("n"));
    const QCommandLineOption rss(
        QStringLiteral("rss-growth-mb"),
        QStringLiteral("allowed growth of resident memory after warm-up (default 400)"),
        QStringLiteral("mb"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("print every step"));
    const QCommandLineOption slow(
        QStringLiteral("slow-ms"),
        QStringLiteral("print the GUI thread's stack when it stalls this long (default: never)"),
        QStringLiteral("ms"));
    const QCommandLineOption hang(QStringLiteral("hang-ms"),
                                  QStringLiteral("GUI thread stall that fails the run (default 2000; 6000 "
                                                 "in the sanitizer build)"),
                                  QStringLiteral("ms"));
    const QCommandLineOption stepMs(
        QStringLiteral("step-ms"),
        QStringLiteral("CPU time one step of sliced GUI-thread work may take (default 120; 400 in the "
                       "sanitizer build)"),
        QStringLiteral("ms"));
    const QCommandLineOption maps(
        QStringLiteral("map-pages"),
        QStringLiteral("map pages with their browser view (its plugin leaks at exit)"));
    const QCommandLineOption busy(
        QStringLiteral("busy-ms"),
        QStringLiteral(
            "a busy indicator on this long while connected and quiet fails the run (default 30000)"),
        QStringLiteral("ms"));
    const QCommandLineOption noProbes(QStringLiteral("no-probes"),
                                      QStringLiteral("the schedule alone, without the probes beside it"));
    const QCommandLineOption heapSlope(
        QStringLiteral("heap-slope-mb"),
        QStringLiteral("how fast the heap's half-minute floors may rise after warm-up, MiB a minute "
                       "(default 2.5)"),
        QStringLiteral("mb"));
    const QCommandLineOption leak(
        QStringLiteral("leak-mb-per-min"),
        QStringLiteral("leak this much a minute on purpose (the bound's own check)"), QStringLiteral("mb"));
    const QCommandLineOption slowStep(
        QStringLiteral("slow-step-ms"),
        QStringLiteral("one step of sliced work that holds the GUI thread this long on purpose, 10 s in "
                       "(the step bound's own check)"),
        QStringLiteral("ms"));
    const QCommandLineOption writeFault(
        QStringLiteral("write-fault"),
        QStringLiteral(
            "a confirmed value write misbehaves on purpose (the write checks' own check): "
            "wrong-value (another value is written), unsent (dropped unsaid), false-notice (a refusal "
            "told for an acknowledged write), lost-in-blip (a value confirmed in a link blip dropped "
            "unsaid), untold (no write the client finds unconfirmed is told), ended-untold (the login "
            "page of a session the server turned away under a write does not tell it)"),
        QStringLiteral("kind"));
    const QCommandLineOption unplanted(
        QStringLiteral("unplanted"),
        QStringLiteral("with --plant, --write-fault, --leak-mb-per-min or --slow-step-ms: bring its "
                       "action forward alike, but leave its fault out (the same seed passing on the "
                       "client)"));
    const QCommandLineOption restart(
        QStringLiteral("restart-percent"),
        QStringLiteral("the chance, in percent, that a logged-out step closes the client and starts it "
                       "again from what it wrote, a tenth of it for a running one (default 4)"),
        QStringLiteral("p"));
    const QCommandLineOption journal(
        QStringLiteral("journal"),
        QStringLiteral("write every action to this file, a line each (default: one in the run's folder, kept "
                       "beside the working folder's soak-seedN.journal when the run fails)"),
        QStringLiteral("file"));
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("replay a run's journal: each schedule step meets the state it met there, the probes "
                       "run at the steps they ran at"),
        QStringLiteral("file"));
    const QCommandLineOption plant(
        QStringLiteral("plant"),
        QStringLiteral("a fault put in on purpose, the own check of a judgement: ") +
            plantKinds().join(QStringLiteral(", ")),
        QStringLiteral("kind"));
    const QCommandLineOption large(
        QStringLiteral("large-plant"),
        QStringLiteral(
            "serve the plant-size project (64 000 tags, 20 000 alarms, a 2 000-value page) instead of "
            "the demo, written into this folder once and kept there; floods of up to 100 000 entries"),
        QStringLiteral("folder"));
    parser.addOptions({seed,       duration, steps,   rss,      verbose,   slow,  hang,
                       maps,       busy,     stepMs,  noProbes, heapSlope, leak,  slowStep,
                       writeFault, restart,  journal, replay,   plant,     large, unplanted});
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        ::_exit(0);
    }
    bool ok = true;
    auto number = [&](const QCommandLineOption &option, long long lo, long long hi, long long fallback) {
        if (!parser.isSet(option))
            return fallback;
        bool good = false;
        const long long v = parser.value(option).toLongLong(&good);
        if (!good || v < lo || v > hi) {
            *error = QStringLiteral("--%1 wants a number from %2 to %3")
                         .arg(option.names().first())
                         .arg(lo)
                         .arg(hi);
            ok = false;
        }
        return v;
    };
    options->seed = quint32(number(seed, 0, 4294967295LL, std::random_device()()));
    options->durationS = int(number(duration, 1, 7 * 24 * 3600, 60));
    options->steps = int(number(steps, 0, 1 << 30, 0));
    options->rssGrowthMb = int(number(rss, 1, 1 << 20, 400));
    options->slowMs = int(number(slow, 0, 60000, 0));
    options->hangLimitMs = int(number(hang, 100, 600000, options->hangLimitMs));
    options->busyLimitMs = int(number(busy, 100, 3600000, options->busyLimitMs));
    options->stepLimitMs = int(number(stepMs, 1, 600000, options->stepLimitMs));
    options->slowStepMs = int(number(slowStep, 0, 60000, 0));
    options->writeFault = parser.value(writeFault);
    const QStringList writeFaults{QStringLiteral("wrong-value"),  QStringLiteral("unsent"),
                                  QStringLiteral("false-notice"), QStringLiteral("lost-in-blip"),
                                  QStringLiteral("untold"),       QStringLiteral("ended-untold")};
    if (!options->writeFault.isEmpty() && !writeFaults.contains(options->writeFault)) {
        *error = QStringLiteral("--write-fault wants one of ") + writeFaults.join(QStringLiteral(", "));
        ok = false;
    }
    options->verbose = parser.isSet(verbose);
    options->mapPages = parser.isSet(maps);
    options->probes = !parser.isSet(noProbes);
    options->restartPercent = int(number(restart, 0, 100, options->restartPercent));
    auto fraction = [&](const QCommandLineOption &option, double fallback) {
        if (!parser.isSet(option))
            return fallback;
        bool good = false;
        const double v = parser.value(option).toDouble(&good);
        if (!good || v < 0 || v > 1e5) {
            *error = QStringLiteral("--%1 wants a number from 0 to 100000").arg(option.names().first());
            ok = false;
        }
        return v;
    };
    options->heapSlopeMbPerMin = fraction(heapSlope, options->heapSlopeMbPerMin);
    options->leakMbPerMin = fraction(leak, 0);
    options->replayJournal = parser.value(replay);
    options->largePlantDir = parser.value(large);
    options->plant = parser.value(plant);
    const QString plantKind = options->plant.section(QLatin1Char(':'), 0, 0);
    if (!options->plant.isEmpty() && !plantKinds().contains(plantKind)) {
        *error = QStringLiteral("--plant wants one of ") + plantKinds().join(QStringLiteral(", "));
        ok = false;
    }
    options->unplanted = parser.isSet(unplanted);
    if (options->unplanted && options->plant.isEmpty() && options->writeFault.isEmpty() &&
        options->leakMbPerMin <= 0 && options->slowStepMs <= 0) {
        *error =
            QStringLiteral("--unplanted wants --plant, --write-fault, --leak-mb-per-min or --slow-step-ms");
        ok = false;
    }
    // A leak or a slow step brings no action forward: unplanted, it is simply left out.
    if (options->unplanted) {
        options->leakMbPerMin = 0;
        options->slowStepMs = 0;
    }
    if (parser.isSet(journal) && !SoakJournal::instance().setFile(parser.value(journal))) {
        *error = QStringLiteral("cannot write the journal ") + parser.value(journal);
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // A client the run closes and starts again (soakrestart.cpp): its
    // folders are the run's, named by the environment it inherits.
    if (argc >= 3 && std::strcmp(argv[1], "--client-child") == 0) {
        // It goes with the run, however the run ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A run that ended before that line could send nothing: its child ends here.
        const QByteArray parent = qgetenv("SOAK_PARENT_PID");
        if (parent.isEmpty() || ::getppid() != pid_t(parent.toLongLong())) {
            s_runEnded = true;
            return 3;
        }
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QtWebView::initialize();
        QApplication app(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        s_runEnded = true;
        const bool mapPages = argc >= 4 && std::strcmp(argv[3], "--map-pages") == 0;
        return runClientChild(QFile::decodeName(argv[2]), mapPages);
    }
    // The run's own folders, named before anything reads them: Qt's own
    // settings (QtProject.conf), the client's, its cache and the browser
    // engine's stay inside, and go with the run.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "soakrun: no temporary folder: %s\n", qPrintable(home.errorString()));
        s_runEnded = true;
        return 2;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    // Map pages run the browser engine, which needs a display (Xvfb will do;
    // offscreen it aborts). Its sandbox cannot run as root, and a proxy that
    // is not there keeps every request but local ones on this computer.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --proxy-server=http://127.0.0.1:9");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Under Xvfb there is no session bus: libdbus would start one, forking this
    // threaded process, and the sanitizer's allocator can deadlock in the fork's
    // child, hanging the run before its watch starts.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebView::initialize();
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, onFatalSignal);
#ifdef SOAK_ASAN
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
    std::atexit(onUnexpectedExit);
    QApplication app(argc, argv);
    SoakOptions options;
    QString error;
    if (!parseOptions(QCoreApplication::arguments(), &options, &error)) {
        std::fprintf(stderr, "soakrun: %s\n", qPrintable(error));
        s_runEnded = true;
        return 2;
    }
    // A journal always: a failing run carries what brings its steps back.
    if (SoakJournal::instance().filePath().isEmpty())
        SoakJournal::instance().setFile(home.path() + QStringLiteral("/journal"));
    SoakJournal::instance().setSeed(options.seed);
    SoakJournal::instance().setReplay(
        QStringLiteral("soakrun --seed %1 --duration %2%3")
            .arg(options.seed)
            .arg(options.durationS)
            .arg((options.steps > 0 ? QStringLiteral(" --steps %1").arg(options.steps) : QString()) +
                 (options.probes ? QString() : QStringLiteral(" --no-probes")))
            .append(options.restartPercent == SoakOptions().restartPercent
                        ? QString()
                        : QStringLiteral(" --restart-percent %1").arg(options.restartPercent)));
    SoakJournal::instance().record(QStringLiteral("start"));
    // The client's own chatter would bury the schedule.
    if (!options.verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    Soak soak(options, home.path());
    if (!soak.start(&error)) {
        std::fprintf(stderr, "soakrun: %s\n", qPrintable(error));
        s_runEnded = true;
        return 2;
    }
    QApplication::exec();
    soak.tearDown();
    return 0;
}
