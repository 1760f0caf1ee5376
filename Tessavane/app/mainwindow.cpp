#include "mainwindow.h"

#include "commandline.h"
#include "mainwindowresources.h"
#include "profileeditdialog.h"
#include "profilelistdialog.h"
#include "ui_mainwindow.h"

#include "alarms/activealarmswidget.h"
#include "alarms/alarmhandler.h"
#include "alarms/alarmmonitor.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "core/projectsettings.h"
#include "pages/pagestore.h"
#include "projectfiles/components/componentloader.h"
#include "reports/reportengine.h"
#include "reports/window/reportwidget.h"
#include "widgets/kit/combopopupfit.h"
#include "widgets/kit/connectionlostdialog.h"
#include "widgets/kit/dialoghost.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/lazypage.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/overlays.h"
#include "widgets/kit/queuedprogress.h"
#include "widgets/kit/scalingbutton.h"
#include "widgets/kit/screenfit.h"
#include "widgets/kit/statusmesagedialog.h"
#include "widgets/style/manhattanstyle.h"
#include "widgets/style/stylehelper.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

#include <algorithm>

const char *const MainWindow::STYLE_WARN =
    "border-image: url(:/images/warn.png) 0 0 0 0 stretch stretch transparent ; color : white; font: bold ;";
const char *const MainWindow::STYLE_ACCEPT = "border-image: url(:/images/accept.png) 0 0 0 0 stretch stretch "
                                             "transparent ;color : white; font: bold ; ";
const char *const MainWindow::STYLE_AUTH = "border-image: url(:/images/authing.png) 0 0 0 0 stretch stretch "
                                           "transparent ;color : white ; font: bold ;";
const char *const MainWindow::STYLE_IDLE =
    "border-image: url(:/images/idle.png) 0 0 0 0 stretch stretch transparent ;color : white; font: bold ;  ";
const char *const MainWindow::VersionText = "0.9.141";

namespace {

// How long after the tabs are filled the report window is built when nothing
// asked for it sooner: the first page is live by then.
constexpr int ReportsBuildWaitMs = 1500;

// The colour names the built-in style sheets use.
const std::pair<const char *, const char *> StyleSheetColours[] = {
    {"$color_primary_dark", "#1D89D8"},
    {"$color_primary_base", "#26A1E2"},
    {"$color_mid1", "#78c4ed"},
    {"$color_mid2", "#d2ebf9"},
    {"$color_primary_light", "#e9f5fc"},
    {"$color_secondary_base", "#E65100"},
    {"$color_secondary_light", "#FCF9F5"},
    {"$combobox_dropdown_width", "15px"},
};

} // namespace

QString MainWindow::rememberedAddress(const QString &address, int port)
{
    if (address.split(QLatin1Char(':')).size() == 2)
        return address;
    if (port < 1)
        return address + QStringLiteral(":3344");
    return address + QLatin1Char(':') + QString::number(port);
}

