// The schedule: start-up, the seeded draws and the step that picks what comes next.

#include "soak.h"

#include "ui_mainwindow.h"

#include "QorvexApi/connection/systemcacertificates.h"
#include "QorvexApi/slicing/workslicer.h"
#include "QorvexApi/user/datawriterequestmessage.h"
#include "QorvexApi/user/tagrequestmessage.h"
#include "app/startup.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"
#include "pages/items/writerefusalnotice.h"
#include "pages/mappageview.h"
#include "pages/pageitemfactory.h"
#include "pages/texts/webframeitem.h"
#include "pages/texts/webpage.h"
#include "support/plainmapview.h"

#include "demoprojectbuilder.h"
#include "largeplant.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <cstring>

Soak::Soak(const SoakOptions &options, const QString &home)
    : m_options(options)
    , m_home(home)
{}

// A state as the journal names it.
const char *Soak::metName(Met met)
{
    static const char *const names[] = {"out", "connecting", "downloading", "running"};
    return names[int(met)];
}

void Soak::reseed(std::mt19937 &rng, quint32 stream, quint32 n) const
{
    std::seed_seq seq{m_options.seed, stream, n};
    rng.seed(seq);
}

void Soak::reseed(std::mt19937 &rng, quint32 stream, quint32 n, quint32 turn) const
{
    std::seed_seq seq{m_options.seed, stream, n, turn};
    rng.seed(seq);
}

Soak::~Soak()
{
    if (m_sim.state() != QProcess::NotRunning) {
        m_sim.kill();
        m_sim.waitForFinished(5000);
    }
}

