/*
 * Logs in to a MainWindow from the shared test fixture and checks how pages are shown in it: zoom
 * and fitting, full screen, alarm splits, page caching, detaching into another process, dialog
 * pages and the web tab. The tests that need pages call login(), then waitPages(), and only then
 * read store()->currentTabWindow(). Commands go through the window's own actions, key presses or
 * wheel events, and the result is read back from the view, the store or the child process. Work
 * that finishes through the event loop is polled with a timeout instead of being checked at once.
 */
#include "mainwindowflowsupport.h"

#include "charts/items/lcddisplay.h"
#include "charts/items/qmeter.h"
#include "charts/items/qneedle.h"
#include "core/serverclock.h"
#include "pages/scadaengine.h"
#include "pages/sdialog.h"
#include "pages/texts/scheduleitem.h"
#include "projectfiles/tagdatabase/definitionscache.h"
#include "reports/window/navbar.h"
#include "widgets/kit/datetimetyping.h"
#include "widgets/kit/nestedloop.h"

#include "support/largestallocation.h"
#include "support/paintedarea.h"

#include <QGraphicsItem>
#include <QProcess>
#include <QSplitter>
#include <QtTest>

// The pages as shown: page commands, zoom, fitting the window and detached frames, dialog pages and
// the Webview tab.
class TstPageViewFlows : public flows::WindowFlowTest
{
    Q_OBJECT
private slots:
    void pageCommands();
    // Qt Test pairs a slot with the _data slot of the same name and runs the test once for each
    // row it adds. The pairing goes by name alone, so both have to be renamed together.
    void zoomedFarTheGaugePaintsWithinTheView_data();
    void zoomedFarTheGaugePaintsWithinTheView();
    void resizedWindowRefitsPage();
    void detachArguments_data();
    void detachArguments();
    void fittedFrame_data();
    void fittedFrame();
    void restoredGeometryStaysOnScreen();
    void dialogPageOpensWholeInFront();
    void webviewTabOpensOnItsHomePage();
};

// The wheel with Ctrl zooms without limit, and the gauge's glowing parts
// paint at any zoom with memory the view's own size bounds: their halo
// reaches a fixed number of screen pixels, which far out are many of the
// item's own units, and far in the item on screen is many times the view.
// The parts move while zoomed, so the halo is made at that zoom.
void TstPageViewFlows::zoomedFarTheGaugePaintsWithinTheView_data()
{
    QTest::addColumn<int>("step");     // a wheel step with Ctrl: 1 zooms in, -1 out
    QTest::addColumn<double>("scale"); // zoom until the view's scale passes this
    QTest::newRow("far out") << -1 << 0.05;
    QTest::newRow("far in on the number display") << 1 << 40.0;
}

void TstPageViewFlows::zoomedFarTheGaugePaintsWithinTheView()
{
    if (!tvtest::LargestAllocation::works())
        QSKIP("sees allocations through the sanitizer build's hooks only");
    QFETCH(int, step);
    QFETCH(double, scale);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    ScadaView *view = store()->currentTabWindow()->view;
    QVERIFY(view);
    QMeter *gauge = nullptr;
    for (QGraphicsItem *item : view->scene()->items()) {
        // The assignment inside the condition leaves gauge null when no item matches, and the
        // check after the loop relies on that.
        if ((gauge = dynamic_cast<QMeter *>(item)))
            break;
    }
    QVERIFY2(gauge && gauge->numericIndicator(), "the demo overview shows a gauge with its number display");
    QGraphicsItem *display = gauge->numericIndicator();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));

    // Declared after login and the first exposure, so the span being judged is the zooming and not
    // the start of the program.
    tvtest::LargestAllocation largest;
    const auto passed = [&] {
        return step > 0 ? view->scaleFactor() > scale : view->scaleFactor() < scale;
    };
    // The limit of 200 steps keeps a view whose scale stops changing from looping forever. The
    // check of passed() after the loop then reports it.
    for (int i = 0; i < 200 && !passed(); ++i) {
        // Worked out anew in each round, because both the zoom and centerOn() move the display
        // within the viewport.
        const QPoint at = view->mapFromScene(display->sceneBoundingRect().center());
        // Qt counts wheel angles in eighths of a degree, so 120 is one ordinary notch of 15
        // degrees. Multiplied by step it is +120 to zoom in and -120 to zoom out.
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * step),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        // sendEvent() delivers at once, so the new scale is in force before the display is centred
        // again.
        QApplication::sendEvent(view->viewport(), &wheel);
        view->centerOn(display);
        // The parts move as a new value comes: their halo is made again.
        gauge->needle()->update();
        display->update();
        // update() only schedules painting, while repaint() paints before it returns. The painting
        // at this scale thus happens inside the loop, where its allocations are seen.
        view->viewport()->repaint();
    }
    QVERIFY(passed());
    // Parts outside the viewport need not be painted, and the memory check would then pass without
    // having measured the display.
    QVERIFY(view->viewport()->rect().contains(view->mapFromScene(display->sceneBoundingRect().center())));
    // Four bytes for each pixel: a view of 800 by 600 gives 1,920,000 bytes, so the largest single
    // block may have 3,840,000. The cast comes first so that the whole product is computed as
    // size_t.
    const std::size_t viewBytes = std::size_t(view->viewport()->width()) * view->viewport()->height() * 4;
    QVERIFY2(largest.bytes() <= 2 * viewBytes,
             qPrintable(
                 QStringLiteral("a block of %1 bytes for a view of %2").arg(largest.bytes()).arg(viewBytes)));
}

