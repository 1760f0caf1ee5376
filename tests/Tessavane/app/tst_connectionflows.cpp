#include "mainwindowflowsupport.h"

#include "QorvexApi/user/datawriterequestmessage.h"
#include "QorvexApi/user/tagrequestmessage.h"
#include "charts/plot/plotterwidget.h"
#include "core/serverclock.h"
#include "pages/scadaengine.h"
#include "pages/sdialog.h"
#include "widgets/kit/slicedfilterproxymodel.h"

#include <QToolButton>
#include <QtTest>

#include <cmath>

using flows::findObject;

// A connection lost, a server fallen silent or late, the recovery that follows and what it is granted.
class TstConnectionFlows : public flows::WindowFlowTest
{
    Q_OBJECT
private slots:
    void lostConnectionMarksValuesStale_data();
    void lostConnectionMarksValuesStale();
    void silentServerShownStaleWithinPolls();
    void reconnectAfterSilenceIsPrompt();
    void liveSoonAfterASilenceLongerThanTheWatchdog();
    void recoveryWaitsForASlowLogin();
    void liveChartRunsWhileItsTrendAnswerIsLate();
    void chartOpenedAfterTheServersClockStepsBack();
    void informationFloodCanBeReadThrough();
    void turnedAwayRecovery_data();
    void turnedAwayRecovery();
    void rightsOfARecoveryLoginHoldAtOnce_data();
    void rightsOfARecoveryLoginHoldAtOnce();
};

void TstConnectionFlows::lostConnectionMarksValuesStale_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("watchdogMs");
    QTest::addColumn<int>("shownWithinMs");
    // Silence is known when the watchdog runs out, while the server is still silent (8 s);
    // a closed socket at once, long before its watchdog would run out. The bounds leave a slow
    // machine seconds of room.
    QTest::newRow("silent") << "silent 8" << 2000 << 6000;
    QTest::newRow("drop") << "drop" << 20000 << 10000;
}

void TstConnectionFlows::lostConnectionMarksValuesStale()
{
    QFETCH(QString, command);
    QFETCH(int, watchdogMs);
    QFETCH(int, shownWithinMs);
    Comm *comm = Comm::instance();
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    const int pages = store()->count();
    QVERIFY(waitValues());
    QVERIFY(QTest::qWaitFor([comm] { return !comm->valuesStale(); }, TestWait::Ms));
    // Short only from here: a loaded machine may keep a login's first answers
    // longer than a short watchdog.
    comm->setWatchdogInterval(watchdogMs);

    QSignalSpy stale(comm, &Comm::valuesStaleChanged);
    QElapsedTimer clock;
    clock.start();
    m_sim->server()->executeCommand(command);
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isVisible(); }, shownWithinMs));
    QVERIFY2(clock.elapsed() < shownWithinMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(comm->valuesStale());
    QCOMPARE(stale.size(), 1);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);

    // Back: band gone, same pages, values fresh again.
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isHidden(); }, TestWait::Ms));
    QVERIFY(QTest::qWaitFor([comm] { return !comm->valuesStale(); }, TestWait::Ms));
    QCOMPARE(stale.size(), 2);
    QCOMPARE(store()->count(), pages);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);
}

// The server falls silent with the watchdog far off: the values are marked
// stale after a few poll periods, with no recovery, and are fresh again once
// the server answers.
void TstConnectionFlows::silentServerShownStaleWithinPolls()
{
    enum
    {
        TagRequest = 16
    };
    Comm *comm = Comm::instance();
    comm->setWatchdogInterval(600000);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    QVERIFY(QTest::qWaitFor([comm] { return !comm->valuesStale(); }, TestWait::Ms));
    countSent();
    m_sim->server()->executeCommand(QStringLiteral("silent 3600"));
    QVERIFY(QTest::qWaitFor([comm] { return comm->valuesStale(); }, TestWait::Ms));
    // Counted in poll periods: one request each, one of them perhaps answered
    // before the silence began.
    QVERIFY2(m_sent.value(TagRequest) <= Comm::StalePollPeriods + 2,
             qPrintable(QString::number(m_sent.value(TagRequest))));
    QVERIFY(m_window->disableOverlay()->isHidden());
    QCOMPARE(CoreApp::instance()->appState(), A_RUNNING);

    m_sim->server()->executeCommand(QStringLiteral("silent 0"));
    QVERIFY(QTest::qWaitFor([comm] { return !comm->valuesStale(); }, TestWait::Ms));
    QVERIFY(m_window->disableOverlay()->isHidden());
}

