#pragma once

#include "mainwindowtestenv.h"

#include "QorvexApi/message/message.h"
#include "app/mainwindow.h"
#include "charts/realtime/realtimechartitem.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "pages/items/scadaobject.h"
#include "pages/pagestore.h"
#include "pages/scadapagedata.h"
#include "pages/scadascene.h"
#include "pages/scadaview.h"
#include "pages/texts/webframeitem.h"
#include "pages/texts/webpage.h"
#include "ui_mainwindow.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/overlays.h"
#include "widgets/kit/statusmesagedialog.h"

#include "support/simserverfixture.h"
#include "support/testwait.h"
#include "userstore.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <memory>

// What the flows through the real main window share: logging in through its
// form, waiting for its pages, finding and using page objects as an operator does.
namespace flows {

inline void loginThroughForm(MainWindow *window, const QString &user, const QString &password, int port)
{
    Ui::MainWindow *ui = window->form();
    ui->lineEdit_userName->setText(user);
    ui->lineEdit_password->setText(password);
    ui->lineEdit_address->setText(QStringLiteral("localhost:%1").arg(port));
    QTest::mouseClick(ui->pushButton_login, Qt::LeftButton);
}

// The page area shows a page of a running session.
inline bool waitPages(MainWindow *window, int timeoutMs = TestWait::Ms)
{
    return QTest::qWaitFor(
        [window] {
            Ui::MainWindow *ui = window->form();
            return ui->stackedWidget->currentWidget() == ui->page_scada &&
                   PageStore::instance()->currentTabWindow() && CoreApp::instance()->appState() == A_RUNNING;
        },
        timeoutMs);
}

// The pages with a tab of their own (map pages left out: they open a browser view at once).
inline QList<ScadaPageData *> tabPages()
{
    QList<ScadaPageData *> pages;
    for (ScadaPageData *page : PageStore::instance()->getPages()) {
        if (page->window.pageType == PageTypeTab && page->window.tabIndex >= 0 && !page->window.isMapPage())
            pages << page;
    }
    return pages;
}

inline bool openTab(MainWindow *window, ScadaPageData *page)
{
    window->tabWidget()->setCurrentIndex(page->window.tabIndex);
    return QTest::qWaitFor(
        [page] {
            const pWindowListItem_t *w = PageStore::instance()->currentTabWindow();
            return w && w->pageId == page->window.pageId && w->objectsCreated;
        },
        TestWait::Ms);
}

// Opens the tab page of that name; null when there is none.
inline ScadaPageData *openPageNamed(MainWindow *window, const QString &name)
{
    for (ScadaPageData *page : tabPages()) {
        if (page->window.pageName == name)
            return openTab(window, page) ? page : nullptr;
    }
    return nullptr;
}

inline ScadaObject *findObject(QGraphicsScene *scene, const std::function<bool(ScadaObject *)> &wanted)
{
    for (QGraphicsItem *item : scene->items()) {
        auto *object = dynamic_cast<ScadaObject *>(item);
        if (object && wanted(object))
            return object;
    }
    return nullptr;
}

inline QPoint viewPointOf(ScadaView *view, QGraphicsItem *item)
{
    return view->mapFromScene(item->sceneBoundingRect().center());
}

// Types into the shown value dialog as the operator does, where its focus
// is, then clicks OK (when it may be clicked).
inline void typeAndConfirm(StatusMesageDialog *dialog, const QString &keys,
                           const std::function<void()> &typed = {})
{
    QWidget *focus = dialog->focusWidget();
    if (!focus)
        focus = dialog->findChild<QAbstractSpinBox *>();
    QTest::keyClicks(focus, keys);
    if (typed)
        typed();
    for (QAbstractButton *button : dialog->buttons()) {
        if (button->text() == QLatin1String("OK") && button->isEnabled()) {
            button->click();
            return;
        }
    }
    dialog->reject();
}

// Right-clicks the object and, when its menu offers "Set value" (enabled
// says whether it may be chosen), takes it and hands the value dialog to the
// handler. False when the menu held no such entry.
inline bool setValueFromMenu(ScadaView *view, ScadaObject *object, bool *enabled,
                             std::function<void(StatusMesageDialog *)> onDialog)
{
    bool offered = false;
    whenModal<QMenu>([&](QMenu *menu) {
        QAction *entry = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Set value"))
                entry = action;
        }
        offered = entry != nullptr;
        *enabled = entry && entry->isEnabled();
        if (!*enabled) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        whenModal<StatusMesageDialog>(onDialog);
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at = viewPointOf(view, object);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return offered;
}

// The real main window against the simulated server in this process (real
// TLS on loopback, the demo project), driven through its own login page,
// actions and widgets as an operator drives it. Timings are shortened: state
// steps of 20 ms, a 1 s watchdog where silence is tested. A test class calls
// startServer and stopServer around its run, initWindow and cleanupWindow
// around each test.
class WindowFlowFixture
{
protected:
    void startServer();
    void stopServer() { m_sim->stop(); }
    void initWindow();
    // Undoes what a test asked of the server, the window deleted while logged in.
    void cleanupWindow();

    void newWindow();
    void login(const QString &user, const QString &password)
    {
        loginThroughForm(m_window.get(), user, password, m_port);
    }
    // The window replaced by one started with the login on its command line, as an
    // unattended station starts; false when it does not log in by itself.
    bool loginFromCommandLine(const QString &user, const QString &password)
    {
        m_window.reset();
        m_window = std::make_unique<MainWindow>(
            nullptr, QStringList{QStringLiteral("tessavane"), QStringLiteral("-user"), user,
                                 QStringLiteral("-password"), password, QStringLiteral("-server"),
                                 QStringLiteral("localhost:%1").arg(m_port)});
        if (!m_window->autologin())
            return false;
        m_window->show();
        CoreApp::instance()->setStepInterval(20);
        return true;
    }
    bool waitPages(int timeoutMs = TestWait::Ms) { return flows::waitPages(m_window.get(), timeoutMs); }
    Ui::MainWindow *ui() const { return m_window->form(); }
    PageStore *store() const { return PageStore::instance(); }
    QList<ScadaPageData *> tabPages() const { return flows::tabPages(); }
    bool openTab(ScadaPageData *page) { return flows::openTab(m_window.get(), page); }
    // Opens the tab page of that name; false when there is none.
    bool openTab(const QString &name) { return openPageNamed(m_window.get(), name) != nullptr; }
    // The line-trend chart of the page shown.
    RealTimeChartItem *shownChart() const;
    // The client shows its pages, logged in, with fresh values and no overlay.
    bool live() const;
    // The demo's overview opened in its tab; null when it is not there or does not open.
    ScadaPageData *openOverview() { return openPageNamed(m_window.get(), QStringLiteral("Plant/Overview")); }
    bool waitValues();
    // The band that tells the operator the server's project version did not load.
    QLabel *projectNotice() const
    {
        return m_window->findChild<QLabel *>(QStringLiteral("label_projectNotice"));
    }
    bool noticeShown() const { return projectNotice() && projectNotice()->isVisible(); }
    void countSent(); // counts what Comm sends into m_sent
    // The overview's setpoint object, on the page shown.
    ScadaObject *openSetpoint(QPointer<ScadaView> *view);

    std::unique_ptr<MainWindowTestEnv> m_env;
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
    int m_port = 0;
    std::unique_ptr<MainWindow> m_window;
    QHash<int, int> m_sent; // message id, times sent
};

// A flow program's test class: the server for the whole run, a fresh window
// for each test. A program derives from it and declares only its own tests;
// QTest runs the slots a test class inherits.
class WindowFlowTest : public QObject, protected WindowFlowFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startServer(); }
    void cleanupTestCase() { stopServer(); }
    void init() { initWindow(); }
    void cleanup() { cleanupWindow(); }
};

