/*
 * Watches a process from the inside while it is being exercised. The journal keeps the latest
 * actions, writes them to a file and renders them into a fixed byte buffer. The heartbeat stamps
 * the time from a timer on the GUI thread while its own thread measures how old that stamp has
 * grown; past the limit it writes the journal's buffer to standard error, has the GUI thread print
 * its stack on SIGUSR2 and ends the process with code 4. The memory watch samples heap and
 * resident size from another thread. The heartbeat must be constructed on the GUI thread, as it
 * takes its calling thread for the one to watch.
 */
#include "soakwatch.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include <malloc.h>

#ifdef SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Also bounds how far back actionAt() can find a step.
constexpr int JournalLength = 25;
// Stalls past this are counted and printed even where the limit is higher.
constexpr qint64 StallMs = 2000;

// The summary as plain bytes for signal handlers, rewritten after each step.
char s_raw[8192];
// Zero while s_raw is being rewritten, so a signal handler that interrupts the copy prints no
// summary rather than a half-written one.
std::atomic<size_t> s_rawLength{0};

pthread_t s_guiThread;
// Zero when there is no child to kill.
std::atomic<pid_t> s_child{0};

// Once the sanitizer reports, it ends the process; printing a stack then
// would wait on its locks.
bool sanitizerReporting()
{
#ifdef SOAK_ASAN
    return __asan_report_present() != 0;
#else
    return false;
#endif
}
// Time the GUI thread spent printing its own stack (symbolising it blocks
// on the symboliser): not the client's time.
std::atomic<long long> s_printingMs{0};
// The watcher skips its rounds while this is set, because s_printingMs grows only once the
// printing has ended.
std::atomic<bool> s_printing{false};

long long monotonicMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// Time the thread has run and time it has waited, runnable, for a CPU (ns).
struct SchedTimes
{
    long long running = 0;
    long long waiting = 0;
};

// Both figures are running totals, so callers subtract two readings. They stay zero where the file
// cannot be read, and then no waiting is taken off a hold.
SchedTimes schedTimes(pid_t tid)
{
    SchedTimes t;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", int(tid));
    if (FILE *f = std::fopen(path, "r")) {
        if (std::fscanf(f, "%lld %lld", &t.running, &t.waiting) != 2)
            t = SchedTimes();
        std::fclose(f);
    }
    return t;
}

void printOwnStack(int)
{
    // A signal sent to the process may land on any thread.
    if (!pthread_equal(pthread_self(), s_guiThread)) {
        // A stack trace shows only the thread that takes it, so the signal is passed on to the GUI
        // thread.
        pthread_kill(s_guiThread, SIGUSR2);
        return;
    }
    s_printing = true;
    const long long start = monotonicMs();
    static const char head[] = "\n--- GUI thread stack ---\n";
    ssize_t ignored = ::write(STDERR_FILENO, head, sizeof head - 1);
    (void)ignored;
#ifdef SOAK_ASAN
    __sanitizer_print_stack_trace();
#else
    void *frames[64];
    const int n = backtrace(frames, 64);
    // Writes straight to the descriptor without allocating: the interrupted thread may be inside
    // malloc and hold its lock.
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
#endif
    // Added before the flag is cleared, so a watcher that sees the printing over also sees the
    // time to take off.
    s_printingMs += monotonicMs() - start;
    s_printing = false;
}

} // namespace

void installStackPrinter()
{
#ifndef SOAK_ASAN
    // Its first call loads the unwinder, which a signal handler must not do.
    void *frame[1];
    backtrace(frame, 1);
#endif
    // Set before the handler is installed, since the handler reads it.
    s_guiThread = pthread_self();
    struct sigaction action = {};
    action.sa_handler = printOwnStack;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
}

SoakJournal &SoakJournal::instance()
{
    static SoakJournal journal;
    return journal;
}

// Empties an existing file. On failure it returns false, and the journal goes on in memory only.
bool SoakJournal::setFile(const QString &path)
{
    m_path = path;
    m_file = std::fopen(QFile::encodeName(path).constData(), "w");
    return m_file != nullptr;
}

