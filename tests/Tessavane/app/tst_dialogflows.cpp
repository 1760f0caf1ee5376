#include "mainwindowflowsupport.h"

#include "QorvexApi/user/datawriterequestmessage.h"
#include "QorvexApi/user/tagrequestmessage.h"
#include "alarms/activealarmswidget.h"
#include "alarms/alarmmonitor.h"
#include "pages/scadaengine.h"
#include "pages/texts/scheduleitem.h"
#include "pages/texts/scheduleitemdialog.h"
#include "widgets/kit/mtreeview.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/slicedfilterproxymodel.h"

#include <QtTest>

#include <cmath>
#include <limits>

using flows::findObject;
using flows::setValueFromMenu;
using flows::typeAndConfirm;
using flows::viewPointOf;

// Dialogs and their nested event loops: the exit question, the value dialog of a write, the pages
// unloaded while a dialog runs, a schedule written while the version band shows.
class TstDialogFlows : public flows::WindowFlowTest
{
    Q_OBJECT
private slots:
    void closeAskedWhileATeardownWaits_data();
    void closeAskedWhileATeardownWaits();
    void closeAskedAgainWhenAReloadEndsTheQuestion();
    void setValueOfferedUnlessRoleBarsWrites_data();
    void setValueOfferedUnlessRoleBarsWrites();
    void setValueTypingReplacesTheValue_data();
    void setValueTypingReplacesTheValue();
    void unloadWhileLoopRuns_data();
    void unloadWhileLoopRuns();
    void scheduleRefusedWhileTheVersionBandShows();
    void doubleClickEndedUnderAReloadWritesNothing();
    void alarmListMenusGoWithTheList_data();
    void alarmListMenusGoWithTheList();
};

namespace {

// Answers an open dialog or menu as the operator would: OK (a text typed
// where one is needed) or the first entry, else Escape.
void answer(QWidget *loop, bool ok)
{
    if (!loop || !loop->isVisible())
        return; // the unload ended it
    if (!ok) {
        QTest::keyClick(loop, Qt::Key_Escape);
        return;
    }
    if (auto *menu = qobject_cast<QMenu *>(loop)) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
    }
    for (QLineEdit *edit : loop->findChildren<QLineEdit *>()) {
        if (edit->text().isEmpty() && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            edit->setText(QStringLiteral("seen"));
    }
    for (QAbstractButton *button : loop->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->isEnabled() && button->text().remove(QLatin1Char('&')) == "OK") {
            button->click();
            return;
        }
    }
    QFAIL("no OK button");
}

} // namespace

// The window closed while a teardown waits for the pages to load (as one for
// a page left during its build waits for the build): the exit question comes
// once the teardown has run, and its answer holds.
void TstDialogFlows::closeAskedWhileATeardownWaits_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK exits") << true;
    QTest::newRow("Cancel keeps the window") << false;
}

void TstDialogFlows::closeAskedWhileATeardownWaits()
{
    QFETCH(bool, ok);
    bool closed = false;
    bool tornDown = false;
    QObject context;
    connect(ui()->progressBar, &QProgressBar::valueChanged, &context, [&] {
        if (closed || store()->count() == 0)
            return;
        closed = true;
        QTimer::singleShot(0, &context, [&] {
            NestedLoop::tearDown(&context, [&tornDown] { tornDown = true; });
            QVERIFY(NestedLoop::tearingDown());
            m_window->close();
        });
    });
    bool asked = false;
    bool askedAfterTheTeardown = false;
    whenModal<StatusMesageDialog>(
        [&](StatusMesageDialog *question) {
            asked = true;
            askedAfterTheTeardown = tornDown;
            answer(question, ok);
        },
        &context);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    if (ok) {
        // The closed window would post Qt's quit on the last window for the
        // tests after this one.
        const bool quits = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QTimer::singleShot(TestWait::Ms, &context, [] { QCoreApplication::exit(1); });
        const int exitCode = QCoreApplication::exec();
        QGuiApplication::setQuitOnLastWindowClosed(quits);
        QCOMPARE(exitCode, 0);
    } else {
        QVERIFY(waitPages());
        QTRY_VERIFY(asked);
        QVERIFY(m_window->isVisible());
    }
    QVERIFY(asked);
    QVERIFY(askedAfterTheTeardown);
}

