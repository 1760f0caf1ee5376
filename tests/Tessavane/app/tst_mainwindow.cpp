/*
 * Drives the main window without a server: the tests build it, emit the core's guiStateChanged or
 * use the window's own actions, and read the widgets straight after. The login comes either from
 * ProjectSettings, which remember() fills, or from the argument list given to the constructor, so
 * both must be ready before the window is built. ProjectSettings, InstantSettings and CoreApp are
 * singletons that outlive a window, which is why init() resets the stored logins and cleanup()
 * destroys the window around each test. The layout tests show a real window and push posted layout
 * events through with settle() before they measure.
 */
#include "mainwindowtestenv.h"

#include "alarms/activealarmcolumns.h"
#include "alarms/activealarmswidget.h"
#include "app/mainwindow.h"
#include "app/profileeditdialog.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "ui_mainwindow.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/mtreeview.h"
#include "widgets/kit/overlays.h"
#include "widgets/kit/statusmesagedialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

// Holds just the program name, so the constructor finds no login here and the remembered one
// decides what happens.
const QStringList NoArguments{QStringLiteral("tessavane")};

// An aggregate, so that tests can fill it with braces in the order address, port, user, password.
struct RememberedLogin
{
    // May carry a port of its own, as in "plant.example:5000", which then wins over the port
    // field.
    QString address;
    // 0 stands for no stored port; the window then shows 3344.
    int port;
    QString user;
    QString password;
};

// Writes into the singleton that the window reads while it is constructed, so a call after
// make_unique comes too late for that window. It also turns the remember flag on, even when the
// login is blank.
void remember(const RememberedLogin &login)
{
    ProjectSettings *s = ProjectSettings::instance();
    s->setServerIp(login.address);
    s->setServerPort(login.port);
    s->setUserName(login.user);
    s->setUserPwd(login.password);
    s->setRememberUser(true);
}

// Blanks the user and password but leaves the remember flag on; a window built after this waits
// for input, as loginPageAtStart checks.
void forget()
{
    remember({QStringLiteral("127.0.0.1"), 3344, QString(), QString()});
}

} // namespace

// The window driven by the core's signals, as the state machine drives it;
// the state timer never gets to run (no event loop between the steps).
class TstMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginPageAtStart();
    void rememberedLoginStartsAtOnce_data();
    void rememberedLoginStartsAtOnce();
    void autologinHidesInputs();
    void failedAutologinOffersRetry_data();
    void failedAutologinOffersRetry();
    void autologinKeepsThePageSelectorChoice();
    void emptyInputStartsNothing_data();
    void emptyInputStartsNothing();
    void guiStates_data();
    void guiStates();
    void projectErrorAndProgress();
    void logOutRemovesConnectionLostBand();
    void rememberOffForgetsPassword();
    void exitQuestion_data();
    void exitQuestion();
    void autologinClosesWithoutAsking();
    void shortcutsWorkWithTheirMenusClosed();
    void contentNeverGrowsTheWindow_data();
    void contentNeverGrowsTheWindow();
    void loginBoxKeepsItsWidth_data();
    void loginBoxKeepsItsWidth();
    void loginBoxLiesUnderTheLogo();
    void alarmSplitOpensAsTwoHalves_data();
    void alarmSplitOpensAsTwoHalves();

private:
    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the window may still need the environment while it closes down.
    std::unique_ptr<MainWindowTestEnv> m_env;
    std::unique_ptr<MainWindow> m_window;
    // Dereferences m_window, so it may be called only once the test has built its window.
    Ui::MainWindow *ui() const { return m_window->form(); }
    bool showWindow();
};