// Makes two texts of one action: the file's line, such as "slot 3 met [drawn]: action" or "-
// action" for a negative slot, where met and drawn are dropped, and the numbered, timed line kept
// for the summary.
void SoakJournal::record(const QString &action, int slot, const char *met, const char *drawn)
{
    QString what = met ? QStringLiteral(" ") + QLatin1String(met) : QString();
    if (drawn)
        what += QStringLiteral(" [%1]").arg(QLatin1String(drawn));
    // The last two texts are filled in by one call, so a percent sign with a digit in the first is
    // not taken for the place of the second.
    const QString journalled = slot >= 0 ? QStringLiteral("slot %1%2: %3").arg(slot).arg(what, action)
                                         : QStringLiteral("- ") + action;
    if (slot >= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastSlotLine = journalled;
    }
    if (m_file) {
        std::fprintf(m_file, "%s\n", journalled.toUtf8().constData());
        // Flushed line by line, so the file is complete up to the last action even when the
        // process ends abruptly.
        std::fflush(m_file);
    }
    // The clock starts with the first action, which therefore stands at about 0.0 s.
    if (!m_clock.isValid())
        m_clock.start();
    const int step = ++m_step;
    const QString line = QStringLiteral("step %1 at %2 s: %3")
                             .arg(step)
                             .arg(m_clock.elapsed() / 1000.0, 0, 'f', 1)
                             .arg(action);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last.push_back(line);
        while (m_last.size() > JournalLength)
            m_last.pop_front();
    }
    // Called with the lock released: summary() takes m_mutex itself, and a std::mutex locked twice
    // by one thread deadlocks.
    prepareRaw();
}

// Goes to the file only: it takes no step number and does not show in the summary.
void SoakJournal::note(const QString &line)
{
    if (m_file) {
        std::fprintf(m_file, "%s\n", line.toUtf8().constData());
        std::fflush(m_file);
    }
}

QString SoakJournal::actionAt(int step) const
{
    // The " at " after the number keeps step 1 from matching step 12. A step that has dropped out
    // of the list, or is not yet recorded, gives an empty string.
    const QString head = QStringLiteral("step %1 at ").arg(step);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QString &line : m_last) {
        if (line.startsWith(head))
            return line;
    }
    return QString();
}

// Unlike lastAction(), this is left alone by actions recorded without a slot.
QString SoakJournal::lastSlotLine() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastSlotLine;
}

QString SoakJournal::lastAction() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last.empty() ? QString() : m_last.back();
}

// Takes m_mutex, so no caller may hold it.
QString SoakJournal::summary() const
{
    QStringList lines;
    lines << QStringLiteral("soak seed %1, step %2; replay with: %3")
                 .arg(m_seed)
                 .arg(m_step.load())
                 .arg(m_replay.isEmpty() ? QStringLiteral("soakrun --seed %1").arg(m_seed) : m_replay);
    lines << QStringLiteral("last actions:");
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QString &l : m_last)
        lines << QStringLiteral("  ") + l;
    return lines.join(QLatin1Char('\n'));
}

void SoakJournal::prepareRaw()
{
    const QByteArray text = summary().toUtf8() + '\n';
    // A longer text is cut to the buffer's size; no terminating zero is needed, as the length is
    // kept beside it.
    const size_t n = std::min(sizeof s_raw, size_t(text.size()));
    s_rawLength = 0;
    std::memcpy(s_raw, text.constData(), n);
    s_rawLength = n;
}

void SoakJournal::setChildPid(qint64 pid)
{
    s_child = pid_t(pid);
}

void SoakJournal::killChild()
{
    // The exchange hands the pid to one caller only and leaves zero behind. Zero must not reach
    // kill(), which would then signal the whole process group.
    if (const pid_t pid = s_child.exchange(0))
        ::kill(pid, SIGKILL);
}

// Uses only static buffers and plain write(), with no lock, Qt call or allocation, so it can still
// report when the GUI thread is stuck holding one of those locks.
void SoakJournal::writeSummaryRaw()
{
    killChild();
    static const char head[] = "\n=== soak run failed ===\n";
    ssize_t ignored = ::write(STDERR_FILENO, head, sizeof head - 1);
    ignored = ::write(STDERR_FILENO, s_raw, s_rawLength.load());
    (void)ignored;
}

