// soakrun: drives the real main window against the simulated server for a
// while, from a seed: a random schedule of operator actions interleaved with
// server faults. Fails (non-zero exit, seed, step and last actions printed) on
// a crash or sanitizer report, a GUI thread that stops for over 2 s, tag
// polling that stalls for over 5 s while connected, growth of resident
// memory over a bound, or a simulator that ends by itself.
//
//   soakrun --seed N --duration S [--rss-growth-mb M] [--no-probes] [--verbose]

#include "alarmviewcheck.h"
#include "exportcheck.h"
#include "pagecheck.h"
#include "soakwatch.h"

#include "QorvexApi/connection/systemcacertificates.h"
#include "QorvexApi/slicing/workslicer.h"
#include "QorvexApi/user/tagrequestmessage.h"
#include "alarms/activealarmswidget.h"
#include "alarms/activealarmtable.h"
#include "alarms/alarmfiltermodel.h"
#include "alarms/alarmhandler.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "charts/items/detachdialog.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"
#include "core/tagvaluetable.h"
#include "pages/mappageview.h"
#include "pages/pageitemfactory.h"
#include "pages/pagestore.h"
#include "pages/scadaview.h"
#include "pages/texts/dbquerytextitem.h"
#include "pages/texts/textitem.h"
#include "pages/texts/webframeitem.h"
#include "pages/texts/webpage.h"
#include "reports/engine/reportproxymodel.h"
#include "reports/window/reportwidget.h"
#include "support/plainmapview.h"
#include "support/testcertificates.h"
#include "ui_mainwindow.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/mtreeview.h"
#include "widgets/kit/tsbackgroundanimation.h"

#include "demoprojectbuilder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtWebView/QtWebView>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <unistd.h>

#ifdef SOAK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

struct SoakOptions
{
    quint32 seed = 1;
    int durationS = 60;
#ifdef SOAK_ASAN
    // The sanitizer build runs the client three to five times slower.
    int hangLimitMs = 6000;
#else
    int hangLimitMs = 2000;
#endif
    // One step of sliced GUI-thread work may take this much thread CPU time
    // (what a single frame's handler or alarm step still takes: up to 0.25 s
    // in the sanitizer build).
#ifdef SOAK_ASAN
    int stepLimitMs = 400;
#else
    int stepLimitMs = 120;
#endif
    int pollGapLimitMs = 5000;
    // GUI thread stalls longer than this print its stack without failing.
    int slowMs = 0;
    // Resident memory may grow this much over the figure taken once the
    // run has warmed up (every kind of action done, first downloads over).
    int rssGrowthMb = 400;
    // A busy indicator ("Loading...", a spinning plot or view, a progress
    // bar) may stay on this long while the session is up and quiet.
    int busyLimitMs = 30000;
    // A dialog or menu opened from a page may outlive the page this long.
    int orphanLimitMs = 3000;
    // Widgets alive when logged out may grow this much over the first count.
    int widgetGrowth = 400;
    // Map pages with their browser view, whose QML objects Qt's web view
    // plugin leaves behind at exit; else with a plain stand-in view.
    bool mapPages = false;
    // The probes beside the schedule (a popup left open under a leave, broken
    // downloads): off, a seed replays as it did before they came.
    bool probes = true;
    bool verbose = false;
};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void onFatalSignal(int sig)
{
    SoakJournal::writeSummaryRaw();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// exit() from anywhere but the end of the run (a library giving up).
std::atomic<bool> s_runEnded{false};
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

// A click as the window system delivers it: press and release as two events,
// either of which may close or delete the widget (QTest's click would then
// send the release to a deleted widget).
void click(QWidget *widget, const QPoint &at = QPoint(), bool twice = false)
{
    QPointer<QWidget> target = widget;
    const QPoint pos = at.isNull() ? widget->rect().center() : at;
    for (int i = 0; i < (twice ? 2 : 1) && target; ++i) {
        if (i == 1)
            QTest::mouseDClick(target, Qt::LeftButton, {}, pos);
        else
            QTest::mousePress(target, Qt::LeftButton, {}, pos);
        if (target)
            QTest::mouseRelease(target, Qt::LeftButton, {}, pos);
    }
}

// The users of the demo project and their passwords.
const char *const Users[] = {"admin", "operator", "viewer"};

class Soak : public QObject
{
public:
    explicit Soak(const SoakOptions &options)
        : m_options(options)
        , m_rng(options.seed)
        // Probes added later draw from a generator of their own: the draws of
        // the schedule above stay in their order, so older seeds replay.
        , m_probeRng(options.seed ^ 0x9e3779b9u)
        // And the alarm list probe, added after them, from one of its own.
        , m_alarmProbeRng(options.seed ^ 0x85ebca6bu)
        , m_detachProbeRng(options.seed ^ 0xc2b2ae35u)
    {}

    ~Soak() override
    {
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.kill();
            m_sim.waitForFinished(5000);
        }
    }

    // Certificates, the demo project, the simulator and the window.
    bool start(QString *error)
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_home.path() + QStringLiteral("/config"));
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8() + "/data");
        qputenv("HOME", m_home.path().toUtf8());
        ProjectSettings::useCredentialStore(new MemoryCredentialStore);
        registerClientParts();
        // The browser's web view plugin leaves the QML objects of each view
        // behind at exit: map pages are still opened, shown and left by every route.
        if (!m_options.mapPages)
            registerMapPageView([](QWidget *parent) -> MapPageView * { return new PlainMapView(parent); });
        // The browser engine aborts offscreen: frames get a plain widget.
        WebFrameItem::setViewFactory([] { return new QWidget; });
        WebPage::setDefaultViewFactory([](QWidget *host) { return new QWidget(host); });

        if (!m_certificates.isValid()) {
            *error = m_certificates.errorString();
            return false;
        }
        DemoProjectBuilder builder(m_home.path() + QStringLiteral("/demo"));
        builder.setPasswordIterations(10);
        if (!builder.build(error))
            return false;
        if (!startSimulator(m_home.path() + QStringLiteral("/demo"), error))
            return false;

        {
            QSettings client(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                             QStringLiteral("SentrovaClient"));
            client.setValue(QStringLiteral("Remote/CaCertificates"), m_certificates.caCertificatePath());
            client.setValue(QStringLiteral("Remote/Remember"), false);
            // Answers lost to a fault end well inside the busy bound.
            client.setValue(QStringLiteral("Remote/QueryTimeout"), 15);
            client.setValue(QStringLiteral("Remote/TransferTimeout"), 15);
        }
        resetProfiles();
        m_window = std::make_unique<MainWindow>(nullptr, QStringList{QStringLiteral("tessavane")});
        // A detached page would start a second client; a program that only
        // takes its arguments stands in for it.
        m_window->setDetachProgram(QStringLiteral("/bin/true"));
        m_window->resize(1280, 900);
        m_window->show();

        Comm *comm = Comm::instance();
        comm->setMessageTap([this](const vorn::ruvo::msg::Message &message) {
            if (message.getMsgId() != vorn::ruvo::user::TagRequestMessage::MessageId)
                return;
            if (m_pollSentAt < 0)
                m_pollSentAt = m_clock.elapsed();
            m_pendingSince = -1; // the ids read so far are on their way
        });
        connect(comm, &Comm::tagValuesReceived, this, [this] {
            const qint64 now = m_clock.elapsed();
            if (m_pollSentAt >= 0) {
                m_longestPollWaitMs = qMax(m_longestPollWaitMs, now - m_pollSentAt);
                if (now - m_pollSentAt > 2000 && m_options.verbose)
                    out() << "soak: slow tag answer: " << now - m_pollSentAt << " ms" << Qt::endl;
            }
            m_pollSentAt = -1;
        });

        // The one read of the system's certificates, started by the window's
        // connection on a thread of its own, is part of start-up.
        vorn::ruvo::amb::SystemCaCertificates::get();
        m_clock.start();
        // A project's load is held to the same bound: its long parts run on
        // workers or let the event loop in by time.
        m_heartbeat =
            std::make_unique<GuiHeartbeat>(m_options.hangLimitMs, m_options.hangLimitMs, m_options.slowMs);
        // From "loading" until the pages and tabs are built (the window
        // builds them before this hears that the project has loaded).
        connect(CoreApp::instance(), &CoreApp::unloadProjectRequested, this, [this] { m_unloaded = true; });
        connect(CoreApp::instance(), &CoreApp::guiStateChanged, this, [this](GuiStates state) {
            m_guiState = state;
            m_heartbeat->setLoading(state == GUI_LOADING_PROJECT);
        });
        // A step that runs the event loop is failed from inside that loop,
        // where the stack shows who started it.
        vorn::core::TurnBudget::current().setLoopInStepHandler([this](const char *name) {
            fail(QStringLiteral("the event loop ran inside a step of sliced GUI-thread work (%1)")
                     .arg(QLatin1String(name)));
        });
        connect(CoreApp::instance(), &CoreApp::guiStateChanged, this,
                [this](GuiStates state, const QString &text) { noteDownloadGuiState(state, text); });
        m_probeTimer.setSingleShot(true);
        connect(&m_probeTimer, &QTimer::timeout, this, [this] { probe(); });
        m_alarmProbeTimer.setSingleShot(true);
        connect(&m_alarmProbeTimer, &QTimer::timeout, this, [this] { alarmListProbe(); });
        m_detachProbeTimer.setSingleShot(true);
        connect(&m_detachProbeTimer, &QTimer::timeout, this, [this] { detachedChartProbe(); });
        if (m_options.probes) {
            m_probeTimer.start(probeBetween(15000, 40000));
            m_alarmProbeTimer.start(alarmProbeBetween(20000, 60000));
            m_detachProbeTimer.start(detachProbeBetween(20000, 60000));
        }
        m_tick.setSingleShot(true);
        connect(&m_tick, &QTimer::timeout, this, [this] { step(); });
        m_tick.start(500);
        connect(&m_monitor, &QTimer::timeout, this, [this] { monitor(); });
        m_monitor.start(250);
        out() << "soak: seed " << m_options.seed << ", " << m_options.durationS << " s, simulator on port "
              << m_port << Qt::endl;
        return true;
    }

