#include "QorvexApi/slicing/workslicer.h"
#include "support/onestepperturn.h"

#include <QPointer>
#include <QtTest>

#include <cstring>

using vorn::core::TurnBudget;
using vorn::core::WorkSlicer;

namespace {

// Work of `count` numbered pieces; each step records the next one.
struct Pieces
{
    explicit Pieces(int count)
        : count(count)
    {}
    bool step()
    {
        done << next++;
        return next < count;
    }
    int count;
    int next = 0;
    QList<int> done;
};

// Spends this much of the thread's CPU time, whatever the machine's load.
void burnCpu(double ms)
{
    const double start = WorkSlicer::threadCpuMs();
    while (WorkSlicer::threadCpuMs() - start < ms) {
    }
}

QList<int> numbers(int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list << i;
    return list;
}

} // namespace

class TstWorkSlicer : public QObject
{
    Q_OBJECT

private slots:
    void postedEventsRunBetweenSlices();
    void workSharesTheTurnAndAlwaysGoesOn();
    void stepEndsItsTurn();
    void nextStepsWaitAWholePass_data();
    void nextStepsWaitAWholePass();
    void cancelFinishAndRestart_data();
    void cancelFinishAndRestart();
    void stepMayEndItsSlicer_data();
    void stepMayEndItsSlicer();
    void longestStepIsRecordedWithItsName();
    void eachStepIsMeasuredAlone();
    void eventLoopInsideAStepIsSeen();
    void turnEndsAtTheNextPass();
};

void TstWorkSlicer::postedEventsRunBetweenSlices()
{
    const OneStepPerTurn oneStep;
    Pieces work(50);
    WorkSlicer slicer("pieces", [&] { return work.step(); });
    int doneWhenProbeRan = -1;
    QObject probe;
    // Work waiting in the event loop, as a paint's or a timer's would.
    QMetaObject::invokeMethod(
        &probe, [&] { doneWhenProbeRan = work.done.size(); }, Qt::QueuedConnection);
    slicer.run();
    QCOMPARE(work.done.size(), 1);
    QVERIFY(slicer.isPending());
    // A second run while the rest is posted takes nothing out of turn.
    slicer.run();
    QCOMPARE(work.done.size(), 1);
    QTRY_VERIFY(!slicer.isPending());
    QCOMPARE(doneWhenProbeRan, 1);
    // Every piece once, in order: the same as doing it all at once.
    QCOMPARE(work.done, numbers(50));
}

void TstWorkSlicer::workSharesTheTurnAndAlwaysGoesOn()
{
    const OneStepPerTurn oneStep;
    Pieces first(5);
    Pieces second(5);
    WorkSlicer a("first", [&] { return first.step(); });
    WorkSlicer b("second", [&] { return second.step(); });
    a.run();
    // The turn's time went to the first: the second waits for the next turn
    b.run();
    QCOMPARE(first.done.size(), 1);
    QCOMPARE(second.done.size(), 0);
    QVERIFY(b.isPending());
    // ... and both go on, one step each per turn, to the end.
    QTRY_VERIFY(!a.isPending() && !b.isPending());
    QCOMPARE(first.done, numbers(5));
    QCOMPARE(second.done, numbers(5));
}

void TstWorkSlicer::stepEndsItsTurn()
{
    // Time to spare, yet a step that ends its turn leaves the rest to the next
    // one, behind what waits in the event loop; the work still ends whole.
    const TimelessTurn timeless;
    Pieces work(9);
    WorkSlicer *slicer = nullptr;
    WorkSlicer ending("pieces", [&] {
        const bool more = work.step();
        if (work.next % 3 == 0)
            slicer->endTurn();
        return more;
    });
    slicer = &ending;
    int doneWhenProbeRan = -1;
    QObject probe;
    QMetaObject::invokeMethod(
        &probe, [&] { doneWhenProbeRan = work.done.size(); }, Qt::QueuedConnection);
    ending.run();
    QCOMPARE(work.done.size(), 3);
    QVERIFY(ending.isPending());
    QTRY_VERIFY(!ending.isPending());
    QCOMPARE(doneWhenProbeRan, 3);
    QCOMPARE(work.done, numbers(9));
}