MainWindow::MainWindow(QWidget *parent, const QStringList &arguments)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    // What the client opens without a window of its own goes over this one.
    DialogHost::setMainWindow(this);
    ComboPopupFit::install();
    initMainWindowResources();
    init(arguments.isEmpty() ? QCoreApplication::arguments() : arguments);
    ui->setupUi(this);

    m_disableOverlay = new DisableOverlay(ui->widget_mainContainer);
    m_disableOverlay->hide();
    m_debugOverlay = new DebugOverlay(ui->widget_mainContainer);
    m_debugOverlay->hide();
    m_messageOverlay = new MessageOverlay(this);
    m_messageOverlay->hide();
    m_debugging = false;
    m_connectionLostDialog = new ConnectionLostDialog(this);

    ui->stackedWidget->setCurrentIndex(0);
    ui->actionReports->setEnabled(false);
    setWindowTitle(QStringLiteral("Tolvarin SentrovaClient %1").arg(QLatin1String(VersionText)));
    ui->widget_userInput->setCurrentIndex(0);
    qDebug("load layout  starts..");

    auto *tabLayout = new QHBoxLayout(ui->widget_tabContainer);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    m_tabWidget = new FancyTabWidget(ui->widget_tabContainer);
    tabLayout->addWidget(m_tabWidget);
    Utils::StyleHelper::setBaseColor(QColor(Qt::darkGray));
    ui->progressBar->hide();
    ui->label_projectNotice->hide();

    m_scnContextMenu = new QMenu;
    m_itemMenu = new QMenu(tr("Object"));

    installStyle();
    styleToolbar();
    // Not on the status line: a translucent label skips the image its
    // style draws behind the text.
    ui->label_welcome->setAttribute(Qt::WA_TranslucentBackground);
    ui->label_welcome->setText(tr("Tolvarin SCADA Server"));
    // Long reasons (a project that could not be loaded) wrap rather than cut,
    // inside the width the box has without them: a wrapping label would ask
    // for more width (or, squeezed for height, for less) with each text.
    ui->label_info->setWordWrap(true);
    // It shares its columns with the logo above it: as wide as the logo too, so it
    // lies right under it rather than at the left of it.
    ui->widget_loginBox->ensurePolished();
    ui->widget_loginBox->setFixedWidth(
        qMax(ui->widget_loginBox->sizeHint().width(), ui->label_tolvarin->sizeHint().width()));
    // A resized page area refits a page that fits itself to its window.
    m_tabWidget->installEventFilter(this);
    // The login page's needs are the window's floor, set once: pages, the report
    // window and tab captions that come later never resize the window (without a
    // window manager nothing would give the space back); they fit into what it has.
    setMinimumSize(minimumSizeHint());

    readSettings();

    const QString locale = ProjectSettings::instance()->locale();
    if (locale == QLatin1String("en"))
        ui->actionEnglish->setChecked(true);
    else if (locale == QLatin1String("tr"))
        ui->actionTurkish->setChecked(true);

    ProjectSettings *settings = ProjectSettings::instance();
    if (m_autologin) {
        guiSetState_autologin(true);
        m_core->setRetryRefusals(true); // nobody is there to log in again
        m_core->startStateTimer();
    } else {
        const bool showSelector = settings->showPageSelector();
        ui->actionTogglePageSelectorAction->setChecked(showSelector);
        m_tabWidget->setSelectionWidgetVisible(showSelector);
        settings->setShowPageSelector(showSelector);
        if (settings->rememberUser()) {
            ui->lineEdit_userName->setText(settings->userName());
            ui->lineEdit_password->setText(settings->userPwd());
            ui->lineEdit_address->setText(rememberedAddress(settings->serverIp(), settings->serverPort()));
            ui->checkBox_remember->setChecked(true);
        }
    }

    m_pageStore = PageStore::instance(m_tabWidget, m_core);
    m_pageStore->setContextMenus(m_itemMenu, m_scnContextMenu);
    connect(m_pageStore, &PageStore::tabChanged, this, &MainWindow::onTabIndexChanged);
    connect(m_pageStore, &PageStore::reportPageChanged, this, &MainWindow::onReportPageChanged);
    // The page store sits below the report window: this window hands it the Reports tab.
    // The report window is built on first need (its tab shown, an answer or a
    // query for it) or a while after the first page: not while that page is built.
    // Its locale is the application's from the start, as when it was built at once.
    m_pageStore->setReportsTabCreator([this](QWidget *parent) -> QWidget * {
        ReportWidget::applyReportLocale();
        // Made ahead of need a part a step: made whole at once, its form alone
        // held the thread over the reload's bound under load.
        auto *page = new LazyPage(
            [this](QWidget *holder) -> QWidget * {
                return new ReportWidget(m_core->getTagChannelItemModel(), holder, ReportWidget::MadeInSteps);
            },
            [this](QWidget *content) {
                auto *reports = static_cast<ReportWidget *>(content);
                if (reports->buildStep())
                    return true;
                connect(reports, &ReportWidget::pageChanged, m_pageStore, &PageStore::reportPageChanged);
                // A project reload deletes the window wherever it stood.
                m_reportsGone.erase(std::remove_if(m_reportsGone.begin(), m_reportsGone.end(),
                                                   [](const QMetaObject::Connection &c) { return !c; }),
                                    m_reportsGone.end());
                m_reportsGone.append(
                    connect(reports, &QObject::destroyed, this, [this] { onReportPageChanged(0); }));
                connect(m_pageStore, &PageStore::reportFilterRequested, reports,
                        &ReportWidget::applyFilterFromJson);
                return false;
            },
            parent);
        page->buildLater(ReportsBuildWaitMs);
        return page;
    });
    connect(ComponentLoader::instance(), &ComponentLoader::loadingRange, ui->progressBar,
            &QProgressBar::setRange);
    connect(ComponentLoader::instance(), &ComponentLoader::loadingComponents, this,
            [this](int value) { QueuedProgress::setValue(ui->progressBar, value); });
    connect(Comm::instance(), &Comm::authenticated, this, &MainWindow::authenticationEvent);
    connect(AlarmHandler::instance(), &AlarmHandler::alarmStationRequested, m_pageStore,
            &PageStore::onAlarmStationRequested, Qt::UniqueConnection);

    buildMenus();

    if (!m_autologin && settings->rememberUser()) {
        guiSetState_rememberlogin(true);
        loginAction();
    }
}

