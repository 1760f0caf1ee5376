#pragma once

// The soak run: one Soak drives the main window from a seed. Its members are
// split by concern, one file each (soakschedule.cpp, soakactions.cpp, ...).

#include "exportcheck.h"
#include "pagecheck.h"
#include "soakrestart.h"
#include "soakwatch.h"

#include "QorvexApi/slicing/workslicer.h"

#include "alarms/activealarmswidget.h"
#include "app/mainwindow.h"
#include "charts/plot/plotterwidget.h"
#include "core/logingrants.h"
#include "pages/pagestore.h"
#include "pages/scadaview.h"
#include "pages/settingsfile/pagerecord.h"
#include "reports/window/reportwidget.h"
#include "support/testcertificates.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <QTextStream>
#include <QTimer>
#include <optional>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <unistd.h>

struct SoakOptions
{
    quint32 seed = 1;
    int durationS = 60;
    // Ends after this many schedule steps, if sooner than the duration (0: no such end).
    int steps = 0;
#ifdef SOAK_ASAN
    // The sanitizer build runs the client three to five times slower.
    int hangLimitMs = 6000;
#else
    int hangLimitMs = 2000;
#endif
    // One step of sliced GUI-thread work may take this much thread CPU time.
    // In the sanitizer build it is a stall bound: the sanitizer recycles its
    // quarantine of freed memory inside whatever step frees past it, which
    // holds that step up to about 1.5 s.
#ifdef SOAK_ASAN
    int stepLimitMs = 2000;
#else
    int stepLimitMs = 120;
#endif
    int pollGapLimitMs = 5000;
    // GUI thread stalls longer than this print its stack without failing.
    int slowMs = 0;
    // Resident memory may grow this much over the figure taken once the
    // run has warmed up (every kind of action done, first downloads over).
    int rssGrowthMb = 400;
    // The heap's half-minute floors may rise this fast after warm-up.
    double heapSlopeMbPerMin = 2.5;
    // Allocates and keeps this much a minute: shows the bound above fails.
    double leakMbPerMin = 0;
    // A step of sliced work holding the GUI thread this long (CPU time), once:
    // shows the step bound fails and names it.
    int slowStepMs = 0;
    // A page item's confirmed value misbehaves on purpose (the write checks' own check):
    // "wrong-value" writes another value than confirmed, "unsent" drops it unsaid,
    // "false-notice" tells a refusal of a write the server acknowledged.
    QString writeFault;
    // A fault put in on purpose, each the own check of a judgement (docs/soak.md): see
    // soakrun --help.
    QString plant;
    // The plant's (or write fault's) run without its fault: its action brought forward alike,
    // the client left as it is, so the same seed shows the judgement passing on the client.
    bool unplanted = false;
    // A busy indicator ("Loading...", a spinning plot or view, a progress
    // bar) may stay on this long while the session is up and quiet.
    int busyLimitMs = 30000;
    // A dialog or menu opened from a page may outlive the page this long.
    int orphanLimitMs = 3000;
    // Widgets alive when logged out may grow this much over the first count.
    int widgetGrowth = 400;
    // And may never be more than this.
    int widgetsLoggedOut = 400;
    // Map pages with their browser view, whose QML objects Qt's web view
    // plugin leaves behind at exit; else with a plain stand-in view.
    bool mapPages = false;
    // The probes beside the schedule (a popup left open under a leave, broken
    // downloads): off, the schedule runs alone.
    bool probes = true;
    // The chance, in percent, that a logged-out step closes the client and
    // starts it again from what it wrote (--restart-percent); a tenth of it
    // at each step of a running session.
    int restartPercent = 4;
    bool verbose = false;
    // A journal to replay (--replay): each schedule step meets the state it met there.
    QString replayJournal;
    // The plant-size project the simulator serves instead of the demo (--large-plant): written
    // into this folder once, kept there for later runs.
    QString largePlantDir;
};

// The client's and the run's printed lines.
QTextStream &out();