void TstWorkSlicer::nextStepsWaitAWholePass_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("turn ended and a pass") << QStringLiteral("endTurnAndPass");
    QTest::newRow("run after a pass") << QStringLiteral("runAfterPass");
}

void TstWorkSlicer::nextStepsWaitAWholePass()
{
    // What waits in the event loop (a paint) and what it posts in turn run
    // before the work's next steps: the pass after the turn holds them alone.
    QFETCH(QString, how);
    const TimelessTurn timeless;
    QCoreApplication::sendPostedEvents();
    Pieces work(4);
    WorkSlicer *slicer = nullptr;
    WorkSlicer ending("pieces", [&] {
        const bool more = work.step();
        if (how == QLatin1String("endTurnAndPass"))
            slicer->endTurnAndPass();
        return more;
    });
    slicer = &ending;
    QObject probe;
    int doneWhenFollowUpRan = -1;
    QMetaObject::invokeMethod(
        &probe,
        [&] {
            QMetaObject::invokeMethod(
                &probe, [&] { doneWhenFollowUpRan = work.done.size(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    if (how == QLatin1String("endTurnAndPass")) {
        ending.run();
        QCOMPARE(work.done.size(), 1);
    } else {
        ending.runAfterPass();
        QCOMPARE(work.done.size(), 0);
    }
    QVERIFY(ending.isPending());
    QTRY_VERIFY(!ending.isPending());
    QCOMPARE(doneWhenFollowUpRan, how == QLatin1String("endTurnAndPass") ? 1 : 0);
    QCOMPARE(work.done, numbers(4));
}

void TstWorkSlicer::cancelFinishAndRestart_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("cancel drops the rest") << "cancel" << numbers(1);
    QTest::newRow("finish does the rest now") << "finish" << numbers(10);
    QTest::newRow("cancel and run again from a step") << "restart" << (numbers(3) + numbers(10));
    QTest::newRow("cancel before a run after a pass starts") << "cancel delayed" << numbers(0);
    QTest::newRow("cancel while a run after a pass waits its pass") << "cancel delayed later" << numbers(0);
}

void TstWorkSlicer::cancelFinishAndRestart()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, expected);
    const OneStepPerTurn oneStep;
    Pieces work(10);
    WorkSlicer *slicerPointer = nullptr;
    bool restarted = false;
    WorkSlicer slicer("pieces", [&] {
        const bool more = work.step();
        if (action == QLatin1String("restart") && work.next == 3 && !std::exchange(restarted, true)) {
            // New work replaces the old from inside a step: it goes on in order.
            slicerPointer->cancel();
            work.next = 0;
            slicerPointer->run();
        }
        return more;
    });
    slicerPointer = &slicer;
    if (action.startsWith(QLatin1String("cancel delayed"))) {
        // Cancelled before its first step: the posted start takes none.
        slicer.runAfterPass();
        if (action == QLatin1String("cancel delayed later"))
            QCoreApplication::sendPostedEvents();
        QVERIFY(slicer.isPending());
        slicer.cancel();
    } else {
        slicer.run();
    }
    if (action == QLatin1String("cancel"))
        slicer.cancel();
    else if (action == QLatin1String("finish"))
        slicer.finish();
    QVERIFY(action == QLatin1String("restart") || !slicer.isPending());
    QTRY_VERIFY(!slicer.isPending());
    QTest::qWait(1);
    QCOMPARE(work.done, expected);
}

void TstWorkSlicer::stepMayEndItsSlicer_data()
{
    QTest::addColumn<bool>("finished");
    QTest::newRow("in slices") << false;
    QTest::newRow("finished at once") << true;
}

void TstWorkSlicer::stepMayEndItsSlicer()
{
    QFETCH(bool, finished);
    const OneStepPerTurn oneStep;
    int steps = 0;
    QPointer<WorkSlicer> slicer;
    slicer = new WorkSlicer("ends itself", [&] {
        if (++steps == 2)
            delete slicer.data();
        return true;
    });
    if (finished) {
        slicer->finish();
        QVERIFY(!slicer);
    } else {
        slicer->run();
    }
    QTRY_VERIFY(!slicer);
    QTest::qWait(1);
    QCOMPARE(steps, 2);
}

void TstWorkSlicer::longestStepIsRecordedWithItsName()
{
    TurnBudget &budget = TurnBudget::current();
    budget.resetLongestStep();
    // A watcher hears of each long step as it ends, not only of the longest.
    QStringList seen;
    // An empty step stays far under the threshold, the slow one past it, on any machine.
    budget.setLongStepHandler(10, [&](double cpuMs, const char *name) {
        seen << QStringLiteral("long %1").arg(QLatin1String(name));
        QVERIFY(cpuMs >= 10);
    });
    WorkSlicer quick("quick", [&] {
        seen << QStringLiteral("quick");
        return false;
    });
    WorkSlicer slow("slow", [&] {
        seen << QStringLiteral("slow");
        burnCpu(12);
        return false;
    });
    // Each at once, whatever the turn has left.
    quick.finish();
    slow.finish();
    quick.finish();
    slow.finish();
    budget.setLongStepHandler(0, nullptr);
    QVERIFY(budget.longestStep().cpuMs >= 12);
    QCOMPARE(budget.longestStep().name, "slow");
    QCOMPARE(seen, QStringList({"quick", "slow", "long slow", "quick", "slow", "long slow"}));
}

void TstWorkSlicer::eachStepIsMeasuredAlone()
{
    TurnBudget &budget = TurnBudget::current();
    // Steps taken inside another step (work finished from a handler) are
    // their own record: the outer step's is what it spent itself.
    budget.resetLongestStep();
    WorkSlicer inner("inner", [] {
        burnCpu(30);
        return false;
    });
    WorkSlicer outer("outer", [&] {
        burnCpu(2);
        inner.finish();
        return false;
    });
    outer.finish();
    QCOMPARE(budget.longestStep().name, "inner");
    QVERIFY(budget.longestStep().cpuMs < 40);

    // Many short steps before a long one are not part of its figure.
    budget.resetLongestStep();
    int left = 400;
    WorkSlicer pieces("pieces", [&] {
        burnCpu(left == 1 ? 10 : 0.25);
        return --left > 0;
    });
    pieces.finish();
    QCOMPARE(left, 0);
    QVERIFY2(budget.longestStep().cpuMs < 16, qPrintable(QString::number(budget.longestStep().cpuMs)));
}

void TstWorkSlicer::eventLoopInsideAStepIsSeen()
{
    TurnBudget &budget = TurnBudget::current();
    QStringList seenIn;
    budget.setLoopInStepHandler([&](const char *name) { seenIn << QString::fromLatin1(name); });
    const quint64 before = budget.loopInStep().count;
    WorkSlicer plain("plain", [] { return false; });
    WorkSlicer looping("looping", [] {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        return false;
    });
    plain.finish();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(budget.loopInStep().count, before);
    QTest::ignoreMessage(QtWarningMsg, "The event loop ran inside a step of sliced work: looping");
    looping.finish();
    plain.finish();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(budget.loopInStep().count, before + 1);
    QCOMPARE(budget.loopInStep().name, "looping");
    QCOMPARE(seenIn, QStringList{QStringLiteral("looping")});
    budget.setLoopInStepHandler(nullptr);
}

void TstWorkSlicer::turnEndsAtTheNextPass()
{
    TurnBudget &budget = TurnBudget::current();
    QCoreApplication::sendPostedEvents();
    WorkSlicer plain("plain", [] { return false; });
    // Begun alone, and begun behind a pass's check posted by work finished
    // outside any turn: either turn ends at the next pass, not later.
    for (const bool finishedFirst : {false, true}) {
        if (finishedFirst)
            plain.finish();
        const quint64 ended = budget.turnsEnded();
        plain.run();
        QCOMPARE(budget.turnsEnded(), ended);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(budget.turnsEnded(), ended + 1);
    }
}

QTEST_GUILESS_MAIN(TstWorkSlicer)
#include "tst_workslicer.moc"
