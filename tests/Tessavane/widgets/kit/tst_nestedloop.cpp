#include "widgets/kit/nestedloop.h"

#include "QorvexApi/slicing/workslicer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

// Nested loops run for a handler of an owner, and teardowns requested while
// they run.
class TstNestedLoop : public QObject
{
    Q_OBJECT
private slots:
    void loopGivesResultOnlyWhileOwnerStands_data();
    void loopGivesResultOnlyWhileOwnerStands();
    void teardownWithoutLoopRunsAtOnce();
    void teardownWaitsForOutermostLoop();
    void teardownOfVanishedContextIsDropped();
    void noLoopStartsWhileTeardownWaits();
    void processEventsGuardsItsOwner();
    void waitSeesItsJobThroughAndHoldsTeardowns();
    void passesInsideAStepRunNothing();
    void dialogOpensOverTheActiveWindow_data();
    void dialogOpensOverTheActiveWindow();
};

namespace {

// Runs the handler once the loop of the next modal or popup widget is running.
void whileLoopRuns(std::function<void(QWidget *)> handler)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, handler] {
        QWidget *top = QApplication::activePopupWidget();
        if (!top)
            top = QApplication::activeModalWidget();
        if (!top || !top->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        handler(top);
    });
    poll->start();
}

// Answers the loop's widget as the operator would: OK, a button, an entry.
void answer(QWidget *loop)
{
    if (auto *menu = qobject_cast<QMenu *>(loop)) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    } else if (auto *box = qobject_cast<QMessageBox *>(loop)) {
        box->button(QMessageBox::Yes)->click();
    } else if (auto *dialog = qobject_cast<QDialog *>(loop)) {
        dialog->accept();
    }
}

} // namespace

void TstNestedLoop::loopGivesResultOnlyWhileOwnerStands_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("result");
    for (const QString kind : {"dialog", "message box", "menu"}) {
        QTest::newRow(qPrintable(kind + ", answered")) << kind << "answered" << true;
        QTest::newRow(qPrintable(kind + ", owner deleted")) << kind << "owner deleted" << false;
        QTest::newRow(qPrintable(kind + ", torn down")) << kind << "torn down" << false;
    }
}

void TstNestedLoop::loopGivesResultOnlyWhileOwnerStands()
{
    QFETCH(QString, kind);
    QFETCH(QString, meanwhile);
    QFETCH(bool, result);
    auto *owner = new QObject;
    const QPointer<QObject> ownerAlive(owner);
    bool tornDown = false;
    whileLoopRuns([&](QWidget *loop) {
        if (meanwhile == "owner deleted") {
            delete owner;
            answer(loop);
        } else if (meanwhile == "torn down") {
            NestedLoop::tearDown(owner, [&] {
                tornDown = true;
                delete owner;
            });
            // The loop is ended, the owner kept while it unwinds.
            QVERIFY(!loop->isVisible());
            QVERIFY(ownerAlive);
        } else {
            answer(loop);
        }
    });

    bool gotResult = false;
    if (kind == "dialog") {
        QDialog dialog;
        const std::optional<int> r = NestedLoop::exec(owner, &dialog);
        gotResult = r.has_value();
        if (r)
            QCOMPARE(*r, int(QDialog::Accepted));
    } else if (kind == "message box") {
        const auto r = NestedLoop::message(owner, QMessageBox::Question, nullptr, "Title", "Sure?",
                                           QMessageBox::Yes | QMessageBox::No);
        gotResult = r.has_value();
        if (r)
            QCOMPARE(*r, QMessageBox::Yes);
    } else {
        QMenu menu;
        QAction *entry = menu.addAction("Entry");
        QAction *chosen = NestedLoop::exec(owner, &menu, QPoint(10, 10));
        gotResult = chosen != nullptr;
        if (chosen)
            QCOMPARE(chosen, entry);
    }
    QCOMPARE(gotResult, result);
    QCOMPARE(NestedLoop::depth(), 0);
    if (meanwhile == "torn down") {
        // Still there on the way back; gone from the event loop.
        QVERIFY(ownerAlive);
        QVERIFY(!tornDown);
        QTRY_VERIFY(tornDown);
        QVERIFY(!ownerAlive);
    }
    delete ownerAlive.data();
}

void TstNestedLoop::teardownWithoutLoopRunsAtOnce()
{
    QObject context;
    bool ran = false;
    NestedLoop::tearDown(&context, [&ran] { ran = true; });
    QVERIFY(ran);
}

void TstNestedLoop::teardownWaitsForOutermostLoop()
{
    // A dialog opened from a menu entry, as the set value dialog from an object's menu.
    QObject owner;
    QMenu menu;
    QAction *entry = menu.addAction("Set value");
    bool innerGotResult = true;
    bool tornDown = false;
    bool tornDownInside = false;
    connect(entry, &QAction::triggered, this, [&] {
        whileLoopRuns([&](QWidget *) {
            QCOMPARE(NestedLoop::depth(), 2);
            NestedLoop::tearDown(&owner, [&] { tornDown = true; });
        });
        QDialog dialog;
        innerGotResult = NestedLoop::exec(&owner, &dialog).has_value();
        tornDownInside = tornDown;
    });
    whileLoopRuns([&](QWidget *loop) { answer(loop); });
    QAction *chosen = NestedLoop::exec(&owner, &menu, QPoint(10, 10));
    QVERIFY(!innerGotResult);
    QVERIFY(!tornDownInside);
    QVERIFY(!chosen);
    QVERIFY(!tornDown);
    QTRY_VERIFY(tornDown);
}