// A window on its login page, shown.
bool TstMainWindow::showWindow()
{
    // Relies on init() having blanked the login, otherwise the window would start connecting
    // instead of resting on its login page.
    m_window = std::make_unique<MainWindow>(nullptr, NoArguments);
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

namespace {
// Each pass lets one more level of the widget tree take in its child's new hint
// (QEvent::None: every posted event, a layout's posted showing of a new child too).
void settle(QEvent::Type type = QEvent::LayoutRequest)
{
    // The fixed count bounds the work, and a pass with nothing posted costs next to nothing.
    // sendPostedEvents() does not run the event loop, so timers, the state timer included, cannot
    // fire in between.
    for (int pass = 0; pass < 16; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, type);
}
} // namespace

void TstMainWindow::initTestCase()
{
    // Built once for the whole run, so its settings file and credential store carry over from test
    // to test. Tests that ask whether the file was written remove it first.
    m_env = std::make_unique<MainWindowTestEnv>();
}

// Runs before each test function and again before each data row. It clears both holders of a
// login: the remembered one through forget(), and the one in use, so that a later comparison
// cannot pass on values left by the previous test.
void TstMainWindow::init()
{
    forget();
    InstantSettings *login = InstantSettings::instance();
    login->setServerIp(QString());
    login->setServerPort(0);
    login->setUserName(QString());
    login->setUserPwd(QString());
}

// Runs even when a check failed halfway, since a failing QVERIFY merely returns from the test. The
// window therefore never reaches the next init() alive.
void TstMainWindow::cleanup()
{
    m_window.reset();
}

// The window is built but not shown, so the checks ask isHidden(), which reads the widget's own
// flag. isVisible() would be false for any child of an unshown window and prove nothing.
void TstMainWindow::loginPageAtStart()
{
    m_window = std::make_unique<MainWindow>(nullptr, NoArguments);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tolvarin SentrovaClient 0.9.141"));
    QCOMPARE(ui()->label_welcome->text(), QStringLiteral("Tolvarin SCADA Server"));
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_intro);
    QCOMPARE(ui()->widget_userInput->currentWidget(), ui()->page_login);
    QVERIFY(!ui()->actionReports->isEnabled());
    QVERIFY(ui()->progressBar->isHidden());
    QVERIFY(m_window->disableOverlay()->isHidden());
    QVERIFY(m_window->getItemMenu() && m_window->getScnContextMenu());
    QCOMPARE(m_window->getItemMenu()->title(), QStringLiteral("Object"));
    QVERIFY(ui()->m_cornerButton->isCheckable());
    QVERIFY(ui()->actionTogglePageSelectorAction->isChecked());
    // Nothing remembered: the inputs wait for the user.
    QCOMPARE(ui()->label_info->text(), QStringLiteral("Enter Login Information"));
    QVERIFY(ui()->pushButton_login->isEnabled());
    QVERIFY(!ui()->widget_userInput->isHidden());
    // A running state timer is how these tests recognise a login in progress; here none may have
    // begun.
    QVERIFY(!CoreApp::instance()->isStateTimerActive());
}

void TstMainWindow::rememberedLoginStartsAtOnce_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("shown");
    // With port 0 the default is appended: "plant.example" becomes "plant.example:3344".
    QTest::newRow("bare host, no port") << "plant.example" << 0 << "plant.example:3344";
    QTest::newRow("bare host, port") << "plant.example" << 4000 << "plant.example:4000";
    // The address already names port 5000, so the stored 4000 is dropped rather than appended a
    // second time.
    QTest::newRow("host and port") << "plant.example:5000" << 4000 << "plant.example:5000";
}

void TstMainWindow::rememberedLoginStartsAtOnce()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    remember({address, port, QStringLiteral("operator"), QStringLiteral("pw")});
    m_window = std::make_unique<MainWindow>(nullptr, NoArguments);
    // QTEST compares with the "shown" column of the current row.
    QTEST(ui()->lineEdit_address->text(), "shown");
    QCOMPARE(ui()->lineEdit_userName->text(), QStringLiteral("operator"));
    QCOMPARE(ui()->lineEdit_password->text(), QStringLiteral("pw"));
    QVERIFY(ui()->checkBox_remember->isChecked());
    QVERIFY(ui()->widget_userInput->isHidden());
    QVERIFY(!ui()->pushButton_login->isEnabled());
    QCOMPARE(ui()->label_info->text(), QStringLiteral("Connecting..."));
    QVERIFY(CoreApp::instance()->isStateTimerActive());
    // The login in use takes the address as the form shows it, port included, not the bare host
    // that was stored.
    QCOMPARE(InstantSettings::instance()->serverIp(), ui()->lineEdit_address->text());
    QCOMPARE(InstantSettings::instance()->userPwd(), QStringLiteral("pw"));
}

