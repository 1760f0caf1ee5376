#include "QorvexApi/slicing/workslicer.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

namespace vorn {
namespace core {

namespace {

// Times the steps of one slice for the longest-step record. The thread's CPU
// clock is always a real system call (the kernel must account the thread's
// time first), too dear to read around every received frame; the monotonic
// clock is read in user space. A step's CPU time is at most its wall time, so
// a short step is recorded by the wall clock, and only a step that ran long
// reads the CPU clock: what the thread spent since a base read at most a
// millisecond before the step began. The base is the thread's, read again
// only once it is that old, so steps coming one after another read the CPU
// clock about once a millisecond, not once a slice; a long step's figure
// holds at most that millisecond of what came before it. Steps taken inside
// the step are its own record, not this one's.
class StepClock
{
public:
    explicit StepClock(const char *name)
        : m_name(name)
    {}
    void start()
    {
        TurnBudget::current().enterStep(m_name);
        m_start = std::chrono::steady_clock::now();
        CpuBase &base = threadBase();
        if (!base.read || m_start - base.at > kExact) {
            base.cpuMs = WorkSlicer::threadCpuMs();
            base.at = m_start;
            base.read = true;
        }
        m_cpuBase = base.cpuMs;
    }
    // Ends the step and records it; safe when the step ended the slicer.
    void stop()
    {
        const auto end = std::chrono::steady_clock::now();
        const double wall = std::chrono::duration<double, std::milli>(end - m_start).count();
        double total = wall;
        if (wall >= kExactFromMs) {
            const double cpu = WorkSlicer::threadCpuMs();
            total = std::min(wall, cpu - m_cpuBase);
            CpuBase &base = threadBase();
            base.cpuMs = cpu;
            base.at = end;
        }
        TurnBudget &budget = TurnBudget::current();
        const double inner = budget.leaveStep(total);
        budget.recordStep(std::max(0.0, total - inner), m_name);
    }

private:
    struct CpuBase
    {
        bool read = false;
        double cpuMs = 0;
        std::chrono::steady_clock::time_point at;
    };
    static CpuBase &threadBase()
    {
        static thread_local CpuBase base;
        return base;
    }
    static constexpr double kExactFromMs = 1.0;
    static constexpr std::chrono::milliseconds kExact{1};
    const char *m_name;
    double m_cpuBase = 0;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace

TurnBudget::TurnBudget()
    : m_poster(new QObject)
{}

TurnBudget &TurnBudget::current()
{
    static thread_local TurnBudget budget;
    return budget;
}

bool TurnBudget::hasTime()
{
    if (!m_inTurn) {
        m_inTurn = true;
        m_clock.start();
        // The turn is over once control is back in the event loop, where a
        // call posted now runs. A mark posted before may run within this
        // pass, behind the event that began the turn: then the turn's end is
        // a call of its own.
        if (m_markPosted) {
            QMetaObject::invokeMethod(
                m_poster.get(), [this] { endTurn(); }, Qt::QueuedConnection);
        } else {
            postPassMark();
            m_markEndsTurn = true;
        }
        return true;
    }
    return m_clock.elapsed() < m_budgetMs;
}

void TurnBudget::endTurn()
{
    m_inTurn = false;
    ++m_turnsEnded;
}

void TurnBudget::postPassMark()
{
    // One posted call at a time serves both the turn's end and the check for
    // an event loop inside a step: a call posted per received frame is dear.
    if (m_markPosted)
        return;
    m_markPosted = true;
    QMetaObject::invokeMethod(
        m_poster.get(), [this] { passMarked(); }, Qt::QueuedConnection);
}

void TurnBudget::passMarked()
{
    m_markPosted = false;
    if (std::exchange(m_markEndsTurn, false))
        endTurn();
    // It runs at the next pass of the event loop, which is inside a step
    // only when that step runs a loop of its own.
    if (m_openSteps.empty())
        return;
    const char *name = m_openSteps.back().name;
    ++m_loopInStep.count;
    m_loopInStep.name = name;
    qWarning("The event loop ran inside a step of sliced work: %s", name);
    if (m_loopInStepHandler)
        m_loopInStepHandler(name);
}

void TurnBudget::outsideSteps(QObject *context, std::function<void()> call)
{
    if (!current().inStep()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
}

void TurnBudget::enterStep(const char *name)
{
    m_openSteps.push_back(OpenStep{name, 0});
    postPassMark();
}

double TurnBudget::leaveStep(double totalCpuMs)
{
    if (m_openSteps.empty())
        return 0;
    const double inner = m_openSteps.back().innerCpuMs;
    m_openSteps.pop_back();
    if (!m_openSteps.empty())
        m_openSteps.back().innerCpuMs += totalCpuMs;
    return inner;
}

void TurnBudget::recordStep(double cpuMs, const char *name)
{
    // Named in the debug log: what held the thread is found from a plain run.
    if (cpuMs >= LongStepLogMs)
        qDebug("Long step of sliced work: %s, %.1f ms", name, cpuMs);
    if (cpuMs > m_longest.cpuMs)
        m_longest = LongestStep{cpuMs, name};
    if (m_longStepHandler && cpuMs >= m_longStepFromMs)
        m_longStepHandler(cpuMs, name);
}

class WorkSlicer::Liveness
{
public:
    explicit Liveness(WorkSlicer *slicer)
        : m_slicer(slicer)
        , m_outer(slicer->m_liveness)
    {
        slicer->m_liveness = this;
    }
    ~Liveness()
    {
        if (m_alive)
            m_slicer->m_liveness = m_outer;
    }
    Liveness(const Liveness &) = delete;
    Liveness &operator=(const Liveness &) = delete;

    bool alive() const { return m_alive; }
    // The slicer goes: this and every slice outside it learn it.
    void slicerDeleted()
    {
        for (Liveness *l = this; l; l = l->m_outer)
            l->m_alive = false;
    }

private:
    WorkSlicer *m_slicer;
    Liveness *m_outer;
    bool m_alive = true;
};

WorkSlicer::WorkSlicer(const char *name, Step step, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_step(std::move(step))
{}

WorkSlicer::~WorkSlicer()
{
    if (m_liveness)
        m_liveness->slicerDeleted();
}

double WorkSlicer::threadCpuMs()
{
    timespec t;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0)
        return 0;
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void WorkSlicer::run()
{
    if (m_running) {
        // Asked from inside a step (new work came): the slice goes on.
        m_rerun = true;
        return;
    }
    if (m_pending)
        return;
    slice(false);
}

void WorkSlicer::runAfterPass()
{
    if (m_running) {
        m_rerun = true;
        return;
    }
    if (m_pending)
        return;
    post(true);
}

void WorkSlicer::cancel()
{
    ++m_generation;
    m_pending = false;
}

void WorkSlicer::finish()
{
    // Asked from inside a step, the slice under way goes on as it would.
    if (m_running)
        return;
    cancel();
    const Liveness self(this);
    StepClock clock(m_name);
    m_running = true;
    m_turnDone = false;
    m_passDue = false;
    for (;;) {
        m_rerun = false;
        clock.start();
        const bool more = m_step();
        clock.stop();
        if (!self.alive())
            return;
        if (!more && !m_rerun)
            break;
    }
    m_running = false;
}

void WorkSlicer::endTurn()
{
    m_turnDone = true;
}

void WorkSlicer::endTurnAndPass()
{
    m_turnDone = true;
    m_passDue = true;
}

void WorkSlicer::post(bool afterPass)
{
    m_pending = true;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, afterPass] {
            if (generation != m_generation)
                return;
            // Events posted during a pass run in the next one: the rest
            // posted from here runs behind everything the pass held.
            if (afterPass) {
                post(false);
                return;
            }
            m_pending = false;
            slice(true);
        },
        Qt::QueuedConnection);
}

void WorkSlicer::slice(bool continued)
{
    TurnBudget &budget = TurnBudget::current();
    // A posted rest takes at least one step, so the work goes on even
    // when other work spends every turn's time first.
    bool oneStepDue = continued;
    const Liveness self(this);
    StepClock clock(m_name);
    m_running = true;
    m_turnDone = false;
    m_passDue = false;
    for (;;) {
        const bool turnDone = std::exchange(m_turnDone, false);
        const bool passDue = std::exchange(m_passDue, false);
        if ((turnDone || !budget.hasTime()) && !oneStepDue) {
            post(passDue);
            break;
        }
        oneStepDue = false;
        m_rerun = false;
        const quint64 generation = m_generation;
        clock.start();
        const bool more = m_step();
        clock.stop();
        // A step may end the work's owner, and this with it.
        if (!self.alive())
            return;
        // Work asked for again from inside the step goes on, even after a cancel.
        if ((!more || generation != m_generation) && !m_rerun)
            break;
    }
    m_running = false;
}

} // namespace core
} // namespace vorn
