#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace vorn {
namespace core {

// The time one turn of a thread's event loop may spend on long work. All the
// sliced work of a turn shares it: once it is spent, what is left of each
// piece of work waits behind the events posted meanwhile, so input, painting
// and timers go on however much there is to do. A turn begins with the first
// step of sliced work and ends when control is back in the event loop.
class TurnBudget
{
public:
    static constexpr int DefaultBudgetMs = 8;
    // A step at least this long is written to the debug log.
    static constexpr double LongStepLogMs = 50;

    // The budget of the calling thread.
    static TurnBudget &current();

    // True while the current turn has time left; begins a turn when none runs.
    bool hasTime();
    // Turns ended on this thread so far.
    quint64 turnsEnded() const { return m_turnsEnded; }

    // 0 makes every turn take a single step: what tests count passes by.
    void setBudgetMs(int ms) { m_budgetMs = ms; }
    int budgetMs() const { return m_budgetMs; }

    // The longest single step of sliced work on this thread, in thread CPU
    // time to within a millisecond (a busy machine does not lengthen a long
    // step), and whose it was: no
    // slicing can cut a step, so this is what holds the thread longest. A
    // step taken inside another counts as its own, not as the outer one's.
    struct LongestStep
    {
        double cpuMs = 0;
        const char *name = "";
    };
    LongestStep longestStep() const { return m_longest; }
    void resetLongestStep() { m_longest = LongestStep(); }
    void recordStep(double cpuMs, const char *name);
    // Called as each step of at least fromMs ends, with its time and name: a
    // watcher learns which step held the thread, and when, not only that one
    // did. It must not start sliced work or run the event loop.
    void setLongStepHandler(double fromMs, std::function<void(double cpuMs, const char *name)> handler)
    {
        m_longStepFromMs = fromMs;
        m_longStepHandler = std::move(handler);
    }

    // A step must never run the event loop: whatever the loop then runs
    // (other work's steps, a teardown of the step's own owner, painting) would
    // count as that step and hold the thread as long as the loop lasts. Each
    // event-loop pass that runs while a step is under way is counted here with
    // the innermost step's name, and the handler, when set, is called from
    // inside that pass (where its stack shows who started the loop).
    struct LoopInStep
    {
        quint64 count = 0;
        const char *name = "";
    };
    LoopInStep loopInStep() const { return m_loopInStep; }
    void setLoopInStepHandler(std::function<void(const char *name)> handler)
    {
        m_loopInStepHandler = std::move(handler);
    }

    // A step of sliced work is under way on this thread.
    bool inStep() const { return !m_openSteps.empty(); }
    // Runs the call now or, inside a step, once the step is over (from the
    // event loop; dropped when the context is gone by then): for jobs that
    // run long or let the event loop in, started by what a step handles.
    static void outsideSteps(QObject *context, std::function<void()> call);

    // Brackets a step, for the slicer: inner steps' time is kept apart from
    // the outer step's, and a pass of the event loop inside it is seen.
    void enterStep(const char *name);
    // Returns the thread CPU time the steps inside this one took.
    double leaveStep(double totalCpuMs);

private:
    TurnBudget();
    void endTurn();
    void postPassMark();
    void passMarked();

    struct OpenStep
    {
        const char *name;
        double innerCpuMs;
    };

    std::unique_ptr<QObject> m_poster; // lives on the thread; takes the turn's end
    QElapsedTimer m_clock;
    bool m_inTurn = false;
    bool m_markPosted = false;
    bool m_markEndsTurn = false; // the posted mark was posted by the turn's start
    int m_budgetMs = DefaultBudgetMs;
    quint64 m_turnsEnded = 0;
    LongestStep m_longest;
    LoopInStep m_loopInStep;
    std::vector<OpenStep> m_openSteps;
    std::function<void(const char *)> m_loopInStepHandler;
    double m_longStepFromMs = 0;
    std::function<void(double, const char *)> m_longStepHandler;
};

// Runs one long piece of work in slices within the thread's turn budget.
// The work is given as a step: it does one small piece and says whether
// anything is left. Steps run in order, each once; a slice that runs out of
// time posts the rest, which at its turn takes at least one step, so the
// work always goes on.
class WorkSlicer : public QObject
{
    Q_OBJECT
public:
    // Does one small piece of the work; false when nothing is left.
    using Step = std::function<bool()>;

    // `name` (a literal) names the work in the longest-step record.
    WorkSlicer(const char *name, Step step, QObject *parent = nullptr);
    ~WorkSlicer() override;

    // Takes steps now while the turn has time and posts the rest. Nothing
    // now when the rest is posted already: the work keeps its place. Asked
    // from inside a step, the slice goes on after it.
    void run();
    // As run(), but the first steps wait behind the events posted so far and
    // one whole pass of the event loop: for work started from a timer, which
    // fires in a pass with other timers and what those post.
    void runAfterPass();
    // Drops what is left (a step under way finishes).
    void cancel();
    // Takes every step left now, whatever the budget: for whoever needs
    // the result at once (asked from inside a step, the slice goes on).
    void finish();
    // The rest of the work is posted.
    bool isPending() const { return m_pending; }
    // Asked from a step: the work takes no more steps in this turn, whatever
    // time it has left (work whose results cost the turn more after it, such
    // as painting what it changed).
    void endTurn();
    // Asked from a step: as endTurn(), and the next turn waits behind one
    // whole pass of the event loop, so that what this turn's results cost in
    // the pass after it (the paint of what it changed) holds the thread
    // alone, not together with the work's next turn.
    void endTurnAndPass();

    // Thread CPU time in ms, as steps are timed.
    static double threadCpuMs();

private:
    // Tells a running slice whether its step deleted this slicer (with its
    // owner): a guarded pointer would cost atomic counts on every slice, and
    // a connection takes one slice per read.
    class Liveness;
    void slice(bool continued);
    // Posts the rest; with a pass to wait, a posted call posts it again.
    void post(bool afterPass);

    const char *m_name;
    Step m_step;
    bool m_pending = false;
    bool m_running = false;
    bool m_rerun = false;           // run() asked from inside a step
    bool m_turnDone = false;        // endTurn() asked from inside a step
    bool m_passDue = false;         // endTurnAndPass() asked from inside a step
    quint64 m_generation = 0;       // a cancel leaves the posted rest stale
    Liveness *m_liveness = nullptr; // the innermost slice under way
};

} // namespace core
} // namespace vorn