MainWindow::~MainWindow()
{
    // The pages go first, while the widgets they live in and the core they
    // read from are still there.
    if (m_pageStore)
        m_pageStore->clearTabs();
    // The alarm hub outlives the core it was wired to.
    AlarmHandler::instance()->setModel(nullptr);
    removeSplits();
    // A report window that goes with the widgets below, after this body, has no
    // main window left to give the selector back to. Cut here, after the pages went,
    // since clearing them may have built one.
    for (const QMetaObject::Connection &gone : qAsConst(m_reportsGone))
        disconnect(gone);
    delete m_scaleMenu;
    delete m_languageMenu;
    delete m_scnContextMenu;
    delete m_itemMenu;
    delete ui;
}

void MainWindow::init(const QStringList &arguments)
{
    m_core = CoreApp::instance(this);
    connectCore();
    m_autologin = false;
    m_reopen = false;
    m_pageIdToOpen = -1;

    const CommandLine cl = CommandLine::parse(arguments);
    InstantSettings *login = InstantSettings::instance();
    if (cl.hasUser)
        login->setUserName(cl.user);
    if (cl.hasPassword)
        login->setUserPwd(cl.password);
    if (cl.hasServer)
        login->setServerIp(cl.server);
    if (cl.hasPort)
        login->setServerPort(cl.port);
    m_pageIdToOpen = cl.pageId;
    m_autologin = cl.autologin;
    if (cl.stdinPassword)
        login->setUserPwd(CommandLine::readPasswordFromStdin());
    // The login is known now: its project's definitions are read while the window builds.
    if (m_autologin)
        m_core->readAhead();
}

void MainWindow::connectCore()
{
    Comm *comm = Comm::instance();
    // The alarm hub sits above the core, so the window wires it to the core.
    AlarmHandler *alarms = AlarmHandler::instance();
    alarms->setModel(m_core->getTagChannelItemModel());
    alarms->init(comm);
    alarms->setCoreApp(m_core);

    connect(m_core, &CoreApp::guiStateChanged, this, &MainWindow::updateGui);
    connect(m_core, &CoreApp::unloadProjectRequested, this, &MainWindow::unloadProject);
    connect(m_core, &CoreApp::bookmarkLatestPageRequested, this, &MainWindow::bookmarkLatestPage);
    connect(m_core, &CoreApp::reportDataReceived, this, &MainWindow::displayReportData);
    // The saved-query list goes to the report window of the Reports tab, when there is one.
    connect(comm, &Comm::savedReportQueriesReceived, this, [this](const QString &text) {
        if (ReportWidget *reports = reportWidget())
            reports->onGetReadFilterSettings(text);
    });
    connect(m_core, &CoreApp::debugLinesReady, this, [this](const QStringList &lines) {
        m_debugOverlay->appendMessages(lines);
        m_debugOverlay->updateView();
    });
    // Below the pages and the login page alike, for as long as it lasts.
    connect(m_core, &CoreApp::projectNoticeChanged, this, [this](const QString &text) {
        ui->label_projectNotice->setText(text);
        ui->label_projectNotice->setVisible(!text.isEmpty());
        if (!text.isEmpty())
            displayDebugTime(text);
    });
    // Channels, tags and alarms loading: the bar shows it; the pages that
    // follow hide it.
    connect(m_core, &CoreApp::progressRange, this, [this](int minimum, int maximum) {
        ui->progressBar->setRange(minimum, maximum);
        ui->progressBar->show();
    });
    connect(m_core, &CoreApp::progressValue, this,
            [this](int value) { QueuedProgress::setValue(ui->progressBar, value); });
}