private:
    bool startSimulator(const QString &demo, QString *error)
    {
        m_sim.setProgram(QStringLiteral(SOAK_SIMSERVER));
        // Small parts: the demo project comes in a few, so a slow download
        // lasts long enough to be interrupted, and a drop in a transfer can
        // fall between parts.
        m_sim.setArguments({QStringLiteral("--demo"), demo, QStringLiteral("--cert"),
                            m_certificates.serverCertificatePath(), QStringLiteral("--key"),
                            m_certificates.serverKeyPath(), QStringLiteral("--port"), QStringLiteral("0"),
                            QStringLiteral("--part-size"), QStringLiteral("16384"),
                            QStringLiteral("--quiet-after-download-ms"), QStringLiteral("0"),
                            QStringLiteral("--max-runtime"), QString::number(m_options.durationS + 300),
                            QStringLiteral("--clock-offset"), QString::number(clockOffsetSeconds())});
        m_sim.setProcessChannelMode(QProcess::MergedChannels);
        m_sim.start();
        if (!m_sim.waitForStarted(10000)) {
            *error = QStringLiteral("simulator did not start: ") + m_sim.errorString();
            return false;
        }
        SoakJournal::setChildPid(m_sim.processId());
        static const QRegularExpression listening(QStringLiteral("listening on \\S+ ports (\\d+)"));
        QByteArray seen;
        while (m_port == 0) {
            if (!m_sim.waitForReadyRead(30000)) {
                *error = QStringLiteral("simulator did not listen: ") + QString::fromUtf8(seen);
                return false;
            }
            seen += m_sim.readAll();
            const QRegularExpressionMatch m = listening.match(QString::fromUtf8(seen));
            if (m.hasMatch())
                m_port = m.captured(1).toInt();
        }
        m_servedDir = QDir::cleanPath(demo + QStringLiteral("/DemoPlant"));
        // The version served from the start.
        m_sim.write("status\n");
        connect(&m_sim, &QProcess::readyRead, this, [this] {
            const QStringList lines = QString::fromUtf8(m_sim.readAll()).split(QLatin1Char('\n'));
            for (const QString &line : lines) {
                noteServedVersion(line);
                noteAlarmsSeen(line);
                noteTagValues(line);
                if (!line.trimmed().isEmpty() && m_options.verbose)
                    out() << "  sim> " << line << Qt::endl;
            }
        });
        connect(&m_sim, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                [this](int code, QProcess::ExitStatus) {
                    if (!m_finishing)
                        fail(QStringLiteral("the simulator ended by itself (exit code %1)").arg(code));
                });
        return true;
    }

    // The server's clock against this machine's: the same for most seeds,
    // hours or a minute apart for others (a plant's server in another zone
    // set in local time, or a clock gone wrong).
    int clockOffsetSeconds() const
    {
        static const int offsets[] = {0, -5400, 3600, -70};
        return offsets[m_options.seed % 4];
    }

    void resetProfiles()
    {
        QList<UserProfile> &profiles = ProjectSettings::instance()->profiles();
        profiles.clear();
        for (const char *user : Users)
            profiles.append(UserProfile{QString::fromLatin1(user), QString::fromLatin1(user),
                                        QString::fromLatin1(user), address()});
        profiles.append(UserProfile{QStringLiteral("wrong password"), QStringLiteral("operator"),
                                    QStringLiteral("nope"), address()});
    }

    QString address() const { return QStringLiteral("localhost:%1").arg(m_port); }
    Ui::MainWindow *ui() const { return m_window->form(); }
    PageStore *store() const { return PageStore::instance(); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_rng); }

    void record(const QString &action)
    {
        SoakJournal::instance().record(action);
        // Any other operator action after a touch on a page item: what opens
        // next is not that item's.
        if (!action.startsWith(QLatin1String("server:"))) {
            m_touchedView = nullptr;
            m_opener = nullptr;
        }
        noteLeaveDuringExports(action);
        noteDownloadDisturbance(action);
        if (m_options.verbose)
            out() << "step " << SoakJournal::instance().step() << " @" << m_clock.elapsed() / 1000
                  << "s: " << action << Qt::endl;
    }

    void sim(const QString &command)
    {
        m_lastServerCommandAt = m_clock.elapsed();
        record(QStringLiteral("server: ") + command);
        m_sim.write(command.toUtf8() + '\n');
        ++m_faults;
    }

    // Runs an action in a frame of its own: it may open a modal dialog whose
    // loop the schedule keeps turning in.
    void later(const std::function<void()> &action) { QTimer::singleShot(0, this, action); }

    [[noreturn]] void fail(const QString &why)
    {
        m_heartbeat.reset();
        QString open;
        if (QWidget *modal = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                               : QApplication::activeModalWidget())
            open = QStringLiteral("open: %1 \"%2\"\n")
                       .arg(modal->metaObject()->className(), modal->windowTitle());
        Comm *comm = Comm::instance();
        std::fprintf(stderr, "\nsoak: FAILED: %s\n%sconnection %s, state %s\n%s\n", qPrintable(why),
                     qPrintable(open), comm ? qPrintable(comm->conStateEnum()) : "-",
                     qPrintable(CoreApp::instance()->appStateEnum()),
                     qPrintable(SoakJournal::instance().summary()));
        // Where the GUI thread is: the nesting of event loops shows.
        raise(SIGUSR2);
        std::fflush(stderr);
        m_finishing = true;
        SoakJournal::killChild();
        ::_exit(1);
    }

    // The schedule.

    void step()
    {
        const qint64 now = m_clock.elapsed();
        if (now >= m_options.durationS * 1000LL) {
            finish();
            return;
        }
        runDueUndos(now);
        // What opened since the last look is seen before this step's action.
        checkOutliving(now);
        // A probe's popup waits for its verdict.
        if (now < m_probeBusyUntil) {
            m_tick.start(100);
            return;
        }
        QWidget *modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (modal)
            handleModal(modal, now);
        else {
            m_modal = nullptr;
            act();
        }
        m_tick.start(between(30, 300));
    }

    void runDueUndos(qint64 now)
    {
        for (int i = 0; i < m_undos.size();) {
            if (m_undos.at(i).first <= now) {
                sim(m_undos.at(i).second);
                m_undos.removeAt(i);
            } else {
                ++i;
            }
        }
    }

    void undoLater(int ms, const QString &command)
    {
        m_undos.append({m_clock.elapsed() + ms, command});
        // Slowed transfers and frames hold answers back until undone (and a
        // while after): the server is not quiet meanwhile. The rest end
        // requests or leave them be.
        if (command.startsWith(QLatin1String("slow-download")) ||
            command.startsWith(QLatin1String("tiny-writes")))
            holdChecksFor(ms + 5000);
    }

    // The run's checks of a quiet server wait until then: answers held back are still due.
    void holdChecksFor(int ms) { m_scenarioUntil = qMax(m_scenarioUntil, m_clock.elapsed() + ms); }

    // The server set to `on` for `ms`, then `off`; what it held back may come `lateMs` after.
    void serverSpell(const QString &on, int ms, const QString &off, int lateMs)
    {
        sim(on);
        undoLater(ms, off);
        holdChecksFor(ms + lateMs);
    }

    // One request of what a server's answers serve: a page, a query, a page item's dialog
    // or menu, and with four kinds also pages switched one after another.
    void askForAnswers(int kinds)
    {
        switch (pick(kinds)) {
        case 0:
            openPage();
            break;
        case 1:
            reports();
            break;
        case 2:
            touchItem();
            break;
        default:
            pageFlurry();
        }
    }

    bool loggedOut() const
    {
        return ui()->stackedWidget->currentWidget() == ui()->page_intro &&
               !CoreApp::instance()->isStateTimerActive();
    }

    bool running() const
    {
        return CoreApp::instance()->appState() == A_RUNNING &&
               ui()->stackedWidget->currentWidget() == ui()->page_scada && store() && store()->count() > 0;
    }

    void act()
    {
        endQuietSpell();
        // An export asked for at the last action opened no file dialog.
        m_leaveInExport = false;
        // Nor did a pressed button open anything.
        m_goWhileOpen = false;
        m_goSoon = false;
        m_armedExport = ArmedExport();
        if (loggedOut()) {
            // A break between shifts: what the session left behind is counted.
            if (m_clock.elapsed() < m_stayOutUntil)
                return;
            if (chance(0.15))
                fault();
            else if (chance(0.6))
                login();
            return;
        }
        if (!running()) {
            // Logging in, loading or recovering; a download may be running.
            if (m_interruptDownload && downloading()) {
                m_interruptDownload = false;
                interruptDownload();
            } else if (chance(0.05)) {
                // The window resized, maximised or its page keys pressed while
                // the project loads or the link recovers.
                windowCommand();
            } else if (chance(0.04))
                fault();
            else if (chance(0.02))
                logOut();
            return;
        }
        if (m_leaveAt > 0 && m_clock.elapsed() >= m_leaveAt) {
            m_leaveAt = 0;
            leave(pick(4));
            return;
        }
        if (m_acksLeft > 0) {
            --m_acksLeft;
            alarmPage(true);
            return;
        }
        // Quiet spells come on a schedule too, so every run compares its
        // lists and texts with the server's many times.
        if (m_clock.elapsed() >= m_nextQuietAt) {
            quietSpell();
            return;
        }
        if (m_clock.elapsed() < m_quietUntil) {
            // Mostly pages whose texts read tags, where the texts are compared.
            if (!m_textTabs.empty() && chance(0.4)) {
                const int index = *std::next(m_textTabs.begin(), pick(int(m_textTabs.size())));
                record(QStringLiteral("open page with tag texts, tab %1").arg(index));
                later([this, index] { showTab(index); });
            } else if (chance(0.3)) {
                openPage();
            } else {
                zoomAndPan();
            }
            return;
        }
        if (chance(0.12)) {
            fault();
            return;
        }
        static const std::vector<double> weights{22, 28, 8, 5, 1, 8, 4, 2, 3, 5, 4, 4, 2, 2, 3, 3,
                                                 3,  3,  2, 1, 6, 3, 2, 3, 2, 2, 3, 2, 2, 3, 3, 4};
        switch (std::discrete_distribution<int>(weights.begin(), weights.end())(m_rng)) {
        case 0:
            openPage();
            break;
        case 1:
            touchItem();
            break;
        case 2:
            alarmPage();
            break;
        case 3:
            reports();
            break;
        case 4:
            record(QStringLiteral("detach page"));
            later([this] { ui()->actionDetachPage->trigger(); });
            break;
        case 5:
            pageCommand();
            break;
        case 6:
            toolbarMenu();
            break;
        case 7:
            logOut();
            break;
        case 8:
            if (ProjectSettings::instance()->profiles().size() < 2)
                resetProfiles();
            record(QStringLiteral("profiles"));
            later([this] { ui()->toolButton_profiles->click(); });
            break;
        case 9:
            zoomAndPan();
            break;
        case 10:
            alarmListTools();
            break;
        case 11:
            reportExport();
            break;
        case 12:
            webTab();
            break;
        case 13:
            // A write while the link is down, or just dropping.
            sim(QStringLiteral("drop"));
            touchItem();
            break;
        case 14:
            trendFault();
            break;
        case 15:
            reportsThenLeave();
            break;
        case 16:
            duringOutage();
            break;
        case 17:
            pageFlurry();
            break;
        case 18:
            ackStorm();
            break;
        case 19:
            reloadAndInterrupt();
            break;
        case 20:
            exportUnderFault();
            break;
        case 21:
            windowCommand();
            break;
        case 22:
            quietSpell();
            break;
        case 23:
            cutAnswerThenNext();
            break;
        case 24:
            slowServer();
            break;
        case 25:
            logOutDuringWrite();
            break;
        case 26:
            switchProjectUnderScreens();
            break;
        case 27:
            sameQueryTwice();
            break;
        case 28:
            backStep();
            break;
        case 29:
            answerFlood();
            break;
        case 30:
            unansweredThenNext();
            break;
        case 31:
            pressTabButton();
            break;
        }
    }

    // Every read the client asks for answered many times over (tag polls,
    // trends, reports, database texts, requested files) while pages,
    // charts and queries ask: the GUI thread keeps turning, no step of it
    // runs long, and what the copies bring is what one answer brings.
    void answerFlood()
    {
        const int times = between(2, 40);
        const int ms = between(3000, 15000);
        serverSpell(QStringLiteral("repeat-answers %1").arg(times), ms, QStringLiteral("repeat-answers 1"),
                    5000);
        askForAnswers(4);
    }

    // A request the server takes and never answers, of each kind (a trend,
    // a report, a database text, a requested file, a write, the project),
    // then, after the client's time limit, the next of that kind and one of
    // another: nothing of the lost one may hold a busy indicator or leak in.
    void unansweredThenNext()
    {
        static const char *const kinds[] = {"trend", "report", "dbq", "file", "write", "project"};
        const int kind = pick(6);
        const QString name = QLatin1String(kinds[kind]);
        sim(QStringLiteral("drop-answers %1 %2").arg(name).arg(between(1, 3)));
        undoLater(between(20000, 40000), QStringLiteral("drop-answers %1 0").arg(name));
        const int other = (kind + 1 + pick(5)) % 6;
        const int report = pick(4);
        const auto ask = [this, report](int k) {
            if (k == 0)
                reports(0);
            else if (k == 1)
                reports(report);
            else if (k == 4)
                touchItem();
            else if (k == 5)
                sim(QStringLiteral("bump-version"));
            else
                openPage();
        };
        ask(kind);
        QTimer::singleShot(between(15500, 20000), this, [this, ask, kind, other] {
            if (!store() || !running())
                return;
            record(QStringLiteral("the next request after an unanswered one"));
            ask(kind);
            ask(other);
        });
    }

    // A button of the shown tab pressed (the Reports tab's pickers, filter,
    // chart and option dialogs, a plot's settings and save, the alarm list's
    // tools): what it opens is answered as any dialog, and now and then the
    // project or the link goes while it is open.
    void pressTabButton()
    {
        // The window's own menus have their actions of their own.
        QWidget *toolbar = ui()->widget_toolbar;
        QList<QAbstractButton *> buttons;
        for (QAbstractButton *b : ui()->page_scada->findChildren<QAbstractButton *>()) {
            if (b->isVisible() && b->isEnabled() && !b->objectName().isEmpty() && !toolbar->isAncestorOf(b))
                buttons << b;
        }
        if (buttons.isEmpty())
            return;
        // The order children were made in: the same for the same seed.
        QAbstractButton *button = buttons.at(pick(buttons.size()));
        record(QStringLiteral("press %1 on tab %2")
                   .arg(button->objectName())
                   .arg(m_window->tabWidget()->currentIndex()));
        m_goWhileOpen = chance(0.5);
        QPointer<QAbstractButton> target = button;
        later([target] {
            if (target && target->isVisible() && target->isEnabled())
                click(target);
        });
    }

    bool downloading() const
    {
        return m_guiState == GUI_REQUESTING_PROJECT || m_guiState == GUI_REQUESTING_PROJECT_AGAIN ||
               m_guiState == GUI_DOWNLOAD_PROGRESS || m_guiState == GUI_LOADING_PROJECT;
    }

    // Trend answers cut in their content or by a dropped link, asked for by a
    // page's charts or by a tag query of the Reports tab drawn as a plot.
    void trendFault()
    {
        if (chance(0.5)) {
            sim(QStringLiteral("cut-trends on"));
            undoLater(between(3000, 20000), QStringLiteral("cut-trends off"));
        } else {
            sim(QStringLiteral("drop-trend"));
        }
        if (chance(0.5))
            openPage();
        else
            reports(0);
    }

    // An answer cut in its middle by a dropped link (a requested file, a
    // report, a trend, a project download), and once connected again the next
    // request of that kind: nothing of the failed one may leak into it.
    void cutAnswerThenNext()
    {
        static const char *const kinds[] = {"file", "report", "trend", "project"};
        const int kind = pick(4);
        const int report = 1 + pick(3);
        sim(QStringLiteral("drop-in %1").arg(QLatin1String(kinds[kind])));
        const auto ask = [this, kind, report] {
            if (kind == 1)
                reports(report);
            else if (kind == 3)
                sim(QStringLiteral("bump-version"));
            else if (kind == 2 && report == 1)
                reports(0);
            else
                openPage();
        };
        ask();
        QTimer::singleShot(between(4000, 9000), this, [this, ask] {
            if (store() && running())
                ask();
        });
    }

    // A server slow to answer every request (now and then slower than the
    // client waits): pages, queries and writes asked for meanwhile.
    void slowServer()
    {
        const int ms = chance(0.2) ? between(16000, 25000) : between(1000, 8000);
        const int spell = between(10000, 40000);
        // Answers asked for at the spell's end still come that much later.
        serverSpell(QStringLiteral("slow-answers %1").arg(ms), spell, QStringLiteral("slow-answers 0"),
                    ms + 5000);
        askForAnswers(3);
    }

    // The server's project changes (pages, tags and alarms gone, renamed or
    // added, or back again) while screens of the old one are open: the alarm
    // list filtered, a tag query, a page item's dialog or menu, a page.
    void switchProjectUnderScreens()
    {
        // Now and then the server is slow, so what is asked for just before
        // is answered after the switch: it must not land in the new screens.
        if (chance(0.35)) {
            const int ms = between(500, 4000);
            sim(QStringLiteral("slow-answers %1").arg(ms));
            undoLater(between(3000, 8000), QStringLiteral("slow-answers 0"));
            holdChecksFor(8000 + ms + 5000);
        }
        const int what = pick(5);
        if (what == 0)
            alarmListTools();
        else if (what == 1)
            reports(pick(4));
        else if (what == 2)
            touchItem();
        else if (what == 3)
            sameQueryTwice();
        else
            openPage();
        QTimer::singleShot(between(0, 3000), this, [this] {
            if (!m_finishing) {
                ++m_projectSwitches;
                sim(QStringLiteral("switch-project"));
            }
        });
        // Back through pages of the project the switch replaced.
        if (chance(0.5)) {
            QTimer::singleShot(between(4000, 15000), this, [this] {
                if (store() && running())
                    backStep();
            });
        }
    }

    // A query of the Reports tab asked again (the same list, or another
    // tag) before its answer came: the older answer must not stand for the
    // newer.
    void sameQueryTwice()
    {
        const int kind = pick(4);
        // Now and then the server answers the second before the first.
        if (chance(0.5)) {
            const int ms = between(1500, 5000);
            sim(QStringLiteral("slow-answers %1").arg(ms));
            sim(QStringLiteral("overtaking on"));
            undoLater(ms + 3000, QStringLiteral("overtaking off"));
            undoLater(ms + 3000, QStringLiteral("slow-answers 0"));
            holdChecksFor(2 * ms + 8000);
        }
        reports(kind);
        QTimer::singleShot(between(30, 600), this, [this, kind] {
            if (store() && running())
                reports(kind);
        });
    }

    // A write on its way, the server slow to acknowledge it, when the
    // operator logs out.
    void logOutDuringWrite()
    {
        const int ms = between(1000, 4000);
        serverSpell(QStringLiteral("slow-answers %1").arg(ms), ms + 2000, QStringLiteral("slow-answers 0"),
                    ms + 5000);
        touchItem();
        QTimer::singleShot(between(200, ms), this, [this] {
            if (!loggedOut()) {
                record(QStringLiteral("log out during a write"));
                ui()->actionLog_out->trigger();
            }
        });
    }

    // A query or export of the Reports tab, and the tab left before it ends:
    // another page, a log out, a new project version or another profile.
    void reportsThenLeave()
    {
        if (chance(0.5)) {
            reports(pick(2));
            m_leaveAt = m_clock.elapsed() + between(0, 1500);
        } else {
            // Left from inside the export, as soon as it lets events run.
            m_leaveInExport = true;
            reportExport();
        }
    }

    // how: 0 another page (inside a running export, which draws nothing
    // from the schedule's generator, the alarm page), 1 log out, 2 a new
    // project version, 3 the profiles.
    void leave(int how, bool inExport = false)
    {
        switch (how) {
        case 0:
            if (inExport) {
                record(QStringLiteral("alarm page"));
                if (store())
                    showTab(store()->alarmsTabIndex());
            } else {
                openPage();
            }
            break;
        case 1:
            logOut();
            break;
        case 2:
            sim(QStringLiteral("bump-version"));
            break;
        case 3:
            record(QStringLiteral("profiles"));
            later([this] { ui()->toolButton_profiles->click(); });
            break;
        }
    }

    // A write, an acknowledgement or a query while the link is down or the
    // server silent: the request must end, not wait for ever.
    void duringOutage()
    {
        if (chance(0.5)) {
            sim(QStringLiteral("drop"));
        } else {
            const int seconds = chance(0.7) ? between(1, 6) : between(26, 32);
            m_faultUntil = qMax(m_faultUntil, m_clock.elapsed() + seconds * 1000 + 3000);
            sim(QStringLiteral("silent %1").arg(seconds));
        }
        // A trend or report query into the outage, too: its busy indicator
        // must end.
        const int what = pick(3);
        if (what == 0)
            touchItem();
        else if (what == 1)
            alarmPage(true);
        else
            reports(pick(3));
    }

    // Pages switched one after another faster than they build, their files
    // sometimes slow to come.
    void pageFlurry()
    {
        const QList<ScadaPageData *> pages = tabPages();
        if (pages.size() < 2)
            return;
        if (chance(0.3)) {
            sim(QStringLiteral("slow-download %1").arg(between(50, 400)));
            undoLater(between(3000, 10000), QStringLiteral("slow-download 0"));
        }
        const int count = between(2, 5);
        QString ids;
        int delay = 0;
        for (int i = 0; i < count; ++i) {
            const int index = pages.at(pick(pages.size()))->window.tabIndex;
            delay += between(0, 150);
            ids += QStringLiteral(" %1@%2ms").arg(index).arg(delay);
            QTimer::singleShot(delay, this, [this, index] {
                if (store() && running())
                    showTab(index);
            });
        }
        record(QStringLiteral("page flurry:") + ids);
    }

    // Alarms acknowledged one after another while a storm raises them.
    void ackStorm()
    {
        sim(QStringLiteral("storm %1").arg(between(100, 1500)));
        undoLater(between(5000, 20000), QStringLiteral("calm"));
        m_acksLeft = between(3, 10);
    }

    // A new project version downloading slowly, and the operator leaving or
    // switching profiles in the middle of it.
    void reloadAndInterrupt()
    {
        sim(QStringLiteral("slow-download %1").arg(between(100, 500)));
        undoLater(between(5000, 15000), QStringLiteral("slow-download 0"));
        sim(QStringLiteral("bump-version"));
        m_interruptDownload = true;
    }

    void interruptDownload()
    {
        const int how = pick(3);
        if (how == 0) {
            logOut();
        } else if (how == 1) {
            if (ProjectSettings::instance()->profiles().size() < 2)
                resetProfiles();
            record(QStringLiteral("profiles mid-download"));
            later([this] { ui()->toolButton_profiles->click(); });
        } else {
            record(QStringLiteral("log out and in mid-download"));
            later([this] {
                ui()->actionLog_out->trigger();
                login();
            });
        }
    }

    void login()
    {
        const QString user = QString::fromLatin1(Users[pick(3)]);
        record(QStringLiteral("log in as ") + user);
        ui()->lineEdit_userName->setText(user);
        ui()->lineEdit_password->setText(chance(0.05) ? QStringLiteral("wrong") : user);
        ui()->lineEdit_address->setText(address());
        ui()->checkBox_remember->setChecked(chance(0.3));
        later([this] { click(ui()->pushButton_login); });
    }

    void logOut()
    {
        if (chance(0.3))
            m_stayOutUntil = m_clock.elapsed() + between(4000, 6000);
        record(QStringLiteral("log out"));
        later([this] { ui()->actionLog_out->trigger(); });
    }

    void fault()
    {
        switch (pick(16)) {
        case 0:
            sim(QStringLiteral("drop"));
            break;
        case 1: {
            // Shorter than the watchdog, or long enough for it to fire.
            const int seconds = chance(0.7) ? between(1, 6) : between(26, 32);
            m_faultUntil = m_clock.elapsed() + seconds * 1000 + 3000;
            sim(QStringLiteral("silent %1").arg(seconds));
            break;
        }
        case 2:
            sim(QStringLiteral("bump-version"));
            break;
        case 3:
            sim(QStringLiteral("refuse-logins on"));
            undoLater(between(2000, 15000), QStringLiteral("refuse-logins off"));
            break;
        case 4:
            sim(QStringLiteral("storm %1").arg(between(20, 1500)));
            undoLater(between(5000, 40000), QStringLiteral("calm"));
            break;
        case 5: {
            const int count = between(5, 120);
            record(QStringLiteral("server: info x%1").arg(count));
            for (int i = 0; i < count; ++i)
                m_sim.write(QStringLiteral("info Soak notice %1 of %2\n").arg(i + 1).arg(count).toUtf8());
            ++m_faults;
            break;
        }
        case 6:
            sim(QStringLiteral("slow-download %1").arg(between(50, 800)));
            undoLater(between(10000, 60000), QStringLiteral("slow-download 0"));
            break;
        case 7:
            sim(QStringLiteral("drop-download"));
            break;
        case 8:
            // Nothing this time: quiet spells belong to a schedule too.
            break;
        case 9:
            sim(QStringLiteral("status"));
            break;
        case 10:
            // Requested files (pages, pictures, icons) and trend answers the client must refuse.
            sim(QStringLiteral("broken-files on"));
            undoLater(between(5000, 40000), QStringLiteral("broken-files off"));
            break;
        case 11: {
            // How the bytes travel: the client must not care.
            static const char *const ways[] = {"shuffle", "tiny-writes", "merge-frames", "junk",
                                               "second-first"};
            const QString way = QString::fromLatin1(ways[pick(5)]);
            const int ms = between(3000, 20000);
            sim(way + QStringLiteral(" on"));
            undoLater(ms, way + QStringLiteral(" off"));
            // Cut into writes of a few bytes, a poll answer takes its time.
            if (way == QLatin1String("tiny-writes"))
                m_faultUntil = qMax(m_faultUntil, m_clock.elapsed() + ms + 5000);
            break;
        }
        case 12:
            sim(QStringLiteral("flood %1").arg(between(50, 3000)));
            if (chance(0.5)) {
                sim(QStringLiteral("churn on"));
                undoLater(between(3000, 20000), QStringLiteral("churn off"));
            }
            undoLater(between(5000, 30000), QStringLiteral("calm"));
            break;
        case 13:
            sim(chance(0.5) ? QStringLiteral("write-acks zero") : QStringLiteral("write-acks none"));
            undoLater(between(5000, 30000), QStringLiteral("write-acks named"));
            break;
        case 14: {
            // The next download is broken, and a new version asks for one.
            static const char *const breaks[] = {"corrupt-part", "broken-definitions", "missing-ini"};
            sim(QString::fromLatin1(breaks[pick(3)]));
            sim(QStringLiteral("bump-version"));
            break;
        }
        case 15:
            sim(QStringLiteral("drop-after %1").arg(between(5, 30)));
            undoLater(between(20000, 60000), QStringLiteral("drop-after 0"));
            break;
        }
    }

    QList<ScadaPageData *> tabPages() const
    {
        QList<ScadaPageData *> pages;
        for (ScadaPageData *page : store()->getPages()) {
            if (page->window.pageType == PageTypeTab && page->window.tabIndex >= 0)
                pages << page;
        }
        return pages;
    }

    void openPage()
    {
        const QList<ScadaPageData *> pages = tabPages();
        if (pages.isEmpty())
            return;
        ScadaPageData *page = pages.at(pick(pages.size()));
        record(QStringLiteral("open page %1 \"%2\"").arg(page->window.pageId).arg(page->window.pageName));
        const int index = page->window.tabIndex;
        later([this, index] { m_window->tabWidget()->setCurrentIndex(index); });
    }

    void showTab(int index)
    {
        if (index >= 0 && m_window->tabWidget()->currentIndex() != index)
            m_window->tabWidget()->setCurrentIndex(index);
    }

    // A click, double click or right click on an item of the page shown.
    void touchItem()
    {
        pWindowListItem_t *window = store()->currentTabWindow();
        ScadaView *view = window ? window->view : nullptr;
        if (!view || !view->isVisible() || !view->scene())
            return;
        QList<QGraphicsItem *> items;
        for (QGraphicsItem *item : view->scene()->items()) {
            if (item->isVisible() && !item->parentItem())
                items << item;
        }
        if (items.isEmpty())
            return;
        QGraphicsItem *item = items.at(pick(items.size()));
        const QPoint at = view->mapFromScene(item->sceneBoundingRect().center());
        if (!view->viewport()->rect().contains(at))
            return;
        const int how = pick(3);
        record(QStringLiteral("%1 item of type %2 at %3,%4 on page %5")
                   .arg(how == 0   ? "click"
                        : how == 1 ? "double-click"
                                   : "right-click")
                   .arg(item->type())
                   .arg(at.x())
                   .arg(at.y())
                   .arg(window->pageId));
        QPointer<QWidget> viewport = view->viewport();
        m_touchedView = view;
        m_opener = view;
        later([viewport, at, how] {
            if (!viewport)
                return;
            if (how < 2) {
                click(viewport, at, how == 1);
            } else {
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
                QApplication::sendEvent(viewport, &event);
            }
        });
    }

    // The alarm page: a row chosen, its context menu opened (acknowledge,
    // change the message, go to the page, export...); with ack, its
    // "Acknowledge the alarm" entry chosen.
    void alarmPage(bool ack = false)
    {
        showTab(store()->alarmsTabIndex());
        ActiveAlarmsWidget *alarms = nullptr;
        for (ActiveAlarmsWidget *w : m_window->findChildren<ActiveAlarmsWidget *>()) {
            if (w->isVisible())
                alarms = w;
        }
        if (!alarms) {
            record(QStringLiteral("alarm page"));
            return;
        }
        QAbstractItemView *view = alarms->treeView();
        QAbstractItemModel *model = view ? view->model() : nullptr;
        if (!model || model->rowCount() == 0) {
            record(QStringLiteral("alarm page (empty)"));
            return;
        }
        const int row = pick(model->rowCount());
        const QRect rect = view->visualRect(model->index(row, 0));
        record(QStringLiteral("alarm page: row %1 of %2, %3")
                   .arg(row)
                   .arg(model->rowCount())
                   .arg(ack ? "acknowledge" : "context menu"));
        if (!rect.isValid() || !view->viewport()->rect().contains(rect.center()))
            return;
        if (ack)
            m_menuWish = QStringLiteral("Acknowledge the alarm");
        QPointer<QWidget> viewport = view->viewport();
        const QPoint at = rect.center();
        later([viewport, at] {
            if (!viewport)
                return;
            click(viewport, at);
            if (!viewport)
                return;
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &event);
        });
    }

    template <class T>
    T *reportChild(const char *name) const
    {
        QWidget *reports = store()->reportsTabWidget();
        return reports ? reports->findChild<T *>(QLatin1String(name)) : nullptr;
    }

    void clickReport(const char *name)
    {
        if (auto *button = reportChild<QAbstractButton>(name)) {
            if (button->isEnabled())
                button->click();
        }
    }

    // The Reports tab: a tag query of the last interval as a chart or table,
    // or the alarm and event lists.
    void reports(int kind = -1)
    {
        if (store()->reportsTabIndex() < 0) {
            record(QStringLiteral("reports (not offered to this user)"));
            return;
        }
        if (kind < 0)
            kind = pick(4);
        record(QStringLiteral("reports: %1")
                   .arg(kind == 0   ? "tag query"
                        : kind == 1 ? "tag query as table"
                        : kind == 2 ? "alarms"
                                    : "events"));
        later([this, kind] {
            if (!store() || store()->reportsTabIndex() < 0)
                return;
            showTab(store()->reportsTabIndex());
            clickReport("pushButton_backToMain");
            if (kind >= 2) {
                clickReport(kind == 2 ? "toolButton_alarms" : "toolButton_events");
                return;
            }
            clickReport("toolButton_tags");
            clickReport("pushButton_allTags");
            auto *tags = reportChild<QAbstractItemView>("treeView_tags");
            if (!tags || !tags->model())
                return;
            QAbstractItemModel *model = tags->model();
            QModelIndex index;
            for (int tries = 0; tries < 5 && model->rowCount(index) > 0; ++tries)
                index = model->index(pick(model->rowCount(index)), 0, index);
            if (!index.isValid())
                return;
            tags->selectionModel()->select(index,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            clickReport("pushButton_addSelectedTags");
            clickReport("radioButton_dt_interval");
            clickReport("pushButton_reportSelectedTags");
            if (kind == 1)
                clickReport("pushButton_viewTableOrChart");
            armAskedTable();
        });
    }

    // A tag query run on the Reports table: every answer the table shows
    // from now on, until the next such run, is of the tags asked for.
    void armAskedTable()
    {
        auto *reports = qobject_cast<ReportWidget *>(store() ? store()->reportsTabWidget() : nullptr);
        auto *table = reportChild<QAbstractItemView>("tableView_tagPeriodFilter");
        if (!reports || !table || !reports->isQueryPending())
            return;
        const ReportQueryData query = reports->latestTagQuery();
        if (query.contentType != 0 || query.tagfilter.ftip != 0 || query.tagfilter.itemIdList.isEmpty())
            return;
        m_askedTable = AskedTable{reports, table, table->model(), query.tagfilter.itemIdList};
    }

    // An answer overtaken by a newer one's (a query asked again before its
    // answer came, a server that answers out of order) never takes the
    // newer one's place.
    void checkAskedTable()
    {
        AskedTable &asked = m_askedTable;
        if (!asked.reports || !asked.table) {
            asked = AskedTable();
            return;
        }
        QAbstractItemModel *model = asked.table->model();
        if (asked.reports->isQueryPending() || model == asked.shown)
            return;
        asked.shown = model;
        auto *proxy = qobject_cast<ReportProxyModel *>(model);
        if (!proxy)
            return;
        // The answer names each row's tag in its "Tag" column.
        const int column = proxy->headerNames().indexOf(QStringLiteral("Tag"));
        if (column < 0)
            return;
        QStringList names;
        for (const pEtiketDef_t &tag : CoreApp::instance()->tags()) {
            if (asked.tags.contains(tag.Id))
                names << tag.Name;
        }
        ++m_answerOrderChecks;
        for (int row = 0; row < qMin(proxy->rowCount(), 500); ++row) {
            const QString tag = proxy->index(row, column).data().toString();
            if (!names.contains(tag))
                fail(
                    QStringLiteral("the Reports table shows tag \"%1\" after a query of the tags %2 (%3): an "
                                   "older answer stands for the newer")
                        .arg(tag, textsOf(asked.tags), names.join(QLatin1Char(','))));
        }
    }

    static QString textsOf(const QList<int> &ids)
    {
        QStringList texts;
        for (int id : ids)
            texts << QString::number(id);
        return texts.join(QLatin1Char(','));
    }

    // The alarm page's "Back", once or a few times in a row.
    void backStep()
    {
        const int times = 1 + pick(3);
        record(QStringLiteral("back %1 times from the alarm page").arg(times));
        later([this, times] {
            if (!store() || store()->alarmsTabIndex() < 0)
                return;
            showTab(store()->alarmsTabIndex());
            for (int i = 0; i < times; ++i) {
                ActiveAlarmsWidget *alarms = shownAlarmList();
                auto *back = alarms ? alarms->findChild<QAbstractButton *>(QStringLiteral("pushButton_back"))
                                    : nullptr;
                if (!back || !back->isEnabled())
                    return;
                back->click();
                // Back from a page to the alarm page again, for the next step.
                if (i + 1 < times && store())
                    showTab(store()->alarmsTabIndex());
            }
        });
    }

    // The back history's last entry is the page shown: a back step that
    // showed nothing (a page of an earlier project) would leave them apart,
    // and its flag would keep the next page out of the history.
    void checkBackHistory(qint64 now)
    {
        pWindowListItem_t *shown = running() ? store()->currentTabWindow() : nullptr;
        const QList<int> history = store() ? store()->backHistory() : QList<int>();
        const bool apart = shown && !history.isEmpty() && history.last() != shown->pageId;
        if (lastedOver(apart, now, &m_backApartSince, 3000))
            fail(QStringLiteral("page %1 is shown, but the back history ends with %2")
                     .arg(shown->pageId)
                     .arg(history.last()));
    }

    // The wheel zooms the page about the pointer, the scroll bars pan it.
    void zoomAndPan()
    {
        pWindowListItem_t *window = store()->currentTabWindow();
        ScadaView *view = window ? window->view : nullptr;
        if (!view || !view->isVisible())
            return;
        const int steps = between(-4, 4);
        const QPoint at(pick(qMax(1, view->viewport()->width())), pick(qMax(1, view->viewport()->height())));
        const int dx = between(-300, 300);
        const int dy = between(-300, 300);
        const bool ctrl = chance(0.5);
        record(QStringLiteral("zoom %1 at %2,%3%4, pan %5,%6 on page %7")
                   .arg(steps)
                   .arg(at.x())
                   .arg(at.y())
                   .arg(ctrl ? " with Ctrl" : "")
                   .arg(dx)
                   .arg(dy)
                   .arg(window->pageId));
        QPointer<ScadaView> target = view;
        later([target, steps, at, dx, dy, ctrl] {
            for (int i = 0; i < qAbs(steps) && target; ++i) {
                QWheelEvent wheel(at, target->viewport()->mapToGlobal(at), QPoint(),
                                  QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton,
                                  ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(target->viewport(), &wheel);
            }
            if (!target)
                return;
            target->horizontalScrollBar()->setValue(target->horizontalScrollBar()->value() + dx);
            target->verticalScrollBar()->setValue(target->verticalScrollBar()->value() + dy);
        });
    }

    ActiveAlarmsWidget *shownAlarmList() const
    {
        for (ActiveAlarmsWidget *w : m_window->findChildren<ActiveAlarmsWidget *>()) {
            if (w->isVisible())
                return w;
        }
        return nullptr;
    }

    // The alarm list's own tools: sort by a column, filter by text and kind,
    // export what is shown (the file dialog gets a file in the run's folder).
    void alarmListTools()
    {
        showTab(store()->alarmsTabIndex());
        ActiveAlarmsWidget *alarms = shownAlarmList();
        if (!alarms) {
            record(QStringLiteral("alarm list tools (no list)"));
            return;
        }
        const int what = pick(4);
        QPointer<ActiveAlarmsWidget> target = alarms;
        if (what == 0) {
            QHeaderView *header = alarms->treeView()->header();
            const int column = pick(qMax(1, header->count()));
            record(QStringLiteral("alarm list: sort by column %1").arg(column));
            later([target, column] {
                if (target)
                    click(target->treeView()->header()->viewport(),
                          QPoint(target->treeView()->header()->sectionViewportPosition(column) + 4, 4));
            });
        } else if (what == 1) {
            static const char *const texts[] = {"", "a", "Tank", "1", "zz", "Pump"};
            const QString text = QString::fromLatin1(texts[pick(6)]);
            const int kind = pick(4);
            record(QStringLiteral("alarm list: filter \"%1\", kind %2").arg(text).arg(kind));
            later([target, text, kind] {
                if (!target)
                    return;
                if (auto *combo = target->findChild<QComboBox *>(QStringLiteral("comboBox_filterType")))
                    combo->setCurrentIndex(qMin(kind, combo->count() - 1));
                if (auto *edit = target->findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"))) {
                    edit->clear();
                    QTest::keyClicks(edit, text);
                }
            });
        } else {
            alarmListExport(alarms);
        }
    }

    void alarmListExport(ActiveAlarmsWidget *alarms)
    {
        static const char *const formats[] = {"csv", "excell", "xml", "html"};
        const QString name =
            QStringLiteral("toolButton_export_filter_period_") + QLatin1String(formats[pick(4)]);
        record(QStringLiteral("alarm list: export ") + name);
        armExport(name, alarms->treeView());
        QPointer<ActiveAlarmsWidget> target = alarms;
        later([target, name] {
            if (!target)
                return;
            if (auto *button = target->findChild<QAbstractButton *>(name); button && button->isEnabled())
                button->click();
        });
    }

    // An export of the alarm list or of a Reports tab log, half the time with
    // a server fault in force: a storm or flood churning the list, a drop, a
    // silent spell, or a query into the fault just before.
    void exportUnderFault()
    {
        if (chance(0.5))
            fault();
        if (chance(0.5)) {
            showTab(store()->alarmsTabIndex());
            if (ActiveAlarmsWidget *alarms = shownAlarmList())
                alarmListExport(alarms);
            return;
        }
        if (chance(0.3))
            reports(pick(4));
        reportExport();
    }

    // The alarm and event logs of the Reports tab, exported.
    void reportExport()
    {
        if (store()->reportsTabIndex() < 0)
            return;
        // The alarm and event logs, and the results of a tag query.
        static const char *const names[] = {"alarmLogs_csv",  "alarmLogs_xls",  "alarmLogs_xml",
                                            "alarmLogs_html", "eventLogs_csv",  "eventLogs_xls",
                                            "eventLogs_xml",  "eventLogs_html", "period_csv",
                                            "period_excell",  "period_xml",     "period_html"};
        const QString name = QStringLiteral("toolButton_export_filter_") +
                             QLatin1String(names[pick(int(sizeof names / sizeof *names))]);
        record(QStringLiteral("reports: export ") + name);
        // The button sits on its log's page: unless it is shown, that page is
        // opened first (a tag query run), and the export asked for once it
        // has slid in, whether its answer has come or not.
        int delay = 0;
        const auto *shown = reportChild<QAbstractButton>(qPrintable(name));
        if (!shown || !shown->isVisible() ||
            m_window->tabWidget()->currentIndex() != store()->reportsTabIndex()) {
            reports(name.contains(QLatin1String("eventLogs"))   ? 3
                    : name.contains(QLatin1String("alarmLogs")) ? 2
                                                                : pick(2));
            delay = between(600, 2500);
        }
        QTimer::singleShot(delay, this, [this, name] {
            if (!store() || store()->reportsTabIndex() < 0 || !running() ||
                QApplication::activeModalWidget() || QApplication::activePopupWidget())
                return;
            showTab(store()->reportsTabIndex());
            if (auto *button = reportChild<QAbstractButton>(qPrintable(name));
                button && button->isVisible() && button->isEnabled()) {
                armExport(name, reportResultView(name));
                button->click();
            }
        });
    }

    // Exports, checked: every file the client says it wrote is there, whole
    // and well formed for its format, with the rows the list showed; an export
    // that wrote nothing said so.

    // The export a button asks for, until its file dialog is answered.
    struct ArmedExport
    {
        bool armed = false;
        ExportCheck::Format format = ExportCheck::Format::Csv;
        QString source;
        QPointer<QAbstractItemView> view;
    };

    struct PendingExport
    {
        ArmedExport what;
        QString path;
        // The export runs once its file dialog has returned, which a nested loop
        // opened meanwhile (a page being built) holds back.
        QPointer<QFileDialog> dialog;
        qint64 chosenAt = 0;
        qint64 dialogGoneAt = -1;
        int rowsShown = -1;
        bool modelChanged = false;
        bool left = false;
        bool cancelWish = false;
        bool cancelled = false;
        bool told = false;
        std::shared_ptr<bool> changed;
        QList<QMetaObject::Connection> watches;
    };

    static ExportCheck::Format exportFormatOf(const QString &button)
    {
        if (button.endsWith(QLatin1String("csv")))
            return ExportCheck::Format::Csv;
        if (button.endsWith(QLatin1String("xml")))
            return ExportCheck::Format::Xml;
        if (button.endsWith(QLatin1String("html")))
            return ExportCheck::Format::Html;
        return ExportCheck::Format::Xlsx;
    }

    // The list of the Reports tab whose rows an export button writes.
    QAbstractItemView *reportResultView(const QString &button) const
    {
        const char *view = button.contains(QLatin1String("eventLogs"))   ? "treeView_eventLogs"
                           : button.contains(QLatin1String("alarmLogs")) ? "treeView_alarmHistory"
                                                                         : "tableView_tagPeriodFilter";
        return reportChild<QAbstractItemView>(view);
    }

    void armExport(const QString &button, QAbstractItemView *view)
    {
        m_armedExport.armed = true;
        m_armedExport.format = exportFormatOf(button);
        m_armedExport.source = button;
        m_armedExport.view = view;
    }

    void exportFileChosen(const ArmedExport &armed, QFileDialog *dialog, const QString &path, bool left,
                          bool cancel)
    {
        if (!armed.armed)
            return;
        PendingExport pending;
        pending.what = armed;
        pending.path = path;
        pending.dialog = dialog;
        pending.chosenAt = m_clock.elapsed();
        pending.left = left;
        pending.cancelWish = cancel;
        pending.changed = std::make_shared<bool>(false);
        if (QAbstractItemModel *model = armed.view ? armed.view->model() : nullptr) {
            // A report view showing a run's "no answer" text in place of a result: its
            // exports still write the last answer that arrived, which nothing on screen
            // shows, so there are no shown rows to hold the file to.
            const bool reportMessage = armed.source.startsWith(QLatin1String("toolButton_export_filter_")) &&
                                       !model->inherits("ReportProxyModel");
            pending.rowsShown = reportMessage ? -1 : model->rowCount();
            const std::shared_ptr<bool> changed = pending.changed;
            const auto mark = [changed] {
                *changed = true;
            };
            pending.watches << connect(model, &QAbstractItemModel::rowsInserted, this, mark)
                            << connect(model, &QAbstractItemModel::rowsRemoved, this, mark)
                            << connect(model, &QAbstractItemModel::modelReset, this, mark)
                            << connect(model, &QAbstractItemModel::layoutChanged, this, mark)
                            << connect(model, &QObject::destroyed, this, mark);
            // The view showing another list meanwhile changes what it showed too.
            if (armed.view)
                pending.watches << connect(armed.view, &QObject::destroyed, this, mark);
        }
        m_pendingExports.append(pending);
    }

    // A log out, another profile or a new project version tears down the
    // lists an export may still be writing: it then ends as cancelled.
    void noteLeaveDuringExports(const QString &action)
    {
        if (!exportWindowShown())
            return;
        static const char *const leaves[] = {"log out", "profile", "server: bump-version"};
        for (const char *leave : leaves) {
            if (action.startsWith(QLatin1String(leave))) {
                for (PendingExport &pending : m_pendingExports)
                    pending.left = true;
            }
        }
    }

    static bool exportWindowShown()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->inherits("ExportProgressDialog") && w->isVisible())
                return true;
        }
        return false;
    }

    static QString dialogText(QWidget *dialog)
    {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            return box->text();
        QStringList texts;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        return texts.join(QLatin1Char(' '));
    }

    // A dialog that opens while exports are pending tells their outcome; one
    // that names a file it saved is held to that file.
    void noteExportMessage(QWidget *modal)
    {
        if (qobject_cast<QFileDialog *>(modal) || qobject_cast<QMenu *>(modal))
            return;
        // An export with nothing to export says so in place of asking for a file: the
        // next file dialog is not its.
        m_armedExport = ArmedExport();
        for (PendingExport &pending : m_pendingExports) {
            if (!pending.dialog)
                pending.told = true;
        }
        static const QRegularExpression savedInto(QStringLiteral("saved into (\\S+\\.xlsx)"));
        const QRegularExpressionMatch m = savedInto.match(dialogText(modal));
        if (!m.hasMatch())
            return;
        const QString path = m.captured(1);
        if (path == std::exchange(m_lastSavedInto, path))
            return;
        const ExportCheck::Verdict verdict = ExportCheck::checkFile(path, ExportCheck::Format::Xlsx);
        ++m_exportsChecked;
        if (!verdict.ok)
            fail(QStringLiteral("the client says it saved %1, but the file %2").arg(path, verdict.why));
    }

    // Judges each export once it has ended: no export window left, its
    // message (if any) up.
    void checkExports(qint64 now)
    {
        if (m_pendingExports.isEmpty())
            return;
        bool running = false;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->inherits("ExportProgressDialog") && w->isVisible()) {
                running = true;
                for (PendingExport &pending : m_pendingExports) {
                    if (!pending.cancelWish || pending.cancelled)
                        continue;
                    if (auto *cancel = w->findChild<QAbstractButton *>(QStringLiteral("pushButton_cancel"))) {
                        record(QStringLiteral("export: Cancel"));
                        pending.cancelled = true;
                        cancel->click();
                    }
                }
            }
        }
        if (running)
            return;
        if (QWidget *modal = QApplication::activeModalWidget())
            noteExportMessage(modal);
        for (int i = 0; i < m_pendingExports.size();) {
            PendingExport &pending = m_pendingExports[i];
            if (pending.dialog) {
                ++i;
                continue;
            }
            // The export has run by the next pass: it writes in one go, or
            // shows its progress window, or its message waits for an answer.
            if (pending.dialogGoneAt < 0)
                pending.dialogGoneAt = now;
            if (now - pending.dialogGoneAt < 200) {
                ++i;
                continue;
            }
            for (const QMetaObject::Connection &c : qAsConst(pending.watches))
                disconnect(c);
            judgeExport(pending);
            m_pendingExports.removeAt(i);
        }
    }

    static bool fileHolds(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll() == text;
    }

    void judgeExport(const PendingExport &pending)
    {
        const QString what =
            QStringLiteral("%1 export (%2) to %3")
                .arg(ExportCheck::formatName(pending.what.format), pending.what.source, pending.path);
        ++m_exportsChecked;
        if (!QFileInfo::exists(pending.path)) {
            // Cancelled by the operator, or the tab left under it: nothing to
            // tell. Else a failure must say so.
            // The list whose export it was gone (a log out, a new project) ends
            // it unwritten, with no one left to tell.
            if (pending.told || pending.cancelled || pending.left || !pending.what.view) {
                if (m_options.verbose)
                    out() << "soak: " << what << ": no file, "
                          << (pending.told ? "told" : "cancelled or left") << Qt::endl;
                return;
            }
            fail(what + QStringLiteral(": no file written and no message"));
        }
        // The alarm-log HTML and XML exports with no alarm answer at hand (none
        // yet, or a tag or event answer replaced it) write the file saying so.
        if (pending.what.source.contains(QLatin1String("alarmLogs_")) &&
            (pending.what.format == ExportCheck::Format::Html ||
             pending.what.format == ExportCheck::Format::Xml) &&
            fileHolds(pending.path, "Report Generation Failure")) {
            if (m_options.verbose)
                out() << "soak: " << what << ": no alarm answer at hand, the file says so" << Qt::endl;
            return;
        }
        const ExportCheck::Verdict verdict = ExportCheck::checkFile(pending.path, pending.what.format);
        if (!verdict.ok)
            fail(what + QStringLiteral(": broken file: ") + verdict.why);
        ++m_exportsWritten;
        const bool changed = *pending.changed;
        if (verdict.blankRows > 0)
            fail(what +
                 QStringLiteral(": %1 of its %2 rows are blank%3")
                     .arg(verdict.blankRows)
                     .arg(verdict.dataRows)
                     .arg(changed ? QStringLiteral(" (the list changed during the export)") : QString()));
        if (!changed && pending.rowsShown >= 0 && verdict.dataRows != pending.rowsShown)
            fail(what + QStringLiteral(": %1 rows written, the list showed %2")
                            .arg(verdict.dataRows)
                            .arg(pending.rowsShown));
        if (m_options.verbose)
            out() << "soak: " << what << ": " << verdict.dataRows << " rows, well formed" << Qt::endl;
    }

    // The Webview tab.
    void webTab()
    {
        const int index = store()->webViewTabIndex();
        if (index < 0)
            return;
        record(QStringLiteral("web tab %1").arg(index));
        later([this, index] {
            if (store())
                showTab(index);
        });
    }

    void pageCommand()
    {
        QAction *const actions[] = {
            ui()->actionZoom_In,
            ui()->actionZoom_Out,
            ui()->actionScaleToWindow,
            ui()->actionScaleToWidth,
            ui()->actionScaleToHeight,
            ui()->actionSplitAlarmsUD,
            ui()->actionSplitAlarmsSS,
            ui()->actionRemoveSplits,
            ui()->actionCacheCurrentPage,
            ui()->actionDebugWin,
            ui()->actionTogglePageSelectorAction,
        };
        QAction *action = actions[pick(int(sizeof actions / sizeof *actions))];
        record(QStringLiteral("page command ") + action->objectName());
        later([action] {
            if (action->isEnabled())
                action->trigger();
        });
    }

    void toolbarMenu()
    {
        QAbstractButton *const buttons[] = {ui()->pushButton_menuApplication, ui()->pushButton_menuSettings,
                                            ui()->pushButton_menuTools, ui()->pushButton_menuWindow,
                                            ui()->pushButton_menuHelp};
        QAbstractButton *button = buttons[pick(5)];
        record(QStringLiteral("menu ") + button->objectName());
        later([button] { QTest::mousePress(button, Qt::LeftButton); });
    }

    // A quiet spell: every fault undone at once, then a while of plain
    // operator work with no server command, in which the alarm list must come
    // to hold what the server lists. The plant holds still meanwhile, so every
    // page text reads values that have held long enough to be compared.
    void quietSpell()
    {
        for (const auto &undo : qAsConst(m_undos))
            sim(undo.second);
        m_undos.clear();
        sim(QStringLiteral("calm"));
        sim(QStringLiteral("hold on"));
        m_holding = true;
        m_quietUntil = m_clock.elapsed() + between(25000, 40000);
        m_nextQuietAt = m_quietUntil + between(30000, 60000);
        record(QStringLiteral("quiet spell"));
    }

    void endQuietSpell()
    {
        if (!m_holding || m_clock.elapsed() < m_quietUntil)
            return;
        m_holding = false;
        sim(QStringLiteral("hold off"));
    }

    // The main window as an operator handles it over a shift: resized,
    // maximised and back, full screen, the page keys, and closed with the
    // exit question answered Cancel.
    void windowCommand()
    {
        QPointer<MainWindow> window = m_window.get();
        switch (pick(6)) {
        case 0: {
            const QSize size(between(480, 1600), between(360, 1200));
            record(QStringLiteral("window resized to %1x%2").arg(size.width()).arg(size.height()));
            later([window, size] {
                if (window && !window->isFullScreen())
                    window->resize(size);
            });
            break;
        }
        case 1:
            record(QStringLiteral("window maximised"));
            later([window] {
                if (window && !window->isFullScreen())
                    window->showMaximized();
            });
            break;
        case 2:
            record(QStringLiteral("window back to normal"));
            later([window] {
                if (window && !window->isFullScreen())
                    window->showNormal();
            });
            break;
        case 3:
            record(QStringLiteral("full screen toggled"));
            later([this] { ui()->actionFullscreen->toggle(); });
            break;
        case 4: {
            static const QKeySequence keys[] = {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Minus),
                                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)};
            const QKeySequence key = keys[pick(3)];
            record(QStringLiteral("key %1").arg(key.toString()));
            later([window, key] {
                if (!window)
                    return;
                QWidget *focus = QApplication::focusWidget();
                QWidget *target = focus && focus->window() == window ? focus : window.data();
                const int code = key[0];
                QTest::keyClick(target, Qt::Key(code & ~Qt::KeyboardModifierMask),
                                Qt::KeyboardModifiers(code & Qt::KeyboardModifierMask));
            });
            break;
        }
        case 5:
            record(QStringLiteral("close the main window"));
            m_exitQuestion = true;
            later([this, window] {
                if (!window)
                    return;
                window->close();
                // Cancel keeps the window and its session.
                if (!m_finishing && !window->isVisible())
                    fail(QStringLiteral("the main window closed though the exit question was cancelled"));
            });
            break;
        }
    }

    // The exit question is answered Cancel: Exit would end the run.
    bool answerExitQuestion(QWidget *dialog)
    {
        if (!m_exitQuestion || !dialog->inherits("StatusMesageDialog"))
            return false;
        m_exitQuestion = false;
        record(QStringLiteral("exit question: Cancel"));
        QPointer<QDialog> target = static_cast<QDialog *>(dialog);
        later([target] {
            if (target)
                target->reject();
        });
        return true;
    }

    // Modal dialogs and popup menus: kept open a while (faults may strike
    // meanwhile), then answered as an operator would.
    void handleModal(QWidget *modal, qint64 now)
    {
        if (modal != m_modal) {
            m_modal = modal;
            m_modalSince = now;
            m_modalHoldMs = chance(0.3) ? between(1000, 8000) : between(100, 900);
            m_modalTries = 0;
            // Opened by a touch on a page item: it belongs to that page.
            m_modalPage = m_touchedView;
            m_modalFromPage = !m_modalPage.isNull();
            m_orphanSince = -1;
            record(
                QStringLiteral("sees %1 \"%2\"").arg(modal->metaObject()->className(), modal->windowTitle()));
            noteExportMessage(modal);
            // Opened by a pressed button: what it stands on goes soon.
            if (std::exchange(m_goWhileOpen, false) && now >= m_quietUntil) {
                m_modalHoldMs = qMax(m_modalHoldMs, 1500);
                m_goSoon = true;
            }
            return;
        }
        if (now - m_modalSince < m_modalHoldMs) {
            if ((std::exchange(m_goSoon, false) || chance(0.05)) && now >= m_quietUntil) {
                // The classic: the project changes under an open dialog.
                const int f = pick(4);
                sim(f == 0   ? QStringLiteral("bump-version")
                    : f == 1 ? QStringLiteral("drop")
                    : f == 2 ? QStringLiteral("silent 3")
                             : QStringLiteral("switch-project"));
                m_projectSwitches += f == 3 ? 1 : 0;
                if (f == 2)
                    m_faultUntil = now + 6000;
            }
            return;
        }
        ++m_modalTries;
        QPointer<QWidget> target = modal;
        if (auto *menu = qobject_cast<QMenu *>(modal)) {
            answerMenu(menu);
        } else if (m_modalTries > 4) {
            record(QStringLiteral("closes %1 by force").arg(modal->metaObject()->className()));
            later([target] {
                if (auto *dialog = qobject_cast<QDialog *>(target.data()))
                    dialog->reject();
                else if (target)
                    target->close();
            });
        } else {
            answerDialog(modal);
        }
        if (now - m_modalSince > 60000)
            fail(QStringLiteral("a %1 stayed open for a minute").arg(modal->metaObject()->className()));
    }

    void answerMenu(QMenu *menu)
    {
        QList<QAction *> choices;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->menu())
                continue;
            // Exit ends the run; language changes only write a setting.
            if (a->objectName() == QLatin1String("actionExit") || a->text().contains(QLatin1String("Exit")))
                continue;
            choices << a;
        }
        QPointer<QMenu> target = menu;
        const QString wish = std::exchange(m_menuWish, QString());
        for (QAction *a : choices) {
            if (!wish.isEmpty() && a->text() == wish) {
                choices = {a};
                break;
            }
        }
        if (choices.isEmpty() || (wish.isEmpty() && chance(0.2))) {
            record(QStringLiteral("menu closed"));
            later([target] {
                if (target)
                    QTest::keyClick(target, Qt::Key_Escape);
            });
            return;
        }
        QAction *chosen = choices.at(pick(choices.size()));
        record(QStringLiteral("menu entry \"%1\"").arg(chosen->text()));
        // What the entry opens belongs to the menu's page.
        if (m_modalFromPage) {
            m_touchedView = m_modalPage;
            m_opener = m_modalPage;
        }
        later([target, chosen] {
            if (!target || !target->actions().contains(chosen))
                return;
            target->setActiveAction(chosen);
            QTest::keyClick(target, Qt::Key_Return);
        });
    }

    void answerDialog(QWidget *dialog)
    {
        if (answerExitQuestion(dialog))
            return;
        // A file dialog (an export): a file in the run's folder, or cancelled.
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            QPointer<QFileDialog> target = files;
            const bool save = chance(0.8);
            const QString path = m_home.path() + QStringLiteral("/exports/export-%1").arg(++m_exports);
            record(save ? QStringLiteral("file dialog: ") + path : QStringLiteral("file dialog: cancel"));
            QDir().mkpath(m_home.path() + QStringLiteral("/exports"));
            const bool leaveInExport = std::exchange(m_leaveInExport, false) && save;
            const int how = pick(4);
            if (leaveInExport)
                record(QStringLiteral("leaves the Reports tab during the export"));
            const ArmedExport armed = std::exchange(m_armedExport, ArmedExport());
            // Now and then the operator cancels the export's progress window.
            const bool cancel = save && armed.armed && chance(0.15);
            later([this, target, save, path, leaveInExport, how, armed, cancel] {
                // Closed meanwhile (a teardown ends it): nothing left to answer.
                if (!target || !target->isVisible())
                    return;
                if (!save) {
                    target->reject();
                    return;
                }
                // Typed into the name line as an operator would: selectFile()
                // leaves a focused line as it is, and the dialog then only
                // opens the folder.
                if (auto *name = target->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(path);
                else
                    target->selectFile(path);
                // The name as the dialog gives it: typed without an extension,
                // it gets the chosen type's.
                const QString chosen = target->selectedFiles().value(0, path);
                exportFileChosen(armed, target, chosen, leaveInExport, cancel);
                if (leaveInExport)
                    later([this, how] { leave(how, true); });
                static_cast<QDialog *>(target.data())->accept(); // as the Save button does
            });
            return;
        }
        // A value to write, within the input's range.
        if (auto *spin = dialog->findChild<QDoubleSpinBox *>()) {
            if (spin->isVisible()) {
                const double value =
                    spin->minimum() + (spin->maximum() - spin->minimum()) * between(0, 1000) / 1000.0;
                spin->setValue(qBound(-1e6, value, 1e6));
            }
        }
        // An empty message keeps the acknowledge dialog's OK disabled.
        if (dialog->inherits("AckAlarmDialog")) {
            for (QLineEdit *line : dialog->findChildren<QLineEdit *>()) {
                if (line->isVisible() && line->text().isEmpty() && chance(0.8))
                    line->setText(QStringLiteral("soak"));
            }
        }
        // The profile list: double-click a profile to log in with it.
        if (auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"))) {
            if (list->model() && list->model()->rowCount() > 0 && chance(0.6)) {
                const QModelIndex index = list->model()->index(pick(list->model()->rowCount()), 0);
                record(QStringLiteral("profile \"%1\"").arg(index.data().toString()));
                QPointer<QWidget> viewport = list->viewport();
                const QPoint at = list->visualRect(index).center();
                later([viewport, at] {
                    if (viewport)
                        click(viewport, at, true);
                });
                return;
            }
        }
        QList<QAbstractButton *> buttons;
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || !b->isEnabled() || !qobject_cast<QPushButton *>(b))
                continue;
            // Dialogs that add and edit lists get answered, not grown.
            const QString name = b->objectName();
            if (name.contains(QLatin1String("new"), Qt::CaseInsensitive) ||
                name.contains(QLatin1String("add"), Qt::CaseInsensitive))
                continue;
            buttons << b;
        }
        QPointer<QWidget> target = dialog;
        if (buttons.isEmpty()) {
            record(QStringLiteral("dialog: Escape"));
            later([target] {
                if (target)
                    QTest::keyClick(target, Qt::Key_Escape);
            });
            return;
        }
        QPointer<QAbstractButton> button = buttons.at(pick(buttons.size()));
        record(QStringLiteral("dialog button \"%1\" (%2)").arg(button->text(), button->objectName()));
        later([button] {
            if (button && button->isVisible() && button->isEnabled())
                click(button);
        });
    }

    // The probes' own schedule, beside the operator's (from their own
    // generator): a popup of the shown tab left open while the session, the
    // project or the page goes, and a project download broken in each way
    // the server can break it, in turn, each followed by a clean one.
    int probeBetween(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_probeRng); }

    void probe()
    {
        m_probeTimer.start(probeBetween(15000, 40000));
        const qint64 now = m_clock.elapsed();
        if (m_finishing || !running() || now < m_probeBusyUntil || QApplication::activePopupWidget() ||
            QApplication::activeModalWidget())
            return;
        if (m_download.phase != DownloadProbe::Idle)
            return;
        if (now >= m_nextDownloadProbeAt && startDownloadProbe())
            return;
        popupThenGo();
    }

    // What opens a popup in the shown tab: a combo box's list, a date edit's
    // calendar, a tool button's menu, a custom context menu (a list's header).
    static bool opensPopup(QWidget *w)
    {
        if (auto *date = qobject_cast<QDateTimeEdit *>(w))
            return date->calendarPopup() && !date->isReadOnly();
        if (auto *tool = qobject_cast<QToolButton *>(w))
            return tool->menu() != nullptr;
        if (qobject_cast<QGraphicsView *>(w))
            return false; // page items: touched by the schedule
        return qobject_cast<QComboBox *>(w) || w->contextMenuPolicy() == Qt::CustomContextMenu;
    }

    QList<QWidget *> popupOpeners() const
    {
        QList<QWidget *> openers;
        for (QWidget *w : ui()->page_scada->findChildren<QWidget *>()) {
            if (w->isVisible() && w->isEnabled() && w->window() == m_window.get() && opensPopup(w))
                openers << w;
        }
        return openers;
    }

    void popupThenGo()
    {
        QList<QWidget *> openers = popupOpeners();
        if (openers.isEmpty()) {
            // Pages open no popup but from their items: the Reports or the alarm tab does.
            const int tab = probeBetween(0, 1) == 0 ? store()->reportsTabIndex() : store()->alarmsTabIndex();
            if (tab < 0)
                return;
            showTab(tab);
            // The probe's own switch is no event that owns a popup.
            m_lastTab = m_window->tabWidget()->currentIndex();
            m_lastPage = store()->currentTabWindow();
            openers = popupOpeners();
        }
        if (m_options.verbose)
            out() << "soak: popup probe: " << openers.size() << " openers on tab "
                  << m_window->tabWidget()->currentIndex() << Qt::endl;
        if (openers.isEmpty())
            return;
        // The order children were made in: the same for the same seed.
        QWidget *opener = openers.at(probeBetween(0, int(openers.size()) - 1));
        const int go = probeBetween(0, 3);
        const int holdMs = probeBetween(300, 2500);
        record(QStringLiteral("probe: popup of %1 \"%2\" on tab %3, then %4")
                   .arg(opener->metaObject()->className(), opener->objectName())
                   .arg(m_window->tabWidget()->currentIndex())
                   .arg(go == 0   ? "log out"
                        : go == 1 ? "a new project version"
                        : go == 2 ? "another page"
                                  : "another project"));
        m_opener = opener;
        // The schedule leaves the popup to the probe until the verdict.
        m_probeBusyUntil = std::numeric_limits<qint64>::max();
        m_probeGoneBy = m_clock.elapsed() + holdMs + 30000;
        QPointer<QWidget> target = opener;
        QTimer::singleShot(holdMs, this, [this, go] { goUnderPopup(go); });
        later([this, target] {
            if (!target || !target->isVisible())
                return;
            if (auto *combo = qobject_cast<QComboBox *>(target.data())) {
                combo->showPopup();
            } else if (qobject_cast<QDateTimeEdit *>(target.data())) {
                // The arrow at its right end.
                QTest::mousePress(target, Qt::LeftButton, {},
                                  QPoint(target->width() - 4, target->height() / 2));
            } else if (qobject_cast<QToolButton *>(target.data())) {
                // A menu button runs its menu's loop here until it closes.
                static_cast<QToolButton *>(target.data())->showMenu();
            } else {
                const QPoint at = target->rect().center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
                QApplication::sendEvent(target, &event);
            }
        });
    }

    // The alarm list sorted by a column and filtered while a storm or flood
    // comes, churns and goes: sorted and filtered again in its middle, and calmed
    // with the filter on; the views are then judged by checkAlarmViews.
    int alarmProbeBetween(int lo, int hi)
    {
        return std::uniform_int_distribution<int>(lo, hi)(m_alarmProbeRng);
    }

    void alarmListProbe()
    {
        m_alarmProbeTimer.start(alarmProbeBetween(60000, 120000));
        const qint64 now = m_clock.elapsed();
        if (m_finishing || !running() || now < m_probeBusyUntil || QApplication::activePopupWidget() ||
            QApplication::activeModalWidget() || m_download.phase != DownloadProbe::Idle ||
            store()->alarmsTabIndex() < 0)
            return;
        showTab(store()->alarmsTabIndex());
        m_lastTab = m_window->tabWidget()->currentIndex();
        m_lastPage = store()->currentTabWindow();
        ActiveAlarmsWidget *alarms = shownAlarmList();
        if (!alarms)
            return;
        const int count = alarmProbeBetween(100, 1500);
        ++m_alarmProbes;
        const bool churn = alarmProbeBetween(0, 1) == 0;
        const int holdMs = alarmProbeBetween(3000, 15000);
        // A storm raises the project's alarms; a flood brings many entries of each, a long list.
        const QString kind = alarmProbeBetween(0, 1) == 0 ? QStringLiteral("storm") : QStringLiteral("flood");
        record(QStringLiteral("probe: alarm list sorted and filtered through a %1 of %2%3, calm after %4 ms")
                   .arg(kind)
                   .arg(count)
                   .arg(churn ? QStringLiteral(" churning") : QString())
                   .arg(holdMs));
        sortAndFilterAlarms(alarms);
        probeSim(QStringLiteral("%1 %2").arg(kind).arg(count));
        if (churn) {
            probeSim(QStringLiteral("churn on"));
            undoLater(holdMs, QStringLiteral("churn off"));
        }
        undoLater(holdMs, QStringLiteral("calm"));
        QPointer<ActiveAlarmsWidget> target = alarms;
        QTimer::singleShot(alarmProbeBetween(500, holdMs), this, [this, target] {
            if (target && !m_finishing)
                sortAndFilterAlarms(target);
        });
    }

    // A live chart of the shown page detached into a window of its own while
    // the server is slow to answer, and the window closed (by its own button
    // or by the window system) or its page left before the replica's trend
    // answer comes: the late answer lands on nothing, and no busy indicator
    // stays on.
    int detachProbeBetween(int lo, int hi)
    {
        return std::uniform_int_distribution<int>(lo, hi)(m_detachProbeRng);
    }

    void detachedChartProbe()
    {
        m_detachProbeTimer.start(detachProbeBetween(40000, 100000));
        const qint64 now = m_clock.elapsed();
        QGraphicsScene *scene = shownPageScene();
        if (m_finishing || !running() || now < m_probeBusyUntil || QApplication::activePopupWidget() ||
            QApplication::activeModalWidget() || m_download.phase != DownloadProbe::Idle)
            return;
        const QList<PlotterWidget *> plots = scene ? livePlots(scene) : QList<PlotterWidget *>();
        if (plots.isEmpty()) {
            // To a page with live charts (one built before that has them, else any), and back
            // here once they are up.
            QList<ScadaPageData *> pages;
            for (ScadaPageData *page : tabPages()) {
                ScadaView *view = page->window.view;
                if (view && view->scene() && !livePlots(view->scene()).isEmpty())
                    pages << page;
            }
            if (pages.isEmpty())
                pages = tabPages();
            if (pages.isEmpty() || m_detachProbeDetours >= 3) {
                m_detachProbeDetours = 0;
                return;
            }
            ++m_detachProbeDetours;
            const int index = pages.at(detachProbeBetween(0, int(pages.size()) - 1))->window.tabIndex;
            record(QStringLiteral("probe: tab %1 for a live chart to detach").arg(index));
            showTab(index);
            m_detachProbeTimer.start(3000);
            return;
        }
        m_detachProbeDetours = 0;
        PlotterWidget *plot = plots.at(detachProbeBetween(0, int(plots.size()) - 1));
        QToolButton *button = plot->maximiseButton();
        if (!button)
            return;
        const int answerMs = detachProbeBetween(1500, 6000);
        const int closeMs = detachProbeBetween(0, answerMs - 500);
        const int how = detachProbeBetween(0, 2);
        record(QStringLiteral("probe: a live chart detached, answers %1 ms late, %2 after %3 ms")
                   .arg(answerMs)
                   .arg(how == 0   ? "its window's button pressed"
                        : how == 1 ? "its window closed"
                                   : "its page left")
                   .arg(closeMs));
        probeSim(QStringLiteral("slow-answers %1").arg(answerMs));
        undoLater(answerMs + 2000, QStringLiteral("slow-answers 0"));
        holdChecksFor(2 * answerMs + 5000);
        const QWidgetList before = QApplication::topLevelWidgets();
        button->click();
        QPointer<DetachDialog> opened;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<DetachDialog *>(window) && !before.contains(window))
                opened = static_cast<DetachDialog *>(window);
        }
        if (!opened)
            return;
        ++m_detachProbes;
        QTimer::singleShot(closeMs, this, [this, opened, how] {
            if (!opened || m_finishing)
                return;
            if (how == 0) {
                RealTimeChartItem *replica = opened->realTimeChartItem();
                PlotterWidget *plot = replica ? replica->getWidget_plot() : nullptr;
                if (QToolButton *button = plot ? plot->maximiseButton() : nullptr)
                    button->click();
            } else if (how == 1) {
                opened->close();
            } else if (store() && running()) {
                record(QStringLiteral("probe: the alarm page under a detached chart"));
                showTab(store()->alarmsTabIndex());
            }
        });
    }

    static QList<PlotterWidget *> livePlots(QGraphicsScene *scene)
    {
        QList<PlotterWidget *> plots;
        for (QGraphicsItem *graphics : scene->items()) {
            if (graphics->type() != RealTimeChartItem::Type || !graphics->isVisible())
                continue;
            if (PlotterWidget *plot = static_cast<RealTimeChartItem *>(graphics)->getWidget_plot())
                plots << plot;
        }
        return plots;
    }

    void sortAndFilterAlarms(ActiveAlarmsWidget *alarms)
    {
        static const char *const texts[] = {"", "a", "1", "Tank", "e", "zz"};
        QHeaderView *header = alarms->treeView()->header();
        const int column = alarmProbeBetween(0, qMax(1, header->count()) - 1);
        const int clicks = alarmProbeBetween(0, 2);
        const int kind = alarmProbeBetween(0, 3);
        const QString text = QString::fromLatin1(texts[alarmProbeBetween(0, 5)]);
        record(QStringLiteral("probe: alarm list sorted by column %1 (%2 clicks), filter \"%3\", kind %4")
                   .arg(column)
                   .arg(clicks)
                   .arg(text)
                   .arg(kind));
        QPointer<ActiveAlarmsWidget> target = alarms;
        for (int i = 0; i < clicks && target; ++i)
            click(target->treeView()->header()->viewport(),
                  QPoint(target->treeView()->header()->sectionViewportPosition(column) + 4, 4));
        if (!target)
            return;
        if (auto *combo = target->findChild<QComboBox *>(QStringLiteral("comboBox_filterType")))
            combo->setCurrentIndex(qMin(kind, combo->count() - 1));
        if (auto *edit = target->findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"))) {
            edit->clear();
            QTest::keyClicks(edit, text);
        }
    }

    void goUnderPopup(int go)
    {
        if (m_finishing)
            return;
        if (!running()) {
            m_probeBusyUntil = m_clock.elapsed();
            return;
        }
        switch (go) {
        case 0:
            record(QStringLiteral("probe: log out under the popup"));
            ui()->actionLog_out->trigger();
            break;
        case 1:
            probeSim(QStringLiteral("bump-version"));
            break;
        case 2: {
            const QList<ScadaPageData *> pages = tabPages();
            const int shown = m_window->tabWidget()->currentIndex();
            int index = store()->alarmsTabIndex();
            for (ScadaPageData *page : pages) {
                if (page->window.tabIndex != shown && probeBetween(0, 2) == 0)
                    index = page->window.tabIndex;
            }
            if (index == shown)
                index = store()->reportsTabIndex() >= 0 && store()->reportsTabIndex() != shown
                            ? store()->reportsTabIndex()
                            : index;
            record(QStringLiteral("probe: tab %1 under the popup").arg(index));
            showTab(index);
            break;
        }
        default:
            ++m_projectSwitches;
            probeSim(QStringLiteral("switch-project"));
            break;
        }
    }

    // The popup probe's verdict is the outliving check's: it is given until
    // the event that owns the popup has come and the bound has passed.
    void noteProbeEvent(qint64 now)
    {
        if (m_probeBusyUntil != std::numeric_limits<qint64>::max())
            return;
        m_probeBusyUntil = now + OutlivingMs + 1000;
        m_popupsUnderLeave += QApplication::activePopupWidget() ? 1 : 0;
    }

    void checkPopupProbe(qint64 now)
    {
        if (m_probeBusyUntil == std::numeric_limits<qint64>::max() && now > m_probeGoneBy)
            m_probeBusyUntil = now; // the event never came (the session went otherwise)
    }

    void probeSim(const QString &command)
    {
        m_probeSim = true;
        sim(command);
        m_probeSim = false;
    }

    // A project download broken in one way, in turn (dropped in its middle, a
    // part whose packing is broken, a definitions file cut in half, no
    // project settings file) carrying another project than the one running;
    // once the client has said, in words, that it failed, the server goes
    // back to the running project under a new version. That clean download
    // must load, and nothing of the failed one may show in it: the pages,
    // tags and alarms are the running project's, the cached project holds
    // the served files whole and no staging or retired folder beside it, and
    // no window still shows the failure.
    struct DownloadProbe
    {
        enum Phase
        {
            Idle,
            AwaitFailure,
            AwaitClean
        } phase = Idle;
        QString kind;
        QSet<int> tags;
        QSet<int> alarms;
        QSet<int> pages;
        QString servedDir;
        qint64 since = 0;
        int versionAnswers = 0;
        QString words;
    };

    static const char *const *downloadBreaks()
    {
        static const char *const kinds[] = {"drop-download", "corrupt-part", "broken-definitions",
                                            "missing-ini"};
        return kinds;
    }

    QSet<int> loadedTagIds() const
    {
        QSet<int> ids;
        for (const pEtiketDef_t &tag : CoreApp::instance()->tags())
            ids.insert(tag.Id);
        return ids;
    }

    QSet<int> loadedAlarmIds() const
    {
        QSet<int> ids;
        for (const pAlarmItem_t &alarm : CoreApp::instance()->alarms())
            ids.insert(alarm.Id);
        return ids;
    }

    QSet<int> loadedPageIds() const
    {
        QSet<int> ids;
        for (ScadaPageData *page : store()->getPages())
            ids.insert(page->window.pageId);
        return ids;
    }

    bool startDownloadProbe()
    {
        // The running project is the one served, and no fault of the
        // schedule is in force that would break or hold the download.
        static const char *const holding[] = {"slow-download", "drop-answers project", "refuse-logins",
                                              "drop-after",    "tiny-writes",          "slow-answers"};
        for (const auto &undo : qAsConst(m_undos)) {
            for (const char *command : holding) {
                if (undo.second.startsWith(QLatin1String(command)))
                    return false;
            }
        }
        if (m_options.verbose)
            out() << "soak: download probe? served " << m_servedVersion << ", loaded "
                  << CoreApp::instance()->getProjectVersion() << ", connected " << m_connected << Qt::endl;
        if (downloading() || m_servedVersion <= 0 ||
            CoreApp::instance()->getProjectVersion() != quint64(m_servedVersion) || !m_connected)
            return false;
        DownloadProbe &p = m_download;
        p = DownloadProbe();
        p.kind = QLatin1String(downloadBreaks()[m_downloadProbes++ % 4]);
        p.tags = loadedTagIds();
        p.alarms = loadedAlarmIds();
        p.pages = loadedPageIds();
        p.servedDir = m_servedDir;
        p.since = m_clock.elapsed();
        p.phase = DownloadProbe::AwaitFailure;
        m_nextDownloadProbeAt = m_clock.elapsed() + probeBetween(40000, 90000);
        record(QStringLiteral("probe: a broken download (%1) of another project").arg(p.kind));
        probeSim(p.kind);
        ++m_projectSwitches;
        probeSim(QStringLiteral("switch-project"));
        return true;
    }

    // A server command of the schedule, or an operator's leave, that breaks,
    // holds or replaces the probe's download: the probe ends unjudged.
    void noteDownloadDisturbance(const QString &action)
    {
        if (m_download.phase == DownloadProbe::Idle || m_probeSim)
            return;
        static const char *const disturbing[] = {"server: drop",
                                                 "server: switch-project",
                                                 "server: bump-version",
                                                 "server: refuse-logins",
                                                 "server: slow-",
                                                 "server: corrupt-part",
                                                 "server: broken-defin",
                                                 "server: missing-ini",
                                                 "server: version-zero",
                                                 "server: silent",
                                                 "log out",
                                                 "menu entry \"Log out\"",
                                                 "log in",
                                                 "profile",
                                                 "probe: log out",
                                                 "probe: popup"};
        if (action.endsWith(QLatin1String(" 0")) || action.endsWith(QLatin1String(" off")))
            return;
        for (const char *prefix : disturbing) {
            if (action.startsWith(QLatin1String(prefix))) {
                if (m_options.verbose)
                    out() << "soak: download probe (" << m_download.kind << ") ends unjudged: " << action
                          << Qt::endl;
                ++m_downloadProbesUnjudged;
                m_download = DownloadProbe();
                return;
            }
        }
    }

    // The simulator's answers: the version it serves and from where.
    void noteServedVersion(const QString &line)
    {
        static const QRegularExpression serving(QStringLiteral("serving (\\S+) as project version (\\d+)$"));
        static const QRegularExpression bumped(
            QStringLiteral("(?:^|, | )project version (?:is now )?(\\d+)(?:$|,)"));
        const QString text = line.trimmed();
        QRegularExpressionMatch m = serving.match(text);
        if (m.hasMatch()) {
            m_servedDir = QDir::cleanPath(m.captured(1));
            m_servedVersion = m.captured(2).toLongLong();
            ++m_versionAnswers;
            return;
        }
        m = bumped.match(text);
        if (m.hasMatch()) {
            m_servedVersion = m.captured(1).toLongLong();
            ++m_versionAnswers;
        }
    }

    void noteDownloadGuiState(GuiStates state, const QString &text)
    {
        DownloadProbe &p = m_download;
        if (p.phase != DownloadProbe::AwaitFailure)
            return;
        // A lost link ends a download too (a drop left pending by the schedule may come first).
        const bool failed = state == GUI_PROJECT_ERROR || state == GUI_CONNECTION_LOST;
        if (state == GUI_PROJECT_LOADED &&
            CoreApp::instance()->getProjectVersion() == quint64(m_servedVersion))
            fail(QStringLiteral("a broken download (%1) loaded as version %2 without a word of its failure")
                     .arg(p.kind)
                     .arg(m_servedVersion));
        if (!failed)
            return;
        if (text.trimmed().isEmpty())
            fail(QStringLiteral("a failed download (%1) was reported without words").arg(p.kind));
        p.words = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        record(QStringLiteral("probe: the failed download (%1) is reported: \"%2\"").arg(p.kind, p.words));
        p.phase = DownloadProbe::AwaitClean;
        p.since = m_clock.elapsed();
        // Back to the running project, as a new version: the next download is clean.
        ++m_projectSwitches;
        probeSim(QStringLiteral("switch-project"));
        p.versionAnswers = m_versionAnswers;
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The served project's settings file and the definitions file it names.
    static QStringList servedFiles(const QString &dir)
    {
        QStringList files{QStringLiteral("TolvarinScada.ini")};
        QSettings ini(dir + QStringLiteral("/TolvarinScada.ini"), QSettings::IniFormat);
        const QString definitions = ini.value(QStringLiteral("EtiketDosyasi/EtiketFile")).toString();
        if (!definitions.isEmpty())
            files << definitions;
        return files;
    }

    void checkDownloadProbe(qint64 now)
    {
        DownloadProbe &p = m_download;
        if (p.phase == DownloadProbe::Idle)
            return;
        if (p.phase == DownloadProbe::AwaitFailure) {
            if (now - p.since > DownloadProbeMs)
                fail(QStringLiteral("a broken download (%1) was not reported as failed within %2 s")
                         .arg(p.kind)
                         .arg(DownloadProbeMs / 1000));
            return;
        }
        const quint64 loaded = CoreApp::instance()->getProjectVersion();
        if (m_versionAnswers <= p.versionAnswers || !running() || downloading() ||
            loaded != quint64(m_servedVersion)) {
            if (now - p.since > DownloadProbeMs)
                fail(QStringLiteral(
                         "the clean download after a failed one (%1: \"%2\") did not load within %3 s "
                         "(version %4 loaded, %5 served)")
                         .arg(p.kind, p.words)
                         .arg(DownloadProbeMs / 1000)
                         .arg(loaded)
                         .arg(m_servedVersion));
            return;
        }
        ++m_downloadProbesJudged;
        record(
            QStringLiteral("probe: the clean download after %1 loaded version %2").arg(p.kind).arg(loaded));
        const auto differ = [](const QSet<int> &before, const QSet<int> &after) {
            QStringList texts;
            for (int id : after - before)
                texts << QStringLiteral("+%1").arg(id);
            for (int id : before - after)
                texts << QStringLiteral("-%1").arg(id);
            std::sort(texts.begin(), texts.end());
            return texts.mid(0, 10).join(QLatin1Char(' '));
        };
        const QString tags = differ(p.tags, loadedTagIds());
        const QString alarms = differ(p.alarms, loadedAlarmIds());
        const QString pages = differ(p.pages, loadedPageIds());
        if (!tags.isEmpty() || !alarms.isEmpty() || !pages.isEmpty())
            fail(QStringLiteral("after a failed download (%1) of another project, the clean download of the "
                                "running one differs from it: tags %2; alarms %3; pages %4")
                     .arg(p.kind, tags, alarms, pages));
        // The cached project: the served files whole, nothing of an attempt beside it.
        const QString folder = QDir::cleanPath(CoreApp::instance()->projectFolder());
        const QFileInfo info(folder);
        for (const QString &entry :
             info.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
            if (entry.startsWith(QLatin1Char('.') + info.fileName() + QLatin1Char('-')))
                fail(QStringLiteral("after a failed download (%1) and a clean one, %2 lies beside the cached "
                                    "project")
                         .arg(p.kind, entry));
        }
        for (const QString &name : servedFiles(p.servedDir)) {
            if (fileBytes(folder + QLatin1Char('/') + name) !=
                fileBytes(p.servedDir + QLatin1Char('/') + name))
                fail(QStringLiteral("after a failed download (%1) and a clean one, the cached %2 is not the "
                                    "served one")
                         .arg(p.kind, name));
        }
        // Words of the failure still on screen.
        for (QWidget *w : QApplication::allWidgets()) {
            auto *label = qobject_cast<QLabel *>(w);
            if (label && label->isVisible() && !p.words.isEmpty() && label->text().contains(p.words))
                fail(QStringLiteral(
                         "after a clean download the failure of the one before (%1) is still shown: "
                         "\"%2\"")
                         .arg(p.kind, label->text()));
        }
        p = DownloadProbe();
    }

    // The watchers.

    void monitor()
    {
        const qint64 now = m_clock.elapsed();
        // While the GUI thread does not turn (held by the client, or by a
        // busy machine) the polling clock stands still: the heartbeat judges
        // that time.
        const qint64 excess = m_lastMonitorTick > 0 ? now - m_lastMonitorTick - 500 : 0;
        m_lastMonitorTick = now;
        const vorn::core::TurnBudget::LongestStep step = vorn::core::TurnBudget::current().longestStep();
        if (step.cpuMs > m_options.stepLimitMs)
            fail(
                QStringLiteral("one step of sliced GUI-thread work (%1) took %2 ms of CPU time (limit %3 ms)")
                    .arg(QLatin1String(step.name))
                    .arg(step.cpuMs, 0, 'f', 1)
                    .arg(m_options.stepLimitMs));
        if (excess > 0) {
            for (qint64 *since : {&m_pollSentAt, &m_pendingSince})
                if (*since >= 0)
                    *since += excess;
            m_connectedSince += excess;
        }
        Comm *comm = Comm::instance();
        const bool connected = comm && comm->conState() == E_CLINETSTATE_AUTH_ACCEPTED &&
                               CoreApp::instance()->appState() == A_RUNNING;
        if (connected && !m_connected)
            m_connectedSince = now;
        m_connected = connected;
        if (!connected) {
            m_pollSentAt = -1;
            m_pendingSince = -1;
        } else if (now > m_faultUntil) {
            const qint64 from = qMax(m_connectedSince, m_faultUntil);
            if (m_pollSentAt >= 0 && now - qMax(m_pollSentAt, from) > m_options.pollGapLimitMs)
                fail(QStringLiteral("polling gap: tags polled %1 ms ago, no answer since, while connected")
                         .arg(now - m_pollSentAt));
            if (comm->tagTable().hasPending()) {
                if (m_pendingSince < 0)
                    m_pendingSince = now;
                if (now - qMax(m_pendingSince, from) > m_options.pollGapLimitMs)
                    fail(QStringLiteral(
                             "polling gap: tags read %1 ms ago were never requested, while connected")
                             .arg(now - m_pendingSince));
            } else {
                m_pendingSince = -1;
            }
        }

        checkOrphans(now);
        checkOutliving(now);
        checkPopupProbe(now);
        checkDownloadProbe(now);
        checkExports(now);
        askAlarmsSeen(now);
        checkAlarmViews(now);
        askTagValues(now);
        checkCharts(now);
        checkAskedTable();
        checkBackHistory(now);
        if (now - m_lastBusyScan >= 1000) {
            checkBusy(now, qMin<qint64>(now - m_lastBusyScan, 1500));
            m_lastBusyScan = now;
            checkWidgetsWhenLoggedOut(now);
        }
        if (now - m_lastMemorySample >= 1000) {
            m_lastMemorySample = now;
            const qint64 rss = residentBytes();
            m_peakRss = qMax(m_peakRss, rss);
            const qint64 warmup = qMax<qint64>(20000, m_options.durationS * 1000LL / 5);
            if (m_baselineRss == 0 && now >= warmup) {
                m_baselineRss = rss;
                out() << "soak: resident memory after warm-up " << rss / (1024 * 1024) << " MiB at step "
                      << SoakJournal::instance().step() << Qt::endl;
            }
            // The sanitizer's quarantine of freed memory fills over the run: allowed on top.
            const int allowedMb = m_options.rssGrowthMb + sanitizerQuarantineMb();
            if (m_baselineRss > 0 && rss > m_baselineRss + qint64(allowedMb) * 1024 * 1024)
                fail(QStringLiteral("resident memory grew from %1 MiB to %2 MiB (bound: %3 MiB of growth)")
                         .arg(m_baselineRss / (1024 * 1024))
                         .arg(rss / (1024 * 1024))
                         .arg(allowedMb));
            if (now - m_lastReport >= 60000) {
                m_lastReport = now;
                out() << "soak: " << now / 1000 << " s, step " << SoakJournal::instance().step() << ", rss "
                      << rss / (1024 * 1024) << " MiB, longest GUI gap " << m_heartbeat->longestGapMs()
                      << " ms (" << m_heartbeat->longestHeldMs()
                      << " ms not waiting for a CPU), longest poll wait " << m_longestPollWaitMs << " ms"
                      << Qt::endl;
            }
        }
    }

    // The alarm list holds what the server lists for the user once things
    // are quiet: connected a while, no server command for a while and none
    // waiting to be undone (a storm held, churn), no fault in force. The
    // simulator says how many active alarms the session's rights let it see.
    bool alarmsQuiet(qint64 now) const
    {
        return m_connected && running() && m_undos.isEmpty() && now > m_faultUntil && now > m_scenarioUntil &&
               now - m_connectedSince > 10000 && now - m_lastServerCommandAt > 10000;
    }

    void askAlarmsSeen(qint64 now)
    {
        if (!alarmsQuiet(now)) {
            m_alarmsMismatchSince = -1;
            return;
        }
        if (now - m_alarmsAskedAt < 2000)
            return;
        m_alarmsAskedAt = now;
        m_sim.write("alarms-seen\n");
    }

    void noteAlarmsSeen(const QString &line)
    {
        static const QRegularExpression seen(QStringLiteral("alarms seen: (\\S+) (\\d+)$"));
        const QRegularExpressionMatch m = seen.match(line.trimmed());
        const qint64 now = m_clock.elapsed();
        // One session (the client's own), or the answer says nothing sure.
        if (!m.hasMatch() || line.contains(QLatin1Char(',')) || !alarmsQuiet(now))
            return;
        const int server = m.captured(2).toInt();
        ActiveAlarmTable *table =
            AlarmHandler::instance() ? AlarmHandler::instance()->getActiveAlarmsModel() : nullptr;
        if (!table)
            return;
        const int client = table->rowCount();
        ++m_alarmComparisons;
        if (client == server) {
            m_alarmsMismatchSince = -1;
            return;
        }
        if (m_alarmsMismatchSince < 0)
            m_alarmsMismatchSince = now;
        if (m_options.verbose)
            out() << "soak: alarm list " << client << " rows, the server lists " << server << " for "
                  << m.captured(1) << Qt::endl;
        if (now - m_alarmsMismatchSince > AlarmsMismatchMs)
            fail(QStringLiteral(
                     "the alarm list has shown %1 rows for %2 s of quiet; the server lists %3 active "
                     "alarms for %4")
                     .arg(client)
                     .arg((now - m_alarmsMismatchSince) / 1000)
                     .arg(server)
                     .arg(m.captured(1)));
    }

    // Every alarm list's view against its live table once quiet: what its
    // filter passes and the order its sorted list shows, kept change by
    // change through storms, floods and a new filter or sort, must be what
    // judging the table afresh gives.
    void checkAlarmViews(qint64 now)
    {
        if (!alarmsQuiet(now)) {
            m_alarmViewsApartSince = -1;
            return;
        }
        if (now - m_alarmViewsCheckedAt < 2000)
            return;
        m_alarmViewsCheckedAt = now;
        QString why;
        for (ActiveAlarmsWidget *alarms : m_window->findChildren<ActiveAlarmsWidget *>()) {
            bool pending = false;
            why = AlarmViewCheck::difference(alarms, &pending);
            if (pending)
                why = QStringLiteral("its filter is still judging the rows");
            if (!why.isEmpty())
                break;
        }
        ++m_alarmViewComparisons;
        if (why.isEmpty()) {
            m_alarmViewsApartSince = -1;
            return;
        }
        if (m_alarmViewsApartSince < 0)
            m_alarmViewsApartSince = now;
        if (m_options.verbose)
            out() << "soak: alarm list view: " << why << Qt::endl;
        if (now - m_alarmViewsApartSince > AlarmsMismatchMs)
            fail(QStringLiteral("an alarm list's view has differed from its table for %1 s of quiet: %2")
                     .arg((now - m_alarmViewsApartSince) / 1000)
                     .arg(why));
    }

    // The scene of the page shown, while the page view is on screen.
    QGraphicsScene *shownPageScene() const
    {
        pWindowListItem_t *window = store() ? store()->currentTabWindow() : nullptr;
        ScadaView *view = window ? window->view : nullptr;
        return view && view->isVisible() ? view->scene() : nullptr;
    }

    // The shown page's texts against the server's values, while quiet: the
    // simulator says what it answers for their tags and how long each value
    // has held.
    void askTagValues(qint64 now)
    {
        if (!alarmsQuiet(now)) {
            m_textMismatchSince.clear();
            m_probes.clear();
            return;
        }
        if (now - m_tagValuesAskedAt < 2000)
            return;
        m_tagValuesAskedAt = now;
        m_probes = PageCheck::textProbes(shownPageScene());
        if (!m_probes.isEmpty())
            m_textTabs.insert(store()->currentTabWindow()->tabIndex);
        QStringList ids;
        for (const PageCheck::TextProbe &probe : qAsConst(m_probes)) {
            for (int id : probe.tagIds) {
                if (!ids.contains(QString::number(id)))
                    ids << QString::number(id);
            }
        }
        // Tags an earlier project defined and this one does not: the server
        // leaves them unanswered, so the client has no value for them.
        QSet<int> defined;
        for (const pEtiketDef_t &tag : CoreApp::instance()->tags())
            defined.insert(tag.Id);
        m_knownTagIds.unite(defined);
        for (int id : qAsConst(m_knownTagIds)) {
            if (!defined.contains(id) && !ids.contains(QString::number(id)))
                ids << QString::number(id);
        }
        if (!ids.isEmpty())
            m_sim.write("tag-values " + ids.join(QLatin1Char(' ')).toUtf8() + '\n');
    }

    void noteTagValues(const QString &line)
    {
        QString user;
        QHash<int, PageCheck::ServerTag> tags;
        const qint64 now = m_clock.elapsed();
        if (!PageCheck::parseTagValues(line, &user, &tags) || !alarmsQuiet(now))
            return;
        checkUnansweredTags(tags, now);
        QGraphicsScene *scene = shownPageScene();
        for (const PageCheck::TextProbe &probe : qAsConst(m_probes)) {
            QGraphicsObject *item = probe.item;
            if (!item || item->scene() != scene || !item->isVisible())
                continue;
            const QPair<QObject *, QPair<int, int>> key{item, {probe.row, probe.column}};
            QString expected;
            // A value that moved starts the count again.
            if (!PageCheck::expectedText(probe, tags, TextSteadyMs, &expected)) {
                m_textMismatchSince.remove(key);
                continue;
            }
            ++m_textComparisons;
            const QString shown = PageCheck::shownText(probe);
            if (shown == expected) {
                m_textMismatchSince.remove(key);
                continue;
            }
            const qint64 since = m_textMismatchSince.value(key, now);
            m_textMismatchSince.insert(key, since);
            if (m_options.verbose)
                out() << "soak: page text \"" << shown << "\", with the server's values \"" << expected
                      << "\"" << Qt::endl;
            if (now - since > TextMismatchMs)
                fail(QStringLiteral(
                         "a page text has shown \"%1\" for %2 s of quiet; with the values the server "
                         "answers %3 it reads \"%4\"")
                         .arg(shown)
                         .arg((now - since) / 1000)
                         .arg(user, expected));
        }
    }

    // Whether a difference has lasted over the limit: `since` is when it
    // began, -1 while there is none.
    static bool lastedOver(bool differs, qint64 now, qint64 *since, qint64 limit)
    {
        if (!differs) {
            *since = -1;
            return false;
        }
        if (*since < 0)
            *since = now;
        return now - *since > limit;
    }

    // A tag the server leaves out of every answer (one the project no longer
    // defines) has no value in the client: nothing of an earlier session or
    // project stands in for it.
    void checkUnansweredTags(const QHash<int, PageCheck::ServerTag> &tags, qint64 now)
    {
        // A project that failed to load in the server's new version keeps
        // running as it was until the next attempt.
        if (CoreApp::instance()->getProjectVersion() != quint64(Comm::instance()->remoteProjectVersion())) {
            m_unansweredHeldSince = -1;
            return;
        }
        const TagValueTable &table = Comm::instance()->tagTable();
        QString held;
        for (auto it = tags.constBegin(); it != tags.constEnd(); ++it) {
            const pEtiketItem_t *slot = table.peek(static_cast<unsigned long>(it.key()));
            if (it->state.status != TagValueTable::NoValueStatus || !slot)
                continue;
            ++m_unansweredComparisons;
            if (slot->status != TagValueTable::NoValueStatus)
                held += QStringLiteral(" %1 (status %2, time %3)")
                            .arg(it.key())
                            .arg(slot->status)
                            .arg(slot->time);
        }
        if (lastedOver(!held.isEmpty(), now, &m_unansweredHeldSince, TextMismatchMs))
            fail(QStringLiteral("tags the server leaves unanswered still hold values in the client:%1")
                     .arg(held));
    }

    // Live charts keep their newest points in view whatever the server's
    // clock says.
    void checkCharts(qint64 now)
    {
        if (!alarmsQuiet(now) || now - m_chartsCheckedAt < 1000) {
            if (!alarmsQuiet(now))
                m_chartsOffSince = -1;
            return;
        }
        m_chartsCheckedAt = now;
        const QStringList off = PageCheck::chartsOffTheirWindow(shownPageScene(), 5.0);
        ++m_chartComparisons;
        if (lastedOver(!off.isEmpty(), now, &m_chartsOffSince, ChartOffMs))
            fail(QStringLiteral("%1 (for %2 s of quiet; the server's clock is %3 s off this machine's)")
                     .arg(off.first())
                     .arg((now - m_chartsOffSince) / 1000)
                     .arg(clockOffsetSeconds()));
    }

    // A window the session and its pages may leave open: the login profiles'
    // dialogs (and what they open) act on the saved profiles alone, which
    // outlive sessions and projects; a tool tip is Qt's own and hides itself
    // when the pointer moves or its time is up. Top-level widgets that are
    // no windows are left out too.
    static bool sessionFree(QWidget *window)
    {
        // A widget embedded in a page's scene (a web frame's view) is part
        // of its page, drawn by the page's view: no window of its own.
        if (window->inherits("QTipLabel") || window->graphicsProxyWidget())
            return true;
        for (QWidget *w = window; w; w = w->parentWidget()) {
            if (w->inherits("ProfileListDialog") || w->inherits("ProfileEditDialog"))
                return true;
        }
        return false;
    }

    // A notice that acts on nothing may outlive what it tells of: a message
    // box with only its OK button (the export's failure notice must outlive
    // the teardown that ended the export, so the operator learns that no
    // file was written), or a window that closes itself (server information,
    // on its own timer).
    static bool notice(QWidget *window)
    {
        if (auto *box = qobject_cast<QMessageBox *>(window))
            return box->buttons().size() == 1 && box->standardButtons() == QMessageBox::Ok;
        auto *closing = window->findChild<QTimer *>(QStringLiteral("autoCloseTimer"));
        return closing && closing->isActive();
    }

    // Held by what opened it: a popup (a menu, a combo box's list, a date
    // edit's calendar) or a modal window. Modeless windows of the pages (a
    // detached chart, a notice about a write) belong to the pages as a whole
    // and go when they unload.
    static bool heldByOpener(QWidget *window)
    {
        return window->windowType() == Qt::Popup || window->isModal();
    }

    // Every visible top-level window but the main window, with what opened
    // it: the page whose item was touched (or the tab a probe opened it on),
    // or the window it was opened from.
    void noteWindows()
    {
        QList<SeenWindow> seen;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == m_window.get() || !w->isVisible() || sessionFree(w))
                continue;
            SeenWindow entry{w, nullptr, false};
            const auto known = std::find_if(m_windows.cbegin(), m_windows.cend(),
                                            [w](const SeenWindow &k) { return k.widget == w; });
            if (known != m_windows.cend()) {
                entry = *known;
            } else if (m_opener) {
                entry.opener = m_opener;
                entry.fromTab = true;
            } else {
                for (QWidget *parent = w->parentWidget(); parent && !entry.fromTab;
                     parent = parent->parentWidget()) {
                    for (const SeenWindow &k : qAsConst(m_windows)) {
                        if (k.widget == parent->window() && k.fromTab) {
                            entry.opener = k.opener;
                            entry.fromTab = true;
                        }
                    }
                }
            }
            seen << entry;
        }
        m_windows = seen;
    }

    // Windows of a session or page outliving it: every window open when the
    // operator logs out or a new project version unloads the pages, and a
    // popup or modal window a page or tab opened when another is shown, must
    // be gone a few seconds later. (After a dropped connection the pages
    // stay, and so may their windows.)
    void checkOutliving(qint64 now)
    {
        const bool out = loggedOut();
        pWindowListItem_t *page = store() ? store()->currentTabWindow() : nullptr;
        const int tab = m_window->tabWidget()->currentIndex();
        QString event;
        if (out && !m_wasLoggedOut)
            event = QStringLiteral("log out");
        else if (m_unloaded)
            event = QStringLiteral("project reload");
        m_wasLoggedOut = out;
        m_unloaded = false;
        // Only what was open before the event: a message it brings is new.
        const QList<SeenWindow> before = m_windows;
        noteWindows();
        const auto outlive = [this, now](QWidget *w, const QString &why) {
            for (const Outliving &o : qAsConst(m_outliving)) {
                if (o.widget == w)
                    return;
            }
            m_outliving.append({w, why, now, w->metaObject()->className(), w->windowTitle()});
        };
        if (!event.isEmpty() || page != m_lastPage || tab != m_lastTab)
            noteProbeEvent(now);
        for (const SeenWindow &w : before) {
            if (!w.widget || !w.widget->isVisible() || notice(w.widget))
                continue;
            if (!event.isEmpty())
                outlive(w.widget, event);
            else if ((page != m_lastPage || tab != m_lastTab) && w.fromTab && heldByOpener(w.widget) &&
                     (!w.opener || !w.opener->isVisible()))
                outlive(w.widget, QStringLiteral("page switch"));
        }
        m_lastPage = page;
        m_lastTab = tab;
        for (int i = 0; i < m_outliving.size();) {
            const Outliving &o = m_outliving.at(i);
            if (!o.widget || !o.widget->isVisible()) {
                m_outliving.removeAt(i);
                continue;
            }
            if (now - o.since > OutlivingMs)
                fail(QStringLiteral("a %1 \"%2\" stayed open %3 ms after a %4")
                         .arg(o.className, o.title)
                         .arg(now - o.since)
                         .arg(o.event));
            ++i;
        }
    }

    // Whatever shows that a request runs: the busy animation of a page view,
    // plot or report view, a "Loading..." text, the export window, the
    // main window's progress bar.
    QList<QPair<QObject *, QString>> busyIndicators() const
    {
        QList<QPair<QObject *, QString>> busy;
        for (QWidget *w : QApplication::allWidgets()) {
            if (!w->window()->isVisible())
                continue;
            auto *animation = dynamic_cast<TsBackgroundAnimation *>(w);
            if (animation && animation->isAnimationVisible())
                busy.append({w, QStringLiteral("busy animation of a %1 \"%2\"")
                                    .arg(w->metaObject()->className(), w->objectName())});
            else if (w->inherits("ExportProgressDialog") && w->isVisible())
                busy.append({w, QStringLiteral("export progress window")});
            if (auto *view = qobject_cast<QGraphicsView *>(w); view && view->isVisible() && view->scene()) {
                for (QGraphicsItem *item : view->scene()->items()) {
                    if (item->type() != DbQueryTextItem::Type)
                        continue;
                    auto *text = static_cast<DbQueryTextItem *>(item);
                    if (!text->isReady() && text->isVisible())
                        busy.append({text, QStringLiteral("\"Loading...\" text")});
                }
            }
        }
        if (m_window && ui()->progressBar->isVisible())
            busy.append({ui()->progressBar, QStringLiteral("main window's progress bar")});
        return busy;
    }

    // A busy indicator stays on no longer than a bound of time in which the
    // session was up and the server quiet: even an answer the server dropped
    // ends at the client's time limit, which the run sets below the bound.
    void checkBusy(qint64 now, qint64 dt)
    {
        const bool quiet = m_connected && now > m_faultUntil && now > m_scenarioUntil &&
                           now - m_connectedSince > 5000 && running();
        QHash<QObject *, BusySpell> seen;
        for (const auto &entry : busyIndicators()) {
            BusySpell spell = m_busy.value(entry.first);
            if (!spell.object) {
                spell.object = entry.first;
                spell.what = entry.second;
                spell.since = now;
                if (m_options.verbose)
                    out() << "soak: on: " << spell.what << Qt::endl;
            }
            if (quiet)
                spell.quietMs += dt;
            if (spell.quietMs > m_options.busyLimitMs && !spell.reported) {
                spell.reported = true;
                const QString text = QStringLiteral("%1 on for %2 s (%3 s of it quiet, connected)")
                                         .arg(spell.what)
                                         .arg((now - spell.since) / 1000)
                                         .arg(spell.quietMs / 1000);
                fail(text);
            }
            seen.insert(entry.first, spell);
        }
        m_busy = seen;
    }

    // A dialog or menu opened from a page item closes with its page.
    void checkOrphans(qint64 now)
    {
        QWidget *open = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                          : QApplication::activeModalWidget();
        if (!open || open != m_modal || !m_modalFromPage || !m_modalPage.isNull()) {
            m_orphanSince = -1;
            return;
        }
        if (m_orphanSince < 0)
            m_orphanSince = now;
        if (now - m_orphanSince > m_options.orphanLimitMs)
            fail(QStringLiteral("a %1 \"%2\" opened from a page stayed open %3 ms after the page was gone")
                     .arg(open->metaObject()->className(), open->windowTitle())
                     .arg(now - m_orphanSince));
    }

    // Widgets alive while logged out (a while after the log out): what the
    // sessions before left behind. Measured from the first count after
    // warm-up.
    void checkWidgetsWhenLoggedOut(qint64 now)
    {
        if (!loggedOut() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
            m_loggedOutSince = -1;
            m_widgetsCounted = false;
            return;
        }
        if (m_loggedOutSince < 0)
            m_loggedOutSince = now;
        if (m_widgetsCounted || now - m_loggedOutSince < 3000 || m_baselineRss == 0)
            return;
        m_widgetsCounted = true;
        const int count = QApplication::allWidgets().size();
        if (m_widgetBase < 0)
            m_widgetBase = count;
        m_widgetPeak = qMax(m_widgetPeak, count);
        ++m_widgetCounts;
        if (m_options.verbose)
            out() << "soak: " << count << " widgets while logged out (first " << m_widgetBase << ")"
                  << Qt::endl;
        if (count > m_widgetBase + m_options.widgetGrowth)
            fail(QStringLiteral("%1 widgets alive while logged out, %2 at the first count after warm-up")
                     .arg(count)
                     .arg(m_widgetBase));
        checkHandlesWhenLoggedOut();
    }

    // Open files and threads while logged out: what the sessions before left
    // open. Measured, like the widgets, from the first count after warm-up.
    void checkHandlesWhenLoggedOut()
    {
        const int files = entriesIn(QStringLiteral("/proc/self/fd"));
        const int threads = entriesIn(QStringLiteral("/proc/self/task"));
        if (files < 0 || threads < 0)
            return;
        if (m_filesBase < 0) {
            m_filesBase = files;
            m_threadsBase = threads;
        }
        m_filesPeak = qMax(m_filesPeak, files);
        m_threadsPeak = qMax(m_threadsPeak, threads);
        if (m_options.verbose)
            out() << "soak: " << files << " open files, " << threads << " threads while logged out"
                  << Qt::endl;
        if (files > m_filesBase + FileGrowth)
            fail(QStringLiteral("%1 files open while logged out, %2 at the first count after warm-up")
                     .arg(files)
                     .arg(m_filesBase));
        if (threads > m_threadsBase + ThreadGrowth)
            fail(QStringLiteral("%1 threads alive while logged out, %2 at the first count after warm-up")
                     .arg(threads)
                     .arg(m_threadsBase));
    }

    static int entriesIn(const QString &folder)
    {
        const QDir dir(folder);
        return dir.exists()
                   ? int(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size())
                   : -1;
    }

    void finish()
    {
        m_finishing = true;
        m_longestGapMs = m_heartbeat->longestGapMs();
        m_longestHeldMs = m_heartbeat->longestHeldMs();
        m_longestLoadHeldMs = m_heartbeat->longestLoadHeldMs();
        m_stalls = m_heartbeat->stalls();
        m_tick.stop();
        m_monitor.stop();
        record(QStringLiteral("end of run"));
        // Open dialogs and menus go first, as an operator closing up.
        for (int i = 0; i < 20; ++i) {
            QWidget *modal = QApplication::activePopupWidget();
            if (!modal)
                modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            QTest::qWait(50);
        }
        // Every event loop ends, nested ones too; the window goes once the
        // stack has unwound (tearDown), never under a page build or dialog.
        QCoreApplication::exit(0);
    }

