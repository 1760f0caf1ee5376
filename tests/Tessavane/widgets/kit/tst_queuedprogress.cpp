#include "support/onestepperturn.h"
#include "widgets/kit/queuedprogress.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <memory>

namespace {

// Keeps the values a bar showed when it painted.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QProgressBar *bar)
        : m_bar(bar)
    {
        bar->installEventFilter(this);
    }
    QList<int> values;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            values << m_bar->value();
        return false;
    }

private:
    QProgressBar *m_bar;
};

std::unique_ptr<QProgressBar> shownBar()
{
    auto bar = std::make_unique<QProgressBar>();
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->resize(200, 20);
    bar->show();
    if (!QTest::qWaitForWindowExposed(bar.get()))
        return nullptr;
    QCoreApplication::processEvents();
    return bar;
}

} // namespace

// The bar takes every value at once and paints at most once a turn, with the latest value,
// in a pass of the event loop.
class TstQueuedProgress : public QObject
{
    Q_OBJECT

private slots:
    void paintsOnceATurn_data();
    void paintsOnceATurn();
    void heldValueIsPaintedOnceTheTurnIsSpent();
    void listenersMayRunALoopOrSetTheBarAgain_data();
    void listenersMayRunALoopOrSetTheBarAgain();
    void barDeletedWhilePaintIsHeld();
};

void TstQueuedProgress::paintsOnceATurn_data()
{
    QTest::addColumn<int>("budgetMs");
    QTest::addColumn<QList<int>>("painted");
    // Every pass a turn of its own: each value is shown.
    QTest::newRow("one step per turn") << 0 << QList<int>{1, 2, 3, 4, 5};
    // A turn that is never spent: the first value paints, the rest wait.
    QTest::newRow("turn never spent") << 1000000 << QList<int>{1};
}

void TstQueuedProgress::paintsOnceATurn()
{
    QFETCH(int, budgetMs);
    QFETCH(QList<int>, painted);
    const auto bar = shownBar();
    QVERIFY(bar);
    const TurnBudgetFor budget(budgetMs);
    PaintLog log(bar.get());
    for (int value = 1; value <= 5; ++value) {
        QueuedProgress::setValue(bar.get(), value);
        QCOMPARE(bar->value(), value);
        QVERIFY2(log.values.isEmpty() || log.values.last() != value, "painted before the loop ran");
        QCoreApplication::processEvents();
    }
    QCOMPARE(log.values, painted);
}

void TstQueuedProgress::heldValueIsPaintedOnceTheTurnIsSpent()
{
    const auto bar = shownBar();
    QVERIFY(bar);
    const TurnBudgetFor budget(20);
    PaintLog log(bar.get());
    for (int value = 1; value <= 50; ++value) {
        QueuedProgress::setValue(bar.get(), value);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(!log.values.isEmpty() && log.values.last() == 50);
    QVERIFY(bar->updatesEnabled());
}

void TstQueuedProgress::listenersMayRunALoopOrSetTheBarAgain_data()
{
    QTest::addColumn<bool>("setsAgain"); // else the listener runs a loop
    QTest::newRow("runs a loop") << false;
    QTest::newRow("sets the bar again") << true;
}

void TstQueuedProgress::listenersMayRunALoopOrSetTheBarAgain()
{
    QFETCH(bool, setsAgain);
    const auto bar = shownBar();
    QVERIFY(bar);
    const OneStepPerTurn oneStep;
    PaintLog log(bar.get());
    QObject context;
    connect(bar.get(), &QProgressBar::valueChanged, &context, [&](int value) {
        if (setsAgain && value == 1)
            QueuedProgress::setValue(bar.get(), 2);
        else if (!setsAgain)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    });
    QueuedProgress::setValue(bar.get(), 1);
    QCOMPARE(bar->value(), setsAgain ? 2 : 1);
    QTRY_VERIFY(!log.values.isEmpty() && log.values.last() == bar->value());
    QVERIFY(bar->updatesEnabled());
}

// The held paint's release must not reach a bar that is gone.
void TstQueuedProgress::barDeletedWhilePaintIsHeld()
{
    auto bar = shownBar();
    QVERIFY(bar);
    const TurnBudgetFor budget(20);
    QueuedProgress::setValue(bar.get(), 1);
    QueuedProgress::setValue(bar.get(), 2); // held until the turn is spent
    QPointer<QProgressBar> watched(bar.get());
    bar.reset();
    QTest::qWait(60);
    QVERIFY(!watched);
}

QTEST_MAIN(TstQueuedProgress)
#include "tst_queuedprogress.moc"