// A new project version reloads the pages while the exit question is open:
// the reload ends the question, which the operator never answered, so it
// comes again once the old pages are gone.
void TstDialogFlows::closeAskedAgainWhenAReloadEndsTheQuestion()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QObject context;
    bool firstEnded = false;
    bool askedAgain = false;
    whenModal<StatusMesageDialog>(
        [&](StatusMesageDialog *question) {
            const QPointer<StatusMesageDialog> first(question);
            m_sim->server()->executeCommand(QStringLiteral("bump-version"));
            // The question's own loop runs the timers: watched from there.
            auto *watch = new QTimer(&context);
            watch->setInterval(10);
            connect(watch, &QTimer::timeout, &context, [&, first, watch] {
                if (first && first->isVisible())
                    return;
                watch->stop();
                firstEnded = true;
                whenModal<StatusMesageDialog>(
                    [&](StatusMesageDialog *again) {
                        askedAgain = true;
                        answer(again, false);
                    },
                    &context);
            });
            watch->start();
        },
        &context);
    QTimer::singleShot(0, &context, [this] { m_window->close(); });
    QTRY_VERIFY_WITH_TIMEOUT(firstEnded, TestWait::Ms);
    QTRY_VERIFY_WITH_TIMEOUT(askedAgain, TestWait::Ms);
    QVERIFY(m_window->isVisible());
    QVERIFY(waitPages());
}

// Which tag a login may write is the server's to judge: the object's menu
// offers "Set value" to every login whose role does not bar writes, also to
// one whose rights lack the tag's write mask, and the value goes out.
void TstDialogFlows::setValueOfferedUnlessRoleBarsWrites_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("accepted"); // by the server
    QTest::addColumn<double>("written");
    QTest::newRow("rights hold the tag's write mask") << "operator" << true << true << 41.0;
    QTest::newRow("rights lack the tag's write mask") << "fitter" << true << false << 43.0;
    QTest::newRow("role bars writes") << "viewer" << false << false << 0.0;
}

void TstDialogFlows::setValueOfferedUnlessRoleBarsWrites()
{
    QFETCH(QString, user);
    QFETCH(bool, offered);
    QFETCH(bool, accepted);
    QFETCH(double, written);
    login(user, user);
    QVERIFY(waitPages());
    QPointer<ScadaView> view;
    ScadaObject *setpoint = openSetpoint(&view);
    QVERIFY(setpoint && view);
    countSent();
    PendingWrites *pending = Comm::instance()->pendingWrites();
    pending->setTimeout(1000); // the server acknowledges well within it
    bool enabled = false;
    bool dialogShown = false;
    const bool inMenu = setValueFromMenu(view, setpoint, &enabled, [&](StatusMesageDialog *dialog) {
        dialogShown = true;
        typeAndConfirm(dialog, QString::number(written));
    });
    QCOMPARE(inMenu, offered);
    QCOMPARE(enabled, offered);
    if (!offered)
        return;
    QVERIFY(QTest::qWaitFor([&] { return dialogShown; }, TestWait::Ms));
    const int write = vorn::ruvo::user::DataWriteRequestMessage::MessageId;
    QVERIFY(QTest::qWaitFor([&] { return m_sent.value(write) == 1; }, TestWait::Ms));
    const auto serverHolds = [this, written] {
        return m_sim->server()->tags().valueAt(30, QDateTime::currentMSecsSinceEpoch()) == written;
    };
    if (accepted) {
        QVERIFY(QTest::qWaitFor(serverHolds, TestWait::Ms));
    } else {
        // The refusal is the server's: no acknowledgement comes, the value stays.
        QVERIFY(QTest::qWaitFor([pending] { return pending->count() == 0; }, TestWait::Ms));
        QVERIFY(!serverHolds());
    }
}

// The value dialog opens with the present value selected, so digits typed
// replace it: digits joined to it would make another value within the limits
// ("5" in front of 7.5 is 57.5), which nothing would refuse. A decimal written
// with the separator the box does not read is refused in words, never read as
// a number a hundred times larger.
void TstDialogFlows::setValueTypingReplacesTheValue_data()
{
    // The locale the report window makes the default, as a Turkish system or
    // its settings file give it; numbers are read in it.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("present");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("written"); // NaN: refused, nothing written
    const double refused = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("42 over 75") << "C" << 75.0 << "42" << 42.0;
    QTest::newRow("5 over 7.5") << "C" << 7.5 << "5" << 5.0;
    QTest::newRow("a fraction over 75") << "C" << 75.0 << "12.25" << 12.25;
    QTest::newRow("0 over 100") << "C" << 100.0 << "0" << 0.0;
    QTest::newRow("a decimal comma where the point is read") << "C" << 75.0 << "10,5" << refused;
    QTest::newRow("Turkish: a decimal point") << "tr_TR" << 75.0 << "10.5" << refused;
    QTest::newRow("Turkish: a decimal comma") << "tr_TR" << 75.0 << "10,5" << 10.5;
}