// The command line's login hides the page selector while it runs, not by the
// operator's choice: the choice stays as stored, and a settings write (a profile
// saved from the Application menu) keeps it.
void TstMainWindow::autologinKeepsThePageSelectorChoice()
{
    // The file is shared between tests. With it gone, the value read at the end must have been
    // written after this point.
    QFile::remove(m_env->clientSettingsPath());
    m_window = std::make_unique<MainWindow>(nullptr,
                                            QStringList{"tessavane", "-user", "operator", "-password",
                                                        "operator", "-server", "127.0.0.1", "-port", "3344"});
    QVERIFY(m_window->autologin());
    QVERIFY(!m_window->tabWidget()->isSelectionWidgetVisible());
    QVERIFY(ui()->actionTogglePageSelectorAction->isChecked());
    // Has to be set up before the trigger, because the modal dialog keeps control until something
    // closes it.
    whenModal<ProfileEditDialog>([](ProfileEditDialog *dialog) { dialog->accept(); });
    ui()->actionSaveCurrentProfile->trigger();
    QSettings client(m_env->clientSettingsPath(), QSettings::IniFormat);
    // A missing key gives an invalid value, which toBool() turns into false, so the check fails
    // for an unwritten choice as well as for a wrong one.
    QVERIFY(client.value(QStringLiteral("ShowPageSelector")).toBool());
}

void TstMainWindow::autologinHidesInputs()
{
    // Differs from the command line in host, user and password, so the checks below can tell which
    // of the two logins was taken.
    remember({QStringLiteral("plant"), 3344, QStringLiteral("someone"), QStringLiteral("else")});
    m_window = std::make_unique<MainWindow>(
        nullptr, QStringList{"tessavane", "-user", "operator", "-password", "operator", "-server",
                             "127.0.0.1", "-port", "3344", "-pageid", "7"});
    QVERIFY(m_window->autologin());
    QCOMPARE(m_window->autologinPageId(), 7);
    QVERIFY(ui()->widget_userInput->isHidden());
    QVERIFY(!ui()->actionReports->isVisible());
    QVERIFY(!m_window->tabWidget()->isSelectionWidgetVisible());
    QVERIFY(!ui()->pushButton_menuTools->isEnabled());
    // The command line logs in; the remembered login is neither shown nor used.
    QVERIFY(ui()->lineEdit_userName->text().isEmpty());
    const InstantSettings *login = InstantSettings::instance();
    QCOMPARE(login->userName(), QStringLiteral("operator"));
    QCOMPARE(login->userPwd(), QStringLiteral("operator"));
    QCOMPARE(login->serverIp(), QStringLiteral("127.0.0.1"));
    QCOMPARE(login->serverPort(), 3344);
    QVERIFY(CoreApp::instance()->isStateTimerActive());
}

// A station that logged in from its command line and was refused (or got no
// answer) shows the inputs holding the login it tried, so the operator can
// retry at once: the password is not put back and the cursor waits in it.
void TstMainWindow::failedAutologinOffersRetry_data()
{
    // The enum travels as int, which Qt's test tables can store without registering a metatype;
    // the test casts it back.
    QTest::addColumn<int>("state");
    QTest::newRow("refused") << int(GUI_LOGIN_ERROR);
    QTest::newRow("no answer") << int(GUI_SERVER_NOT_RESPONDING);
}