// The connection is lost while the server is silent, so the next connection
// is made but never greeted. Once the server speaks again the client is live
// at the next attempt, far within the watchdog, and keeps its pages without a
// download.
void TstConnectionFlows::reconnectAfterSilenceIsPrompt()
{
    enum
    {
        ProjectRequest = 32
    };
    Comm *comm = Comm::instance();
    // Waiting for the acceptance of a silent server does not count against
    // the attempt: the watchdog ends it, and the next attempt logs in.
    comm->setWatchdogInterval(2000);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    const int pages = store()->count();
    countSent();
    m_sim->server()->executeCommand(QStringLiteral("silent 3600"));
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isVisible(); }, TestWait::Ms));
    QVERIFY(comm->valuesStale());
    // Connected on both ends: the server has greeted it, in silence.
    simserver::SimServer *server = m_sim->server();
    QVERIFY(QTest::qWaitFor(
        [comm, server] {
            return (comm->conState() == E_CLINETSTATE_CONNECTION_PENDING ||
                    comm->conState() == E_CLINETSTATE_CONNECTION_ACCEPTED) &&
                   server->sessionCount() > server->loggedInCount();
        },
        TestWait::Ms));
    m_sim->server()->executeCommand(QStringLiteral("silent 0"));
    QVERIFY(QTest::qWaitFor(
        [this, comm] {
            return m_window->disableOverlay()->isHidden() && !comm->valuesStale() &&
                   CoreApp::instance()->appState() == A_RUNNING;
        },
        TestWait::Ms));
    QCOMPARE(m_sent.value(ProjectRequest), 0);
    QCOMPARE(store()->count(), pages);
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_scada);
}

// The server falls silent for longer than the watchdog: the link is dropped and made
// again while the server is still silent, so the new connection is never greeted. Once the
// server speaks again the client is live within seconds, far within another watchdog
// period, with its pages kept.
void TstConnectionFlows::liveSoonAfterASilenceLongerThanTheWatchdog()
{
    const int watchdogMs = 10000;
    const int silentS = 11;
    Comm *comm = Comm::instance();
    comm->setWatchdogInterval(watchdogMs);
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    QVERIFY(QTest::qWaitFor([this] { return live(); }, TestWait::Ms));
    const int pages = store()->count();
    QElapsedTimer silence;
    silence.start();
    m_sim->server()->executeCommand(QStringLiteral("silent %1").arg(silentS));
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isVisible(); }, TestWait::Ms));
    // The server speaks again.
    QVERIFY(
        QTest::qWaitFor([&silence, silentS] { return silence.elapsed() >= silentS * 1000; }, TestWait::Ms));
    QElapsedTimer back;
    back.start();
    QVERIFY(QTest::qWaitFor([this] { return live(); }, TestWait::Ms));
    // An attempt left waiting for a greeting lost in the silence would take about as long
    // as the watchdog; the bound leaves a slow machine seconds.
    QVERIFY2(back.elapsed() < watchdogMs / 2, qPrintable(QString::number(back.elapsed())));
    QCOMPARE(store()->count(), pages);
}

// A server that answers logins late, but within the watchdog: the recovery after a
// dropped link waits for that answer instead of giving each attempt up before it.
void TstConnectionFlows::recoveryWaitsForASlowLogin()
{
    Comm *comm = Comm::instance();
    comm->setWatchdogInterval(5000);
    m_sim->server()->executeCommand(QStringLiteral("slow-login 3000"));
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    const int pages = store()->count();
    int logins = 0;
    Comm::instance()->setMessageTap([&logins](const vorn::ruvo::msg::Message &message) {
        logins += message.getMsgId() == vorn::ruvo::msg::Message::LoginRequestMessageId ? 1 : 0;
    });
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isVisible(); }, TestWait::Ms));
    QVERIFY(QTest::qWaitFor([this] { return live(); }, TestWait::Ms));
    // The first recovery login is the one answered.
    QCOMPARE(logins, 1);
    QCOMPARE(store()->count(), pages);
}

