#include "mainwindowflowsupport.h"

#include "alarms/activealarmswidget.h"
#include "alarms/alarmhandler.h"
#include "alarms/alarmmonitor.h"
#include "charts/items/qtchartitem.h"
#include "charts/plot/plotterwidget.h"
#include "charts/realtime/realtimechartitem.h"
#include "charts/table/tableitem.h"
#include "core/comm.h"
#include "core/instantsettings.h"
#include "core/pendingwrites.h"
#include "pages/items/writerefusalnotice.h"
#include "pages/scadascene.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"
#include "support/simserverfixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <qcustomplot.h>

#include <algorithm>
#include <memory>

// What an operator meets in the real main window against the simulated server
// in this process: a write the server does not take, the menus of a station
// logged in from its command line, full screen, tags a new project version
// dropped, the active alarm list's export.
class TstOperatorFlows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void writesToldUnlessConfirmed_data();
    void writesToldUnlessConfirmed();
    void refusalOfAnEndedSessionIsNotShown_data();
    void refusalOfAnEndedSessionIsNotShown();
    void lostWritesToldOnTheLoginPage_data();
    void lostWritesToldOnTheLoginPage();
    void commandLineLoginKeepsTheMenusAlive_data();
    void commandLineLoginKeepsTheMenusAlive();
    void fullScreenGoesBackToTheWindowsState_data();
    void fullScreenGoesBackToTheWindowsState();
    void pieLegendKeepsItsLabelsWhole();
    void goneTagsSaySo();
    void activeAlarmExportKeepsItsValues();

private:
    void newWindow(const QStringList &arguments = {QStringLiteral("tessavane")});
    Ui::MainWindow *ui() const { return m_window->form(); }
    QStringList commandLine(const QString &user) const;
    // The notice of an unconfirmed write shown for the tag, or null.
    static StatusMesageDialog *writeNotice(int tagId);
    // Any window open showing that notice's text, whoever owns it.
    static bool writeNoticeOpenAnywhere(int tagId);
    // As operator on the Overview, "Set value" 42 on the named object: true
    // once the write is sent and waits for its verdict.
    bool setOverviewValue(const QString &object, int *tag);

    std::unique_ptr<MainWindowTestEnv> m_env;
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
    int m_port = 0;
    std::unique_ptr<MainWindow> m_window;
};

void TstOperatorFlows::initTestCase()
{
    m_env = std::make_unique<MainWindowTestEnv>();
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QVERIFY2(m_sim->isValid(), qPrintable(m_sim->errorString()));
    QString error;
    QVERIFY2(m_sim->startDemo(&error), qPrintable(error));
    m_port = m_sim->port();
}

void TstOperatorFlows::cleanupTestCase()
{
    m_sim->stop();
}

void TstOperatorFlows::init()
{
    ProjectSettings::instance()->setRememberUser(false);
    ProjectSettings::instance()->setWindowGeometry(QByteArray());
    ProjectSettings::instance()->setIsFullScreen(false);
    InstantSettings::instance()->setServerPort(0);
    newWindow();
}

void TstOperatorFlows::cleanup()
{
    m_window.reset();
    m_sim->server()->executeCommand(QStringLiteral("write-acks named"));
    QTest::qWait(50); // the server sees the disconnection
}

void TstOperatorFlows::newWindow(const QStringList &arguments)
{
    m_window.reset();
    m_window = std::make_unique<MainWindow>(nullptr, arguments);
    m_window->show();
    CoreApp::instance()->setStepInterval(20);
}

QStringList TstOperatorFlows::commandLine(const QString &user) const
{
    return {QStringLiteral("tessavane"),
            QStringLiteral("-user"),
            user,
            QStringLiteral("-password"),
            user,
            QStringLiteral("-server"),
            QStringLiteral("localhost:%1").arg(m_port)};
}