void TstMainWindow::failedAutologinOffersRetry()
{
    QFETCH(int, state);
    m_window =
        std::make_unique<MainWindow>(nullptr, QStringList{"tessavane", "-user", "operator", "-password",
                                                          "secret", "-server", "127.0.0.1", "-port", "3344"});
    QVERIFY(m_window->autologin());
    // Stands in for the core reporting the failure. The checks below need the window's slots to
    // have finished when emit returns, as no event loop runs here.
    emit CoreApp::instance()->guiStateChanged(static_cast<GuiStates>(state), QString());

    QVERIFY(!ui()->widget_userInput->isHidden());
    QVERIFY(ui()->pushButton_login->isEnabled());
    QCOMPARE(ui()->lineEdit_userName->text(), QStringLiteral("operator"));
    QCOMPARE(ui()->lineEdit_address->text(), QStringLiteral("127.0.0.1:3344"));
    QVERIFY(ui()->lineEdit_password->text().isEmpty());
    QCOMPARE(ui()->lineEdit_password->echoMode(), QLineEdit::Password);
    // Asks the window for its focus widget, not the application: that one is remembered even
    // though this window is neither shown nor active.
    QCOMPARE(m_window->focusWidget(), ui()->lineEdit_password);

    // The station tries again by itself; a further failure keeps what the
    // operator is typing and where.
    ui()->lineEdit_userName->setText(QStringLiteral("shift2"));
    // Moves the cursor off the password field, so that a second failure putting it back there
    // would be noticed.
    ui()->lineEdit_userName->setFocus();
    emit CoreApp::instance()->guiStateChanged(static_cast<GuiStates>(state), QString());
    QCOMPARE(ui()->lineEdit_userName->text(), QStringLiteral("shift2"));
    QCOMPARE(m_window->focusWidget(), ui()->lineEdit_userName);

    // Retrying from the inputs logs in with what they hold.
    ui()->lineEdit_password->setText(QStringLiteral("other"));
    ui()->pushButton_login->click();
    // The typed login must have replaced the "operator" and "secret" that came from the command
    // line.
    QCOMPARE(InstantSettings::instance()->userName(), QStringLiteral("shift2"));
    QCOMPARE(InstantSettings::instance()->userPwd(), QStringLiteral("other"));
}

void TstMainWindow::emptyInputStartsNothing_data()
{
    // Enter in any of the three fields logs in.
    QTest::addColumn<QString>("field");
    // The values are object names, which the test looks up with findChild, so renaming a field in
    // the form means changing its row too.
    QTest::newRow("password") << QStringLiteral("lineEdit_password");
    QTest::newRow("user name") << QStringLiteral("lineEdit_userName");
    QTest::newRow("address") << QStringLiteral("lineEdit_address");
}

// Covers both sides in one run: with the password missing the click must leave everything as it
// was, and once it is filled in, Return in the row's field must start the login.
void TstMainWindow::emptyInputStartsNothing()
{
    QFETCH(QString, field);
    m_window = std::make_unique<MainWindow>(nullptr, NoArguments);
    ui()->lineEdit_userName->setText(QStringLiteral("operator"));
    ui()->lineEdit_address->setText(QStringLiteral("plant"));
    ui()->pushButton_login->click(); // no password
    QVERIFY(!CoreApp::instance()->isStateTimerActive());
    QVERIFY(ui()->pushButton_login->isEnabled());
    QCOMPARE(ui()->label_info->text(), QStringLiteral("Enter Login Information"));

    ui()->lineEdit_password->setText(QStringLiteral("pw"));
    // The key is sent straight to the field, so it need not hold the focus.
    QTest::keyClick(m_window->findChild<QLineEdit *>(field), Qt::Key_Return);
    QVERIFY(CoreApp::instance()->isStateTimerActive());
    QCOMPARE(InstantSettings::instance()->userName(), QStringLiteral("operator"));
    QVERIFY(!ui()->pushButton_login->isEnabled());
}

// The number opening each row name is the state value cast to GuiStates. "text" is what the signal
// carries and "status" is what the label must show, which is mostly a fixed message and not that
// text.
void TstMainWindow::guiStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("image"); // in the status style, empty: style unchanged
    // True for 0, 1, 7 and 14, from which the user can log in again; in the other rows the button
    // stays off as the running login left it.
    QTest::addColumn<bool>("loginEnabled");
    // True just for state 2, the lost connection, which also repeats its text on the band.
    QTest::addColumn<bool>("bandShown");

    // What the label already holds when a remembered login has started.
    const QString start = QStringLiteral("Connecting...");
    QTest::newRow("0 logged out") << 0 << ""
                                  << "Logged Out"
                                  << "warn.png" << true << false;
    QTest::newRow("1 no answer") << 1 << ""
                                 << "The server does not response !"
                                 << "warn.png" << true << false;
    // No earlier "Secure Connection Established" or "Authenticated" outlives the link.
    const QString lost = QStringLiteral("Connection lost. Trying to connect server h on port 1 ");
    QTest::newRow("2 connection lost") << 2 << lost << lost << "warn.png" << false << true;
    // The signal's own text is not shown here: the label keeps "Connecting..." from the start of
    // the login, and the style stays as it was.
    QTest::newRow("3 connecting") << 3 << "Connecting server h on port 1" << start << "" << false << false;
    QTest::newRow("4 secure") << 4 << ""
                              << "Secure Connection Established"
                              << "" << false << false;
    QTest::newRow("6 authenticated") << 6 << ""
                                     << "Authenticated ..."
                                     << "accept.png" << false << false;
    QTest::newRow("7 refused") << 7 << ""
                               << "Login Error, check your username and password !"
                               << "warn.png" << true << false;
    QTest::newRow("8 requesting") << 8 << ""
                                  << "Requesting project data from server..."
                                  << "" << false << false;
    QTest::newRow("10 loading") << 10 << ""
                                << "Please wait, loading SCADA project..."
                                << "" << false << false;
    QTest::newRow("12 again") << 12 << ""
                              << "Requesting project data from server..."
                              << "" << false << false;
    QTest::newRow("14 version") << 14 << ""
                                << ""
                                << "warn.png" << true << false;
}