// Certificates, the demo project, the simulator and the window.
bool Soak::start(QString *error)
{
    setUpClientProcess(m_home, m_options.mapPages);

    if (!m_certificates.isValid()) {
        *error = m_certificates.errorString();
        return false;
    }
    if (largePlant()) {
        m_plantDir = QDir(m_options.largePlantDir).absolutePath();
    } else {
        m_plantDir = m_home + QStringLiteral("/demo");
        DemoProjectBuilder builder(m_plantDir);
        builder.setPasswordIterations(10);
        if (!builder.build(error))
            return false;
    }
    if (!startSimulator(m_plantDir, error))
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
        if (message.getMsgId() == vorn::ruvo::user::DataWriteRequestMessage::MessageId) {
            const int tag = vorn::ruvo::user::DataWriteRequestMessage(message).getTagID();
            checkWriteAllowed(tag);
            noteWriteSent(tag, message.getTransactionId());
        }
        if (message.getMsgId() != vorn::ruvo::user::TagRequestMessage::MessageId)
            return;
        if (m_pollSentAt < 0)
            m_pollSentAt = m_pollSentClockAt = m_clock.elapsed();
        m_pendingSince = -1; // the ids read so far are on their way
    });
    // With its fault or without, the untold check writes where the server refuses.
    m_refusalOwed = m_options.writeFault == QLatin1String("untold");
    if (planted(QLatin1String("untold"))) {
        // The planted fault: no write the client finds unconfirmed is told.
        if (auto *notice = store()->findChild<WriteRefusalNotice *>())
            disconnect(comm, nullptr, notice, nullptr);
    }
    if (planted(QLatin1String("ended-untold"))) {
        // The planted fault: the login page of a session the server turned away keeps only why.
        connect(CoreApp::instance(), &CoreApp::guiStateChanged, this, [this](GuiStates state) {
            if (state == GUI_LOGIN_ERROR || state == GUI_VERSION_ERROR)
                ui()->label_info->setText(ui()->label_info->text().section(QLatin1Char('\n'), 0, 0));
        });
    }
    connect(comm, &Comm::writeUnconfirmed, this, [this](int tagId) { noteWriteUnconfirmed(tagId); });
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
    m_memory = std::make_unique<MemoryWatch>();
    if (m_options.leakMbPerMin > 0) {
        connect(&m_leakTimer, &QTimer::timeout, this, [this] {
            const size_t bytes = size_t(m_options.leakMbPerMin * 1024 * 1024 / 60);
            m_leaked.emplace_back(new char[bytes]);
            std::memset(m_leaked.back().get(), 1, bytes);
        });
        m_leakTimer.start(1000);
    }
    if (planted(QLatin1String("gui-hold"))) {
        // The planted fault: the GUI thread held 3 s outside any step of sliced work, 10 s in:
        // past the release build's hold bound, within the sanitizer build's.
        QTimer::singleShot(10000, this, [] {
            QElapsedTimer held;
            held.start();
            while (held.elapsed() < 3000) {
            }
        });
    }
    if (m_options.slowStepMs > 0) {
        m_slowStep = new vorn::core::WorkSlicer(
            "the soak's own slow step",
            [this] {
                const double start = vorn::core::WorkSlicer::threadCpuMs();
                while (vorn::core::WorkSlicer::threadCpuMs() - start < m_options.slowStepMs) {
                }
                return false;
            },
            this);
        QTimer::singleShot(10000, m_slowStep, &vorn::core::WorkSlicer::run);
    }
    connect(CoreApp::instance(), &CoreApp::projectSettingsRead, this, [this] { notePagesRead(); });
    connect(comm, &Comm::loginGrantsTaken, this, [this] { m_loginAnsweredAt = m_clock.elapsed(); });
    if (planted(QLatin1String("rights-kept")))
        // The planted fault: pages built for other rights are kept at a login with new ones.
        disconnect(comm, &Comm::loginGrantsTaken, CoreApp::instance(), nullptr);
    // From "loading" until the pages and tabs are built (the window
    // builds them before this hears that the project has loaded).
    connect(CoreApp::instance(), &CoreApp::unloadProjectRequested, this, [this] { m_unloaded = true; });
    connect(CoreApp::instance(), &CoreApp::guiStateChanged, this, [this](GuiStates state) {
        m_guiState = state;
        m_heartbeat->setLoading(state == GUI_LOADING_PROJECT);
        if (state == GUI_LOADING_PROJECT)
            m_memory->markDisturbed();
    });
    // A step that runs the event loop is failed from inside that loop,
    // where the stack shows who started it.
    vorn::core::TurnBudget::current().setLoopInStepHandler([this](const char *name) {
        fail(QStringLiteral("the event loop ran inside a step of sliced GUI-thread work (%1)")
                 .arg(QLatin1String(name)));
    });
    // Each long step is judged as it ends, with the action before it.
    vorn::core::TurnBudget::current().setLongStepHandler(
        qMin<double>(LongStepMs, m_options.stepLimitMs),
        [this](double cpuMs, const char *name) { noteLongStep(cpuMs, name); });
    connect(CoreApp::instance(), &CoreApp::guiStateChanged, this,
            [this](GuiStates state, const QString &text) { noteDownloadGuiState(state, text); });
    m_probeTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] { probe(); });
    m_alarmProbeTimer.setSingleShot(true);
    connect(&m_alarmProbeTimer, &QTimer::timeout, this, [this] { alarmListProbe(); });
    m_detachProbeTimer.setSingleShot(true);
    connect(&m_detachProbeTimer, &QTimer::timeout, this, [this] { detachedChartProbe(); });
    if (replaying() && !loadReplay(error))
        return false;
    if (m_options.probes) {
        startProbeTimer(m_probeTimer, probeBetween(15000, 40000));
        startProbeTimer(m_alarmProbeTimer, alarmProbeBetween(20000, 60000));
        startProbeTimer(m_detachProbeTimer, detachProbeBetween(20000, 60000));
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

bool Soak::startSimulator(const QString &demo, QString *error)
{
    m_sim.setProgram(QStringLiteral(SOAK_SIMSERVER));
    m_sim.setArguments(simulatorArguments(demo, 0));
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
        // The large plant is written on the first start: minutes in the sanitizer build.
        if (!m_sim.waitForReadyRead(largePlant() ? 900000 : 30000)) {
            *error = QStringLiteral("simulator did not listen: ") + QString::fromUtf8(seen);
            return false;
        }
        seen += m_sim.readAll();
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(seen));
        if (m.hasMatch())
            m_port = m.captured(1).toInt();
    }
    // The folder and version it serves, as it says when it starts (and again after a restart).
    m_servedDir =
        QDir::cleanPath(demo + (largePlant() ? QStringLiteral("/LargePlant") : QStringLiteral("/DemoPlant")));
    for (const QString &line : QString::fromUtf8(seen).split(QLatin1Char('\n')))
        noteServedVersion(line);
    // The version served from the start.
    m_sim.write("status\n");
    connect(&m_sim, &QProcess::readyRead, this, [this] {
        // Whole lines only: a long one comes in several reads.
        m_simLine += m_sim.readAll();
        const int end = m_simLine.lastIndexOf('\n');
        if (end < 0)
            return;
        const QStringList lines = QString::fromUtf8(m_simLine.left(end)).split(QLatin1Char('\n'));
        m_simLine.remove(0, end + 1);
        for (const QString &line : lines) {
            noteAlarmStates(line);
            noteServedVersion(line);
            noteAlarmsSeen(line);
            noteTagValues(line);
            noteWriteLine(line);
            if (!line.trimmed().isEmpty() && m_options.verbose)
                out() << "  sim> " << line << Qt::endl;
        }
    });
    connect(&m_sim, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, demo](int code, QProcess::ExitStatus) {
                if (m_finishing)
                    return;
                if (!std::exchange(m_restarting, false))
                    fail(QStringLiteral("the simulator ended by itself (exit code %1)").arg(code));
                // Up again on the same ports, from what it keeps on disk.
                m_clockJumpS = 0;
                m_sim.setArguments(simulatorArguments(demo, m_port));
                m_sim.start();
                SoakJournal::setChildPid(m_sim.processId());
                m_sim.write("status\n");
            });
    return true;
}