StatusMesageDialog *TstOperatorFlows::writeNotice(int tagId)
{
    auto *notice = PageStore::instance()->findChild<WriteRefusalNotice *>();
    StatusMesageDialog *dialog = notice ? notice->shownDialog() : nullptr;
    auto *label = dialog ? dialog->findChild<QLabel *>(QStringLiteral("label_info")) : nullptr;
    return dialog && dialog->isVisible() && label && label->text() == WriteRefusalNotice::text(tagId)
               ? dialog
               : nullptr;
}

bool TstOperatorFlows::writeNoticeOpenAnywhere(int tagId)
{
    const QString text = WriteRefusalNotice::text(tagId);
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *label = qobject_cast<QLabel *>(widget);
        if (label && label->isVisible() && label->text() == text)
            return true;
    }
    return false;
}

bool TstOperatorFlows::setOverviewValue(const QString &object, int *tag)
{
    flows::loginThroughForm(m_window.get(), QStringLiteral("operator"), QStringLiteral("operator"), m_port);
    if (!flows::waitPages(m_window.get()))
        return false;
    ScadaPageData *overview = flows::openPageNamed(m_window.get(), QStringLiteral("Plant/Overview"));
    if (!overview)
        return false;
    ScadaObject *target = flows::findObject(overview->window.scene, [&object](ScadaObject *o) {
        return o->bLoadData()->rootData->Name == object;
    });
    if (!target)
        return false;
    *tag = target->bLoadData()->tagID_eventTarget;
    PendingWrites *pending = Comm::instance()->pendingWrites();
    bool enabled = false;
    bool confirmed = false;
    if (!flows::setValueFromMenu(overview->window.view, target, &enabled, [&](StatusMesageDialog *dialog) {
            flows::typeAndConfirm(dialog, QStringLiteral("42"));
            confirmed = true;
        }))
        return false;
    return enabled && QTest::qWaitFor([&] { return confirmed && pending->count() == 1; }, TestWait::Ms);
}

void TstOperatorFlows::writesToldUnlessConfirmed_data()
{
    QTest::addColumn<QString>("acks");
    QTest::addColumn<QString>("object"); // the Overview's object written through "Set value"
    QTest::addColumn<bool>("told");
    for (const char *acks : {"named", "zero", "none"}) {
        QTest::addRow("%s acknowledgements, refused", acks) << acks << "LockedSetpoint" << true;
        QTest::addRow("%s acknowledgements, written", acks) << acks << "Setpoint" << false;
    }
}

// As operator, "Set value" on the Overview's locked lamp is refused by the
// server (it sends nothing for it): the operator is told that the write was
// not confirmed, the first write of the session too, whatever the server's
// acknowledgement habits. A write that took is never told.
void TstOperatorFlows::writesToldUnlessConfirmed()
{
    QFETCH(QString, acks);
    QFETCH(QString, object);
    QFETCH(bool, told);
    m_sim->server()->executeCommand(QStringLiteral("write-acks ") + acks);
    Comm *comm = Comm::instance();
    PendingWrites *pending = comm->pendingWrites();
    // A refusal is told sooner; a write that took keeps the time the client gives it.
    if (told)
        pending->setTimeout(1000);
    QSignalSpy unconfirmed(comm, &Comm::writeUnconfirmed);
    int tag = 0;
    QVERIFY(setOverviewValue(object, &tag));
    // Judged one way or the other.
    QVERIFY(QTest::qWaitFor([pending] { return pending->count() == 0; }, TestWait::Ms));
    QCOMPARE(unconfirmed.size(), told ? 1 : 0);
    QCOMPARE(writeNotice(tag) != nullptr, told);
    const bool serverHolds =
        m_sim->server()->tags().valueAt(tag, QDateTime::currentMSecsSinceEpoch()) == 42.0;
    QCOMPARE(serverHolds, !told);
    pending->setTimeout(PendingWrites::DefaultTimeoutMs);
}

void TstOperatorFlows::refusalOfAnEndedSessionIsNotShown_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("log out") << "log out";
    QTest::newRow("log out, the next login up") << "log in again";
    QTest::newRow("recovery's login refused") << "turned away";
}