public:
    // After the event loop: the window, the simulator, the figures.
    // Failures end the process in fail(): reaching here is a pass.
    void tearDown()
    {
        const qint64 rss = residentBytes();
        m_heartbeat.reset();
        if (m_window) {
            ui()->actionLog_out->trigger();
            m_window.reset();
        }
        m_sim.write("quit\n");
        m_sim.waitForFinished(10000);
        SoakJournal::setChildPid(0);
        const vorn::core::TurnBudget::LongestStep step = vorn::core::TurnBudget::current().longestStep();
        out() << "soak: longest step of sliced GUI-thread work " << QString::number(step.cpuMs, 'f', 1)
              << " ms of CPU time (" << step.name << ")" << Qt::endl;
        out() << "soak: passed: " << SoakJournal::instance().step() << " steps (" << m_faults
              << " server faults) in " << m_clock.elapsed() / 1000 << " s; longest GUI gap " << m_longestGapMs
              << " ms (" << m_longestHeldMs << " ms not waiting for a CPU; " << m_longestLoadHeldMs
              << " ms while a project loaded; " << m_stalls << " stalls over 2 s), longest poll wait "
              << m_longestPollWaitMs << " ms; resident memory after warm-up " << m_baselineRss / (1024 * 1024)
              << " MiB, peak " << m_peakRss / (1024 * 1024) << " MiB, at the end " << rss / (1024 * 1024)
              << " MiB; widgets while logged out " << m_widgetBase << " at first, at most " << m_widgetPeak
              << " (" << m_widgetCounts << " counts), open files " << m_filesBase << " at first, at most "
              << m_filesPeak << ", threads " << m_threadsBase << " at first, at most " << m_threadsPeak
              << "; exports checked " << m_exportsChecked << " (" << m_exportsWritten
              << " files); alarm list compared with the server's " << m_alarmComparisons
              << " times; page texts with the server's values " << m_textComparisons
              << " times; tags the server leaves unanswered " << m_unansweredComparisons << " times after "
              << m_projectSwitches << " project switches; live charts against their windows "
              << m_chartComparisons << " times (server clock " << clockOffsetSeconds() << " s off); "
              << "Reports table answers against their queries " << m_answerOrderChecks << " times; "
              << "broken downloads followed by a clean one " << m_downloadProbesJudged << " judged, "
              << m_downloadProbesUnjudged << " disturbed; popups open under a leave " << m_popupsUnderLeave
              << "; alarm list views against their tables " << m_alarmViewComparisons << " times ("
              << m_alarmProbes
              << " sorted and filtered through a storm or flood); live charts detached and closed "
              << "before their answer " << m_detachProbes << Qt::endl;
        s_runEnded = true;
    }