QStringList Soak::simulatorArguments(const QString &demo, int port) const
{
    // Small parts: the demo project comes in a few, so a slow download
    // lasts long enough to be interrupted, and a drop in a transfer can
    // fall between parts.
    // It outlives the run (a replay's too) by a margin, and ends by itself only after.
    const int left = int(runLimitMs() / 1000) + 300 - int(m_clock.isValid() ? m_clock.elapsed() / 1000 : 0);
    // The large plant names its folders itself (and writes them when missing); its
    // project comes in larger parts, or its download would take thousands.
    return {largePlant() ? QStringLiteral("--large-plant") : QStringLiteral("--demo"),
            demo,
            QStringLiteral("--cert"),
            m_certificates.serverCertificatePath(),
            QStringLiteral("--key"),
            m_certificates.serverKeyPath(),
            QStringLiteral("--port"),
            QString::number(port),
            QStringLiteral("--part-size"),
            largePlant() ? QStringLiteral("262144") : QStringLiteral("16384"),
            QStringLiteral("--quiet-after-download-ms"),
            QStringLiteral("0"),
            QStringLiteral("--max-runtime"),
            QString::number(qMax(60, left)),
            QStringLiteral("--clock-offset"),
            QString::number(clockOffsetSeconds())};
}

// The server stopped and started again on its ports: the client meets a
// server that knows none of its sessions.
void Soak::restartServer()
{
    m_wholeStep = false; // what it sends depends on the probe's state
    if (m_download.phase != DownloadProbe::Idle || m_restarting) {
        sim(QStringLiteral("drop"));
        return;
    }
    m_restarting = true;
    sim(QStringLiteral("quit"));
    holdChecksFor(15000);
}

// The server's clock against this machine's: the same for most seeds,
// hours or a minute apart for others (a plant's server in another zone
// set in local time, or a clock gone wrong).
int Soak::clockOffsetSeconds() const
{
    static const int offsets[] = {0, -5400, 3600, -70};
    return offsets[m_options.seed % 4];
}

void Soak::resetProfiles()
{
    QList<UserProfile> &profiles = ProjectSettings::instance()->profiles();
    profiles.clear();
    for (const char *user : Users)
        profiles.append(UserProfile{QString::fromLatin1(user), QString::fromLatin1(user),
                                    QString::fromLatin1(user), address()});
    profiles.append(UserProfile{QStringLiteral("wrong password"), QStringLiteral("operator"),
                                QStringLiteral("nope"), address()});
}

void Soak::forgetTouch()
{
    m_touchedView = nullptr;
    m_opener = nullptr;
}