void TstDialogFlows::setValueTypingReplacesTheValue()
{
    QFETCH(QString, locale);
    QFETCH(double, present);
    QFETCH(QString, typed);
    QFETCH(double, written);
    // The report window reads its locale from reporter.ini in the working folder: a
    // folder of this row's own, so no other test reading the build folder's meets it.
    const QLocale localeBefore;
    const QString folderBefore = QDir::currentPath();
    QTemporaryDir folder;
    QVERIFY(folder.isValid() && QDir::setCurrent(folder.path()));
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(folderBefore);
        QLocale::setDefault(localeBefore);
    });
    {
        QSettings reporter(QStringLiteral("reporter.ini"), QSettings::IniFormat);
        reporter.setValue(QStringLiteral("LocaleLang"), int(QLocale(locale).language()));
        reporter.setValue(QStringLiteral("LocaleCountry"), int(QLocale(locale).country()));
    }
    login(QStringLiteral("operator"), QStringLiteral("operator"));
    QVERIFY(waitPages());
    QPointer<ScadaView> view;
    ScadaObject *setpoint = openSetpoint(&view);
    QVERIFY(setpoint && view);
    Comm *comm = Comm::instance();
    QCOMPARE(comm->writeTagValue(QVariant(present), 30), Comm::WriteSent);
    QVERIFY(QTest::qWaitFor(
        [&] {
            QVariant value;
            comm->bus_read_etiket_value(&value, 30);
            return value.toDouble() == present;
        },
        TestWait::Ms));
    // The dialog opens on the value the object last refreshed with: its label
    // (the same tag) tells when that is the present one.
    const QString presentLabel =
        ScadaObject::applyLabelFormat(setpoint->bLoadData()->labelText.toLocal8Bit(), present);
    QVERIFY(QTest::qWaitFor([&] { return setpoint->labelText() == presentLabel; }, TestWait::Ms));

    bool enabled = false;
    QString shownBefore;
    QString shownTyped;
    QString told;
    double typedValue = -1;
    bool okEnabled = false;
    setValueFromMenu(view, setpoint, &enabled, [&](StatusMesageDialog *dialog) {
        auto *box = dialog->findChild<QAbstractSpinBox *>();
        shownBefore = box ? box->text() : QString();
        typeAndConfirm(dialog, typed, [&] {
            typedValue = dialog->value();
            okEnabled = dialog->inputAcceptable();
            for (QAbstractButton *button : dialog->buttons()) {
                if (button->text() == QLatin1String("OK"))
                    okEnabled = okEnabled && button->isEnabled();
            }
            shownTyped = box ? box->text() : QString();
            told = dialog->rangeText();
        });
    });
    QVERIFY(enabled);
    QCOMPARE(shownBefore, QLocale(locale).toString(present, 'f', 4));
    if (std::isnan(written)) {
        // Kept as typed and explained; OK stays off and the tag keeps its value.
        QTest::qWait(200);
        QCOMPARE(m_sim->server()->tags().valueAt(30, QDateTime::currentMSecsSinceEpoch()), present);
        QCOMPARE(shownTyped, typed);
        QVERIFY(!okEnabled);
        QVERIFY2(told.contains(QLatin1String("is not a number")), qPrintable(told));
        return;
    }
    QCOMPARE(typedValue, written);
    QVERIFY(okEnabled);
    QVERIFY(QTest::qWaitFor(
        [&] { return m_sim->server()->tags().valueAt(30, QDateTime::currentMSecsSinceEpoch()) == written; },
        TestWait::Ms));
}