void TstNestedLoop::teardownOfVanishedContextIsDropped()
{
    auto context = std::make_unique<QObject>();
    bool ran = false;
    whileLoopRuns([&](QWidget *) {
        NestedLoop::tearDown(context.get(), [&ran] { ran = true; });
        context.reset();
    });
    QDialog dialog;
    QVERIFY(!NestedLoop::exec(nullptr, &dialog));
    QTest::qWait(20);
    QVERIFY(!ran);
}

void TstNestedLoop::noLoopStartsWhileTeardownWaits()
{
    QObject owner;
    bool secondRan = true;
    bool tornDown = false;
    whileLoopRuns([&](QWidget *) {
        NestedLoop::tearDown(&owner, [&] { tornDown = true; });
        // A handler reached before the teardown ran opens nothing more.
        QDialog second;
        secondRan = NestedLoop::exec(&owner, &second).has_value();
        QVERIFY(!second.isVisible());
    });
    QDialog first;
    QVERIFY(!NestedLoop::exec(&owner, &first));
    QVERIFY(!secondRan);
    QTRY_VERIFY(tornDown);
}

void TstNestedLoop::processEventsGuardsItsOwner()
{
    QObject owner;
    QVERIFY(NestedLoop::processEvents(&owner));
    // A teardown posted from the events run waits for them to return.
    bool tornDown = false;
    QTimer::singleShot(0, &owner, [&] {
        NestedLoop::tearDown(&owner, [&] { tornDown = true; });
        QVERIFY(!tornDown);
    });
    QVERIFY(!NestedLoop::processEvents(&owner));
    QVERIFY(!tornDown);
    QTRY_VERIFY(tornDown);
}

// A job that lets events in, run from a step of sliced work (a received
// frame's handling), lets nothing in: what would run would count as that step.
void TstNestedLoop::passesInsideAStepRunNothing()
{
    vorn::core::TurnBudget &budget = vorn::core::TurnBudget::current();
    const quint64 loopsBefore = budget.loopInStep().count;
    QObject owner;
    bool posted = false;
    bool postedRanInStep = false;
    vorn::core::WorkSlicer frame("received frame", [&] {
        QTimer::singleShot(0, &owner, [&] { posted = true; });
        const bool yielded = NestedLoop::yield(&owner);
        const bool passed = NestedLoop::processEvents(&owner);
        postedRanInStep = posted;
        return !yielded || !passed;
    });
    frame.finish();
    QVERIFY(!postedRanInStep);
    QTRY_VERIFY(posted);
    QCOMPARE(budget.loopInStep().count, loopsBefore);
    // Outside a step it lets events in as before.
    posted = false;
    QTimer::singleShot(0, &owner, [&] { posted = true; });
    QVERIFY(NestedLoop::yield(&owner));
    QVERIFY(posted);
}

void TstNestedLoop::waitSeesItsJobThroughAndHoldsTeardowns()
{
    QObject owner;
    bool tornDown = false;
    QEventLoop job;
    QTimer::singleShot(0, &owner, [&] {
        NestedLoop::tearDown(&owner, [&] { tornDown = true; });
        QTimer::singleShot(0, &job, &QEventLoop::quit);
    });
    QVERIFY(NestedLoop::wait(&owner, job));
    QVERIFY(!tornDown);
    // A job begun while the teardown waits still runs to its end, and the
    // teardown waits for it too.
    bool jobEnded = false;
    QEventLoop second;
    QTimer::singleShot(0, &second, [&] {
        jobEnded = true;
        second.quit();
    });
    QVERIFY(NestedLoop::wait(&owner, second));
    QVERIFY(jobEnded);
    QVERIFY(!tornDown);
    QTRY_VERIFY(tornDown);
}

void TstNestedLoop::dialogOpensOverTheActiveWindow_data()
{
    QTest::addColumn<QSize>("dialogSize");
    QTest::addColumn<QPoint>("placedAt"); // by the dialog's own code; null for none
    QTest::addColumn<bool>("centred");    // else its frame's top left is expected
    QTest::addColumn<QPoint>("topLeft");
    // The window is 300 x 200 at (20, 20) of the 800 x 600 screen.
    QTest::newRow("centred on the window") << QSize(200, 100) << QPoint() << true << QPoint();
    QTest::newRow("kept on the screen") << QSize(400, 300) << QPoint() << false << QPoint(0, 0);
    QTest::newRow("placed by its own code")
        << QSize(200, 100) << QPoint(500, 400) << false << QPoint(500, 400);
}

// A dialog without a parent (message, value entry, acknowledgement) opens over
// the window the operator works in, not at the middle of the screen.
void TstNestedLoop::dialogOpensOverTheActiveWindow()
{
    QFETCH(QSize, dialogSize);
    QFETCH(QPoint, placedAt);
    QFETCH(bool, centred);
    QFETCH(QPoint, topLeft);
    if (QGuiApplication::primaryScreen()->availableGeometry() != QRect(0, 0, 800, 600))
        QSKIP("needs the offscreen platform's screen");
    QWidget window;
    window.setGeometry(20, 20, 300, 200);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QDialog dialog;
    dialog.setFixedSize(dialogSize);
    if (!placedAt.isNull())
        dialog.move(placedAt);
    QRect shownAt;
    whileLoopRuns([&shownAt](QWidget *loop) {
        shownAt = loop->frameGeometry();
        answer(loop);
    });
    QCOMPARE(NestedLoop::exec(&window, &dialog), std::optional<int>(QDialog::Accepted));
    if (centred)
        QVERIFY2((shownAt.center() - window.frameGeometry().center()).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("dialog at %1,%2").arg(shownAt.x()).arg(shownAt.y())));
    else
        QCOMPARE(shownAt.topLeft(), topLeft);
}

QTEST_MAIN(TstNestedLoop)
#include "tst_nestedloop.moc"