// A write the server refuses, still waiting for its verdict when the session
// ends: no notice of it stays over the login page or the next session's pages.
void TstOperatorFlows::refusalOfAnEndedSessionIsNotShown()
{
    QFETCH(QString, end);
    m_sim->server()->executeCommand(QStringLiteral("write-acks none"));
    PendingWrites *pending = Comm::instance()->pendingWrites();
    int tag = 0;
    QVERIFY(setOverviewValue(QStringLiteral("LockedSetpoint"), &tag));
    if (end == QLatin1String("turned away")) {
        m_sim->server()->executeCommand(QStringLiteral("refuse-logins on"));
        auto allowAtEnd =
            qScopeGuard([this] { m_sim->server()->executeCommand(QStringLiteral("refuse-logins off")); });
        m_sim->server()->executeCommand(QStringLiteral("drop"));
        QVERIFY(QTest::qWaitFor(
            [this] {
                return ui()->stackedWidget->currentWidget() == ui()->page_intro &&
                       PageStore::instance()->getPages().isEmpty();
            },
            TestWait::Ms));
    } else {
        ui()->actionLog_out->trigger();
        QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_intro);
        if (end == QLatin1String("log in again")) {
            flows::loginThroughForm(m_window.get(), QStringLiteral("operator"), QStringLiteral("operator"),
                                    m_port);
            QVERIFY(flows::waitPages(m_window.get()));
        }
    }
    // Past the time its verdict would have taken.
    QVERIFY(QTest::qWaitFor([pending] { return pending->count() == 0; }, TestWait::Ms));
    QCoreApplication::processEvents();
    QVERIFY(!writeNoticeOpenAnywhere(tag));
}

void TstOperatorFlows::lostWritesToldOnTheLoginPage_data()
{
    QTest::addColumn<QString>("object"); // the Overview's object written through "Set value"
    QTest::addColumn<bool>("confirmed"); // the write is confirmed before the session ends
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("told");
    QTest::newRow("waiting at the drop, the recovery's login refused")
        << "LockedSetpoint" << false << "refuse-logins" << true;
    QTest::newRow("waiting at the drop, the recovery meets another protocol version")
        << "LockedSetpoint" << false << "api-version" << true;
    QTest::newRow("confirmed before the drop, the recovery's login refused")
        << "Setpoint" << true << "refuse-logins" << false;
    QTest::newRow("waiting at a log out") << "LockedSetpoint" << false << "log out" << false;
}

// A write sent just before the link drops waits through the recovery; when the
// server turns the recovery's login away, the session ends with the write
// never confirmed: the login page that says why the session ended names it as
// possibly not written. A write confirmed before the drop, and one left
// waiting by a log out the operator chose, are not told.
void TstOperatorFlows::lostWritesToldOnTheLoginPage()
{
    QFETCH(QString, object);
    QFETCH(bool, confirmed);
    QFETCH(QString, end);
    QFETCH(bool, told);
    // Neither acknowledged nor read back: only the server's word would judge it.
    m_sim->server()->executeCommand(QStringLiteral("write-acks ") +
                                    (confirmed ? QStringLiteral("named") : QStringLiteral("none")));
    PendingWrites *pending = Comm::instance()->pendingWrites();
    int tag = 0;
    QVERIFY(setOverviewValue(object, &tag));
    const QString named = QStringLiteral("'%1' (%2)")
                              .arg(CoreApp::instance()->getTagChannelItemModel()->getTagNameWithID(tag))
                              .arg(tag);
    if (confirmed)
        QVERIFY(QTest::qWaitFor([pending] { return pending->count() == 0; }, TestWait::Ms));
    else
        QCOMPARE(pending->count(), 1);
    if (end == QLatin1String("log out")) {
        ui()->actionLog_out->trigger();
    } else {
        m_sim->server()->executeCommand(end == QLatin1String("refuse-logins")
                                            ? QStringLiteral("refuse-logins on")
                                            : QStringLiteral("api-version 104"));
        auto restore = qScopeGuard([this] {
            m_sim->server()->executeCommand(QStringLiteral("refuse-logins off"));
            m_sim->server()->executeCommand(QStringLiteral("api-version 105"));
        });
        m_sim->server()->executeCommand(QStringLiteral("drop"));
        QVERIFY(QTest::qWaitFor(
            [this] {
                return ui()->stackedWidget->currentWidget() == ui()->page_intro &&
                       PageStore::instance()->getPages().isEmpty() && ui()->pushButton_login->isEnabled();
            },
            TestWait::Ms));
    }
    QCOMPARE(pending->count(), 0);
    const QString status = ui()->label_info->text();
    QVERIFY2(status.contains(QLatin1String("may not have been written")) == told, qPrintable(status));
    QCOMPARE(status.contains(named), told);
    // Said on the page, not in a window outliving the session.
    QVERIFY(!writeNoticeOpenAnywhere(tag));
}

