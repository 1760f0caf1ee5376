#include "QorvexApi/slicing/workslicer.h"

#include <QPointer>

#include <ctime>

namespace vorn {
namespace core {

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
    m_running = true;
    for (;;) {
        m_rerun = false;
        const double start = threadCpuMs();
        const bool more = m_step();
        if (!self)
            return;
        TurnBudget::current().recordStep(threadCpuMs() - start, m_name);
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
    m_running = true;
    for (;;) {
        if (!budget.hasTime() && !oneStepDue) {
            post();
            break;
        }
        oneStepDue = false;
        m_rerun = false;
        const quint64 generation = m_generation;
        const double start = threadCpuMs();
        const bool more = m_step();
        // A step may end the work's owner, and this with it.
        if (!self)
            return;
        budget.recordStep(threadCpuMs() - start, m_name);
        // Work asked for again from inside the step goes on, even after a cancel.
        if ((!more || generation != m_generation) && !m_rerun)
            break;
    }
    m_running = false;
}

} // namespace core
} // namespace vorn