private:
    SoakOptions m_options;
    std::mt19937 m_rng;
    std::mt19937 m_probeRng;
    QTimer m_probeTimer;
    std::mt19937 m_alarmProbeRng;
    QTimer m_alarmProbeTimer;
    std::mt19937 m_detachProbeRng;
    QTimer m_detachProbeTimer;
    int m_detachProbes = 0;
    int m_detachProbeDetours = 0;
    QTemporaryDir m_home;
    tvtest::TestCertificates m_certificates;
    QProcess m_sim;
    int m_port = 0;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<GuiHeartbeat> m_heartbeat;
    QElapsedTimer m_clock;
    QTimer m_tick;
    QTimer m_monitor;
    QList<QPair<qint64, QString>> m_undos;
    int m_faults = 0;
    int m_exports = 0;
    bool m_finishing = false;

    struct BusySpell
    {
        QPointer<QObject> object;
        QString what;
        qint64 since = 0;
        qint64 quietMs = 0;
        bool reported = false;
    };
    QHash<QObject *, BusySpell> m_busy;
    qint64 m_lastBusyScan = 0;
    qint64 m_scenarioUntil = 0;
    QPointer<ScadaView> m_touchedView;
    QPointer<ScadaView> m_modalPage;
    bool m_modalFromPage = false;
    qint64 m_orphanSince = -1;
    qint64 m_loggedOutSince = -1;
    bool m_widgetsCounted = false;
    int m_widgetBase = -1;
    int m_widgetPeak = 0;
    int m_widgetCounts = 0;
    // One file or thread left per session adds up over a run of many; pools
    // that keep idle threads a while, and the log file's rotation, stay below.
    static constexpr int FileGrowth = 40;
    static constexpr int ThreadGrowth = 24;
    int m_filesBase = -1;
    int m_filesPeak = 0;
    int m_threadsBase = -1;
    int m_threadsPeak = 0;
    GuiStates m_guiState = GUI_LOGGED_OUT;
    qint64 m_leaveAt = 0;
    bool m_leaveInExport = false;
    bool m_goWhileOpen = false; // the next dialog's project or link goes while it is open
    bool m_goSoon = false;
    int m_acksLeft = 0;
    bool m_interruptDownload = false;
    QString m_menuWish;
    bool m_exitQuestion = false;
    qint64 m_stayOutUntil = 0;
    qint64 m_quietUntil = 0;
    bool m_holding = false; // the simulator's tags hold their values
    qint64 m_nextQuietAt = 30000;
    std::set<int> m_textTabs; // tabs whose pages have texts that read tags (ordered: replays the same)
    // Alarms pushed by the server reach the list within a few polls.
    static constexpr qint64 AlarmsMismatchMs = 15000;
    qint64 m_lastServerCommandAt = 0;
    qint64 m_alarmsAskedAt = 0;
    qint64 m_alarmsMismatchSince = -1;
    int m_alarmComparisons = 0;
    qint64 m_alarmViewsCheckedAt = 0;
    qint64 m_alarmViewsApartSince = -1;
    int m_alarmViewComparisons = 0;
    int m_alarmProbes = 0;
    // Values change on the server every few seconds; a text is judged only
    // when every value it reads has held this long, and fails when it
    // differs for longer than the next bound.
    static constexpr qint64 TextSteadyMs = 6000;
    static constexpr qint64 TextMismatchMs = 10000;
    static constexpr qint64 ChartOffMs = 10000;
    static constexpr qint64 OutlivingMs = 3000;
    QList<PageCheck::TextProbe> m_probes;
    // Since when each text item or table cell (row and column; -1 for a text) has differed.
    QHash<QPair<QObject *, QPair<int, int>>, qint64> m_textMismatchSince;
    qint64 m_tagValuesAskedAt = 0;
    QSet<int> m_knownTagIds; // every tag id a loaded project defined
    int m_unansweredComparisons = 0;
    int m_projectSwitches = 0;
    qint64 m_unansweredHeldSince = -1;
    struct AskedTable
    {
        QPointer<ReportWidget> reports;
        QPointer<QAbstractItemView> table;
        QPointer<QAbstractItemModel> shown; // the table's model when last looked at
        QList<int> tags;
    };
    AskedTable m_askedTable;
    int m_answerOrderChecks = 0;
    qint64 m_backApartSince = -1;
    int m_textComparisons = 0;
    qint64 m_chartsCheckedAt = 0;
    qint64 m_chartsOffSince = -1;
    int m_chartComparisons = 0;
    struct Outliving
    {
        QPointer<QWidget> widget;
        QString event;
        qint64 since = 0;
        QString className;
        QString title;
    };
    QList<Outliving> m_outliving;
    bool m_wasLoggedOut = true;
    // The pages of the old project went (a new version replaces them once it
    // has loaded: until then they, and their dialogs, keep running).
    bool m_unloaded = false;
    pWindowListItem_t *m_lastPage = nullptr;
    struct SeenWindow
    {
        QPointer<QWidget> widget;
        QPointer<QWidget> opener; // the page view or tab it was opened from
        bool fromTab = false;
    };
    QList<SeenWindow> m_windows; // at the last look
    // A popup probe's: the schedule leaves its popup alone until then.
    qint64 m_probeBusyUntil = 0;
    qint64 m_probeGoneBy = 0;
    bool m_probeSim = false; // a server command of a probe
    DownloadProbe m_download;
    qint64 m_nextDownloadProbeAt = 30000;
    int m_downloadProbes = 0;
    int m_popupsUnderLeave = 0;
    int m_downloadProbesJudged = 0;
    int m_downloadProbesUnjudged = 0;
    // What the simulator serves, as its answers say.
    QString m_servedDir;
    qint64 m_servedVersion = 0;
    int m_versionAnswers = 0;
    // A broken download is reported, and the clean one after it loads, within this.
    static constexpr qint64 DownloadProbeMs = 120000;
    int m_lastTab = -1;
    // The page view or tab whose touch may open a window now.
    QPointer<QWidget> m_opener;
    ArmedExport m_armedExport;
    QList<PendingExport> m_pendingExports;
    int m_exportsChecked = 0;
    QString m_lastSavedInto;
    int m_exportsWritten = 0;

    QPointer<QWidget> m_modal;
    qint64 m_modalSince = 0;
    int m_modalHoldMs = 0;
    int m_modalTries = 0;

    bool m_connected = false;
    qint64 m_connectedSince = 0;
    qint64 m_lastMonitorTick = 0;
    qint64 m_faultUntil = 0;
    qint64 m_pollSentAt = -1;
    qint64 m_pendingSince = -1;
    qint64 m_longestPollWaitMs = 0;

    qint64 m_longestGapMs = 0;
    qint64 m_longestHeldMs = 0;
    qint64 m_longestLoadHeldMs = 0;
    int m_stalls = 0;
    qint64 m_lastMemorySample = 0;
    qint64 m_lastReport = 0;
    qint64 m_baselineRss = 0;
    qint64 m_peakRss = 0;
};