// Dialogs, menus and message boxes run nested event loops in which the server
// and the timers go on. Every way the pages are unloaded, taken while one runs
// from a page item, the alarm list beside the pages or the report window, and
// the loop then answered: the client goes on and the old pages do go.
void TstDialogFlows::unloadWhileLoopRuns_data()
{
    QTest::addColumn<QString>("loop");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("ok");
    const QStringList loops = {"schedule dialog", "set value dialog", "object menu", "alarm list ack dialog",
                               "report window dialog"};
    // A running project is never given up (a broken new version leaves it running), so
    // no give-up can come while a page's loop runs.
    const QStringList triggers = {"reload", "refused login in recovery", "log out"};
    for (const QString &loop : loops) {
        // Each of the two dialogs both ways; a menu's or box's first answer is its only one.
        const bool bothWays = loop.endsWith("dialog") && loops.indexOf(loop) < 2;
        for (const QString &trigger : triggers) {
            for (const bool ok : {true, false}) {
                if (!ok && !bothWays)
                    continue;
                const QString name = loop + ", " + trigger + (ok ? ", OK" : ", cancel");
                QTest::newRow(qPrintable(name)) << loop << trigger << ok;
            }
        }
    }
}

void TstDialogFlows::unloadWhileLoopRuns()
{
    QFETCH(QString, loop);
    QFETCH(QString, trigger);
    QFETCH(bool, ok);
    const QString user = QStringLiteral("operator");
    login(user, user);
    QVERIFY(waitPages());
    ScadaPageData *overview = openOverview();
    QVERIFY(overview);
    const QPointer<ScadaView> view = overview->window.view;
    QGraphicsScene *scene = overview->window.scene;
    ScadaObject *setpoint =
        findObject(scene, [](ScadaObject *o) { return o->bLoadData()->eventAction == 3; });
    ScadaObject *schedule = findObject(scene, [](ScadaObject *o) { return dynamic_cast<ScheduleItem *>(o); });
    QVERIFY(setpoint && schedule);

    std::function<void()> open;
    if (loop == "schedule dialog") {
        open = [&] {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewPointOf(view, schedule));
        };
    } else if (loop == "object menu" || loop == "set value dialog") {
        open = [&] {
            const QPoint at = viewPointOf(view, setpoint);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &event);
        };
        // The dialog comes from the menu's entry.
        if (loop == "set value dialog")
            whenModal<QMenu>([](QMenu *menu) { answer(menu, true); });
    } else if (loop == "alarm list ack dialog") {
        ui()->actionSplitAlarmsUD->trigger();
        auto *alarms = m_window->alarmSplitter()->findChild<ActiveAlarmsWidget *>();
        QVERIFY(alarms);
        QAction *ack = nullptr;
        for (QAction *action : alarms->findChildren<QAction *>()) {
            if (action->text() == "Acknowledge the alarm")
                ack = action;
        }
        QVERIFY(ack);
        open = [ack] {
            ack->trigger();
        };
    } else {
        QObject *reports = store()->reportsTabWidget();
        QVERIFY(reports);
        open = [reports] {
            QMetaObject::invokeMethod(reports, "onAddNewPlot");
        };
    }

    QSignalSpy unloaded(CoreApp::instance(), &CoreApp::unloadProjectRequested);
    bool opened = false;
    bool unloadSeen = false;
    const auto whileRunning = [&loop](std::function<void(QWidget *)> handler) {
        if (loop == "object menu")
            whenModal<QMenu>(handler);
        else
            whenModal<QDialog>(handler);
    };
    whileRunning([&](QWidget *running) {
        opened = true;
        const QPointer<QWidget> widget(running);
        if (trigger == "reload") {
            m_sim->server()->executeCommand(QStringLiteral("bump-version"));
        } else if (trigger == "refused login in recovery") {
            m_sim->server()->executeCommand(QStringLiteral("refuse-logins on"));
            m_sim->server()->executeCommand(QStringLiteral("drop"));
        } else {
            ui()->actionLog_out->trigger();
        }
        // Log out unloads at once, the others when the server's answer comes.
        unloadSeen = QTest::qWaitFor(
            [&] { return trigger == "log out" ? store()->count() == 0 : !unloaded.isEmpty(); }, TestWait::Ms);
        answer(widget, ok);
    });
    open();
    QVERIFY(opened);
    QVERIFY(unloadSeen);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!QApplication::activePopupWidget());
    // A value or schedule dialog the unload closed tells the operator that
    // nothing of it was written; without blocking the reload.
    bool told = false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<StatusMesageDialog *>(top);
        auto *text = dialog ? dialog->findChild<QLabel *>(QStringLiteral("label_info")) : nullptr;
        if (dialog && dialog->isVisible() && text &&
            text->text().contains(QLatin1String("nothing was written"))) {
            told = true;
            dialog->close();
        }
    }
    QCOMPARE(told, loop == QLatin1String("schedule dialog") || loop == QLatin1String("set value dialog"));
    // Back in the event loop the old pages go.
    QTRY_VERIFY_WITH_TIMEOUT(!view, TestWait::Ms);

    if (trigger == "reload") {
        QVERIFY(QTest::qWaitFor(
            [&] {
                return CoreApp::instance()->getProjectVersion() == m_sim->server()->projectVersion() &&
                       CoreApp::instance()->appState() == A_RUNNING && store()->currentTabWindow();
            },
            TestWait::Ms));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(ui()->stackedWidget->currentWidget(), ui()->page_intro, TestWait::Ms);
        QCOMPARE(store()->count(), 0);
        m_sim->server()->executeCommand(QStringLiteral("refuse-logins off"));
        login(user, user);
        QVERIFY(waitPages());
    }
}

