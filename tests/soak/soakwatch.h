#pragma once

// SOAK_ASAN: built with AddressSanitizer (clang or gcc).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#endif

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

// What a soak run has done lately: the seed, the step and the last actions,
// kept where a crash handler, a sanitizer's death callback and the hang
// watchdog can print it.
class SoakJournal
{
public:
    static SoakJournal &instance();

    void setSeed(quint32 seed) { m_seed = seed; }
    quint32 seed() const { return m_seed; }
    // What a failure prints to replay the run (its seed and length).
    void setReplay(const QString &command) { m_replay = command; }
    // Every action goes to this file too, a line each: "slot N MET [DRAWN]:
    // ACTION" for the schedule's step N (MET: the state the step met, DRAWN:
    // what it drew, where the action met a state that leaves it a choice),
    // "- ACTION" for the rest (dialogs, probes, timed undos).
    bool setFile(const QString &path);
    int step() const { return m_step.load(); }
    // Records one action (GUI thread); slot: the schedule's step, or -1.
    void record(const QString &action, int slot = -1, const char *met = nullptr, const char *drawn = nullptr);
    // A line for the journal's file alone (what a replay needs beside the actions).
    void note(const QString &line);
    // Seed, step and last actions, one line each.
    QString summary() const;
    // Writes the summary prepared after the last record(); safe in a signal
    // handler.
    static void writeSummaryRaw();
    // The simulator, ended with the run however it ends.
    static void setChildPid(qint64 pid);
    static void killChild();
    // The last action recorded (any thread).
    QString lastAction() const;
    // The action recorded as step N, while it is among the last ones (any thread).
    QString actionAt(int step) const;
    // The journal's line of the last schedule step ("slot N MET [DRAWN]: ACTION"), and the
    // journal's file.
    QString lastSlotLine() const;
    QString filePath() const { return m_path; }

private:
    void prepareRaw();

    quint32 m_seed = 0;
    QString m_replay;
    FILE *m_file = nullptr;
    QString m_path;
    QString m_lastSlotLine;
    std::atomic<int> m_step{0};
    QElapsedTimer m_clock;
    mutable std::mutex m_mutex;
    std::deque<QString> m_last;
};

// SIGUSR2, sent to the process or to the thread that calls this, prints this
// thread's stack to standard error: the GUI thread's, of the run or of a
// restarted client the run finds stuck.
void installStackPrinter();

// Fails the run when the GUI thread stops turning: a timer on the GUI thread
// stamps the time, a thread of its own checks the stamp every 100 ms.
class GuiHeartbeat : public QObject
{
    Q_OBJECT
public:
    // Past warnMs (0: never) the GUI thread's stack is printed once per gap;
    // past limitMs the run fails.
    // loadLimitMs applies instead of limitMs while a project loads (its
    // pages and tabs are built on the GUI thread).
    GuiHeartbeat(int limitMs, int loadLimitMs, int warnMs, QObject *parent = nullptr);

    void setLoading(bool on) { m_loading = on; }
    ~GuiHeartbeat() override;

    // Longest time between two stamps so far, in ms.
    qint64 longestGapMs() const { return m_longest.load(); }
    // The same less the time the GUI thread waited for a CPU, as the limit
    // counts it.
    qint64 longestHeldMs() const { return m_longestHeld.load(); }
    // Stalls over 2 s outside project loads (each printed as it ends).
    int stalls() const { return m_stalls.load(); }
    // The longest while a project loaded.
    qint64 longestLoadHeldMs() const { return m_longestLoadHeld.load(); }
    // Every gap over listMs (not waiting for a CPU), in turn, each with the
    // action recorded last before it began and the first recorded in it.
    struct LongGap
    {
        qint64 heldMs = 0;
        qint64 wallMs = 0;
        bool loading = false;
        QString before;
        QString within;
        QString step; // the longest step of sliced work of 20 ms or more that ended in it
    };
    // A step of sliced work of 20 ms or more as it ends (GUI thread), kept with the
    // turn it ended after: a hold names the longest step that ended in it.
    void noteStep(double cpuMs, const char *name);
    void setListMs(int ms) { m_listMs = ms; }
    QList<LongGap> longGaps() const;
    // A stall over 2 s (outside a load) in which resident memory rose more
    // than risingMb: its description, once, else empty.
    void setRisingMb(int mb) { m_risingMb = mb; }
    QString takeRisingStall();

private:
    void watch();
    // The longest step noted in the hold that began at the turn holdFrom, as the
    // hold's report names it (empty when none); the steps of that hold and
    // earlier are dropped.
    QString takeStepEndedIn(qint64 holdFrom);