void MainWindow::installStyle()
{
    QApplication::setStyle(new ManhattanStyle(QStringLiteral("fusion")));

    QString sheet;
    QDir styles(QStringLiteral(":/styles"));
    const QStringList files =
        styles.entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : files) {
        QFile file(QStringLiteral(":/styles/") + name);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            sheet += QTextStream(&file).readAll();
    }
    for (const auto &colour : StyleSheetColours)
        sheet.replace(QLatin1String(colour.first), QLatin1String(colour.second));
    sheet += QStringLiteral("\n#lineEdit_userName, #lineEdit_password, #lineEdit_address, #pushButton_login {"
                            " min-height: 28px; max-width: 400px; font-size: 16px; }\n"
                            "#label_welcome { color: white; font: bold 18pt \"Arial\"; }\n");
    qApp->setStyleSheet(sheet);
}

void MainWindow::styleToolbar()
{
    const QString look =
        QStringLiteral("background-color: rgba(0, 0, 0, 255);\ncolor : #ECECEA;\nborder: none;");
    ui->widget_toolbar->setStyleSheet(look);
    const QList<ScalingButton *> buttons = {ui->pushButton_menuApplication, ui->pushButton_menuSettings,
                                            ui->pushButton_menuTools, ui->pushButton_menuWindow,
                                            ui->pushButton_menuHelp};
    for (ScalingButton *button : buttons)
        button->setStyleSheet(look);
    ui->m_cornerButton->setStyleSheet(look);
    ui->m_cornerButton->setCheckable(true);

    int smallest = -1;
    for (ScalingButton *button : buttons) {
        const int size = button->bestFitFontSize();
        if (smallest < 0 || size < smallest)
            smallest = size;
    }
    if (smallest > 0) {
        for (ScalingButton *button : buttons)
            button->resizeFont(smallest);
        m_menuFontBase = smallest;
    }
}

void MainWindow::buildMenus()
{
    m_menuStyleSheet = QStringLiteral("QMenu { font-family: Arial; font-size: %1px;"
                                      " border: 1px solid rgba(97, 198, 244, 165); }"
                                      " QMenu::item { background-color: transparent; }"
                                      " QMenu::item:selected { background-color: #0671a3; }")
                           .arg(m_menuFontBase + 3);
    auto dress = [this](QMenu *menu) {
        menu->setStyleSheet(m_menuStyleSheet);
        menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint);
        menu->setAttribute(Qt::WA_TranslucentBackground);
    };
    m_scaleMenu = new QMenu(tr("Scale To .."));
    m_scaleMenu->addActions({ui->actionScaleToWindow, ui->actionScaleToWidth, ui->actionScaleToHeight});
    dress(m_scaleMenu);
    m_languageMenu = new QMenu(tr("Language"));
    m_languageMenu->addActions({ui->actionTurkish, ui->actionEnglish});
    dress(m_languageMenu);
    // The toolbar menus exist only while open: the window itself carries every
    // action with a shortcut, so the shortcut works with the menus closed.
    for (QAction *action : findChildren<QAction *>()) {
        if (!action->shortcut().isEmpty())
            addAction(action);
    }
}