GuiHeartbeat::GuiHeartbeat(int limitMs, int loadLimitMs, int warnMs, QObject *parent)
    : QObject(parent)
    , m_limitMs(limitMs)
    , m_loadLimitMs(loadLimitMs)
    , m_warnMs(warnMs)
{
    installStackPrinter();
    // The kernel's thread id, since /proc names threads by it and not by pthread_t.
    m_guiTid = pid_t(syscall(SYS_gettid));

    m_clock.start();
    // Shorter than the watcher's 100 ms round, so an event loop that turns freely shows a new
    // stamp nearly every round.
    m_stamp.setInterval(50);
    connect(&m_stamp, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.elapsed();
        // The plain time between two stamps, waiting for a CPU included, unlike the held times the
        // watcher works out.
        const qint64 gap = now - m_lastStamp.exchange(now);
        m_stepAtStamp = SoakJournal::instance().step();
        if (gap > m_longest.load())
            m_longest = gap;
    });
    m_stamp.start();
    // Started last, as the thread reads the fields set above.
    m_thread = std::thread([this] { watch(); });
}

GuiHeartbeat::~GuiHeartbeat()
{
    m_stop = true;
    m_thread.join();
}

void GuiHeartbeat::noteStep(double cpuMs, const char *name)
{
    std::lock_guard<std::mutex> lock(m_gapsMutex);
    // Both run on the GUI thread: the last stamp is the turn the step ended after,
    // the start of the hold it ended in.
    m_steps.push_back(NotedStep{cpuMs, name, m_lastStamp.load()});
    // The watcher takes them as each hold ends; a few seconds' worth is plenty.
    if (m_steps.size() > 256)
        m_steps.pop_front();
}

// Names the costliest step of the hold that began at the given stamp. With steps noted after 950,
// 1000 (12 ms), 1000 (40 ms) and 1050, a call for 1000 names the 40 ms one, drops the first three
// and keeps the last.
QString GuiHeartbeat::takeStepEndedIn(qint64 holdFrom)
{
    std::lock_guard<std::mutex> lock(m_gapsMutex);
    const NotedStep *longest = nullptr;
    for (const NotedStep &step : m_steps)
        if (step.after == holdFrom && (!longest || step.cpuMs > longest->cpuMs))
            longest = &step;
    // Built before the loop below, which may remove the entry that longest points to.
    const QString named = longest ? QStringLiteral("%1, %2 ms of CPU time")
                                        .arg(QLatin1String(longest->name))
                                        .arg(longest->cpuMs, 0, 'f', 1)
                                  : QString();
    // Later steps ended after a later turn: they belong to later holds.
    while (!m_steps.empty() && m_steps.front().after <= holdFrom)
        m_steps.pop_front();
    return named;
}