// A click as the window system delivers it: press and release as two events,
// either of which may close or delete the widget (QTest's click would then
// send the release to a deleted widget).
void click(QWidget *widget, const QPoint &at = QPoint(), bool twice = false);

// The users of the demo project and their passwords.
const char *const Users[] = {"admin", "operator", "viewer"};

// Set once the run has ended as it should: an exit() before then is a failure.
extern std::atomic<bool> s_runEnded;

class Soak : public QObject
{
public:
    // home: the run's own folder, which HOME and the XDG folders already name.
    Soak(const SoakOptions &options, const QString &home);
    ~Soak() override;
    bool start(QString *error);
    void tearDown();

private:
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
        qint64 since = 0;
        int versionAnswers = 0;
        QString words;
    };

    SoakOptions m_options;
    // Every draw of the schedule's step N comes from a generator seeded by
    // (seed, N), and of a probe's Nth run from (seed, probe, N): how many
    // draws one step made, which the client's timing decides (what is shown,
    // what has answered), leaves the next step's as they were.
    std::mt19937 m_rng;
    int m_slot = 0;
    int m_modalStep = 0; // the schedule step the dialogs' turns count from
    int m_modalTurn = 0;
    // What the running step met (logged out, connecting, downloading or
    // running): which the client's timing decides, and which branch the
    // step draws from, so each draws from a sequence of its own.
    enum class Met
    {
        LoggedOut,
        Connecting,
        Downloading,
        Running
    };
    Met m_met = Met::Running;
    bool m_inSlot = false;
    // The next line, or every line of the running fault, is drawn from
    // (seed, step) alone: the replay check compares it whole.
    bool m_wholeLine = false;
    bool m_wholeStep = false;
    qint64 m_notRunningSince = -1;
    const char *m_drawn = nullptr; // the action the running step drew
    int m_probeRuns[3] = {};
    qint64 m_modalFaultAt = -1;
    int m_modalFault = 0;
    std::mt19937 m_probeRng;
    QTimer m_probeTimer;
    std::mt19937 m_alarmProbeRng;
    QTimer m_alarmProbeTimer;
    std::mt19937 m_detachProbeRng;
    QTimer m_detachProbeTimer;
    int m_detachProbes = 0;
    int m_detachProbeDetours = 0;
    QString m_home;
    // The folder of the simulator's project and plant (the demo's, or the large plant's).
    QString m_plantDir;
    bool largePlant() const { return !m_options.largePlantDir.isEmpty(); }
    tvtest::TestCertificates m_certificates;
    QProcess m_sim;
    int m_port = 0;
    bool m_restarting = false;
    int m_clockJumpS = 0; // the server's clock moved this far from its offset at start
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
    int m_leaveAtSlot = 0;
    bool m_leaveInExport = false;
    bool m_goWhileOpen = false; // the next dialog's project or link goes while it is open
    bool m_goSoon = false;
    int m_acksLeft = 0;
    bool m_interruptDownload = false;
    QString m_menuWish;
    // The menu's wish or nothing: a quiet spell's "Set value" picks no other entry.
    bool m_onlyWish = false;
    // The next value dialog is answered OK, so a quiet spell's write goes out.
    bool m_writeWish = false;
    // The next value dialog is answered through a link blip the run makes while it is open.
    bool m_blipWish = false;
    bool m_blipInSpell = false;
    qint64 m_stayOutUntil = 0;
    // Quiet spells and a leave of the Reports tab counted in schedule steps, not
    // time: a seed replays them at the same steps however fast the machine is.
    int m_quietUntilSlot = 0;
    bool m_holding = false; // the simulator's tags hold their values
    int m_nextQuietSlot = 120;
    // Breaks between shifts, counted in steps like the quiet spells: a log out every
    // 150-300 steps at least, so the heap is measured while logged out now and then.
    int m_nextBreakSlot = 150;
    bool inQuietSpell() const { return m_slot < m_quietUntilSlot; }
    std::set<int> m_textTabs; // tabs whose pages have texts that read tags (ordered: replays the same)
    // Alarms pushed by the server reach the list within a few polls.
    static constexpr qint64 AlarmsMismatchMs = 15000;
    qint64 m_lastServerCommandAt = 0;
    qint64 m_alarmsAskedAt = 0;
    qint64 m_alarmsMismatchSince = -1;
    int m_alarmComparisons = 0;
    qint64 m_alarmStatesApartSince = -1;
    int m_alarmStateComparisons = 0;
    int m_alarmSoundApartFromList = -1; // the lists offered when the sound was first seen apart
    bool m_alarmSoundWasOn = true;
    int m_alarmSoundComparisons = 0;
    QByteArray m_simLine; // the simulator's output up to its next line's end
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
    QList<PageCheck::Probe> m_probes;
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
        QStringList servedDirs;   // the project folders served since it was asked
        qint64 unknownSince = -1; // a row's tag none of them names, since
    };
    // The simulator's word of the project it serves follows its answers by this much at most.
    static constexpr qint64 ServedWordMs = 3000;
    AskedTable m_askedTable;
    int m_answerOrderChecks = 0;
    qint64 m_backApartSince = -1;
    int m_textComparisons = 0;
    // The longest stretch in which neither page texts nor the alarm list met the server's
    // (nor a restarted client's page its values): a schedule that stands still judges
    // nothing and would pass on any fault.
    qint64 m_lastComparedAt = 0;
    qint64 m_slotMovedAt = 0;
    qint64 m_longestUncomparedMs = 0;
    qint64 m_longestUncomparedFrom = 0;
    int m_lastComparedStep = 0;
    void noteCompared();
    void checkUncompared(qint64 now);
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
        QString shown;
    };
    QList<Outliving> m_outliving;
    // Windows open at a leave that closed within the bound: a run that met none judged none.
    int m_outlivingClosed = 0;
    qint64 m_popupOwnerGoneSince = -1;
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
        bool byItem = false; // by a touch on a page item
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

    // How a write is judged: on a quiet link (no server command, no new
    // connection from its sending to its verdict), through a link blip the run
    // made itself (a drop or a short silence, and nothing else), or not at all.
    enum class WriteWatch
    {
        Unjudged,
        Quiet,
        Blip
    };
    // How the server acknowledges writes ("write-acks"): under their number, under 0, or not.
    enum class WriteAcks
    {
        Named,
        Zero,
        None
    };
    WriteAcks m_writeAcks = WriteAcks::Named;
    struct SentWrite
    {
        int tag = 0;
        qint64 number = 0; // the request's transaction number, which the simulator's word names
        qint64 at = 0;
        WriteWatch watch = WriteWatch::Unjudged;
        WriteAcks acks = WriteAcks::Named;
        // The session's server had acknowledged a write under its number when it was sent.
        bool serverNamedWrites = false;
        bool typedKnown = false;
        double typed = 0; // the value confirmed in its dialog
        // The tag read the confirmed value already when it went out: the client reads it back as
        // written, refused or not.
        bool readsTyped = false;
        // Another write went out while it waited: one of the session's, whose acknowledgement
        // under 0 the client may take for it; one of its tag, whose value its read-back may meet.
        bool followed = false;
        bool followedOnTag = false;
        enum State
        {
            Waiting,
            Written,
            Refused
        } state = Waiting;
        qint64 refusedAt = 0;
        bool serverNamedWritesAtRefusal = false;
        QString reason;
        bool unconfirmed = false; // the client found it unacknowledged
        bool told = false;        // and its notice was shown, naming the tag
        bool counted = false;
    };
    QList<SentWrite> m_writes;
    // A value confirmed with OK in a page item's value dialog, not yet sent nor told.
    struct ConfirmedValue
    {
        bool pending = false;
        double value = 0;
        qint64 at = 0;
        WriteWatch watch = WriteWatch::Unjudged;
    } m_confirmedValue;
    // A link blip the run made under a write: the drop or silence, sent at `at`; writes
    // confirmed or sent from the blip's start (`from`, when its value dialog opened) until
    // the link has been back a while are judged through it.
    struct LinkBlip
    {
        qint64 from = -1;
        qint64 at = -1;
        qint64 backAt = -1;
        QString command; // drawn when the dialog opens, sent a moment later
        qint64 dueAt = -1;
        // The server turns the recovery's login away: the session ends under the write, sent
        // just before the drop, and the login page that says why must tell it if unconfirmed.
        bool turnedAway = false;
        bool sentOnWrite = false; // due once the write goes out
        bool endJudged = false;
    } m_blip;
    qint64 m_sessionEndAt = -1; // the last log out or project reload
    int m_writesReached = 0;
    int m_writesRefusedTold = 0;
    int m_writesLostTold = 0;
    int m_writesRefusedUntold = 0;
    int m_writesBlipJudged = 0;
    // Blips whose recovery the server turned away: their login page judged, or not with why.
    int m_turnedAwayJudged = 0;
    QMap<QString, int> m_turnedAwayUnjudged;

    bool m_connected = false;
    qint64 m_connectedSince = 0;
    qint64 m_lastMonitorTick = 0;
    qint64 m_faultUntil = 0;
    // When the server's last silence ends: what it would have sent until
    // then is lost. On the soak's clock as it runs, never moved for stalls.
    qint64 m_answersLostUntil = 0;
    qint64 m_pollSentAt = -1;
    // When the poll m_pollSentAt times was sent, never moved for stalls.
    qint64 m_pollSentClockAt = -1;
    qint64 m_pendingSince = -1;
    qint64 m_longestPollWaitMs = 0;

    qint64 m_longestGapMs = 0;
    qint64 m_longestHeldMs = 0;
    qint64 m_longestLoadHeldMs = 0;
    int m_stalls = 0;
    qint64 m_lastMemorySample = 0;
    qint64 m_lastReport = 0;
    qint64 m_baselineRss = 0;
    struct LongStep
    {
        double cpuMs = 0;
        QString name;
        QString before;
    };
    QList<LongStep> m_longSteps;
    // A step of sliced work as it ends: named with the action before it, and
    // judged against its bound.
    void noteLongStep(double cpuMs, const char *name);
    // Steps this long are named in holds and in a passing run's figures.
    static constexpr double LongStepMs = 20;
    std::unique_ptr<MemoryWatch> m_memory;
    double m_heapSlope = 0;
    double m_heapSlopeMax = 0;
    bool m_alarmListHeld = false;
    // The heap a few seconds after each log out after warm-up (ms since start, bytes),
    // judged by its slope once there are 3 over 3 minutes.
    QList<QPair<qint64, qint64>> m_loggedOutHeap;
    static constexpr int LoggedOutHeapSamples = 3;
    static constexpr qint64 LoggedOutHeapSpanMs = 180000;
    void noteLoggedOutHeap(qint64 now);
    void judgeLoggedOutHeap();
    // The half-minute floors after warm-up: the last 16, judged once they span 6 minutes.
    static constexpr int HeapFloors = 16;
    static constexpr qint64 HeapFloorsSpanMs = 360000;
    int m_floorsJudged = 0;
    // How many times each heap slope was judged: a run too disturbed to judge one shows 0.
    int m_floorJudgements = 0;
    int m_loggedOutHeapJudgements = 0;
    double m_floorSlope = 0;
    double m_floorSlopeMax = 0;
    bool m_floorSlopeOver = false;
    void judgeHeapFloors(qint64 now);
    static double medianSlopeMbPerMin(const QList<QPair<qint64, qint64>> &points);
    qint64 warmupMs() const { return qMax<qint64>(20000, m_options.durationS * 1000LL / 5); }
    // A leak the run makes on purpose (--leak-mb-per-min): the bound's own check.
    std::vector<std::unique_ptr<char[]>> m_leaked;
    QTimer m_leakTimer;
    // The step held on purpose (--slow-step-ms).
    vorn::core::WorkSlicer *m_slowStep = nullptr;

    // Helpers of every concern.
    QString address() const { return QStringLiteral("localhost:%1").arg(m_port); }
    Ui::MainWindow *ui() const { return m_window->form(); }
    PageStore *store() const { return PageStore::instance(); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_rng); }

    // Runs an action in a frame of its own: it may open a modal dialog whose
    // loop the schedule keeps turning in.
    void later(const std::function<void()> &action) { QTimer::singleShot(0, this, action); }

    // The run's checks of a quiet server wait until then: answers held back are still due.
    void holdChecksFor(int ms) { m_scenarioUntil = qMax(m_scenarioUntil, m_clock.elapsed() + ms); }

    template <class T>
    T *reportChild(const char *name) const
    {
        QWidget *reports = store()->reportsTabWidget();
        return reports ? reports->findChild<T *>(QLatin1String(name)) : nullptr;
    }

    // The probes' own schedule, beside the operator's (from their own
    // generator): a popup of the shown tab left open while the session, the
    // project or the page goes, and a project download broken in each way
    // the server can break it, in turn, each followed by a clean one.
    int probeBetween(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_probeRng); }

    // Replaying a journal (--replay): step N waits for the state it met in the
    // journal's run and draws from it; the probes run at the steps they ran at.
    QHash<int, Met> m_replayMet;
    int m_replayLastSlot = -1;
    QList<QPair<int, int>> m_replayProbes; // (step, probe) in the order they ran
    qint64 m_replayWaitSince = -1;
    int m_replayParted = -1;           // the first step that met another state than its journal's
    int m_replayBroughtSlot = -1;      // the step the replay last logged in or out for
    int m_replayBringings = 0;         // how often it did for that step
    QString m_lastLoginUser;           // who the run last logged in as: a replay logs in again as them
    QMap<int, QString> m_replayLogins; // the journal's logins by step, for a replay nobody logged in yet
    bool replaying() const { return !m_options.replayJournal.isEmpty(); }
    // How long the run may go: a replay goes past the journal's last step (its waits take
    // their time), up to three times the duration. The simulator lives as long.
    qint64 runLimitMs() const { return (replaying() ? 3 : 1) * m_options.durationS * 1000LL; }

    // soakschedule.cpp
    bool loadReplay(QString *error);
    // Whether step N may act now: replaying, it waits a while for the state it met.
    bool replayMetReady(qint64 now);
    // Logs in again, or out, where the journal's run was in, or out, and this one is not:
    // false when it has tried enough for this step (or cannot: nobody logged in yet).
    bool replayBringBack(bool logIn, qint64 now);
    void replayCannotReach(Met wanted, const QString &why);
    static const char *metName(Met met); // as the journal names it
    void runDueProbes();
    void startProbeTimer(QTimer &timer, int ms);
    // The probe's run, with the schedule step it came at, in the journal.
    void noteProbeRun(int probe);
    void reseed(std::mt19937 &rng, quint32 stream, quint32 n) const;
    void reseed(std::mt19937 &rng, quint32 stream, quint32 n, quint32 turn) const;
    bool startSimulator(const QString &demo, QString *error);
    QStringList simulatorArguments(const QString &demo, int port) const;
    void restartServer();
    int clockOffsetSeconds() const;
    void resetProfiles();
    void record(const QString &action);
    // An operator action of its own (also one run later, unjournalled, as an
    // export's button press): what opens next is not a touched item's.
    void forgetTouch();
    void sim(const QString &command);
    void step();
    void runDueUndos(qint64 now);
    void undoLater(int ms, const QString &command);
    void serverSpell(const QString &on, int ms, const QString &off, int lateMs);
    bool loggedOut() const;
    bool running() const;
    Met met() const;
    void act();
    bool actPlanted();
    // A write check's own check of a fault beside refusals and acknowledgements: its writes go
    // where the user may write, acknowledged under their numbers.
    bool plantedWriteCheck() const
    {
        return QStringList{QStringLiteral("wrong-value"), QStringLiteral("unsent"),
                           QStringLiteral("false-notice"), QStringLiteral("lost-in-blip"),
                           QStringLiteral("ended-untold")}
            .contains(m_options.writeFault);
    }
    // Whether the fault of this kind (a --plant or --write-fault kind) is put in.
    bool planted(QLatin1String kind) const
    {
        return !m_options.unplanted && (m_options.plant == kind || m_options.writeFault == kind);
    }
    // A run without its fault proves something only once its judgement met what it judges (the
    // window up at the log out, the pages judged after a re-login with other rights, ...):
    // noted here, and such a run that never did fails at its end.
    void notePlantMet(QLatin1String kind)
    {
        if (m_options.plant == kind || m_options.writeFault == kind)
            m_plantMet = true;
    }
    bool m_plantMet = false;
    // The kinds whose judgement notes when it met what it judges; the others show it in the
    // run's figures (plantchecks.sh reads them).
    bool plantNotesItsMeeting() const
    {
        static const QStringList kinds{
            QStringLiteral("outliving-notice"), QStringLiteral("outliving-notice:item"),
            QStringLiteral("rights-kept"),      QStringLiteral("alarms-stale"),
            QStringLiteral("wrong-shown"),      QStringLiteral("untold"),
            QStringLiteral("ended-untold")};
        return kinds.contains(m_options.plant) || kinds.contains(m_options.writeFault);
    }
    std::optional<QString> m_entriesAtStationUp; // the server's alarm entries first seen then
    // Whether a window the outliving judgement has in view shows this text.
    bool seenWindowShows(const QString &text) const;
    // The next modal window, a page item's warning, is held past the log out that follows it.
    bool m_modalOverLogOut = false;
    bool m_plantedActed = false;
    bool m_plantStationActed = false;
    bool downloading() const;

    // soakactions.cpp
    void pressTabButton();
    void reportsThenLeave();
    void leave(int how, bool inExport = false);
    void pageFlurry();
    void ackStorm();
    void login();
    // The login page filled in and its button pressed.
    void typeLogin(const QString &user, const QString &password, bool remember);
    void logOut();
    void announceLogOut();
    QList<ScadaPageData *> tabPages() const;
    void openPage();
    void openDialogPage();
    void showTab(int index);
    void touchItem();
    bool quietWrite();
    QSet<int> m_setValuePages; // tab pages seen with a "Set value" item
    QSet<int> m_setValueTried; // tab pages opened unread in the search for one
    bool m_writeOwed = false;  // a quiet write showed its page or item, and writes next
    // The untold check's own refusal: once the session's server names its writes, a quiet write
    // picks the locked setpoint on the shown page until the server refuses one, so the check
    // meets a refusal that must be told whatever the seed's picks.
    bool m_refusalOwed = false;
    void alarmPage(bool ack = false);
    void clickReport(const char *name);
    void reports(int kind = -1);
    void backStep();
    void zoomAndPan();
    ActiveAlarmsWidget *shownAlarmList() const;
    void alarmListTools();
    void alarmListExport(ActiveAlarmsWidget *alarms);
    void webTab();
    void pageCommand();
    void toolbarMenu();
    void windowCommand();

    // soakdialogs.cpp
    bool answerExitQuestion(QWidget *dialog);
    void handleModal(QWidget *modal, qint64 now);
    void answerMenu(QMenu *menu);
    void answerDialog(QWidget *dialog);

    // soakfaults.cpp
    void askForAnswers(int kinds);
    void answerFlood();
    void unansweredThenNext();
    void trendFault();
    void cutAnswerThenNext();
    void slowServer();
    void switchProjectUnderScreens();
    void sameQueryTwice();
    void logOutDuringWrite();
    void duringOutage();
    void silenceServer(int seconds);
    void reloadAndInterrupt();
    void interruptDownload();
    void fault();
    void exportUnderFault();
    // An unattended station: a slow login under a re-login, or a project that cannot be
    // loaded for a while; no operator acts until the station is back.
    struct Unattended
    {
        bool active = false;
        qint64 since = 0;
        QString what;
    } m_unattended;
    int m_unattendedJudged = 0;
    void leaveUnattended();
    bool checkUnattended(qint64 now);
    void quietSpell();
    void endQuietSpell();

    // soakexports.cpp
    void reportExport();
    static ExportCheck::Format exportFormatOf(const QString &button);
    QAbstractItemView *reportResultView(const QString &button) const;
    void armExport(const QString &button, QAbstractItemView *view);
    void exportFileChosen(const ArmedExport &armed, QFileDialog *dialog, const QString &path, bool left,
                          bool cancel);
    void noteLeaveDuringExports(const QString &action);
    static bool exportWindowShown();
    static QString dialogText(QWidget *dialog);
    void noteExportMessage(QWidget *modal);
    void checkExports(qint64 now);
    static bool fileHolds(const QString &path, const QByteArray &text);
    void judgeExport(const PendingExport &pending);

    // soakprobes.cpp
    void probe();
    static bool opensPopup(QWidget *w);
    QList<QWidget *> popupOpeners() const;
    void popupThenGo();
    int alarmProbeBetween(int lo, int hi);
    void alarmListProbe();
    int detachProbeBetween(int lo, int hi);
    void detachedChartProbe();
    static QList<PlotterWidget *> livePlots(QGraphicsScene *scene);
    void sortAndFilterAlarms(ActiveAlarmsWidget *alarms);
    void goUnderPopup(int go);
    void noteProbeEvent(qint64 now);
    void checkPopupProbe(qint64 now);
    void probeSim(const QString &command);

    // soakdownloadprobe.cpp
    static const char *const *downloadBreaks();
    QSet<int> loadedTagIds() const;
    QSet<int> loadedAlarmIds() const;
    QSet<int> loadedPageIds() const;
    bool startDownloadProbe();
    void noteDownloadDisturbance(const QString &action);
    void noteServedVersion(const QString &line);
    void noteDownloadGuiState(GuiStates state, const QString &text);
    static QByteArray fileBytes(const QString &path);
    static QStringList servedFiles(const QString &dir);
    void checkDownloadProbe(qint64 now);

    // soakchecks.cpp
    void armAskedTable();
    void noteServedDirForQuery();
    static QStringList tagNamesIn(const QString &dir, const QList<int> &ids);
    void checkAskedTable();
    static QString textsOf(const QList<int> &ids);
    void checkBackHistory(qint64 now);
    void monitor();
    void checkMemory(qint64 now);
    static double heapSlopeMbPerMin(const QList<QPair<qint64, qint64>> &floors);
    bool alarmsQuiet(qint64 now) const;
    void askAlarmsSeen(qint64 now);
    void noteAlarmsSeen(const QString &line);
    void noteAlarmStates(const QString &line);
    // The alarm sound against a server's list the alarm list matches.
    void judgeAlarmSound(const QStringList &serverEntries, int apartFromList);
    // Watched at every step: see judgeAlarmSound.
    void noteAlarmSoundSetting(qint64 now);
    void checkAlarmViews(qint64 now);
    QGraphicsScene *shownPageScene() const;
    void askTagValues(qint64 now);
    void noteTagValues(const QString &line);
    int m_wrongShownTag = -1;
    void plantWrongShown();
    QString shownPageRefresh() const;
    static bool lastedOver(bool differs, qint64 now, qint64 *since, qint64 limit);
    void checkUnansweredTags(const QHash<int, PageCheck::ServerTag> &tags, qint64 now);
    void checkCharts(qint64 now);

    // soakrights.cpp: the user's rights changed at a re-login under open screens.
    struct PendingGrant
    {
        QString user;
        QString command; // the simulator's grant
        qint64 dueAt = -1;
    } m_pendingGrant;
    qint64 m_rightsApartSince = -1;
    // When the last grant was issued and when a login was last answered: the operator looks at
    // the screens a few seconds after the re-login, so the judgement gets its time.
    qint64 m_grantIssuedAt = -1;
    qint64 m_loginAnsweredAt = -1;
    LoginGrants m_grantedFrom; // the rights in force when the last grant was issued
    bool rightsSettling(qint64 now) const;
    int m_rightsJudged = 0;
    int m_grantsUnderScreens = 0;
    QList<PageRecord> m_projectPages; // the page list of the project loaded last
    void grantUnderScreens();
    void issueDueGrant(qint64 now);
    void notePagesRead();
    void checkRights(qint64 now);
    void checkWriteAllowed(int tagId);

    // soakwrites.cpp
    WriteWatch writeWatch(qint64 now) const;
    void noteWriteSent(int tagId, qint64 number);
    void noteValueConfirmed(double value);
    [[noreturn]] void failUnsentValue(qint64 now);
    void noteWriteWarning(QWidget *modal);
    bool writeDisturbed(WriteWatch watch, qint64 since) const;
    void noteWriteLine(const QString &line);
    void noteWriteUnconfirmed(int tagId);
    static bool refusalNoticeShown(int tagId);
    void startBlip(qint64 now);
    void noteBlip(qint64 now);
    void checkWrites(qint64 now);
    void judgeTurnedAwayBlip(qint64 now);
    void leaveTurnedAwayBlip(const QString &reason);
    QString turnedAwayFigures() const;
    // A blip whose recovery the server turns away is sent and its login page not yet judged: no
    // other server command may come in between (no step, probe, dialog's fault or undo).
    bool turnedAwayBlipPending() const { return m_blip.turnedAway && m_blip.at >= 0 && !m_blip.endJudged; }
    bool clickWrite();

    // soakwindows.cpp
    static bool sessionFree(QWidget *window);
    static bool applicationNotice(QWidget *window);
    static bool newerClientOffer(const QWidget *window);
    static bool exitQuestion(const QWidget *window);
    bool applicationQuestion(QWidget *window) const;
    static bool heldByOpener(const SeenWindow &window);
    void noteWindows();
    void checkOutliving(qint64 now);
    void checkPopupOwner(qint64 now);
    QList<QPair<QObject *, QString>> busyIndicators() const;
    void checkBusy(qint64 now, qint64 dt);
    void checkOrphans(qint64 now);
    void checkWidgetsWhenLoggedOut(qint64 now);
    void checkHandlesWhenLoggedOut();
    static int entriesIn(const QString &folder);

    // soakrestart.cpp
    std::unique_ptr<RestartRun> m_restart;
    int m_restartsJudged = 0;
    void restartClient();
    void startRestartChild();
    void startClientChild(QProcess *child, const QString &home, QByteArray *pending, QByteArray *errors,
                          const std::function<bool(const QString &)> &onLine);
    void printRestartChildStack();
    void killRestartChild(const QString &when);
    void onRestartLine(const QString &line);
    void onRestartChildEnded(int code, QProcess::ExitStatus status);
    void judgeRestart();
    void judgeReopenedPage();
    QSet<int> unansweredTags() const;
    int m_reopenedPagesJudged = 0;
    void checkNoPasswordStored(const char *when);
    void checkRestart(qint64 now);

    // soakstation.cpp: a second client on the same server, from another station.
    struct SecondStation
    {
        std::unique_ptr<QProcess> child;
        QByteArray pending;
        QByteArray errors;
        QString user;
        QStringList said; // its last lines
        qint64 since = 0;
        int stayMs = 0;
        bool up = false;
        bool closeSent = false;
        ~SecondStation()
        {
            if (child) {
                child->disconnect();
                if (child->state() != QProcess::NotRunning) {
                    child->kill();
                    child->waitForFinished(5000);
                }
            }
        }
    };
    std::unique_ptr<SecondStation> m_station;
    int m_stationsJudged = 0;
    QString stationHome() const;
    void startStation();
    void launchStation();
    void onStationLine(const QString &line);
    void onStationEnded(int code, QProcess::ExitStatus status);
    void stationActs(int what = -1);
    void checkStation(qint64 now);
    void stationGivesWay();
    QString sessionSelector() const;

    // soakreport.cpp
    [[noreturn]] void fail(const QString &why);
    QString replayLines() const;
    void finish();
};