// Runs the commands one after another in a single login, so each part starts from the state the
// part before it left. Full screen, the debug window and the splits are therefore undone before
// the next part begins.
void TstPageViewFlows::pageCommands()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    pWindowListItem_t *w = store()->currentTabWindow();
    ScadaView *view = w->view;
    QVERIFY(view);

    // Zoom about the pointer, and fit.
    QCursor::setPos(view->viewport()->mapToGlobal(view->viewport()->rect().center()));
    // The page has just opened fitted to the window, and this scale is the baseline for the zoom
    // and fit checks that follow.
    const double fitted = view->scaleFactor();
    ui()->actionZoom_In->trigger();
    QVERIFY(qFuzzyCompare(view->scaleFactor(), fitted * ScadaView::ZoomInFactor));
    ui()->actionZoom_Out->trigger();
    // The first step out takes back the step in, and the second goes below the fitted scale.
    ui()->actionZoom_Out->trigger();
    QVERIFY(view->scaleFactor() < fitted);
    ui()->actionScaleToWindow->trigger();
    QVERIFY(qFuzzyCompare(view->scaleFactor(), fitted));
    ui()->actionScaleToWidth->trigger();
    const double width = view->scaleFactor();
    ui()->actionScaleToHeight->trigger();
    // A whole page fits at the smaller of its two one-way fits. If the width fits at 0.8 and the
    // height at 0.6, the whole page fits at 0.6, whichever side is the tighter one here.
    QVERIFY(qFuzzyCompare(qMin(width, view->scaleFactor()), fitted));

    // Full screen with its hint; F11 back.
    ui()->actionFullscreen->setChecked(true);
    QVERIFY(m_window->isFullScreen());
    MessageOverlay *hint = m_window->messageOverlay();
    QVERIFY(hint->isVisible());
    // Its band holds the whole hint (measured in the band's own font).
    const QFontMetrics metrics(MessageOverlay::bandFont(18));
    // Lays the text out as wrapped lines in the band's width less one line height on each side.
    // The height of 100000 is just room enough for the result to be what the text needs and not
    // what it was given.
    const QRect needed = metrics.boundingRect(QRect(0, 0, hint->width() - 2 * metrics.height(), 100000),
                                              Qt::AlignCenter | Qt::TextWordWrap, hint->text());
    QVERIFY(needed.width() <= hint->width() && needed.height() <= hint->height());
    QTest::keyClick(m_window.get(), Qt::Key_F11);
    QVERIFY(!m_window->isFullScreen());

    // Escape hides the debug window.
    ui()->actionDebugWin->trigger();
    QVERIFY(m_window->isDebugging());
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY(!m_window->isDebugging());
    QVERIFY(m_window->debugOverlay()->isHidden());

    // Alarm splits.
    ui()->actionSplitAlarmsUD->trigger();
    QCOMPARE(m_window->alarmSplitter()->objectName(), QStringLiteral("splitter_v"));
    ui()->actionSplitAlarmsSS->trigger();
    QCOMPARE(m_window->alarmSplitter()->objectName(), QStringLiteral("splitter_h"));
    // No events are processed between the trigger and this search, so the old splitter has to be
    // out of the window's object tree by the time the command returns. Deleting it later would
    // fail here.
    QVERIFY(!m_window->findChild<QSplitter *>(QStringLiteral("splitter_v")));
    ui()->actionRemoveSplits->trigger();
    QVERIFY(!m_window->alarmSplitter());
    QVERIFY(ui()->widget_tabContainer->isVisible());

    // Cache toggles follow the page shown.
    ScadaPageData *first = tabPages().at(0);
    ScadaPageData *second = tabPages().at(1);
    QVERIFY(openTab(first));
    QVERIFY(!ui()->actionCacheCurrentPage->isChecked());
    ui()->actionCacheCurrentPage->trigger();
    QVERIFY(store()->isPageCached(first->window.pageId));
    QVERIFY(openTab(second));
    // The cached state belongs to a page id, so the action has to be set again on each change of
    // tab. The second page was not cached and shows it unchecked, although the first one still is.
    QVERIFY(!ui()->actionCacheCurrentPage->isChecked());
    QVERIFY(openTab(first));
    QVERIFY(ui()->actionCacheCurrentPage->isChecked());
    ui()->actionCacheCurrentPage->trigger();
    QVERIFY(!store()->isPageCached(first->window.pageId));
}

