#include "mainwindowflowsupport.h"

#include "reports/queries/messagehandler.h"
#include "reports/queries/timeintervalwidget.h"
#include "reports/window/navbar.h"
#include "reports/window/reportwidget.h"
#include "widgets/kit/datetimetyping.h"
#include "widgets/kit/slicedfilterproxymodel.h"

#include <QAbstractItemView>
#include <QDateTimeEdit>
#include <QTreeView>
#include <QtTest>

// The Reports tab: its date fields, its pages and the room they take, its popups.
class TstReportFlows : public flows::WindowFlowTest
{
    Q_OBJECT
private slots:
    void reportDateFieldsTakeTypedDigits();
    void reportPagesReadAsTheOperatorExpects();
    void reportPagesTakeThePageSelectorsRoom_data();
    void reportPagesTakeThePageSelectorsRoom();
    void popupOfTheReportsTabGoesWithIt_data();
    void popupOfTheReportsTabGoesWithIt();
};

void TstReportFlows::reportDateFieldsTakeTypedDigits()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QVERIFY(store()->reportsTabIndex() >= 0);
    store()->openReportsPage();
    QTRY_COMPARE(m_window->tabWidget()->currentIndex(), store()->reportsTabIndex());

    // Every date and time field of the report forms and the trend drawers
    // takes typed digits after a click (the typing itself is the widget's test).
    const QList<QDateTimeEdit *> edits = m_window->findChildren<QDateTimeEdit *>();
    QVERIFY(edits.size() >= 6);
    for (QDateTimeEdit *edit : edits)
        QVERIFY2(DateTimeTyping::isInstalled(edit), qPrintable(edit->objectName()));
}