void Soak::record(const QString &action)
{
    // A line drawn from (seed, step) alone is marked "whole": the replay
    // check compares all of it, not only what the step drew.
    QByteArray whole;
    const bool wholeLine = std::exchange(m_wholeLine, false);
    if (m_inSlot && (wholeLine || m_wholeStep))
        whole = m_drawn ? QByteArray("whole ") + m_drawn : QByteArray("whole");
    SoakJournal::instance().record(action, m_inSlot ? m_slot : -1, m_inSlot ? metName(m_met) : nullptr,
                                   m_inSlot ? (whole.isEmpty() ? m_drawn : whole.constData()) : nullptr);
    // Any other operator action after a touch on a page item: what opens
    // next is not that item's.
    if (!action.startsWith(QLatin1String("server:")))
        forgetTouch();
    noteLeaveDuringExports(action);
    noteDownloadDisturbance(action);
    if (m_options.verbose)
        out() << "step " << SoakJournal::instance().step() << " @" << m_clock.elapsed() / 1000
              << "s: " << action << Qt::endl;
}

void Soak::sim(const QString &command)
{
    m_lastServerCommandAt = m_clock.elapsed();
    if (command.startsWith(QLatin1String("clock-offset ")))
        m_clockJumpS = command.section(QLatin1Char(' '), 1).toInt() - clockOffsetSeconds();
    // A storm's or flood's list is held until calmed: the heap holds it meanwhile.
    if (command.startsWith(QLatin1String("storm ")) || command.startsWith(QLatin1String("flood ")))
        m_alarmListHeld = true;
    else if (command == QLatin1String("calm"))
        m_alarmListHeld = false;
    if (command.startsWith(QLatin1String("write-acks ")))
        m_writeAcks = command.endsWith(QLatin1String("zero"))   ? WriteAcks::Zero
                      : command.endsWith(QLatin1String("none")) ? WriteAcks::None
                                                                : WriteAcks::Named;
    record(QStringLiteral("server: ") + command);
    m_sim.write(command.toUtf8() + '\n');
    ++m_faults;
}

// The schedule.

void Soak::step()
{
    const qint64 now = m_clock.elapsed();
    // A replay goes past the journal's last step (its waits take their time), up to three
    // times the duration.
    const bool replayLeft =
        replaying() && !m_replayMet.isEmpty() && m_slot <= m_replayLastSlot && now < runLimitMs();
    if ((now >= m_options.durationS * 1000LL && !replayLeft) ||
        (m_options.steps > 0 && m_slot >= m_options.steps)) {
        finish();
        return;
    }
    runDueUndos(now);
    issueDueGrant(now);
    noteAlarmSoundSetting(now);
    // What opened since the last look is seen before this step's action.
    checkOutliving(now);
    // A probe's popup waits for its verdict.
    if (now < m_probeBusyUntil) {
        m_tick.start(100);
        return;
    }
    if (replaying())
        runDueProbes();
    QWidget *modal = QApplication::activePopupWidget();
    if (!modal)
        modal = QApplication::activeModalWidget();
    if (!modal && !replayMetReady(now)) {
        m_tick.start(100);
        return;
    }
    // A step that did nothing (waiting for a log in, a dialog held open)
    // draws the same again next time: only a step that acted moves on.
    // The state a step meets picks its branch: each state draws from
    // (seed, step, state), so a step that met another state in another run
    // leaves what the next steps draw in a state as it was.
    // Dialogs and menus draw from (seed, the schedule step they came before,
    // their turn since the last one): a dialog opened in another run after
    // more or fewer dialogs of earlier steps (a row's menu one run's alarm
    // list showed and the other's not) answers as it did, and shifts none
    // of the schedule's steps.
    m_met = modal ? Met::Running : (replaying() ? m_replayMet.value(m_slot, met()) : met());
    if (modal) {
        if (m_modalStep != m_slot) {
            m_modalStep = m_slot;
            m_modalTurn = 0;
        }
        reseed(m_rng, 4, quint32(m_slot), quint32(m_modalTurn));
    } else {
        reseed(m_rng, m_met == Met::Running ? 0 : 5 + quint32(m_met), quint32(m_slot));
    }
    const int before = SoakJournal::instance().step();
    m_inSlot = !modal;
    m_drawn = nullptr;
    m_wholeLine = m_wholeStep = false;
    if (modal)
        handleModal(modal, now);
    else {
        m_modal = nullptr;
        act();
    }
    // What the step found nothing to act on is journalled as skipped: the
    // next step draws its own.
    if (m_drawn && SoakJournal::instance().step() == before)
        record(QStringLiteral("skipped: %1 (nothing to act on)").arg(QLatin1String(m_drawn)));
    m_inSlot = false;
    // The planted fault of the replay's own check: the first step from N on that touches an
    // item fails the run, a step that timing puts elsewhere in another run of the seed.
    if (m_options.plant.startsWith(QLatin1String("fail-after:")) && !modal && m_met == Met::Running &&
        m_drawn && qstrcmp(m_drawn, "touch item") == 0 && SoakJournal::instance().step() != before &&
        m_slot >= m_options.plant.section(QLatin1Char(':'), 1).toInt())
        fail(QStringLiteral("the planted failure: step %1 touched an item").arg(m_slot));
    m_tick.start(between(30, 300));
    if (SoakJournal::instance().step() != before) {
        ++(modal ? m_modalTurn : m_slot);
        if (!modal)
            m_slotMovedAt = m_clock.elapsed();
    }
}