void TstOperatorFlows::commandLineLoginKeepsTheMenusAlive_data()
{
    QTest::addColumn<bool>("remember"); // the settings remember the login
    QTest::newRow("not remembered") << false;
    QTest::newRow("remembered") << true;
}

// A station logged in from its command line has its Tools menu (Reports,
// Pages) once its pages are up; after Log out the form holds the login that
// ran, and a login through it has the menus too.
void TstOperatorFlows::commandLineLoginKeepsTheMenusAlive()
{
    QFETCH(bool, remember);
    ProjectSettings::instance()->setRememberUser(remember);
    newWindow(commandLine(QStringLiteral("operator")));
    QVERIFY(m_window->autologin());
    QVERIFY(flows::waitPages(m_window.get()));
    const auto toolsOffer = [this](bool *reports, bool *pages) {
        *reports = *pages = false;
        if (!ui()->pushButton_menuTools->isEnabled())
            return;
        whenModal<QMenu>([reports, pages](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action->text() == QLatin1String("Reports"))
                    *reports = action->isVisible() && action->isEnabled();
                if (action->text() == QLatin1String("Pages"))
                    *pages = action->isVisible() && action->isEnabled();
            }
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        QTest::mousePress(ui()->pushButton_menuTools, Qt::LeftButton);
        QTest::mouseRelease(ui()->pushButton_menuTools, Qt::LeftButton);
    };
    bool reports = false;
    bool pages = false;
    toolsOffer(&reports, &pages);
    QVERIFY(reports);
    QVERIFY(pages);
    ui()->actionReports->trigger();
    QCOMPARE(m_window->tabWidget()->currentIndex(), PageStore::instance()->reportsTabIndex());

    ui()->actionLog_out->trigger();
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_intro);
    QVERIFY(ui()->widget_userInput->isVisible());
    QCOMPARE(ui()->lineEdit_userName->text(), QStringLiteral("operator"));
    QCOMPARE(ui()->lineEdit_address->text(), QStringLiteral("localhost:%1").arg(m_port));
    QCOMPARE(ui()->checkBox_remember->isChecked(), remember);
    QCOMPARE(ui()->lineEdit_password->text(), remember ? QStringLiteral("operator") : QString());
    if (!remember)
        ui()->lineEdit_password->setText(QStringLiteral("operator"));
    QTest::mouseClick(ui()->pushButton_login, Qt::LeftButton);
    QVERIFY(flows::waitPages(m_window.get()));
    toolsOffer(&reports, &pages);
    QVERIFY(reports);
    QVERIFY(pages);
}

void TstOperatorFlows::fullScreenGoesBackToTheWindowsState_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("byMenu"); // the Window menu's entry, else F11
    QTest::newRow("maximized, F11") << true << false;
    QTest::newRow("maximized, menu") << true << true;
    QTest::newRow("normal, F11") << false << false;
}