bool parseOptions(const QStringList &arguments, SoakOptions *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Seeded soak run of the client against the simulator."));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("seed of the schedule"),
                                  QStringLiteral("n"));
    const QCommandLineOption duration(QStringLiteral("duration"),
                                      QStringLiteral("seconds to run (default 60)"), QStringLiteral("s"));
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
    const QCommandLineOption noProbes(
        QStringLiteral("no-probes"),
        QStringLiteral("the schedule alone, without the probes beside it (as older seeds ran)"));
    parser.addOptions({seed, duration, rss, verbose, slow, hang, maps, busy, stepMs, noProbes});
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
    options->rssGrowthMb = int(number(rss, 1, 1 << 20, 400));
    options->slowMs = int(number(slow, 0, 60000, 0));
    options->hangLimitMs = int(number(hang, 100, 600000, options->hangLimitMs));
    options->busyLimitMs = int(number(busy, 100, 3600000, options->busyLimitMs));
    options->stepLimitMs = int(number(stepMs, 1, 600000, options->stepLimitMs));
    options->verbose = parser.isSet(verbose);
    options->mapPages = parser.isSet(maps);
    options->probes = !parser.isSet(noProbes);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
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
    SoakJournal::instance().setSeed(options.seed);
    SoakJournal::instance().record(QStringLiteral("start"));
    // The client's own chatter would bury the schedule.
    if (!options.verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    Soak soak(options);
    if (!soak.start(&error)) {
        std::fprintf(stderr, "soakrun: %s\n", qPrintable(error));
        s_runEnded = true;
        return 2;
    }
    QApplication::exec();
    soak.tearDown();
    return 0;
}