QProgressBar *MainWindow::progressBar() const
{
    return ui->progressBar;
}

void MainWindow::setStatus(const char *style, const QString &text)
{
    ui->label_info->setStyleSheet(QLatin1String(style));
    ui->label_info->setText(text);
}

// Login page.

void MainWindow::guiSetState_rememberlogin(bool on)
{
    ui->widget_userInput->setVisible(!on);
    ui->pushButton_login->setEnabled(!on);
    if (on)
        setStatus(STYLE_AUTH, tr("Connecting..."));
    else
        setStatus(STYLE_IDLE, tr("Enter Login Information"));
}

void MainWindow::guiSetState_autologin(bool on)
{
    ui->widget_userInput->setVisible(!on);
    ui->actionReports->setVisible(!on);
    m_tabWidget->setSelectionWidgetVisible(!on);
    // Hidden while the command line logs in, not by choice: the check mark stays the
    // operator's (cleared, it would be stored as the choice and keep the selector away
    // from the report window's first page once the login shows it).
    if (!on)
        ui->actionTogglePageSelectorAction->setChecked(true);
    ui->pushButton_menuTools->setEnabled(!on);
    ui->pushButton_login->setEnabled(!on);
    setStatus(on ? STYLE_AUTH : STYLE_IDLE, tr("Connecting..."));
}

void MainWindow::offerLoginThatRan()
{
    // A command-line login never filled the form: it takes that login, remembered as
    // the settings say, so the operator can log in again from it.
    const InstantSettings *login = InstantSettings::instance();
    const bool remember = ProjectSettings::instance()->rememberUser();
    ui->lineEdit_userName->setText(login->userName());
    ui->lineEdit_address->setText(rememberedAddress(login->serverIp(), login->serverPort()));
    ui->lineEdit_password->setText(remember ? login->userPwd() : QString());
    ui->checkBox_remember->setChecked(remember);
}

void MainWindow::on_pushButton_login_clicked()
{
    ui->pushButton_login->setEnabled(false);
    loginAction();
}

void MainWindow::loginAction()
{
    const QString user = ui->lineEdit_userName->text();
    const QString password = ui->lineEdit_password->text();
    const QString address = ui->lineEdit_address->text();
    if (user.isEmpty() || password.isEmpty() || address.isEmpty()) {
        ui->pushButton_login->setEnabled(true);
        guiSetState_rememberlogin(false);
        return;
    }
    loginServer(UserProfile{QStringLiteral("Current"), user, password, address},
                ui->checkBox_remember->isChecked());
}

void MainWindow::loginServer(const UserProfile &profile, bool remember)
{
    ui->pushButton_login->setEnabled(false);
    setStatus(STYLE_AUTH, tr("Connecting..."));
    ProjectSettings *settings = ProjectSettings::instance();
    if (remember) {
        settings->setServerIp(profile.serverAddress);
        settings->setUserName(profile.userName);
        settings->setUserPwd(profile.password);
        settings->setRememberUser(true);
    } else {
        settings->setRememberUser(false);
        // Not remembered means not kept: the next write drops it from the
        // credential store.
        settings->setUserPwd(QString());
    }
    InstantSettings *login = InstantSettings::instance();
    login->setServerIp(profile.serverAddress);
    login->setUserName(profile.userName);
    login->setUserPwd(profile.password);
    m_core->startStateTimer();
}

void MainWindow::on_checkBox_remember_clicked(bool checked)
{
    ProjectSettings::instance()->setRememberUser(checked);
    if (!checked)
        ProjectSettings::instance()->setUserPwd(QString());
    writeSettings();
}

void MainWindow::on_pushButton_showHide_clicked(bool on)
{
    ui->widget_userInput->setCurrentIndex(on ? 1 : 0);
}