void TstMainWindow::guiStates()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(QString, image);
    // Starting with a login under way means the button is off and the inputs are hidden before the
    // signal, so an enabled button or visible inputs afterwards must be the work of the state
    // under test.
    remember({QStringLiteral("127.0.0.1:1"), 0, QStringLiteral("operator"), QStringLiteral("pw")});
    m_window = std::make_unique<MainWindow>(nullptr, NoArguments); // logging in: inputs hidden
    // Taken after construction, because starting the login may already have styled the label; rows
    // with an empty image must leave exactly this style.
    const QString styleBefore = ui()->label_info->styleSheet();

    emit CoreApp::instance()->guiStateChanged(static_cast<GuiStates>(state), text);

    QTEST(ui()->label_info->text(), "status");
    if (image.isEmpty())
        QCOMPARE(ui()->label_info->styleSheet(), styleBefore);
    else
        QVERIFY2(ui()->label_info->styleSheet().contains(image), qPrintable(ui()->label_info->styleSheet()));
    QTEST(ui()->pushButton_login->isEnabled(), "loginEnabled");
    // The window is not shown, so the band is judged by its own hidden flag.
    QTEST(!m_window->disableOverlay()->isHidden(), "bandShown");
    if (state == 2)
        QCOMPARE(m_window->disableOverlay()->text(), text);
    if (state == 1 || state == 7) // back to the inputs with the typed values
        QVERIFY(!ui()->widget_userInput->isHidden());
}

void TstMainWindow::projectErrorAndProgress()
{
    m_window = std::make_unique<MainWindow>(nullptr, NoArguments);
    CoreApp *core = CoreApp::instance();
    // The text has to arrive unchanged, line breaks included.
    emit core->guiStateChanged(GUI_PROJECT_ERROR,
                               QStringLiteral("Project information \n not found ! : \n x"));
    QCOMPARE(ui()->label_error->text(), QStringLiteral("Project information \n not found ! : \n x"));
    QCOMPARE(ui()->widget_userInput->currentWidget(), ui()->page_login);

    // The text is "value-maximum": "3-10" gives value 3 of 10, and its arrival also brings the bar
    // out of hiding.
    emit core->guiStateChanged(GUI_DOWNLOAD_PROGRESS, QStringLiteral("3-10"));
    QVERIFY(!ui()->progressBar->isHidden());
    QCOMPARE(ui()->progressBar->value(), 3);
    QCOMPARE(ui()->progressBar->maximum(), 10);
    // Without the dash there is no pair to read, so the bar ignores the text and stays at 3
    // instead of moving to 7.
    emit core->guiStateChanged(GUI_DOWNLOAD_PROGRESS, QStringLiteral("7"));
    QCOMPARE(ui()->progressBar->value(), 3);
}