// The Reports tab as an operator meets it: the alarm list names its columns and
// orders ids by value, the run buttons carry their fonts, and Back leaves a
// result after its view was switched; the Webview tab starts at its home setting.
void TstReportFlows::reportPagesReadAsTheOperatorExpects()
{
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    QCOMPARE(store()->webPage()->homePage(), ProjectSettings::instance()->webHomePage());
    store()->openReportsPage();
    QWidget *reports = store()->reportsTabWidget();
    QVERIFY(reports);
    const auto button = [reports](const char *name) {
        return reports->findChild<QAbstractButton *>(QLatin1String(name));
    };

    button("toolButton_alarms")->click();
    auto *alarms = reports->findChild<QAbstractItemView *>(QStringLiteral("treeView_alarms"));
    QVERIFY(alarms && alarms->model());
    QCOMPARE(alarms->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Alarm ID"));
    QCOMPARE(alarms->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Alarm Name"));
    // Through the view: its header keeps the order, so a view that turns its sorting on
    // once shown (while the list still fills) sorts by the same.
    auto *alarmTree = qobject_cast<QTreeView *>(alarms);
    QVERIFY(alarmTree);
    alarmTree->sortByColumn(0, Qt::AscendingOrder);
    // The list fills in slices, as the operator sees it fill: read it once it is whole.
    if (auto *filter = qobject_cast<SlicedFilterProxyModel *>(alarms->model());
        filter && filter->isFilterPassPending()) {
        QSignalSpy whole(filter, &SlicedFilterProxyModel::filterPassFinished);
        QVERIFY(whole.wait(TestWait::Ms));
    }
    QList<int> ids;
    for (int row = 0; row < alarms->model()->rowCount(); ++row)
        ids << alarms->model()->index(row, 0).data().toInt();
    QVERIFY(ids.size() > 1);
    QVERIFY(std::is_sorted(ids.begin(), ids.end()));
    button("pushButton_backToReportMain")->click();

    button("toolButton_tags")->click();
    button("pushButton_allTags")->click();
    for (const char *name : {"pushButton_goInterval", "pushButton_saveFilter"}) {
        QCOMPARE(button(name)->font().pointSize(), 10);
        QVERIFY(button(name)->font().bold());
    }
    // No tag is chosen: each switch warns; the warnings are not what is tested.
    const MessageHandler::Presenter previous =
        MessageHandler::setPresenter([](const MessageHandler::Box &) {});
    QAbstractButton *view = button("pushButton_viewTableOrChart");
    view->click(); // table
    view->click(); // chart
    view->click(); // table
    MessageHandler::setPresenter(previous);
    button("pushButton_backToTagSelection")->click();
    QTRY_VERIFY(button("pushButton_addSelectedTags")->isVisible());
}

void TstReportFlows::reportPagesTakeThePageSelectorsRoom_data()
{
    QTest::addColumn<bool>("autologin");
    QTest::addColumn<bool>("checked"); // the selector's menu check mark as saved
    QTest::newRow("login page") << false << true;
    QTest::newRow("command line login") << true << true;
    QTest::newRow("saved unchecked, shown after the login") << false << false;
}

// The report window's pages past its first take the page selector's room; its first
// page, or a project reload that deletes the window, gives it back as it was, unless
// the corner button hides it.
void TstReportFlows::reportPagesTakeThePageSelectorsRoom()
{
    QFETCH(bool, autologin);
    QFETCH(bool, checked);
    ProjectSettings::instance()->setShowPageSelector(checked);
    auto restore = qScopeGuard([] { ProjectSettings::instance()->setShowPageSelector(true); });
    if (!checked) {
        m_window.reset();
        newWindow();
    }
    if (autologin) {
        QVERIFY(loginFromCommandLine(QStringLiteral("admin"), QStringLiteral("admin")));
    } else {
        login(QStringLiteral("admin"), QStringLiteral("admin"));
    }
    QVERIFY(waitPages());
    FancyTabWidget *tabs = m_window->tabWidget();
    QVERIFY(tabs->isSelectionWidgetVisible());
    store()->openReportsPage();
    QWidget *reports = store()->reportsTabWidget();
    QVERIFY(reports);
    const auto click = [reports](const char *name) {
        auto *button = reports->findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        button->click();
    };

    click("toolButton_tags");
    QVERIFY(!tabs->isSelectionWidgetVisible());
    click("pushButton_allTags");
    QVERIFY(!tabs->isSelectionWidgetVisible());
    click("pushButton_backToChannels");
    click("pushButton_backToMain");
    QVERIFY(tabs->isSelectionWidgetVisible());

    QTest::mouseClick(ui()->m_cornerButton, Qt::LeftButton);
    QVERIFY(!tabs->isSelectionWidgetVisible());
    click("toolButton_events");
    click("pushButton_back2_2");
    QVERIFY(!tabs->isSelectionWidgetVisible());
    QTest::mouseClick(ui()->m_cornerButton, Qt::LeftButton);
    QVERIFY(tabs->isSelectionWidgetVisible());

    // A project reload deletes the report window wherever it stands.
    click("toolButton_tags");
    QVERIFY(!tabs->isSelectionWidgetVisible());
    store()->clearTabs();
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isSelectionWidgetVisible(), TestWait::Ms);
}

void TstReportFlows::popupOfTheReportsTabGoesWithIt_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("fromPage");
    QTest::newRow("another page") << "page" << true;
    QTest::newRow("log out") << "log out" << true;
    QTest::newRow("new project version") << "bump-version" << true;
    QTest::newRow("the report window's own navigation") << "report page" << true;
    QTest::newRow("the event navigation bar's other page") << "navigation bar page" << true;
    QTest::newRow("another page, a menu of the main window") << "page" << false;
}

namespace {

// Notes the popup open when a widget is first hidden; the address alone, as the
// popup may be deleted by the time it is judged.
class HideProbe : public QObject
{
public:
    bool hidden = false;
    const QWidget *openPopup = nullptr;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            openPopup = QApplication::activePopupWidget();
        }
        return false;
    }
};

} // namespace