// A chart whose trend answer is late shows live values all the same: its tags are asked
// for at every live step from the start, their values are drawn, and the history, when it
// comes, keeps them.
void TstConnectionFlows::liveChartRunsWhileItsTrendAnswerIsLate()
{
    enum
    {
        ValvePos = 4 // on the legacy page, read by its chart alone
    };
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    m_sim->server()->executeCommand(QStringLiteral("hold-answers on")); // tag polls are still answered
    int asked = 0;
    Comm::instance()->setMessageTap([&asked](const vorn::ruvo::msg::Message &message) {
        if (message.getMsgId() == vorn::ruvo::user::TagRequestMessage::MessageId &&
            vorn::ruvo::user::TagRequestMessage(message).getTagIds().contains(ValvePos))
            ++asked;
    });
    QVERIFY(openTab(QStringLiteral("Plant/Legacy")));
    asked = 0; // the overview page read the tag too
    QPointer<RealTimeChartItem> chart = shownChart();
    QVERIFY(chart);
    const int pen = chart->lineTags().indexOf(ValvePos);
    QVERIFY(pen >= 0);
    auto livePoints = [&chart] {
        int points = 0;
        const int i = chart->plottedTags().indexOf(ValvePos);
        if (i < 0)
            return 0;
        for (const QCPGraphData &point : *chart->plottedGraphs().at(i)->data())
            points += std::isnan(point.value) ? 0 : 1;
        return points;
    };
    // Live points of several steps, and the tag asked for at each, while the history waits.
    QVERIFY(QTest::qWaitFor([&] { return chart && livePoints() >= 3 && asked >= 3; }, TestWait::Ms));
    QVERIFY(chart->isPolling());
    QVERIFY(!chart->trendPlotted());
    const QCPGraph *graph = chart->plottedGraphs().at(chart->plottedTags().indexOf(ValvePos));
    const double newest = (graph->data()->constEnd() - 1)->key;

    m_sim->server()->executeCommand(QStringLiteral("hold-answers off"));
    QVERIFY(QTest::qWaitFor([&chart] { return chart && chart->trendPlotted(); }, TestWait::Ms));
    graph = chart->plottedGraphs().at(chart->plottedTags().indexOf(ValvePos));
    bool kept = false;
    for (const QCPGraphData &point : *graph->data())
        kept = kept || (point.key == newest && !std::isnan(point.value));
    QVERIFY(kept);
}

// The server's clock is set back an hour while the client runs: a few messages later
// the client's idea of the server's now has followed, and a chart opened then shows the
// server's last minutes, not an hour that has not come on the server.
void TstConnectionFlows::chartOpenedAfterTheServersClockStepsBack()
{
    const qint64 backS = 3600;
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(waitValues());
    Comm *comm = Comm::instance();
    QSignalSpy answers(comm, &Comm::tagValuesReceived);
    m_sim->server()->executeCommand(QStringLiteral("clock-offset -%1").arg(backS));
    // One answer may have been stamped before the clock was set.
    QVERIFY(QTest::qWaitFor([&answers] { return answers.count() >= ServerClock::StepSamples + 1; },
                            TestWait::Ms));
    const qint64 serverNowS = QDateTime::currentSecsSinceEpoch() - backS;
    const qint64 offS = ServerClock::instance().nowMs() / 1000 - serverNowS;
    QVERIFY2(qAbs(offS) < 60, qPrintable(QString::number(offS)));

    QVERIFY(openTab(QStringLiteral("Plant/Legacy")));
    RealTimeChartItem *chart = shownChart();
    QVERIFY(chart);
    const double windowEnd = chart->getWidget_plot()->plot()->xAxis->range().upper;
    QVERIFY2(qAbs(windowEnd - double(QDateTime::currentSecsSinceEpoch() - backS)) < 120,
             qPrintable(QString::number(windowEnd - double(QDateTime::currentSecsSinceEpoch() - backS))));
}

// Fifty information messages: one dialog, every message readable in it.
void TstConnectionFlows::informationFloodCanBeReadThrough()
{
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    const int count = 50;
    for (int i = 1; i <= count; ++i)
        m_sim->server()->executeCommand(QStringLiteral("info Notice %1").arg(i));
    StatusMesageDialog *dialog = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&dialog, count] {
            QList<StatusMesageDialog *> shown;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<StatusMesageDialog *>(top); d && d->isVisible())
                    shown << d;
            dialog = shown.size() == 1 ? shown.first() : nullptr;
            return dialog && dialog->messageCount() == count;
        },
        TestWait::Ms));
    auto *info = dialog->findChild<QLabel *>(QStringLiteral("label_info"));
    auto *previous = dialog->findChild<QToolButton *>(QStringLiteral("toolButton_previous"));
    QVERIFY(info->text().contains(QStringLiteral("Notice %1").arg(count)));
    QVERIFY(previous->isVisible());
    for (int i = count - 1; i >= 1; --i) {
        QTest::mouseClick(previous, Qt::LeftButton);
        QVERIFY2(info->text().contains(QStringLiteral("Notice %1").arg(i)), qPrintable(info->text()));
    }
    QVERIFY(!previous->isEnabled());
    dialog->close();
}