// Full screen and back leaves the window as it was: maximized stays
// maximized. The menu entry names its key.
void TstOperatorFlows::fullScreenGoesBackToTheWindowsState()
{
    QFETCH(bool, maximized);
    QFETCH(bool, byMenu);
    if (maximized)
        m_window->showMaximized();
    QVERIFY(QTest::qWaitFor([&] { return m_window->isMaximized() == maximized; }, TestWait::Ms));
    const QRect before = m_window->geometry();
    QString menuEntry;
    const auto useMenu = [&] {
        whenModal<QMenu>([&menuEntry](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action->text() != QLatin1String("Full Screen"))
                    continue;
                menuEntry = action->shortcut().toString(QKeySequence::NativeText);
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        QTest::mousePress(ui()->pushButton_menuWindow, Qt::LeftButton);
        QTest::mouseRelease(ui()->pushButton_menuWindow, Qt::LeftButton);
    };
    const auto toggle = [&] {
        if (byMenu)
            useMenu();
        else
            QTest::keyClick(m_window.get(), Qt::Key_F11);
    };
    toggle();
    QVERIFY(QTest::qWaitFor([&] { return m_window->isFullScreen(); }, TestWait::Ms));
    if (byMenu)
        QCOMPARE(menuEntry, QStringLiteral("F11"));
    toggle();
    QVERIFY(QTest::qWaitFor([&] { return !m_window->isFullScreen(); }, TestWait::Ms));
    QCOMPARE(m_window->isMaximized(), maximized);
    QTRY_COMPARE(m_window->geometry(), before);
}

// The Trends page's pie has room beside it: its legend shows every label whole.
void TstOperatorFlows::pieLegendKeepsItsLabelsWhole()
{
    flows::loginThroughForm(m_window.get(), QStringLiteral("admin"), QStringLiteral("admin"), m_port);
    QVERIFY(flows::waitPages(m_window.get()));
    ScadaPageData *trends = flows::openPageNamed(m_window.get(), QStringLiteral("Plant/Trends"));
    QVERIFY(trends);
    QtChartItem *pie = nullptr;
    for (QGraphicsItem *item : trends->window.scene->items()) {
        if (auto *chart = dynamic_cast<QtChartItem *>(item); chart && chart->data()->ChartType == 2)
            pie = chart;
    }
    QVERIFY(pie);
    // Its labels carry the values once they came.
    QVERIFY(QTest::qWaitFor(
        [pie] {
            const QList<QtCharts::QPieSlice *> slices = pie->pieSeries()->slices();
            return std::all_of(slices.cbegin(), slices.cend(),
                               [](QtCharts::QPieSlice *s) { return s->value() > 0; });
        },
        TestWait::Ms));
    // Its room is as wide as its labels: Qt cuts none of them.
    const auto room = [pie] {
        return pie->legend()->geometry().width() -
               pie->legend()->effectiveSizeHint(Qt::PreferredSize).width();
    };
    QTRY_VERIFY2(room() >= -0.5, qPrintable(QString::number(room())));
    QVERIFY(pie->rect().contains(pie->legend()->geometry()));
    // Beside the pie, not over it.
    const QRectF plot = pie->plotArea();
    const qreal diameter = pie->pieSeries()->pieSize() * qMin(plot.width(), plot.height());
    const qreal centre = plot.left() + pie->pieSeries()->horizontalPosition() * plot.width();
    const QRectF legend = pie->legend()->geometry();
    QVERIFY(legend.left() >= centre + diameter / 2 || legend.right() <= centre - diameter / 2);
}

// The server's next project version drops a tag: the Overview's table cells
// that compute with it say that the tag is gone, instead of a number that
// stands for nothing; the chart's pen of it is named as a tag the project does
// not hold, "None".
void TstOperatorFlows::goneTagsSaySo()
{
    const int gone = 3; // the tank temperature: the variant project drops it
    flows::loginThroughForm(m_window.get(), QStringLiteral("admin"), QStringLiteral("admin"), m_port);
    QVERIFY(flows::waitPages(m_window.get()));
    m_sim->server()->executeCommand(QStringLiteral("switch-project"));
    auto backAtEnd =
        qScopeGuard([this] { m_sim->server()->executeCommand(QStringLiteral("switch-project")); });
    QVERIFY(QTest::qWaitFor([] { return Comm::instance()->tagTable().isUndefined(gone); }, TestWait::Ms));
    QVERIFY(flows::waitPages(m_window.get()));
    ScadaPageData *overview = flows::openPageNamed(m_window.get(), QStringLiteral("Plant/Overview"));
    QVERIFY(overview);

    TableItem *table = nullptr;
    RealTimeChartItem *chart = nullptr;
    for (QGraphicsItem *item : overview->window.scene->items()) {
        if (auto *t = dynamic_cast<TableItem *>(item))
            table = t;
        if (auto *c = dynamic_cast<RealTimeChartItem *>(item); c && c->lineTags().contains(gone))
            chart = c;
    }
    QVERIFY(table && chart);
    // The formula over the temperature cell, and the sum over it.
    const auto shown = [table](int row, int column) {
        return table->tableWidget()->item(row, column)->data(Qt::DisplayRole).toString();
    };
    QTRY_COMPARE(shown(2, 2), QStringLiteral("Error: Tag %1 is gone").arg(gone));
    QCOMPARE(shown(3, 1), shown(2, 2));
    QVERIFY2(!shown(1, 2).contains(QLatin1String("Error")), qPrintable(shown(1, 2))); // the level's stays
    // The chart's pen of the tag is "None" in the legend; the others keep their names.
    QVERIFY(QTest::qWaitFor([chart] { return chart->trendPlotted(); }, TestWait::Ms));
    QCustomPlot *plot = chart->getWidget_plot()->plot();
    QStringList names;
    for (int i = 0; i < plot->graphCount(); ++i)
        names << plot->graph(i)->name();
    const QString joined = names.join(QLatin1String(" | "));
    QVERIFY2(names.size() == chart->lineTags().size(), qPrintable(joined));
    QVERIFY2(names.filter(QRegularExpression(QStringLiteral("\\bNone$"))).size() == 1, qPrintable(joined));
}

// The XLSX export of the active alarm list keeps what its cells stand for:
// the id and the value as numbers, the event time as a date, the headers as
// their names.
void TstOperatorFlows::activeAlarmExportKeepsItsValues()
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed: the workbook cannot be read");
    flows::loginThroughForm(m_window.get(), QStringLiteral("admin"), QStringLiteral("admin"), m_port);
    QVERIFY(flows::waitPages(m_window.get()));
    ActiveAlarmsWidget *alarms = AlarmMonitor::instance()->aalarmsWidget();
    auto *view = alarms->findChild<QTreeView *>(QStringLiteral("treeView_alarmBanner"));
    m_sim->server()->executeCommand(QStringLiteral("storm 3"));
    auto calmAtEnd = qScopeGuard([this] { m_sim->server()->executeCommand(QStringLiteral("calm")); });
    QVERIFY(QTest::qWaitFor([view] { return view->model()->rowCount() >= 3; }, TestWait::Ms));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alarms.xlsx"));
    QTimer::singleShot(0, this, [&path] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept(); // public in the base
        }
    });
    alarms->findChild<QToolButton *>(QStringLiteral("toolButton_export_filter_period_excell"))->click();
    QVERIFY(QFile::exists(path));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY(unzip.waitForFinished(TestWait::Ms));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")});
    QVERIFY(unzip.waitForFinished(TestWait::Ms));
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());

    // Column D is the id, J the value, L the event time: numbers, in every row.
    const auto cellOf = [&sheet](const QString &ref) {
        const QRegularExpression cell(QStringLiteral("<c r=\"%1\"([^>]*)>(.*?)</c>").arg(ref));
        return cell.match(sheet);
    };
    for (const char *column : {"D", "J", "L"}) {
        const QRegularExpressionMatch first = cellOf(QLatin1String(column) + QLatin1Char('2'));
        QVERIFY2(first.hasMatch(), column);
        QVERIFY2(!first.captured(1).contains(QLatin1String("t=\"s\"")),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(column), first.captured(0))));
    }
    // The header holds the column's name, without the blanks that widen it on screen.
    QVERIFY2(strings.contains(QLatin1String("<t>State</t>")), qPrintable(strings.left(400)));
}

QTEST_MAIN(TstOperatorFlows)
#include "tst_operatorflows.moc"