void MainWindow::authenticationEvent(bool ok)
{
    const bool disabled = Comm::instance()->getDisablePageSelector();
    m_tabWidget->setSelectionWidgetVisible(!disabled);
    ui->actionTogglePageSelectorAction->setEnabled(!disabled);
    ui->m_cornerButton->setVisible(!disabled);
    if (disabled)
        disconnect(ui->m_cornerButton, &QToolButton::clicked, this, &MainWindow::disablePageSelector);
    else
        connect(ui->m_cornerButton, &QToolButton::clicked, this, &MainWindow::disablePageSelector,
                Qt::UniqueConnection);
    if (!ok)
        return;

    ProjectSettings *settings = ProjectSettings::instance();
    if (!m_autologin && settings->loadLatestVisitedPage() && settings->latestVisitedPageId() != -1) {
        m_reopen = true;
        m_pageIdToOpen = settings->latestVisitedPageId();
        ui->actionRememberLastVisitedPage->setChecked(true);
    }
    m_pageStore->setPagesToCache(settings->cachePages());
    ui->actionDisableAlarmSound->setChecked(!settings->alarmSoundEnabled());
}

// GUI states reported by the core.

void MainWindow::updateGui(GuiStates state, const QString &text)
{
    QString message;
    switch (state) {
    case GUI_LOGGED_OUT:
        ui->stackedWidget->setCurrentIndex(0);
        message = tr("Logged Out");
        setStatus(STYLE_WARN, message);
        ui->pushButton_login->setEnabled(true);
        break;
    case GUI_SERVER_NOT_RESPONDING:
        guiSetState_rememberlogin(false);
        offerRetry();
        message = tr("The server does not response !");
        setStatus(STYLE_WARN, message);
        ui->pushButton_login->setEnabled(true);
        break;
    case GUI_CONNECTION_LOST:
        message = text;
        // The status line too: an earlier "Secure Connection Established" or
        // "Authenticated ..." must not stand while the link is down. The reason
        // under the message is the band's: the status line stays one line.
        setStatus(STYLE_WARN, message.section(QLatin1Char('\n'), 0, 0));
        m_disableOverlay->setText(message);
        m_disableOverlay->show();
        m_disableOverlay->raise();
        break;
    case GUI_CONNECTING:
        message = text;
        break;
    case GUI_SECURE_CONNECTION:
        message = tr("Secure Connection Established");
        ui->label_info->setText(message);
        break;
    case GUI_CONNECTION_ACCEPTED:
        message = tr("Connection Accepted . Authenticating...");
        ui->label_info->setText(message);
        break;
    case GUI_AUTHENTICATED:
        message = tr("Authenticated ...");
        setStatus(STYLE_ACCEPT, message);
        m_disableOverlay->hide();
        break;
    case GUI_LOGIN_ERROR:
        // Also when refused while recovering: the pages are gone, the
        // refusal is shown where the next login is made.
        showLoginPage();
        guiSetState_rememberlogin(false);
        offerRetry();
        ui->pushButton_login->setEnabled(true);
        message = tr("Login Error, check your username and password !");
        // Under it, the writes of a session it ended that may not have been written.
        if (!text.isEmpty())
            message += QLatin1Char('\n') + text;
        setStatus(STYLE_WARN, message);
        break;
    case GUI_REQUESTING_PROJECT:
    case GUI_REQUESTING_PROJECT_AGAIN:
        message = tr("Requesting project data from server...");
        ui->label_info->setText(message);
        break;
    case GUI_PROJECT_ERROR:
        message = text;
        ui->label_error->setText(text);
        ui->progressBar->hide(); // the refused download's; running pages stay
        break;
    case GUI_LOADING_PROJECT:
        message = tr("Please wait, loading SCADA project...");
        ui->label_info->setText(message);
        break;
    case GUI_PROJECT_LOADED: {
        // Building the pages runs the event loop; a log out meanwhile ends it. The
        // passes count as nested loops: a teardown asked for meanwhile waits for them.
        const int session = m_session;
        loadPages();
        NestedLoop::yield(this);
        if (session != m_session)
            break;
        ui->stackedWidget->setCurrentIndex(1);
        m_tabWidget->settleLayout();
        openLoadedPage();
        ui->actionReports->setEnabled(true);
        // The command line's login is done: its layout held the menus back while it ran.
        if (m_autologin) {
            ui->pushButton_menuTools->setEnabled(true);
            ui->actionReports->setVisible(true);
        }
        AlarmHandler::instance()->setSoundDisabled(!ProjectSettings::instance()->alarmSoundEnabled());
        AlarmHandler::instance()->startModelProcess(true);
        break;
    }
    case GUI_DOWNLOAD_PROGRESS: {
        ui->progressBar->show();
        const QStringList parts = text.split(QLatin1Char('-'));
        if (parts.size() == 2) {
            ui->progressBar->setMaximum(parts.at(1).toInt());
            QueuedProgress::setValue(ui->progressBar, parts.at(0).toInt());
        }
        break;
    }
    case GUI_VERSION_ERROR:
        // As a refused login: the inputs come back, and the bar says why.
        showLoginPage();
        guiSetState_rememberlogin(false);
        offerRetry();
        ui->pushButton_login->setEnabled(true);
        message = text;
        setStatus(STYLE_WARN, message);
        ui->label_info->setOpenExternalLinks(true);
        break;
    }
    displayDebugTime(message);
}