void TstMainWindow::logOutRemovesConnectionLostBand()
{
    // The remembered login starts the state timer at construction, which gives the log out below
    // something to stop.
    remember({QStringLiteral("127.0.0.1:1"), 0, QStringLiteral("operator"), QStringLiteral("pw")});
    m_window = std::make_unique<MainWindow>(nullptr, NoArguments);
    // Raises the band first; otherwise finding it hidden after the log out would prove nothing.
    emit CoreApp::instance()->guiStateChanged(GUI_CONNECTION_LOST, QStringLiteral("lost"));
    QVERIFY(!m_window->disableOverlay()->isHidden());

    ui()->actionLog_out->trigger();
    QVERIFY(m_window->disableOverlay()->isHidden());
    QVERIFY(!CoreApp::instance()->isStateTimerActive());
    QCOMPARE(ui()->stackedWidget->currentWidget(), ui()->page_intro);
    QCOMPARE(ui()->label_info->text(), QStringLiteral("Logged Out"));
    QVERIFY(ui()->label_info->styleSheet().contains(QLatin1String("warn.png")));
    QVERIFY(!ui()->widget_userInput->isHidden());
    QCOMPARE(ui()->lineEdit_userName->text(), QStringLiteral("operator"));
}

void TstMainWindow::rememberOffForgetsPassword()
{
    m_window = std::make_unique<MainWindow>(nullptr, NoArguments);
    ui()->lineEdit_userName->setText(QStringLiteral("operator"));
    ui()->lineEdit_password->setText(QStringLiteral("pw-remembered"));
    ui()->lineEdit_address->setText(QStringLiteral("plant:3344"));
    ui()->checkBox_remember->setChecked(true);
    ui()->pushButton_login->click();
    // Ends the login begun by the click. The settings are then written by hand, so that the
    // password is in the store before the box is turned off.
    CoreApp::instance()->logOff();
    m_window->writeSettings();
    // Entries are keyed by address and user name together, so the lookup has to use the address as
    // typed, port included.
    QCOMPARE(m_env->store()->readPassword(CredentialStore::rememberedLoginEntry("plant:3344", "operator")),
             QStringLiteral("pw-remembered"));

    // click() acts as the user would and emits clicked, which setChecked() does not. The box was
    // on, so this turns it off, and no writeSettings() call follows: the change itself must reach
    // the disk and the store.
    ui()->checkBox_remember->click(); // off: written at once
    QVERIFY(!ProjectSettings::instance()->rememberUser());
    QVERIFY(m_env->store()
                ->readPassword(CredentialStore::rememberedLoginEntry("plant:3344", "operator"))
                .isEmpty());
    // Searches the raw bytes, so that a password kept under an unexpected key would be found too.
    const QByteArray file = m_env->clientSettingsText();
    QVERIFY(file.contains("Remember=false"));
    QVERIFY(!file.contains("pw-remembered"));
    QVERIFY(!file.contains("Pssw"));
}

void TstMainWindow::exitQuestion_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("cancel keeps the window") << false;
    QTest::newRow("ok writes and ends") << true;
}

void TstMainWindow::exitQuestion()
{
    QFETCH(bool, ok);
    // Removed so that its presence at the end tells whether this close wrote it.
    QFile::remove(m_env->clientSettingsPath());
    m_window = std::make_unique<MainWindow>(nullptr, NoArguments);
    m_window->show();
    // Stays empty if no dialog appears, which makes the comparison with the question fail.
    QString asked;
    // Must be in place before close(), which does not return until the dialog is answered.
    whenModal<StatusMesageDialog>([&asked, ok](StatusMesageDialog *dialog) {
        asked = dialog->findChild<QLabel *>(QStringLiteral("label_info"))->text();
        ok ? dialog->accept() : dialog->reject();
    });
    // close() returns false when the window refuses the close event. Cancel thus gives false, a
    // visible window and no file, while OK gives true, a closed window and a written file.
    QCOMPARE(m_window->close(), ok);
    QCOMPARE(asked, QStringLiteral("Would you like to exit client?"));
    QCOMPARE(m_window->isVisible(), !ok);
    QCOMPARE(QFile::exists(m_env->clientSettingsPath()), ok);
}

void TstMainWindow::autologinClosesWithoutAsking()
{
    QFile::remove(m_env->clientSettingsPath());
    // Neither -password nor -port is given, and the port is part of the server argument; closing
    // must treat this as a command line login all the same.
    m_window = std::make_unique<MainWindow>(
        nullptr, QStringList{"tessavane", "-user", "operator", "-server", "127.0.0.1:1"});
    m_window->show();
    QVERIFY(m_window->close()); // no dialog: a modal one would block here
    // Unlike an exit confirmed with OK, this close leaves no settings behind.
    QVERIFY(!QFile::exists(m_env->clientSettingsPath()));
}