void TstPageViewFlows::resizedWindowRefitsPage()
{
    // Sized before login, so the page's first fit is made for the small window.
    m_window->resize(900, 650);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    ScadaView *view = store()->currentTabWindow()->view;
    // Refitting is expected of a page shown in whole-page scale, so that mode is made certain
    // before the resize.
    QCOMPARE(store()->currentTabWindow()->scaleType, int(ScaleWhole));
    const double before = view->scaleFactor();
    m_window->resize(1400, 1000);
    // The resize reaches the view through the event loop, so the scale is polled. The window grows
    // about 1.5 times each way (900 to 1400, 650 to 1000), which leaves a refitted page well above
    // the 1.2 asked for.
    QVERIFY(QTest::qWaitFor([&] { return view->scaleFactor() > before * 1.2; }, TestWait::Ms));
    // Same as fitting by hand.
    const double refitted = view->scaleFactor();
    ui()->actionScaleToWindow->trigger();
    QVERIFY(qFuzzyCompare(view->scaleFactor(), refitted));
}

void TstPageViewFlows::detachArguments_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("withPage");
    QTest::addColumn<QStringList>("extra");
    // The row ends with the bare switch, as the page id is known only after login. The test
    // appends it.
    QTest::newRow("no port, page") << 0 << true << QStringList{"-pageid"};
    QTest::newRow("port, page") << 4100 << true << QStringList{"-port", "4100", "-pageid"};
    QTest::newRow("port, no page") << 4100 << false << QStringList{"-port", "4100"};
}

void TstPageViewFlows::detachArguments()
{
    QFETCH(int, port);
    QFETCH(bool, withPage);
    QFETCH(QStringList, extra);
    InstantSettings::instance()->setServerPort(port);
    if (withPage) {
        login(QStringLiteral("admin"), QStringLiteral("admin"));
        QVERIFY(waitPages());
        extra << QString::number(store()->currentTabWindow()->pageId);
    } else {
        // Without a login nothing has filled in the user and server that the command line is built
        // from, so they are set directly.
        InstantSettings::instance()->setUserName(QStringLiteral("admin"));
        InstantSettings::instance()->setServerIp(QStringLiteral("localhost"));
    }
    // The user and server come first in every row. The password is not an argument: only the
    // -stdinpassword switch stands in the list.
    const QStringList expected =
        QStringList{"-user", "admin", "-server", InstantSettings::instance()->serverIp(), "-stdinpassword"} +
        extra;
    // A stand-in for the second instance that talks a lot.
    m_window->setDetachProgram(QStringLiteral("/bin/echo"));
    ui()->actionDetachPage->trigger();
    // The process is found as a child object of the window, so it has to be parented to it.
    auto *process = m_window->findChild<QProcess *>();
    QVERIFY(process);
    QCOMPARE(process->arguments(), expected);
    QVERIFY(!process->arguments().join(' ').contains(QStringLiteral("admin-pw")));
    // echo prints the arguments it was given, so once it has finished there was output to collect.
    // Reading earlier could find nothing merely because nothing had been written yet.
    QVERIFY(process->waitForFinished(TestWait::Ms));
    // Its output is not kept in this process.
    QVERIFY(process->readAllStandardOutput().isEmpty());
    QVERIFY(process->readAllStandardError().isEmpty());
}