void Soak::runDueUndos(qint64 now)
{
    // The turned-away recovery's own end too waits for its login page to be judged.
    if (turnedAwayBlipPending())
        return;
    for (int i = 0; i < m_undos.size();) {
        if (m_undos.at(i).first <= now) {
            sim(m_undos.at(i).second);
            m_undos.removeAt(i);
        } else {
            ++i;
        }
    }
}

void Soak::undoLater(int ms, const QString &command)
{
    m_undos.append({m_clock.elapsed() + ms, command});
    // Slowed transfers and frames hold answers back until undone (and a
    // while after): the server is not quiet meanwhile. The rest end
    // requests or leave them be.
    if (command.startsWith(QLatin1String("slow-download")) ||
        command.startsWith(QLatin1String("tiny-writes")))
        holdChecksFor(ms + 5000);
}

// The server set to `on` for `ms`, then `off`; what it held back may come `lateMs` after.
void Soak::serverSpell(const QString &on, int ms, const QString &off, int lateMs)
{
    sim(on);
    undoLater(ms, off);
    holdChecksFor(ms + lateMs);
}

bool Soak::loggedOut() const
{
    return ui()->stackedWidget->currentWidget() == ui()->page_intro &&
           !CoreApp::instance()->isStateTimerActive();
}

Soak::Met Soak::met() const
{
    if (loggedOut())
        return Met::LoggedOut;
    if (!running())
        return downloading() ? Met::Downloading : Met::Connecting;
    return Met::Running;
}

bool Soak::running() const
{
    return CoreApp::instance()->appState() == A_RUNNING &&
           ui()->stackedWidget->currentWidget() == ui()->page_scada && store() && store()->count() > 0;
}