// While the band says the server runs a version this station has not loaded,
// schedule entries confirmed in their dialog are not written, and the
// operator is told that reason, as for any other write from the page.
void TstDialogFlows::scheduleRefusedWhileTheVersionBandShows()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    ScadaPageData *overview = openOverview();
    QVERIFY(overview);
    const auto restore =
        qScopeGuard([this] { m_sim->server()->executeCommand(QStringLiteral("broken-project off")); });
    m_sim->server()->executeCommand(QStringLiteral("broken-project on"));
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QVERIFY(QTest::qWaitFor([this] { return noticeShown(); }, TestWait::Ms));
    QVERIFY2(projectNotice()->text().contains(QLatin1String("refused")), qPrintable(projectNotice()->text()));

    const QPointer<ScadaView> view = overview->window.view;
    ScadaObject *schedule =
        findObject(overview->window.scene, [](ScadaObject *o) { return dynamic_cast<ScheduleItem *>(o); });
    QVERIFY(view && schedule);
    // Entries never read and left as they are would not be written, nor refused.
    QVERIFY(QTest::qWaitFor(
        [schedule] {
            QList<bool> known;
            static_cast<ScheduleItem *>(schedule)->readEntries(&known);
            return !known.contains(false);
        },
        TestWait::Ms));
    countSent();
    QString told;
    whenModal<ScheduleItemDialog>([&told](ScheduleItemDialog *dialog) {
        whenModal<StatusMesageDialog>([&told](StatusMesageDialog *refusal) {
            if (auto *text = refusal->findChild<QLabel *>(QStringLiteral("label_info")))
                told = text->text();
            refusal->close();
        });
        answer(dialog, true);
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewPointOf(view, schedule));
    QVERIFY(QTest::qWaitFor([&told] { return !told.isEmpty(); }, TestWait::Ms));
    QVERIFY2(told.contains(QLatin1String("another project version")), qPrintable(told));
    QVERIFY2(!told.contains(QLatin1String("connection")), qPrintable(told));
    QCOMPARE(m_sent.value(vorn::ruvo::user::DataWriteRequestMessage::MessageId), 0);
}