void GuiHeartbeat::watch()
{
    // A thread that waits for a CPU on a busy machine is not stuck: the time
    // it spent runnable but not running since its last stamp is left out.
    qint64 seenStamp = -1;
    qint64 warnedStamp = -1;
    // The printing total when the current stamp was first seen; the difference from it is the
    // printing within this hold.
    long long printedAtStamp = 0;
    // The figures of the hold in progress, brought up to date each round and judged once a new
    // stamp shows that it has ended.
    qint64 gapHeld = 0;
    qint64 gapFreeHeld = 0; // the part of the hold outside a load
    qint64 gapWall = 0;
    bool gapLoading = false;
    QString gapBefore;
    QString gapWithin;
    qint64 gapHeapStart = 0;
    qint64 gapHeapTop = 0;
    SchedTimes atStamp;
    while (!m_stop.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (s_printing.load() || sanitizerReporting())
            continue;
        const qint64 stamp = m_lastStamp.load();
        const SchedTimes now = schedTimes(m_guiTid);
        // The event loop has turned: the finished hold is listed and counted, then everything
        // starts again from the new stamp. In the first round the figures are still zero, so
        // nothing is reported.
        if (stamp != seenStamp) {
            // The longest step that ended in this hold, after the turn it began at.
            const QString stepIn = takeStepEndedIn(seenStamp);
            const QString heldBy = gapHeld > m_listMs ? stepIn : QString();
            if (gapHeld > m_listMs) {
                std::lock_guard<std::mutex> lock(m_gapsMutex);
                m_gaps.append(LongGap{gapHeld, gapWall, gapLoading, gapBefore, gapWithin, heldBy});
            }
            // Needs both a stall outside a load and a heap that rose by more than m_risingMb MiB
            // during it. A later one replaces a text not yet taken.
            if (gapFreeHeld > StallMs && gapHeapTop - gapHeapStart > qint64(m_risingMb) * 1024 * 1024) {
                std::lock_guard<std::mutex> lock(m_gapsMutex);
                m_risingStall = QStringLiteral("the GUI thread was held %1 ms (%2 ms in all) while the heap "
                                               "rose from %3 MiB to %4 MiB, after %5")
                                    .arg(gapHeld)
                                    .arg(gapWall)
                                    .arg(gapHeapStart / (1024 * 1024))
                                    .arg(gapHeapTop / (1024 * 1024))
                                    .arg(gapBefore);
            }
            if (gapFreeHeld > StallMs) {
                ++m_stalls;
                std::fprintf(
                    stderr,
                    "soak: stall: the GUI thread was held %lld ms (%lld ms in all) up to step %d%s%s\n",
                    static_cast<long long>(gapHeld), static_cast<long long>(gapWall),
                    SoakJournal::instance().step(), heldBy.isEmpty() ? "" : ", in a step of ",
                    qPrintable(heldBy));
            }
            gapHeld = gapFreeHeld = gapWall = 0;
            gapLoading = false;
            gapBefore.clear();
            gapWithin.clear();
            gapHeapStart = gapHeapTop = 0;
            seenStamp = stamp;
            atStamp = now;
            printedAtStamp = s_printingMs.load();
            continue;
        }
        const qint64 wall = m_clock.elapsed() - stamp;
        const qint64 waited = (now.waiting - atStamp.waiting) / 1000000;
        // A stamp 5000 ms old, with 1200 ms spent waiting for a CPU and 800 ms printing stacks,
        // counts as held for 3000 ms.
        const qint64 held = wall - waited - (s_printingMs.load() - printedAtStamp);
        const bool loading = m_loading.load();
        if (held > m_listMs) {
            // The step current at the last stamp came before the hold; the one after it is the
            // first recorded within it. Both are looked up while the hold lasts, before the
            // journal drops them.
            const int before = m_stepAtStamp.load();
            if (gapBefore.isEmpty())
                gapBefore = SoakJournal::instance().actionAt(before);
            if (gapWithin.isEmpty() && SoakJournal::instance().step() > before)
                gapWithin = SoakJournal::instance().actionAt(before + 1);
        }
        // The live heap through a stall, from its first half second on.
        if (held > m_listMs) {
            const qint64 heap = heapBytes();
            if (gapHeapStart == 0)
                gapHeapStart = heap;
            gapHeapTop = qMax(gapHeapTop, heap);
        }
        // Only the growth since the last round is added: from 900 to 1000 ms held adds 100. Growth
        // during a load is left out, yet gapHeld still moves on, so it is not added later. Held
        // time can shrink when waiting is booked late, hence the floor of zero.
        if (!loading)
            gapFreeHeld += qMax<qint64>(0, held - gapHeld);
        gapHeld = held;
        gapWall = wall;
        gapLoading = gapLoading || loading;
        std::atomic<qint64> &longest = loading ? m_longestLoadHeld : m_longestHeld;
        if (held > longest.load())
            longest = held;
        const int limit = loading ? m_loadLimitMs : m_limitMs;
        // A warning limit of zero or less turns this off.
        if (m_warnMs > 0 && held > m_warnMs && seenStamp != warnedStamp) {
            // Not yet a hang: where the time goes, once per gap.
            warnedStamp = seenStamp;
            std::fprintf(stderr, "\nsoak: slow: the GUI thread has not turned for %lld ms (step %d)\n",
                         static_cast<long long>(held), SoakJournal::instance().step());
            pthread_kill(s_guiThread, SIGUSR2);
        }
        if (held <= limit)
            continue;
        std::fprintf(stderr,
                     "\nsoak: the GUI thread has not turned for %lld ms (%lld ms of it waiting for a CPU, "
                     "%lld ms running; limit %d ms%s)\n",
                     static_cast<long long>(wall), static_cast<long long>(waited),
                     static_cast<long long>((now.running - atStamp.running) / 1000000), limit,
                     loading ? " while a project loads" : "");
        // Written before the stack is asked for, so the summary is out even if the printing gets
        // stuck.
        SoakJournal::writeSummaryRaw();
        // The GUI thread prints where it is stuck; give it a moment.
        pthread_kill(s_guiThread, SIGUSR2);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // _exit() does not flush stdio buffers.
        std::fflush(stderr);
        ::_exit(4);
    }
}