void Soak::act()
{
    endQuietSpell();
    // An export asked for at the last action opened no file dialog.
    m_leaveInExport = false;
    // Nor did a pressed button open anything.
    m_goWhileOpen = false;
    m_goSoon = false;
    m_armedExport = ArmedExport();
    // The client closed and started again in a process of its own: this
    // window stays logged out meanwhile (checkRestart, from the monitor).
    if (m_restart)
        return;
    // Nobody at the station until it is back.
    if (checkUnattended(m_clock.elapsed()) || rightsSettling(m_clock.elapsed()) || turnedAwayBlipPending()) {
        m_drawn = nullptr;
        return;
    }
    // The state the step met (replaying: the one it met in the journal's run).
    if (m_met == Met::LoggedOut) {
        m_notRunningSince = -1;
        // A break between shifts: what the session left behind is counted.
        if (m_clock.elapsed() < m_stayOutUntil)
            return;
        if (chance(m_options.restartPercent / 100.0)) {
            m_drawn = "restart client";
            restartClient();
        } else if (chance(0.15))
            fault();
        else if (chance(0.6))
            login();
        else {
            const int ms = between(200, 3000);
            m_stayOutUntil = m_clock.elapsed() + ms;
            m_wholeLine = true;
            record(QStringLiteral("stays logged out %1 ms").arg(ms));
        }
        return;
    }
    if (m_met != Met::Running) {
        // Logging in, loading or recovering; a download may be running.
        // The step draws the same each time it waits: what it does, and how
        // long it waits before the operator gives up and logs out.
        const qint64 now = m_clock.elapsed();
        if (m_notRunningSince < 0)
            m_notRunningSince = now;
        const int kind = pick(100);
        const int patienceMs = between(20000, 40000);
        if (m_interruptDownload && m_met == Met::Downloading) {
            m_interruptDownload = false;
            interruptDownload();
        } else if (kind < 5) {
            // The window resized, maximised or its page keys pressed while
            // the project loads or the link recovers.
            windowCommand();
        } else if (kind < 9)
            fault();
        else if (kind < 11 || now - m_notRunningSince > patienceMs)
            logOut();
        return;
    }
    m_notRunningSince = -1;
    if (actPlanted())
        return;
    if (m_leaveAtSlot > 0 && m_slot >= m_leaveAtSlot) {
        m_leaveAtSlot = 0;
        m_drawn = "leave";
        leave(pick(4));
        return;
    }
    if (m_acksLeft > 0) {
        --m_acksLeft;
        m_drawn = "acknowledge";
        alarmPage(true);
        return;
    }
    // A break between shifts: the heap is measured while logged out.
    if (m_slot >= m_nextBreakSlot && !inQuietSpell()) {
        m_nextBreakSlot = m_slot + between(150, 300);
        m_drawn = "shift break";
        m_stayOutUntil = m_clock.elapsed() + between(4000, 6000);
        announceLogOut();
        return;
    }
    // Quiet spells come on a schedule too, so every run compares its
    // lists and texts with the server's many times.
    if (m_slot >= m_nextQuietSlot) {
        quietSpell();
        return;
    }
    if (inQuietSpell()) {
        m_drawn = "quiet page or zoom";
        // A write once the link has been quiet long enough for it to be judged: a
        // value typed into a page item's dialog, now and then through a link blip
        // the run makes while the dialog is open (once a spell), or a click that writes.
        const bool write = chance(0.25);
        // A write check's own check of a quiet-link judgement makes no blip under its write.
        const bool blipFault = m_options.writeFault == QLatin1String("lost-in-blip") ||
                               m_options.writeFault == QLatin1String("ended-untold");
        const bool blip =
            (chance(0.25) || blipFault) && !m_blipInSpell && (blipFault || !plantedWriteCheck());
        const bool byClick = chance(0.3);
        // A write drawn earlier that only showed its page or item goes on to the write.
        const bool owed = m_writeOwed;
        if ((write || owed) && m_options.verbose)
            out() << "soak: quiet write " << (owed ? "owed" : "drawn") << " at step " << m_slot
                  << ", link quiet " << alarmsQuiet(m_clock.elapsed()) << Qt::endl;
        if ((write || owed) && alarmsQuiet(m_clock.elapsed())) {
            if (byClick && !owed && !plantedWriteCheck() && clickWrite())
                return;
            if (quietWrite()) {
                if (blip && m_writeWish) {
                    m_blipWish = true;
                    m_blipInSpell = true;
                }
                return;
            }
        }
        // The plant-size project's page of 2 000 live values and 200 process objects.
        const bool livePage = chance(0.3);
        if (largePlant() && livePage) {
            if (ScadaPageData *page = store()->getPageWithID(LargePlant::LiveValuesPageId);
                page && page->window.tabIndex >= 0) {
                const int index = page->window.tabIndex;
                record(QStringLiteral("open the live values page, tab %1").arg(index));
                later([this, index] { showTab(index); });
                return;
            }
        }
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
    // The operator closes the running client, which starts again.
    if (chance(m_options.restartPercent / 1000.0)) {
        m_drawn = "restart client";
        restartClient();
        return;
    }
    if (chance(0.12)) {
        m_drawn = "fault";
        fault();
        return;
    }
    static const std::vector<double> weights{22, 28, 8, 5, 1, 8, 4, 2, 3, 5, 4, 4, 2, 2, 3, 3, 3, 3,
                                             2,  1,  6, 3, 2, 3, 2, 2, 3, 2, 2, 3, 3, 4, 2, 2, 3, 1};
    static const char *const names[] = {"open page",
                                        "touch item",
                                        "alarm page",
                                        "reports",
                                        "detach page",
                                        "page command",
                                        "toolbar menu",
                                        "log out",
                                        "profiles",
                                        "zoom and pan",
                                        "alarm list tools",
                                        "report export",
                                        "web tab",
                                        "drop and touch",
                                        "trend fault",
                                        "reports then leave",
                                        "during outage",
                                        "page flurry",
                                        "ack storm",
                                        "reload and interrupt",
                                        "export under fault",
                                        "window command",
                                        "quiet spell",
                                        "cut answer then next",
                                        "slow server",
                                        "log out during write",
                                        "switch project under screens",
                                        "same query twice",
                                        "back step",
                                        "answer flood",
                                        "unanswered then next",
                                        "press tab button",
                                        "open dialog page",
                                        "rights under screens",
                                        "second station",
                                        "unattended"};
    static_assert(sizeof names / sizeof *names == 36, "one name per action");
    const int drawn = std::discrete_distribution<int>(weights.begin(), weights.end())(m_rng);
    m_drawn = names[drawn];
    switch (drawn) {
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
    case 32:
        openDialogPage();
        break;
    case 33:
        grantUnderScreens();
        break;
    case 34:
        // Another station logs in beside this one, or, logged in, works.
        if (m_station)
            stationActs();
        else
            startStation();
        break;
    case 35:
        leaveUnattended();
        break;
    }
}

bool Soak::downloading() const
{
    return m_guiState == GUI_REQUESTING_PROJECT || m_guiState == GUI_REQUESTING_PROJECT_AGAIN ||
           m_guiState == GUI_DOWNLOAD_PROGRESS || m_guiState == GUI_LOADING_PROJECT;
}

// Replaying a journal: "slot N MET ..." says which state step N met, "- @N
// probe P run R" which probe ran before step N.
bool Soak::loadReplay(QString *error)
{
    QFile file(m_options.replayJournal);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read the journal ") + m_options.replayJournal;
        return false;
    }
    static const QRegularExpression slot(
        QStringLiteral("^slot (\\d+) (out|connecting|downloading|running)\\b"));
    static const QRegularExpression probe(QStringLiteral("^- @(\\d+) probe (\\d) run "));
    static const QRegularExpression login(QStringLiteral("^slot (\\d+) [a-z]+ [^:]*: log in as (\\w+)$"));
    static const QHash<QString, Met> mets{{QStringLiteral("out"), Met::LoggedOut},
                                          {QStringLiteral("connecting"), Met::Connecting},
                                          {QStringLiteral("downloading"), Met::Downloading},
                                          {QStringLiteral("running"), Met::Running}};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (const QRegularExpressionMatch m = slot.match(line); m.hasMatch()) {
            m_replayMet.insert(m.captured(1).toInt(), mets.value(m.captured(2)));
            m_replayLastSlot = qMax(m_replayLastSlot, m.captured(1).toInt());
            if (const QRegularExpressionMatch l = login.match(line.trimmed()); l.hasMatch())
                m_replayLogins.insert(l.captured(1).toInt(), l.captured(2));
        } else if (const QRegularExpressionMatch p = probe.match(line); p.hasMatch())
            m_replayProbes.append({p.captured(1).toInt(), p.captured(2).toInt()});
    }
    if (m_replayMet.isEmpty()) {
        *error = QStringLiteral("no schedule step in the journal ") + m_options.replayJournal;
        return false;
    }
    out() << "soak: replaying " << m_replayMet.size() << " steps and " << m_replayProbes.size()
          << " probe runs of " << m_options.replayJournal << Qt::endl;
    return true;
}