// A double-click on a toggle while the band shows: the first press's write is
// refused in a warning, and while it is open the new version loads. The rest
// of the double-click then reaches the object of the page the reload retired,
// whose component pictures went with the old project: it writes nothing and
// reads none of them.
void TstDialogFlows::doubleClickEndedUnderAReloadWritesNothing()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    ScadaPageData *overview = openOverview();
    QVERIFY(overview);
    const QPointer<ScadaView> view = overview->window.view;
    ScadaObject *toggle = findObject(overview->window.scene, [](ScadaObject *o) {
        return o->bLoadData()->eventAction == 2 && o->bLoadData()->eventType == 0;
    });
    QVERIFY(view && toggle);
    const auto restore =
        qScopeGuard([this] { m_sim->server()->executeCommand(QStringLiteral("broken-project off")); });
    m_sim->server()->executeCommand(QStringLiteral("broken-project on"));
    m_sim->server()->executeCommand(QStringLiteral("bump-version"));
    QVERIFY(QTest::qWaitFor([this] { return noticeShown(); }, TestWait::Ms));

    countSent();
    QSignalSpy unloaded(CoreApp::instance(), &CoreApp::unloadProjectRequested);
    QString told;
    bool reloaded = false;
    int refusals = 0;
    whenModal<StatusMesageDialog>([&](StatusMesageDialog *refusal) {
        ++refusals;
        const QPointer<StatusMesageDialog> shown(refusal);
        if (auto *text = refusal->findChild<QLabel *>(QStringLiteral("label_info")))
            told = text->text();
        m_sim->server()->executeCommand(QStringLiteral("broken-project off"));
        m_sim->server()->executeCommand(QStringLiteral("bump-version"));
        reloaded = QTest::qWaitFor(
            [&] {
                return !unloaded.isEmpty() &&
                       CoreApp::instance()->getProjectVersion() == m_sim->server()->projectVersion() &&
                       CoreApp::instance()->appState() == A_RUNNING && store()->currentTabWindow();
            },
            TestWait::Ms);
        if (shown && shown->isVisible())
            shown->close();
    });
    // As the window system delivers it: press and release, then the second
    // press as a double-click, and its release.
    const QPointer<QWidget> viewport = view->viewport();
    const QPoint at = viewPointOf(view, toggle);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QVERIFY(viewport);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    // The retired view may have been laid out anew: the second press is
    // aimed at the object again, as the soak's pointer met it.
    QVERIFY(view && viewport);
    const QPoint again = viewPointOf(view, toggle);
    QVERIFY(view->items(again).contains(toggle));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, again);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, again);
    QCOMPARE(refusals, 1);
    QVERIFY(reloaded);
    QVERIFY2(told.contains(QLatin1String("another project version")), qPrintable(told));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_sent.value(vorn::ruvo::user::DataWriteRequestMessage::MessageId), 0);
    // Back in the event loop the old page goes.
    QTRY_VERIFY_WITH_TIMEOUT(!view, TestWait::Ms);
}

QTEST_MAIN(TstDialogFlows)
#include "tst_dialogflows.moc"

// A menu of the alarm list goes with the list: the program may switch the tab under it (a
// reload's reopened page, a station asked for), or a right-click may reach the list after
// its tab went; a menu left over a list the operator no longer sees would hold the mouse.
void TstDialogFlows::alarmListMenusGoWithTheList_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("hiddenFirst");
    QTest::newRow("row menu, tab switched under it") << false << false;
    QTest::newRow("column menu, tab switched under it") << true << false;
    QTest::newRow("row menu asked for on the hidden list") << false << true;
    QTest::newRow("column menu asked for on the hidden list") << true << true;
}

void TstDialogFlows::alarmListMenusGoWithTheList()
{
    QFETCH(bool, header);
    QFETCH(bool, hiddenFirst);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    m_window->tabWidget()->setCurrentIndex(store()->alarmsTabIndex());
    ActiveAlarmsWidget *alarms = AlarmMonitor::instance()->aalarmsWidget();
    MTreeView *list = alarms->treeView();
    QTRY_VERIFY(list->isVisible() && list->model() && list->model()->rowCount() > 0);
    QWidget *target = header ? list->header()->viewport() : list->viewport();
    const QPoint at = header ? QPoint(list->header()->sectionSize(0) / 2, list->header()->height() / 2)
                             : list->visualRect(list->model()->index(0, 0)).center();
    const auto leave = [this] {
        m_window->tabWidget()->setCurrentIndex(0);
    };

    QObject context;
    bool shown = false;
    bool closedWithTheList = false;
    whenModal<QMenu>(
        [&](QMenu *opened) {
            shown = true;
            const QPointer<QMenu> menu(opened); // the column menu goes once closed
            if (!hiddenFirst) {
                leave();
                closedWithTheList =
                    QTest::qWaitFor([menu] { return !menu || !menu->isVisible(); }, TestWait::Ms);
            }
            // Left open by the list: closed here, so the test goes on.
            if (menu && menu->isVisible())
                menu->close();
        },
        &context);
    if (hiddenFirst) {
        leave();
        QVERIFY(!list->isVisible());
    }
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    if (hiddenFirst) {
        // Either menu shows at once: the row menu runs its loop inside the event, the
        // column menu pops up from it.
        QWidget *popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
        QVERIFY2(!shown && !popup, "a menu opened over the hidden alarm list");
    } else {
        QTRY_VERIFY(shown);
        QVERIFY2(closedWithTheList, "the menu stayed open after its alarm list was hidden");
    }
    QTRY_VERIFY(!QApplication::activePopupWidget());
}