void TstPageViewFlows::fittedFrame_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("inside") << QRect(100, 100, 800, 600) << screen << QRect(100, 100, 800, 600);
    // A frame that overhangs is moved, not shrunk: 600 + 600 = 1200 is 120 past the bottom at
    // 1080, so the top goes from 600 to 480.
    QTest::newRow("bottom edge off") << QRect(100, 600, 800, 600) << screen << QRect(100, 480, 800, 600);
    QTest::newRow("right edge off") << QRect(1500, 0, 800, 600) << screen << QRect(1120, 0, 800, 600);
    QTest::newRow("above and left") << QRect(-50, -20, 800, 600) << screen << QRect(0, 0, 800, 600);
    // Moving cannot help a frame larger than the area, so it becomes the area itself.
    QTest::newRow("larger than screen") << QRect(10, 10, 3000, 2000) << screen << screen;
    // The available area need not start at 0: x = 2000 already lies inside 1920 to 3200 and stays,
    // while 900 + 600 = 1500 is 476 past 1024, so y becomes 424.
    QTest::newRow("second screen") << QRect(2000, 900, 800, 600) << QRect(1920, 0, 1280, 1024)
                                   << QRect(2000, 424, 800, 600);
}

void TstPageViewFlows::fittedFrame()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(MainWindow::fittedFrame(frame, available), fitted);
}

void TstPageViewFlows::restoredGeometryStaysOnScreen()
{
    // A window saved with its bottom below the screen comes back onto it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget saved;
    // On a screen 1080 high, bottom() is 1079, so the window starts at 979 and its height of 540
    // carries it far below the edge.
    saved.setGeometry(screen.left() + 10, screen.bottom() - 100, screen.width() / 2, screen.height() / 2);
    ProjectSettings::instance()->setWindowGeometry(saved.saveGeometry());
    // The saved geometry is taken up when a window is created, so the existing one is replaced by
    // a new one.
    m_window.reset();
    newWindow();
    QVERIFY(m_window->isVisible());
    // frameGeometry() includes the title bar and borders, so the whole frame has to fit and not
    // just the content.
    QVERIFY2(screen.contains(m_window->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(m_window->frameGeometry().x())
                            .arg(m_window->frameGeometry().y())
                            .arg(m_window->frameGeometry().width())
                            .arg(m_window->frameGeometry().height())));
}

void TstPageViewFlows::dialogPageOpensWholeInFront()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    ScadaPageData *dialogPage = nullptr;
    for (ScadaPageData *page : store()->getPages()) {
        if (page->window.pageType == PageTypeDialog)
            dialogPage = page;
    }
    QVERIFY(dialogPage);
    // A reference and not a copy: the popup, view and scene read through w below are those the
    // page has once it is open.
    pWindowListItem_t &w = dialogPage->window;
    // Opened as the page's objects ask, from the main window.
    store()->onRequest_change_screen(w.pageId + 3);
    // The popup may not exist on the first tries, so the pointer is tested before it is used.
    QTRY_VERIFY(w.popup && w.popup->isVisible());
    QCOMPARE(w.popup->parentWidget(), m_window.get());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w.popup));

    // The whole page shows, without scroll bars, on the screen.
    QVERIFY(!w.view->horizontalScrollBar()->isVisible());
    QVERIFY(!w.view->verticalScrollBar()->isVisible());
    // mapToScene() gives a polygon, and its bounding rectangle is the part of the scene the
    // viewport shows.
    const QRectF shown = w.view->mapToScene(w.view->viewport()->rect()).boundingRect();
    for (QGraphicsItem *item : w.scene->items()) {
        // Only visible top-level items are measured. Hidden ones need no room, and children are
        // left to their parents.
        if (item->isVisible() && !item->parentItem())
            QVERIFY2(shown.contains(item->sceneBoundingRect()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(item->sceneBoundingRect().x())
                                    .arg(item->sceneBoundingRect().y())
                                    .arg(item->sceneBoundingRect().width())
                                    .arg(item->sceneBoundingRect().height())));
    }
    QVERIFY(w.popup->screen()->availableGeometry().contains(w.popup->frameGeometry()));
    // Closes the dialog, so that it is not still open when the test ends.
    w.popup->reject();
}

// Chosen before any web link was opened, the Webview tab shows its home
// page, not an empty view that waits for Home.
void TstPageViewFlows::webviewTabOpensOnItsHomePage()
{
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    WebPage *web = store()->webPage();
    // The page object exists from the start, but its view is made only when it is needed. Without
    // this check a view made earlier would hide whether choosing the tab creates it.
    QVERIFY(web && !web->hasView());
    m_window->tabWidget()->setCurrentIndex(store()->webViewTabIndex());
    QTRY_VERIFY_WITH_TIMEOUT(web->isVisible(), TestWait::Ms);
    QVERIFY(web->hasView());
    QCOMPARE(web->viewUrl(), QUrl(ProjectSettings::instance()->webHomePage()));
}

QTEST_MAIN(TstPageViewFlows)
#include "tst_pageviewflows.moc"