inline void WindowFlowFixture::startServer()
{
    // The browser engine aborts offscreen: frames get a plain widget.
    WebFrameItem::setViewFactory([] { return new QWidget; });
    m_env = std::make_unique<MainWindowTestEnv>();
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QVERIFY2(m_sim->isValid(), qPrintable(m_sim->errorString()));
    WebPage::setDefaultViewFactory([](QWidget *host) { return new QWidget(host); });
    QString error;
    QVERIFY2(m_sim->buildDemo(&error), qPrintable(error));
    // A login that may write (no role bars it) without the write-rights bit the
    // demo's tags carry: the server, not the client, judges its writes.
    simserver::UserStore users;
    const QString usersFile = m_sim->filePath(QStringLiteral("users.json"));
    QVERIFY2(users.load(usersFile, &error), qPrintable(error));
    users.setUser({QStringLiteral("fitter"), 0x1, 0, 0}, QStringLiteral("fitter"), 10);
    QVERIFY2(users.save(usersFile, &error), qPrintable(error));

    simserver::SimOptions options = m_sim->options();
    options.partSize = 64 * 1024;
    options.alarmPushMs = 500;
    QVERIFY2(m_sim->start(options, &error), qPrintable(error));
    m_port = m_sim->port();

    QSettings client(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVARIN"),
                     QStringLiteral("SentrovaClient"));
    client.setValue(QStringLiteral("Remote/Remember"), false);
}