void MainWindow::showLoginPage()
{
    ui->stackedWidget->setCurrentWidget(ui->page_intro);
    m_disableOverlay->hide();
    ui->progressBar->hide();
}

void MainWindow::offerRetry()
{
    // A login from the command line or a profile was never typed: the fields
    // would come back empty. They take the login that was tried, so the
    // operator can retry at once; what is already in them (typed, or kept from
    // an earlier refusal) stays. The password is never put in: the cursor
    // waits for it.
    const InstantSettings *login = InstantSettings::instance();
    if (ui->lineEdit_userName->text().isEmpty())
        ui->lineEdit_userName->setText(login->userName());
    if (ui->lineEdit_address->text().isEmpty() && !login->serverIp().isEmpty())
        ui->lineEdit_address->setText(rememberedAddress(login->serverIp(), login->serverPort()));
    // Focus moves only when the operator is not typing in a field already.
    const QWidget *current = focusWidget();
    if (current != ui->lineEdit_userName && current != ui->lineEdit_password &&
        current != ui->lineEdit_address) {
        ui->lineEdit_password->setFocus();
        ui->lineEdit_password->selectAll();
    }
}

void MainWindow::openLoadedPage()
{
    // The page to open again may be gone from a new project version, or not among the
    // pages of the user now logged in: then the first page, never none.
    if ((m_autologin || m_reopen) && m_pageIdToOpen != -1 && m_pageStore->getPageWithID(m_pageIdToOpen))
        m_pageStore->onRequest_change_screen(m_pageIdToOpen + PageStore::ScreenOffset);
    else
        m_pageStore->tabIndexChanged(0);
}

void MainWindow::loadPages()
{
    const int session = m_session;
    ui->progressBar->show();
    ui->progressBar->setMaximum(m_pageStore->count());
    // The window is answered after every page; the bar takes every value but
    // paints once a turn, so a hundred quick pages cost no hundred paints.
    for (int i = 0; i < m_pageStore->count() && session == m_session; ++i) {
        m_pageStore->preloadPage(m_pageStore->at(i), m_tabWidget);
        QueuedProgress::setValue(ui->progressBar, i);
        NestedLoop::yield(this);
    }
    if (session != m_session) {
        ui->progressBar->hide();
        return;
    }
    sortTabs();
    m_tabWidget->updateTabWidth();
    ui->progressBar->hide();
}

void MainWindow::sortTabs()
{
    m_pageStore->setOrderData();
    m_pageStore->orderPages();
    m_pageStore->populateTabs();
}

void MainWindow::unloadProject()
{
    ++m_session;
    // Until the pages of the next load are up.
    ui->actionReports->setEnabled(false);
    removeSplits();
    m_pageStore->clearTabs();
}