QList<GuiHeartbeat::LongGap> GuiHeartbeat::longGaps() const
{
    std::lock_guard<std::mutex> lock(m_gapsMutex);
    return m_gaps;
}

// Empties the text as it hands it over, so a stall is reported once.
QString GuiHeartbeat::takeRisingStall()
{
    std::lock_guard<std::mutex> lock(m_gapsMutex);
    return std::exchange(m_risingStall, QString());
}

MemoryWatch::MemoryWatch()
{
    m_start = monotonicMs();
    // The peaks start from a real reading, taken before the thread that updates them exists.
    m_rss = m_peak = m_peakSince = residentBytes();
    m_thread = std::thread([this] { watch(); });
}

MemoryWatch::~MemoryWatch()
{
    m_stop = true;
    m_thread.join();
}

qint64 MemoryWatch::sinceStart() const
{
    return monotonicMs() - m_start;
}

void MemoryWatch::markDisturbed()
{
    const qint64 until = sinceStart() + SettleMs;
    qint64 was = m_disturbedUntil.load();
    // Only ever moves the deadline later. A failed exchange reloads was, and the loop ends once
    // another thread has set a deadline at least as late.
    while (was < until && !m_disturbedUntil.compare_exchange_weak(was, until)) {
    }
}

QList<MemoryWatch::Span> MemoryWatch::spans() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spans;
}

void MemoryWatch::watch()
{
    qint64 spanEnd = FloorSpanMs;
    Span span;
    int samples = 0;
    for (int i = 0; !m_stop.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const qint64 rss = residentBytes();
        m_rss = rss;
        if (rss > m_peak.load())
            m_peak = rss;
        if (rss > m_peakSince.load())
            m_peakSince = rss;
        // Resident size is read every round, the heap every fifth, about twice a second.
        if (i % 5 != 0)
            continue;
        const qint64 heap = heapBytes();
        const qint64 now = sinceStart();
        // The first sample sets the least outright, as the zero of a fresh span would otherwise
        // win.
        span.least = samples++ == 0 ? heap : qMin(span.least, heap);
        span.most = qMax(span.most, heap);
        // The floor counts only samples taken after the settling time of the last disturbance.
        if (now >= m_disturbedUntil.load()) {
            span.floor = span.undisturbed == 0 ? heap : qMin(span.floor, heap);
            ++span.undisturbed;
        }
        if (now >= spanEnd) {
            span.endMs = now;
            // Too few undisturbed samples to trust a floor; -1 marks the span as having none.
            if (span.undisturbed < FloorSamples)
                span.floor = -1;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_spans.append(span);
            }
            span = Span();
            samples = 0;
            // Steps on from the planned end, not from now, so late rounds do not add up to a
            // drift.
            spanEnd += FloorSpanMs;
        }
    }
}

qint64 heapBytes()
{
#ifdef SOAK_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps on their own are counted in hblkhd, not in uordblks, so both
    // are needed.
    return qint64(info.uordblks + info.hblkhd);
#endif
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    // The second field is the resident size in pages. Zero is returned where the file cannot be
    // read.
    return fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

int sanitizerQuarantineMb()
{
#ifdef SOAK_ASAN
    // 256 MiB unless ASAN_OPTIONS sets it.
    static const QRegularExpression option(QStringLiteral("quarantine_size_mb=(\\d+)"));
    const QRegularExpressionMatch match = option.match(qEnvironmentVariable("ASAN_OPTIONS"));
    return match.hasMatch() ? match.captured(1).toInt() : 256;
#else
    // Without the sanitizer no freed memory is held in quarantine.
    return 0;
#endif
}