// A step meets the state it met in the journal's run. Logged out where that run
// was in (a login the server refused in this run, a drop that came at another
// moment), the replay logs in again as the run's last user; in where it was
// out, it logs out. A state on the way to the one met (a slower login or
// download) is waited for; one the replay cannot bring back is reported at
// once, and the step draws from the journal's state all the same.
bool Soak::replayMetReady(qint64 now)
{
    const Met state = met();
    if (!replaying() || !m_replayMet.contains(m_slot) || state == m_replayMet.value(m_slot)) {
        m_replayWaitSince = -1;
        return true;
    }
    const Met wanted = m_replayMet.value(m_slot);
    if (m_replayWaitSince < 0)
        m_replayWaitSince = now;
    const qint64 waited = now - m_replayWaitSince;
    // A restarted client comes back by itself; this window stays out meanwhile.
    const bool outOrIn = !m_restart && (state == Met::LoggedOut || wanted == Met::LoggedOut);
    if (outOrIn) {
        // A moment first: the last step's own click may not have landed yet.
        if (waited < 1500)
            return false;
        if (replayBringBack(state == Met::LoggedOut, now))
            return false;
        replayCannotReach(wanted,
                          state == Met::LoggedOut
                              ? QStringLiteral("out after %1 logins").arg(m_replayBringings)
                              : QStringLiteral("still logged in after %1 log outs").arg(m_replayBringings));
        return true;
    }
    const bool onTheWay = int(state) < int(wanted);
    const qint64 patienceMs = onTheWay ? 30000 : 2000;
    if (waited < patienceMs)
        return false;
    replayCannotReach(
        wanted, QStringLiteral("%1 after %2 s").arg(QLatin1String(metName(state))).arg(patienceMs / 1000));
    return true;
}

