#include "QorvexApi/slicing/workslicer.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace vorn {
namespace core {

namespace {

// Times the steps of one slice for the longest-step record. The thread's CPU
// clock is a system call (about 2 us here), too dear to read around every
// received frame; the monotonic clock is not. A step's CPU time is at most its
// wall time, so a short step is recorded by the wall clock, and only a step
// that ran long reads the CPU clock: what the thread spent since the last read,
// an upper bound that holds at most the short steps before it.
class StepClock
{
public:
    StepClock()
        : m_cpuBase(WorkSlicer::threadCpuMs())
    {}
    void start() { m_start = std::chrono::steady_clock::now(); }
    double stepMs()
    {
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
        if (wall < kExactFromMs)
            return wall;
        const double cpu = WorkSlicer::threadCpuMs();
        const double spent = cpu - m_cpuBase;
        m_cpuBase = cpu;
        return std::min(wall, spent);
    }

private:
    static constexpr double kExactFromMs = 1.0;
    double m_cpuBase;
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
        // Runs once control is back in the event loop, behind the events
        // already posted: the turn is over then.
        QMetaObject::invokeMethod(
            m_poster.get(), [this] { endTurn(); }, Qt::QueuedConnection);
        return true;
    }
    return m_clock.elapsed() < m_budgetMs;
}

void TurnBudget::endTurn()
{
    m_inTurn = false;
    ++m_turnsEnded;
}

void TurnBudget::recordStep(double cpuMs, const char *name)
{
    // Named in the debug log: what held the thread is found from a plain run.
    if (cpuMs >= LongStepLogMs)
        qDebug("Long step of sliced work: %s, %.1f ms", name, cpuMs);
    if (cpuMs > m_longest.cpuMs)
        m_longest = LongestStep{cpuMs, name};
}

WorkSlicer::WorkSlicer(const char *name, Step step, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_step(std::move(step))
{}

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
    const QPointer<WorkSlicer> self(this);
    StepClock clock;
    m_running = true;
    for (;;) {
        m_rerun = false;
        clock.start();
        const bool more = m_step();
        if (!self)
            return;
        TurnBudget::current().recordStep(clock.stepMs(), m_name);
        if (!more && !m_rerun)
            break;
    }
    m_running = false;
}

void WorkSlicer::post()
{
    m_pending = true;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation != m_generation)
                return;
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
    const QPointer<WorkSlicer> self(this);
    StepClock clock;
    m_running = true;
    for (;;) {
        if (!budget.hasTime() && !oneStepDue) {
            post();
            break;
        }
        oneStepDue = false;
        m_rerun = false;
        const quint64 generation = m_generation;
        clock.start();
        const bool more = m_step();
        // A step may end the work's owner, and this with it.
        if (!self)
            return;
        budget.recordStep(clock.stepMs(), m_name);
        // Work asked for again from inside the step goes on, even after a cancel.
        if ((!more || generation != m_generation) && !m_rerun)
            break;
    }
    m_running = false;
}

} // namespace core
} // namespace vorn
