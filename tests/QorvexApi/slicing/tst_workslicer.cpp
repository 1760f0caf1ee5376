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
    void cancelFinishAndRestart_data();
    void cancelFinishAndRestart();
    void stepMayEndItsSlicer();
    void longestStepIsRecordedWithItsName();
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

void TstWorkSlicer::cancelFinishAndRestart_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("cancel drops the rest") << "cancel" << numbers(1);
    QTest::newRow("finish does the rest now") << "finish" << numbers(10);
    QTest::newRow("cancel and run again from a step") << "restart" << (numbers(3) + numbers(10));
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
    slicer.run();
    if (action == QLatin1String("cancel"))
        slicer.cancel();
    else if (action == QLatin1String("finish"))
        slicer.finish();
    QVERIFY(action == QLatin1String("restart") || !slicer.isPending());
    QTRY_VERIFY(!slicer.isPending());
    QTest::qWait(1);
    QCOMPARE(work.done, expected);
}

void TstWorkSlicer::stepMayEndItsSlicer()
{
    const OneStepPerTurn oneStep;
    int steps = 0;
    QPointer<WorkSlicer> slicer;
    slicer = new WorkSlicer("ends itself", [&] {
        if (++steps == 2)
            delete slicer.data();
        return true;
    });
    slicer->run();
    QTRY_VERIFY(!slicer);
    QTest::qWait(1);
    QCOMPARE(steps, 2);
}

void TstWorkSlicer::longestStepIsRecordedWithItsName()
{
    TurnBudget &budget = TurnBudget::current();
    budget.resetLongestStep();
    WorkSlicer quick("quick", [] { return false; });
    WorkSlicer slow("slow", [] {
        // Thread CPU time, whatever the machine's load.
        const double start = WorkSlicer::threadCpuMs();
        while (WorkSlicer::threadCpuMs() - start < 3) {
        }
        return false;
    });
    quick.run();
    slow.run();
    quick.run();
    QVERIFY(budget.longestStep().cpuMs >= 3);
    QCOMPARE(budget.longestStep().name, "slow");
}

QTEST_GUILESS_MAIN(TstWorkSlicer)
#include "tst_workslicer.moc"