void TstConnectionFlows::turnedAwayRecovery_data()
{
    QTest::addColumn<QString>("refusal"); // the server's command, with "on" or the value
    QTest::addColumn<QString>("allowed"); // the command that ends it
    QTest::addColumn<bool>("behind");     // the server's newer version did not load before the drop
    QTest::addColumn<bool>("unattended"); // logged in from the command line, retrying by itself
    QTest::addColumn<QString>("why");     // what the status line says
    const QString refused = QStringLiteral("Login Error, check your username and password !");
    const QString api104 =
        QStringLiteral("The server speaks protocol version 104; this client speaks version 105.");
    QTest::newRow("refused, same version") << "refuse-logins on"
                                           << "refuse-logins off" << false << false << refused;
    QTest::newRow("refused, behind the server's version") << "refuse-logins on"
                                                          << "refuse-logins off" << true << false << refused;
    QTest::newRow("project version 0")
        << "version-zero on"
        << "version-zero off" << false << false
        << QStringLiteral("The server announced project version 0: it has no project to serve.");
    QTest::newRow("API version 104") << "api-version 104"
                                     << "api-version 105" << false << false << api104;
    QTest::newRow("unattended station, API version 104") << "api-version 104"
                                                         << "api-version 105" << false << true << api104;
}

// A recovery the server turns away (a refused login, a version the client cannot
// run) ends the session as a log out does: its pages go, every window of theirs
// (a page of the dialog kind) with them, and the window holds no more than it held
// after a clean log out. The next login is a fresh one that builds the pages again;
// an unattended station makes it by itself once the server lets it in.
void TstConnectionFlows::turnedAwayRecovery()
{
    QFETCH(QString, refusal);
    QFETCH(QString, allowed);
    QFETCH(bool, behind);
    QFETCH(bool, unattended);
    QFETCH(QString, why);
    const bool versionError = !refusal.startsWith(QLatin1String("refuse-logins"));
    const auto widgets = [] {
        return QApplication::allWidgets().size();
    };
    if (unattended) {
        QVERIFY(loginFromCommandLine(QStringLiteral("operator"), QStringLiteral("operator")));
    } else {
        login(QStringLiteral("operator"), QStringLiteral("operator"));
    }
    QVERIFY(waitPages());
    // What the window holds logged out: taken once what went at a clean log out
    // is deleted.
    ui()->actionLog_out->trigger();
    int loggedOut = widgets();
    for (int before = -1; before != loggedOut;) {
        before = loggedOut;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        loggedOut = widgets();
    }
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QVERIFY(widgets() > loggedOut);

    ScadaPageData *dialogPage = nullptr;
    for (ScadaPageData *page : store()->getPages()) {
        if (page->window.pageType == PageTypeDialog)
            dialogPage = page;
    }
    QVERIFY(dialogPage);
    store()->onRequest_change_screen(dialogPage->window.pageId + PageStore::ScreenOffset);
    const QPointer<SDialog> popup = dialogPage->window.popup;
    QTRY_VERIFY(popup && popup->isVisible());
    if (behind) {
        m_sim->server()->executeCommand(QStringLiteral("broken-project on"));
        m_sim->server()->executeCommand(QStringLiteral("bump-version"));
        QVERIFY(QTest::qWaitFor([this] { return noticeShown(); }, TestWait::Ms));
    }
    // The states shown from the drop on.
    QObject watch;
    QList<GuiStates> shown;
    QString statusShown; // the status line as the turned-away login left it
    connect(CoreApp::instance(), &CoreApp::guiStateChanged, &watch, [&, this](GuiStates state) {
        shown << state;
        if (state == GUI_VERSION_ERROR || state == GUI_LOGIN_ERROR)
            statusShown = ui()->label_info->text();
    });
    m_sim->server()->executeCommand(refusal);
    auto allowAtEnd = qScopeGuard([this, allowed] { m_sim->server()->executeCommand(allowed); });
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    const GuiStates turnedAway = versionError ? GUI_VERSION_ERROR : GUI_LOGIN_ERROR;
    // The refusal is shown where the next login is made; an unattended station
    // keeps trying.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return shown.contains(turnedAway) && ui()->stackedWidget->currentWidget() == ui()->page_intro &&
                   CoreApp::instance()->isStateTimerActive() == unattended;
        },
        TestWait::Ms));
    // The status line says why, the versions of a version error named.
    QCOMPARE(statusShown, why);
    QCOMPARE(ui()->label_info->openExternalLinks(), versionError);
    if (!unattended) {
        QVERIFY(ui()->pushButton_login->isEnabled());
        QVERIFY(ui()->widget_userInput->isVisible());
        QVERIFY(m_window->disableOverlay()->isHidden());
    }
    // The pages it spoke of are gone, and their windows.
    QVERIFY(!popup || !popup->isVisible());
    QCOMPARE(store()->count(), 0);
    QVERIFY2(!noticeShown(), qPrintable(projectNotice()->text()));
    QTRY_VERIFY2(widgets() <= loggedOut, qPrintable(QStringLiteral("%1 > %2").arg(widgets()).arg(loggedOut)));

    // Logins allowed again: a fresh login builds the pages again (no recovery
    // that keeps them).
    shown.clear();
    m_sim->server()->executeCommand(QStringLiteral("broken-project off"));
    m_sim->server()->executeCommand(allowed);
    if (!unattended)
        QTest::mouseClick(ui()->pushButton_login, Qt::LeftButton);
    QVERIFY(waitPages());
    QVERIFY(shown.contains(GUI_PROJECT_LOADED));
    if (!unattended)
        QVERIFY(!shown.contains(GUI_CONNECTION_LOST));
    QVERIFY(store()->count() > 0);
}

