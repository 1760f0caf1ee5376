/*
 * Checks that a sliding page stack ends on the right page, or stays put when there is nowhere to
 * go. Each test builds a new fixture, starts a slide and waits for animationFinished, because the
 * current index changes only when the slide ends.
 */
#include "reports/engine/slidingstackedwidget.h"

#include <QSignalSpy>
#include <QtTest>

// Three pages, short slides.
class StackFixture
{
public:
    StackFixture()
        : stack(&parent)
    {
        for (int i = 0; i < 3; ++i)
            stack.addWidget(new QWidget);
        stack.resize(200, 100);
        stack.setSpeed(10);
        parent.show();
    }
    // Declared before stack because stack takes it as parent. Destruction runs in reverse, so
    // stack detaches itself before its parent would try to delete it.
    QWidget parent;
    SlidingStackedWidget stack;
};

class TestSlidingStackedWidget : public QObject
{
    Q_OBJECT
private slots:
    void slides_data();
    void slides();
    void slideDuringSlideIgnored();
};

void TestSlidingStackedWidget::slides_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("action"); // 0 next, 1 prev, 2 index 3 (the page count), 3 same page
    QTest::addColumn<int>("to");     // -1: nothing happens
    QTest::newRow("next") << 0 << false << 0 << 1;
    QTest::newRow("next on last, no wrap") << 2 << false << 0 << -1;
    QTest::newRow("next on last, wrap") << 2 << true << 0 << 0;
    QTest::newRow("prev on first, no wrap") << 0 << false << 1 << -1;
    QTest::newRow("prev on first, wrap") << 0 << true << 1 << 2;
    // With three pages, index 3 is one past the end and leads to page 0 even though wrap is off.
    QTest::newRow("index equal to count") << 1 << false << 2 << 0;
    QTest::newRow("same page") << 1 << false << 3 << -1;
}

void TestSlidingStackedWidget::slides()
{
    QFETCH(int, from);
    QFETCH(bool, wrap);
    QFETCH(int, action);
    QFETCH(int, to);
    StackFixture f;
    f.stack.setCurrentIndex(from);
    f.stack.setWrap(wrap);
    QSignalSpy done(&f.stack, &SlidingStackedWidget::animationFinished);
    switch (action) {
    case 0:
        f.stack.slideInNext();
        break;
    case 1:
        f.stack.slideInPrev();
        break;
    case 2:
        f.stack.slideInIdx(3);
        break;
    default:
        f.stack.slideInIdx(from);
        break;
    }
    if (to < 0) {
        // A refused slide must not start at all, so this is checked right after the call, without
        // waiting.
        QVERIFY(!f.stack.isSliding());
        QCOMPARE(done.count(), 0);
        QCOMPARE(f.stack.currentIndex(), from);
        return;
    }
    QVERIFY(done.wait(TestWait::Ms));
    QCOMPARE(f.stack.currentIndex(), to);
    // The page that slid out has to be hidden at the end. The fixture shows the parent, so a page
    // left visible would be caught here.
    QVERIFY(!f.stack.widget(from)->isVisible());
}

void TestSlidingStackedWidget::slideDuringSlideIgnored()
{
    StackFixture f;
    QSignalSpy done(&f.stack, &SlidingStackedWidget::animationFinished);
    f.stack.slideInIdx(1);
    f.stack.slideInIdx(2);
    // The first slide is still running, so the index has not moved yet.
    QCOMPARE(f.stack.currentIndex(), 0);
    QVERIFY(done.wait(TestWait::Ms));
    QCOMPARE(f.stack.currentIndex(), 1);
    // Leaves time for a wrongly queued second slide to finish, which would raise the count to 2.
    QTest::qWait(50);
    QCOMPARE(done.count(), 1);
}

QTEST_MAIN(TestSlidingStackedWidget)
#include "tst_slidingstackedwidget.moc"