    int m_limitMs;
    int m_loadLimitMs;
    std::atomic<bool> m_loading{false};
    std::atomic<qint64> m_longestLoadHeld{0};
    std::atomic<int> m_stalls{0};
    int m_warnMs;
    QTimer m_stamp;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_lastStamp{0};
    std::atomic<int> m_stepAtStamp{0}; // the journal's step when the GUI thread last turned
    std::atomic<qint64> m_longest{0};
    std::atomic<qint64> m_longestHeld{0};
    int m_guiTid = 0;
    std::atomic<bool> m_stop{false};
    int m_listMs = 500;
    int m_risingMb = 100;
    QString m_risingStall;
    mutable std::mutex m_gapsMutex;
    QList<LongGap> m_gaps;
    struct NotedStep
    {
        double cpuMs;
        const char *name;
        qint64 after; // the stamp of the GUI thread's last turn before it ended
    };
    std::deque<NotedStep> m_steps;
    std::thread m_thread;
};

// Resident memory and the live heap, sampled by a thread of its own every
// 100 ms: a GUI thread held up does not hide a peak. The heap is what the
// program holds allocated (the sanitizer's count, without its quarantine of
// freed memory; else the C library's), sampled every half second: each half
// minute's floor, taken from the samples no load or held alarm list
// disturbed, least and most, for a run's figures.
class MemoryWatch
{
public:
    static constexpr qint64 FloorSpanMs = 30000;
    // A half minute's floor needs this many undisturbed samples (of 60).
    static constexpr int FloorSamples = 10;
    // What disturbs the heap (a load, a held list) settles this long after it ends.
    static constexpr qint64 SettleMs = 5000;
    MemoryWatch();
    ~MemoryWatch();
    qint64 residentNow() const { return m_rss.load(); }
    // The highest resident memory since the last call (and the call's reset).
    qint64 takePeakResident() { return m_peakSince.exchange(m_rss.load()); }
    qint64 peakResident() const { return m_peak.load(); }
    // One half minute of heap samples.
    struct Span
    {
        qint64 endMs = 0;  // since start
        qint64 floor = -1; // the least undisturbed sample, -1 with fewer than FloorSamples of them
        qint64 least = 0;  // the least of all samples
        qint64 most = 0;
        int undisturbed = 0;
    };
    QList<Span> spans() const;
    // The heap now holds what is no leak (a load, a held alarm list): samples until
    // SettleMs from now are left out.
    void markDisturbed();

private:
    void watch();
    qint64 sinceStart() const;

    std::atomic<qint64> m_rss{0};
    std::atomic<qint64> m_peak{0};
    std::atomic<qint64> m_peakSince{0};
    mutable std::mutex m_mutex;
    QList<Span> m_spans;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_disturbedUntil{0};
    long long m_start = 0;
    std::thread m_thread;
};

// The bytes the program holds allocated now.
qint64 heapBytes();
// What Qt's pixmap cache holds: part of the heap, but bounded by the cache's
// limit and let go on the cache's own clock, so no leak.
qint64 pixmapCacheBytes();

// Resident memory of this process in bytes (0 where /proc is missing).
qint64 residentBytes();
// What the sanitizer keeps of freed memory before reusing it (MiB): resident memory
// holds that much on top of what the client holds. 0 without the sanitizer.
int sanitizerQuarantineMb();