// The connection is lost and the automatic login that restores it grants less than
// before: from its answer on, the pages, tabs, menus and writes are those of the new
// rights, whether the project version stayed (no download) or changed with it (the
// new version's pages are built for the new rights too).
void TstConnectionFlows::rightsOfARecoveryLoginHoldAtOnce_data()
{
    QTest::addColumn<bool>("newVersion");
    QTest::newRow("same version") << false;
    QTest::newRow("new version") << true;
}

void TstConnectionFlows::rightsOfARecoveryLoginHoldAtOnce()
{
    QFETCH(bool, newVersion);
    enum
    {
        WriteRequest = 21,
        ProjectRequest = 32,
    };
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(store()->reportsTabIndex() >= 0);
    QVERIFY(ui()->actionReports->isEnabled());
    ScadaPageData *restricted = nullptr;
    ScadaPageData *overview = nullptr;
    for (ScadaPageData *page : tabPages()) {
        if (page->window.pageName == "Admin/Restricted")
            restricted = page;
        if (page->window.pageName == "Plant/Overview")
            overview = page;
    }
    QVERIFY(restricted && overview);
    const int restrictedScreen = restricted->window.pageId + PageStore::ScreenOffset;
    // What goes out: writes and project requests.
    Comm *comm = Comm::instance();
    countSent();
    QVERIFY(openTab(overview));
    auto toggle = [this] {
        return findObject(store()->currentTabWindow()->scene,
                          [](ScadaObject *o) { return o->bLoadData()->eventAction == 2; });
    };
    QVERIFY(toggle());
    toggle()->scadaobj_event_Clicked();
    QCOMPARE(m_sent.value(WriteRequest), 1);
    QVERIFY(openTab(restricted));
    const QPointer<ScadaEngine> restrictedEngine(restricted->window.engine);
    const QPointer<ScadaView> restrictedView(restricted->window.view);
    QVERIFY(restrictedEngine && restrictedEngine->isRunning());

    // What the window offers from the moment the client has taken the login answer
    // until the pages are built again: nothing of the restricted page, no reports, and
    // the band saying why the pages are gone. Looked at whenever the client acts: the
    // answer, every state it reports, every change of the shown page.
    QStringList faults;
    bool answered = false;
    bool rebuilt = false;
    const auto lookNow = [&](const QString &when) {
        if (!answered || rebuilt)
            return;
        QStringList seen;
        const pWindowListItem_t *shown = store()->currentTabWindow();
        if (shown && shown->pageName == "Admin/Restricted")
            seen << QStringLiteral("restricted page shown");
        if (restrictedEngine && restrictedEngine->isRunning())
            seen << QStringLiteral("restricted page polled");
        if (restrictedView && restrictedView->isVisible())
            seen << QStringLiteral("restricted view visible");
        if (store()->reportsTabIndex() >= 0 || ui()->actionReports->isEnabled())
            seen << QStringLiteral("reports offered");
        if (!noticeShown() || !projectNotice()->text().contains(QStringLiteral("Your rights changed")))
            seen << QStringLiteral("no word of the rights");
        for (const QString &fault : qAsConst(seen))
            faults << when + QStringLiteral(": ") + fault;
    };
    QObject watchers;
    connect(comm, &Comm::authenticated, &watchers, [&] {
        answered = comm->getRoles() == 4;
        lookNow(QStringLiteral("answer"));
    });
    connect(CoreApp::instance(), &CoreApp::guiStateChanged, &watchers, [&](GuiStates state) {
        if (state == GUI_PROJECT_LOADED)
            rebuilt = answered; // the window has built the pages before this runs
        else
            lookNow(QStringLiteral("state %1").arg(int(state)));
    });
    connect(m_window->tabWidget(), &FancyTabWidget::currentChanged, &watchers,
            [&] { lookNow(QStringLiteral("page change")); });

    // Only pages needing right 0x1, no reports, no writes.
    m_sim->server()->executeCommand(QStringLiteral("grant admin 4 1 0"));
    if (newVersion) {
        // The download waits, so what runs meanwhile can be looked at.
        m_sim->server()->executeCommand(QStringLiteral("hold-answers on"));
    }
    m_sim->server()->executeCommand(QStringLiteral("drop"));
    if (newVersion)
        m_sim->server()->executeCommand(QStringLiteral("bump-version")); // told at the next login
    QVERIFY(QTest::qWaitFor([&answered] { return answered; }, TestWait::Ms));
    if (newVersion) {
        // The request for the new version has reached the server, which holds it.
        QVERIFY(QTest::qWaitFor([this] { return m_sim->server()->heldRequests(ProjectRequest) > 0; },
                                TestWait::Ms));
        lookNow(QStringLiteral("held download"));
        // The restricted page cannot be opened while the new version comes; what
        // the request did is looked at as the download goes on.
        store()->onRequest_change_screen(restrictedScreen);
        lookNow(QStringLiteral("screen request"));
        m_sim->server()->executeCommand(QStringLiteral("hold-answers off"));
    }
    QVERIFY(waitPages());
    QVERIFY(rebuilt);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(!noticeShown());
    QVERIFY(QTest::qWaitFor([this] { return m_window->disableOverlay()->isHidden(); }, TestWait::Ms));
    if (newVersion)
        QVERIFY(m_sent.value(ProjectRequest) > 0);
    else
        QCOMPARE(m_sent.value(ProjectRequest), 0);

    for (ScadaPageData *page : store()->getPages())
        QVERIFY2(page->window.pageName != "Admin/Restricted", "a page the rights do not allow is kept");
    QVERIFY(store()->currentTabWindow()->pageName != "Admin/Restricted");
    QCOMPARE(store()->reportsTabIndex(), -1);
    // The menu's Reports leads nowhere without the tab.
    const int shownIndex = m_window->tabWidget()->currentIndex();
    ui()->actionReports->trigger();
    QCOMPARE(m_window->tabWidget()->currentIndex(), shownIndex);
    QVERIFY(!store()->reportsTabWidget());

    ScadaPageData *overviewNow = nullptr;
    for (ScadaPageData *page : tabPages()) {
        if (page->window.pageName == "Plant/Overview")
            overviewNow = page;
    }
    QVERIFY(overviewNow && openTab(overviewNow));
    ScadaObject *pump = toggle();
    QVERIFY(pump);
    const int writes = m_sent.value(WriteRequest);
    for (int click = 0; click < 3; ++click)
        pump->scadaobj_event_Clicked();
    QCOMPARE(comm->writeTagValue(QVariant(1.0), static_cast<unsigned long>(pump->tagSlot(0))),
             Comm::WriteBarredByRole);
    QCOMPARE(m_sent.value(WriteRequest), writes);
}

QTEST_MAIN(TstConnectionFlows)
#include "tst_connectionflows.moc"