inline void WindowFlowFixture::initWindow()
{
    ProjectSettings::instance()->setRememberUser(false);
    ProjectSettings::instance()->setWindowGeometry(QByteArray());
    InstantSettings::instance()->setServerPort(0);
    newWindow();
}

inline void WindowFlowFixture::cleanupWindow()
{
    if (Comm::instance())
        Comm::instance()->setMessageTap(nullptr);
    m_sent.clear();
    m_sim->server()->executeCommand(QStringLiteral("silent 0"));
    m_sim->server()->executeCommand(QStringLiteral("write-acks named"));
    m_sim->server()->executeCommand(QStringLiteral("hold-answers off"));
    m_sim->server()->executeCommand(QStringLiteral("slow-login 0"));
    m_sim->server()->executeCommand(QStringLiteral("clock-offset 0"));
    // Deleted while logged in, as the program ends after Exit.
    m_window.reset();
    m_sim->server()->executeCommand(QStringLiteral("refuse-logins off"));
    m_sim->server()->executeCommand(QStringLiteral("version-zero off"));
    m_sim->server()->executeCommand(QStringLiteral("api-version 105"));
    m_sim->server()->executeCommand(QStringLiteral("grant admin 3 0 0")); // the demo's own
    m_sim->server()->executeCommand(QStringLiteral("broken-project off"));
    QTest::qWait(50); // the server sees the disconnection
}

inline void WindowFlowFixture::newWindow()
{
    m_window = std::make_unique<MainWindow>(nullptr, QStringList{QStringLiteral("tessavane")});
    m_window->show();
    CoreApp::instance()->setStepInterval(20);
}

inline RealTimeChartItem *WindowFlowFixture::shownChart() const
{
    const pWindowListItem_t *shown = store()->currentTabWindow();
    if (!shown || !shown->scene)
        return nullptr;
    for (QGraphicsItem *item : shown->scene->items()) {
        if (auto *chart = dynamic_cast<RealTimeChartItem *>(item); chart && chart->getWidget_plot())
            return chart;
    }
    return nullptr;
}

inline bool WindowFlowFixture::live() const
{
    return m_window->disableOverlay()->isHidden() && !Comm::instance()->valuesStale() &&
           CoreApp::instance()->appState() == A_RUNNING;
}

inline bool WindowFlowFixture::waitValues()
{
    Comm *comm = Comm::instance();
    return QTest::qWaitFor(
        [comm] {
            for (const pEtiketDef_t &tag : CoreApp::instance()->tags()) {
                if (comm->tagTable().peek(tag.Id)->status != TagValueTable::NoValueStatus)
                    return true;
            }
            return false;
        },
        TestWait::Ms);
}

inline void WindowFlowFixture::countSent()
{
    Comm::instance()->setMessageTap(
        [this](const vorn::ruvo::msg::Message &message) { ++m_sent[message.getMsgId()]; });
}

inline ScadaObject *WindowFlowFixture::openSetpoint(QPointer<ScadaView> *view)
{
    for (ScadaPageData *page : tabPages()) {
        if (page->window.pageName != QLatin1String("Plant/Overview") || !openTab(page))
            continue;
        *view = page->window.view;
        return findObject(page->window.scene, [](ScadaObject *o) {
            return o->bLoadData()->eventAction == 3 && o->bLoadData()->tagID_eventTarget == 30;
        });
    }
    return nullptr;
}

} // namespace flows
