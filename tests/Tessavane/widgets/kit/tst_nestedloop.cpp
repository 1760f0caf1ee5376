#include "widgets/kit/nestedloop.h"

#include "QorvexApi/slicing/workslicer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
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
    void dialogOpensOverItsOwnersWindow_data();
    void dialogOpensOverItsOwnersWindow();
    void savedNameGetsTheTypesExtension_data();
    void savedNameGetsTheTypesExtension();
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

void TstNestedLoop::dialogOpensOverItsOwnersWindow_data()
{
    QTest::addColumn<QString>("kind");      // "dialog" or "message box"
    QTest::addColumn<QString>("owner");     // "window" or "page item" (in the window's page)
    QTest::addColumn<QSize>("dialogSize");  // for a dialog
    QTest::addColumn<QPoint>("placedAt");   // by the dialog's own code; null for none
    QTest::addColumn<QString>("placement"); // "centred", "on screen" or "kept"
    // The owner's window is 400 x 300 at (100, 100) of the 800 x 600 screen;
    // another window, the active one, lies at its bottom right.
    QTest::newRow("centred on the window") << "dialog"
                                           << "window" << QSize(200, 100) << QPoint() << "centred";
    QTest::newRow("kept on the screen") << "dialog"
                                        << "window" << QSize(700, 300) << QPoint() << "on screen";
    QTest::newRow("placed by its own code") << "dialog"
                                            << "window" << QSize(200, 100) << QPoint(500, 400) << "kept";
    QTest::newRow("opened by a page item") << "dialog"
                                           << "page item" << QSize(200, 100) << QPoint() << "centred";
    QTest::newRow("message box") << "message box"
                                 << "window" << QSize() << QPoint() << "centred";
    QTest::newRow("message box of a page item") << "message box"
                                                << "page item" << QSize() << QPoint() << "centred";
}

// A dialog made without a parent (message, value entry, acknowledgement)
// opens over the window its owner lies in, not at the middle of the screen nor
// over whichever window is active, and belongs to that window.
void TstNestedLoop::dialogOpensOverItsOwnersWindow()
{
    QFETCH(QString, kind);
    QFETCH(QString, owner);
    QFETCH(QSize, dialogSize);
    QFETCH(QPoint, placedAt);
    QFETCH(QString, placement);
    const QRect screen(0, 0, 800, 600);
    if (QGuiApplication::primaryScreen()->availableGeometry() != screen)
        QSKIP("needs the offscreen platform's screen");
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    QGraphicsScene scene;
    auto *item = scene.addText(QStringLiteral("page"));
    auto *view = new QGraphicsView(&scene, &window);
    view->resize(window.size());
    window.show();
    QWidget active;
    active.setGeometry(520, 420, 200, 100);
    active.show();
    active.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&active));
    const QObject *opener = owner == QLatin1String("page item") ? static_cast<QObject *>(item) : &window;

    QRect shownAt;
    QWidget *shownParent = nullptr;
    whileLoopRuns([&](QWidget *loop) {
        shownAt = loop->frameGeometry();
        shownParent = loop->parentWidget();
        QVERIFY(loop->isWindow());
        if (auto *box = qobject_cast<QMessageBox *>(loop))
            box->button(QMessageBox::Ok)->click();
        else
            answer(loop);
    });
    if (kind == QLatin1String("dialog")) {
        QDialog dialog;
        dialog.setFixedSize(dialogSize);
        if (!placedAt.isNull())
            dialog.move(placedAt);
        QCOMPARE(NestedLoop::exec(opener, &dialog), std::optional<int>(QDialog::Accepted));
    } else {
        QCOMPARE(NestedLoop::message(opener, QMessageBox::Information, nullptr, QStringLiteral("Note"),
                                     QStringLiteral("Done.")),
                 std::optional<QMessageBox::StandardButton>(QMessageBox::Ok));
    }
    QCOMPARE(shownParent, &window);
    const QString where = QStringLiteral("shown at %1,%2").arg(shownAt.x()).arg(shownAt.y());
    if (placement == QLatin1String("centred"))
        QVERIFY2((shownAt.center() - window.frameGeometry().center()).manhattanLength() <= 1,
                 qPrintable(where));
    else if (placement == QLatin1String("on screen"))
        QVERIFY2(screen.contains(shownAt) && shownAt.intersects(window.frameGeometry()), qPrintable(where));
    else
        QCOMPARE(shownAt.topLeft(), placedAt);
}

void TstNestedLoop::savedNameGetsTheTypesExtension_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension typed") << "Excel File (*.xlsx)"
                                        << "report"
                                        << "report.xlsx";
    QTest::newRow("its own extension") << "CSV File (*.csv)"
                                       << "report.csv"
                                       << "report.csv";
    QTest::newRow("another extension kept") << "Images (*.png *.jpg *.bmp *.pdf)"
                                            << "chart.pdf"
                                            << "chart.pdf";
    QTest::newRow("several types: the first") << "Images (*.png *.jpg *.bmp *.pdf)"
                                              << "chart"
                                              << "chart.png";
}

// The operator types a name and picks the type; the file gets its extension.
void TstNestedLoop::savedNameGetsTheTypesExtension()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QObject owner;
    whileLoopRuns([&](QWidget *loop) {
        auto *dialog = qobject_cast<QFileDialog *>(loop);
        QVERIFY(dialog);
        dialog->selectFile(typed);
        static_cast<QDialog *>(dialog)->accept(); // as the Save button does
    });
    const QString name =
        NestedLoop::saveFileName(&owner, nullptr, QStringLiteral("Save File"), folder.path(), filter);
    QCOMPARE(QFileInfo(name).fileName(), saved);
}

QTEST_MAIN(TstNestedLoop)
#include "tst_nestedloop.moc"