// The toolbar menus are built only while open: the shortcuts of their entries
// (zoom, debug window) must work all the same.
void TstMainWindow::shortcutsWorkWithTheirMenusClosed()
{
    m_window = std::make_unique<MainWindow>(nullptr, NoArguments);
    m_window->show();
    m_window->activateWindow();
    // Qt delivers shortcuts to the active window, so keys sent before the activation has taken
    // effect would trigger nothing.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    int withShortcut = 0;
    for (QAction *action : m_window->findChildren<QAction *>()) {
        if (action->shortcut().isEmpty())
            continue;
        ++withShortcut;
        // A new spy per action, and exactly one trigger expected: 0 means the shortcut is dead or
        // shared with another action, since Qt does not trigger on an ambiguous key, and 2 would
        // mean it fired twice.
        QSignalSpy triggered(action, &QAction::triggered);
        // The actions really run, so their effects remain while the later shortcuts are tried.
        QTest::keySequence(m_window.get(), action->shortcut());
        QVERIFY2(triggered.count() == 1, qPrintable(action->objectName()));
    }
    // Keeps the test from passing without a single check, should no action have a shortcut.
    QVERIFY(withShortcut > 0);
}

void TstMainWindow::contentNeverGrowsTheWindow_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("large page shown") << true;
    QTest::newRow("large page built behind another tab") << false;
}

// Pages, the report window and tab captions come and go under the window: what
// they would like to have never resizes it (without a window manager nothing
// would ever give the space back).
void TstMainWindow::contentNeverGrowsTheWindow()
{
    QFETCH(bool, shown);
    QVERIFY(showWindow());
    // Takes the larger value in each direction, so the resize is not below what the window
    // accepts: a hint of 640x600 would give 700x600.
    const QSize size(m_window->minimumSizeHint().expandedTo(QSize(700, 560)));
    m_window->resize(size);
    QApplication::processEvents();
    // Confirms the starting point; if the resize had not been honoured, the comparison at the end
    // would mean little.
    QCOMPARE(m_window->size(), size);

    ui()->stackedWidget->setCurrentWidget(ui()->page_scada);
    FancyTabWidget *tabs = m_window->tabWidget();
    tabs->insertTab(0, new QWidget, QIcon(), QStringLiteral("Small"));
    auto *page = new QWidget;
    // Twice the window in both directions, for example 1400x1120 in a 700x560 window, so a layout
    // passing this minimum upwards would have to enlarge the window.
    page->setMinimumSize(size * 2);
    tabs->insertTab(1, page, QIcon(), QStringLiteral("Large"));
    tabs->setCurrentIndex(shown ? 1 : 0);
    // The request for more room climbs the widget tree through posted events. Comparing the size
    // before they are handled would succeed too early.
    settle();
    QCOMPARE(m_window->size(), size);
}

void TstMainWindow::loginBoxKeepsItsWidth_data()
{
    QTest::addColumn<bool>("error");
    QTest::newRow("status line") << false;
    QTest::newRow("error text") << true;
}

// The logo and the login box share their columns: the box lies right under the
// logo, edge to edge, not at the left of a wider logo.
void TstMainWindow::loginBoxLiesUnderTheLogo()
{
    QVERIFY(showWindow());
    m_window->resize(1024, 700);
    settle();
    QWidget *box = m_window->findChild<QWidget *>(QStringLiteral("widget_loginBox"));
    QVERIFY(box);
    const QRect logo = ui()->label_tolvarin->geometry();
    // geometry() is relative to the parent, so the edges compared next share a coordinate system
    // only if both widgets have the same parent.
    QCOMPARE(box->parentWidget(), ui()->label_tolvarin->parentWidget());
    QCOMPARE(box->geometry().left(), logo.left());
    QCOMPARE(box->geometry().right(), logo.right());
}