void MainWindow::bookmarkLatestPage()
{
    if (pWindowListItem_t *window = m_pageStore->currentTabWindow())
        m_pageIdToOpen = window->pageId;
    // Only the reopen mark: the window keeps asking before it closes.
    m_reopen = true;
}

void MainWindow::displayReportData(const QByteArray &data)
{
    if (ReportWidget *reports = reportWidget())
        reports->displayReportData(data);
}

ReportWidget *MainWindow::reportWidget() const
{
    return qobject_cast<ReportWidget *>(m_pageStore->reportsTabWidget());
}

void MainWindow::displayDebugTime(const QString &text)
{
    qDebug().noquote() << QStringLiteral("[ %1 ] %2 ")
                              .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")), text);
}

// Window settings and closing.

void MainWindow::readSettings()
{
    ProjectSettings *settings = ProjectSettings::instance();
    // Also under full screen: leaving it goes back to this geometry.
    const bool restored = restoreGeometry(settings->windowGeometry());
    if (!restored)
        resize(1000, 700);
    if (settings->isFullScreen()) {
        ui->actionFullscreen->setChecked(true);
        enterFullScreen();
    } else if (restored) {
        keepOnScreen();
    }
    ui->actionDrawConFaultOverlay->setChecked(settings->drawConnectFailOverlay());
}

QRect MainWindow::fittedFrame(const QRect &frame, const QRect &available)
{
    return fittedToScreen(frame, available);
}

void MainWindow::keepOnScreen()
{
    if (isFullScreen() || isMaximized())
        return;
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = frameGeometry();
    const QRect fitted = fittedFrame(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    setGeometry(fitted.marginsRemoved(margins));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The frame is known once shown: a restored window whose frame reaches
    // past the screen's edge comes back onto it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        keepOnScreen();
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tabWidget && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &MainWindow::refitShownPage);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::refitShownPage()
{
    pWindowListItem_t *window = m_pageStore ? m_pageStore->currentTabWindow() : nullptr;
    if (!window || !window->view)
        return;
    if (window->scaleType == ScaleWhole || window->scaleType == ScaleWidth ||
        window->scaleType == ScaleHeight)
        m_pageStore->scaleView(window, ScaleOwn);
}

bool MainWindow::writeSettings()
{
    ProjectSettings *settings = ProjectSettings::instance();
    settings->setIsFullScreen(isFullScreen());
    settings->setWindowGeometry(saveGeometry());
    settings->setCachePages(m_pageStore->getPagesToCache());
    AlarmMonitor *monitor = AlarmMonitor::instance();
    if (!monitor->parent()) {
        // Not in the tabs yet: keep it with the window rather than loose.
        monitor->setParent(this);
        monitor->hide();
    }
    settings->setHiddenPagesForAlarmMonitor(monitor->aalarmsWidget()->getHiddenColumns());
    if (!settings->rememberUser())
        settings->setUserPwd(QString());
    return settings->writeSettings();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    qDebug("[[[  closeEvent");
    qDebug("[[[  if(m_autologin)");
    if (m_autologin) {
        QCoreApplication::exit(0);
        event->accept();
        return;
    }
    StatusMesageDialog dialog(StatusMessage, this);
    dialog.showDialog(tr("Would you like to exit client?"), tr("Sentrova Client"), IconExit,
                      QMessageBox::Ok | QMessageBox::Cancel);
    const std::optional<int> answer = NestedLoop::exec(this, &dialog);
    if (!answer) {
        // Not answered: a teardown waited for the pages (a page left while it
        // was built) or ended the question. The operator's close is asked
        // again once the teardown has run, never dropped.
        event->ignore();
        NestedLoop::tearDown(this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
        });
        return;
    }
    const int result = *answer;
    if (result == QDialog::Accepted) {
        writeSettings();
        QCoreApplication::exit(0);
        event->accept();
    } else if (result == QDialog::Rejected) {
        event->ignore();
    } else {
        event->accept();
    }
}