// A date field's calendar is a window of its own: when the program takes the Reports
// tab away (another page, a log out, a new project version), or the report window
// shows another of its own pages (an answer bringing its result page), the calendar
// goes too. A popup of the main window itself stays.
void TstReportFlows::popupOfTheReportsTabGoesWithIt()
{
    QFETCH(QString, leave);
    QFETCH(bool, fromPage);
    login(QStringLiteral("admin"), QStringLiteral("admin"));
    QVERIFY(waitPages());
    store()->openReportsPage();
    QWidget *reports = store()->reportsTabWidget();
    QVERIFY(reports);
    QTRY_VERIFY_WITH_TIMEOUT(reports->isVisible(), TestWait::Ms);
    // A date field with a calendar, on the page of the report window that holds it.
    // On the navigation bar's time page, shown through the bar.
    auto *bar = reports->findChild<NavBar *>(QStringLiteral("widget_navbarEvents"));
    QWidget *timePage = reports->findChild<TimeIntervalWidget *>();
    QVERIFY(bar && timePage);
    const bool onBar = leave == QLatin1String("navigation bar page");
    if (onBar)
        bar->setCurrentWidget(timePage);
    QDateTimeEdit *date = nullptr;
    for (QDateTimeEdit *edit : (onBar ? timePage : reports)->findChildren<QDateTimeEdit *>()) {
        if (edit->calendarPopup() && edit->isEnabled() && !edit->isReadOnly())
            date = edit;
    }
    QVERIFY(date);
    for (QWidget *w = date; w != reports; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            stack->setCurrentWidget(w);
    }
    QTRY_VERIFY(date->isVisible());
    if (fromPage) {
        // The arrow at its right end.
        QTest::mousePress(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->parentWidget(), static_cast<QWidget *>(date));
    } else {
        auto *menu = new QMenu(m_window.get());
        menu->addAction(QStringLiteral("Stays"));
        menu->popup(m_window->mapToGlobal(QPoint(10, 10)));
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(menu));
    }
    const QPointer<QWidget> popup = QApplication::activePopupWidget();
    const auto closePopup = qScopeGuard([&popup] {
        if (popup)
            popup->close();
    });
    QWidget *const leftOpen = fromPage ? nullptr : popup.data();
    // The report window and its calendar are deleted once the tab went, so the
    // calendar is judged as the page goes: the page is hidden before the field on it.
    HideProbe probe;
    date->installEventFilter(&probe);

    if (leave == QLatin1String("page")) {
        QVERIFY(openTab(tabPages().constFirst()));
        QCOMPARE(QApplication::activePopupWidget(), leftOpen);
    } else if (leave == QLatin1String("report page")) {
        auto *window = qobject_cast<ReportWidget *>(reports);
        QVERIFY(window);
        window->navigateTo(ReportWidget::PageHome);
        QVERIFY(!date->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), leftOpen);
    } else if (onBar) {
        // The bar's button of its other page.
        QAction *other = nullptr;
        for (const NavBarPage &page : bar->pages()) {
            if (page.action->data().toInt() != bar->indexOf(timePage))
                other = page.action;
        }
        QVERIFY(other);
        other->trigger();
        QVERIFY(!date->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), leftOpen);
    } else if (leave == QLatin1String("log out")) {
        // The log out runs at once: nothing was deleted yet.
        ui()->actionLog_out->trigger();
        QCOMPARE(QApplication::activePopupWidget(), leftOpen);
    } else {
        m_sim->server()->executeCommand(leave);
        QVERIFY(QTest::qWaitFor([&probe] { return probe.hidden; }, TestWait::Ms));
    }
    QVERIFY(probe.hidden);
    QCOMPARE(probe.openPopup, static_cast<const QWidget *>(leftOpen));
}

QTEST_MAIN(TstReportFlows)
#include "tst_reportflows.moc"