// A long status or error text wraps inside the login box; the box stays as wide
// as before.
void TstMainWindow::loginBoxKeepsItsWidth()
{
    // Measures the box with a short text, then with a long one in the same label, so the two
    // widths differ only if the text pushed the box.
    QFETCH(bool, error);
    QVERIFY(showWindow());
    m_window->resize(1024, 700);
    QLabel *label = error ? ui()->label_error : ui()->label_info;
    // The error label sits on another page of the stack, which must be the current one for the
    // label to take part in the layout.
    if (error)
        ui()->widget_userInput->setCurrentWidget(ui()->page_error);
    label->setText(QStringLiteral("short"));
    settle();
    QWidget *box = m_window->findChild<QWidget *>(QStringLiteral("widget_loginBox"));
    QVERIFY(box);
    const int width = box->width();
    // 33 characters repeated 12 times make 396, far too long for one line of the box.
    label->setText(QStringLiteral("The project could not be loaded: ").repeated(12));
    settle();
    QCOMPARE(box->width(), width);
    // Taller than two lines of text shows that the label really wrapped; an unchanged width alone
    // could also come from a text that is cut off.
    QVERIFY2(label->height() > label->fontMetrics().height() * 2, "the long text wraps");
}

void TstMainWindow::alarmSplitOpensAsTwoHalves_data()
{
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<QSize>("size");
    // Two sizes for each orientation, so that halves which come out right at just one size do not
    // pass.
    QTest::newRow("side by side, small window") << true << QSize(1024, 700);
    QTest::newRow("side by side, large window") << true << QSize(1600, 1000);
    QTest::newRow("upside down, small window") << false << QSize(1024, 700);
    QTest::newRow("upside down, large window") << false << QSize(1600, 1000);
}

// A split opens as two usable halves: the alarm list has room for rows below its header
// and for its whole State column.
void TstMainWindow::alarmSplitOpensAsTwoHalves()
{
    QFETCH(bool, sideBySide);
    QFETCH(QSize, size);
    QVERIFY(showWindow());
    m_window->resize(size);
    // No login takes place here, so the page area is brought to the front by hand; the split is
    // then laid out at the size it would have in use.
    ui()->stackedWidget->setCurrentWidget(ui()->page_scada);
    (sideBySide ? ui()->actionSplitAlarmsSS : ui()->actionSplitAlarmsUD)->trigger();
    settle(QEvent::None);
    QSplitter *splitter = m_window->alarmSplitter();
    QVERIFY(splitter);
    QCOMPARE(splitter->orientation(), sideBySide ? Qt::Horizontal : Qt::Vertical);
    const QList<int> sizes = splitter->sizes();
    QCOMPARE(sizes.size(), 2);
    // sizes() leaves out the handle, hence the tolerance in the next check: in an area 1000 wide
    // the two parts must add up to more than 900.
    const int whole = sizes.at(0) + sizes.at(1);
    // The split spans the page area (less the handle).
    const QSize area = ui()->page_scada->size();
    QVERIFY2(whole > (sideBySide ? area.width() : area.height()) * 9 / 10,
             qPrintable(QString::number(whole)));
    const QString shares = QStringLiteral("pages %1, alarms %2").arg(sizes.at(0)).arg(sizes.at(1));
    // Each part needs at least 40 percent of the total: of 1000, a split of 600 and 400 passes and
    // 610 and 390 does not. Multiplying both sides keeps the integer arithmetic free of rounding.
    QVERIFY2(sizes.at(0) * 10 >= whole * 4 && sizes.at(1) * 10 >= whole * 4, qPrintable(shares));

    // The alarms are expected second, after the pages. The cast gives null if another widget is
    // there, which the next line catches.
    auto *alarms = qobject_cast<ActiveAlarmsWidget *>(splitter->widget(1));
    QVERIFY(alarms);
    QTreeView *list = alarms->treeView();
    const QHeaderView *header = list->header();
    // Rows: a row is about as high as the header.
    QVERIFY2(
        list->viewport()->height() >= 3 * header->height(),
        qPrintable(
            QStringLiteral("%1 for rows, header %2").arg(list->viewport()->height()).arg(header->height())));
    // A column wider than the viewport could not be seen whole even after scrolling to it.
    QVERIFY2(header->sectionSize(AAC_State) <= list->viewport()->width(),
             qPrintable(QStringLiteral("State %1 of %2")
                            .arg(header->sectionSize(AAC_State))
                            .arg(list->viewport()->width())));
}

// Creates the QApplication that widgets need and runs the private slots. The moc include has to
// follow because a Q_OBJECT class defined in a .cpp file gets its meta-object code this way.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