bool Soak::replayBringBack(bool logIn, qint64 now)
{
    if (m_replayBroughtSlot != m_slot) {
        m_replayBroughtSlot = m_slot;
        m_replayBringings = 0;
    }
    QString user = m_lastLoginUser;
    if (user.isEmpty()) {
        const auto login = m_replayLogins.upperBound(m_slot);
        if (login != m_replayLogins.begin())
            user = std::prev(login).value();
    }
    if (m_replayBringings >= 3 || (logIn && user.isEmpty()))
        return false;
    ++m_replayBringings;
    m_replayWaitSince = now;
    if (logIn) {
        // Named as the operator's own, so the checks a log in or out disturbs see it.
        record(QStringLiteral("log in again as %1 (replay: the journal's run was in at step %2)")
                   .arg(user)
                   .arg(m_slot));
        typeLogin(user, user, false);
    } else {
        record(QStringLiteral("log out (replay: the journal's run was out at step %1)").arg(m_slot));
        later([this] { ui()->actionLog_out->trigger(); });
    }
    return true;
}

void Soak::replayCannotReach(Met wanted, const QString &why)
{
    m_replayWaitSince = -1;
    if (m_replayParted < 0)
        m_replayParted = m_slot;
    out() << "soak: replay: step " << m_slot << " cannot reach the state it met in the journal's run ("
          << metName(wanted) << "): " << why << "; it draws from that state all the same" << Qt::endl;
}

void Soak::runDueProbes()
{
    while (!m_replayProbes.isEmpty() && m_replayProbes.first().first <= m_slot) {
        const int probe = m_replayProbes.takeFirst().second;
        if (probe == 0)
            this->probe();
        else if (probe == 1)
            alarmListProbe();
        else
            detachedChartProbe();
    }
}

// Replaying, the probes run at the steps of the journal, not on their timers.
void Soak::startProbeTimer(QTimer &timer, int ms)
{
    if (!replaying())
        timer.start(ms);
}

void Soak::noteProbeRun(int probe)
{
    SoakJournal::instance().note(
        QStringLiteral("- @%1 probe %2 run %3").arg(m_slot).arg(probe).arg(m_probeRuns[probe]));
}

// A fault planted on purpose brings the action that meets it forward, so its
// judgement's own check comes within the first minute: the first running
// steps log out, change the rights, bring a second station, start a quiet
// spell or leave the station unattended, once each.
bool Soak::actPlanted()
{
    const QString plant = m_options.plant.isEmpty() ? m_options.writeFault : m_options.plant;
    if (plant.isEmpty() || m_plantedActed)
        return false;
    if (plant.startsWith(QLatin1String("outliving-notice"))) {
        m_drawn = "log out";
        logOut();
    } else if (plant == QLatin1String("rights-kept")) {
        m_drawn = "rights under screens";
        grantUnderScreens();
    } else if (plant == QLatin1String("alarms-stale")) {
        // A second station, its acknowledgements, then a quiet spell that compares the lists.
        if (!m_station) {
            m_drawn = "second station";
            startStation();
            return true;
        }
        if (!m_station->up)
            return false;
        if (!std::exchange(m_plantStationActed, true)) {
            m_drawn = "second station";
            stationActs(0);
            return true;
        }
        m_drawn = "quiet spell";
        quietSpell();
    } else if (plant == QLatin1String("station-gives-up")) {
        if (!running())
            return false;
        m_drawn = "unattended";
        leaveUnattended();
    } else if (plant == QLatin1String("wrong-shown") || !m_options.writeFault.isEmpty()) {
        // A quiet spell, where values are compared and writes judged, once the pages have come up.
        if (m_slot < 20)
            return false;
        m_drawn = "quiet spell";
        quietSpell();
    } else {
        return false;
    }
    m_plantedActed = true;
    return true;
}
