#pragma once

#include "core/applicationstate.h"
#include "core/userprofile.h"

#include <QMainWindow>
#include <QPointer>
#include <QVector>

class ConnectionLostDialog;
class CoreApp;
class DebugOverlay;
class DisableOverlay;
class FancyTabWidget;
class MessageOverlay;
class PageStore;
class QMenu;
class QProgressBar;
class QSplitter;
class ReportWidget;
class StatusMesageDialog;

namespace Ui {
class MainWindow;
}

// The client's only top-level window: the login page, the status line through
// which the application core reports its progress, the page area with its
// page selector, the toolbar menus and the page commands.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static const char *const STYLE_WARN;
    static const char *const STYLE_ACCEPT;
    static const char *const STYLE_AUTH;
    static const char *const STYLE_IDLE;
    static const char *const VersionText;

    // arguments: the command line; an empty list takes the process's own.
    explicit MainWindow(QWidget *parent = nullptr, const QStringList &arguments = QStringList());
    ~MainWindow() override;

    void updateGui(GuiStates state, const QString &text);
    void unloadProject();
    void loadPages();
    void bookmarkLatestPage();
    QProgressBar *progressBar() const;
    void displayReportData(const QByteArray &data);

    QMenu *getScnContextMenu() const { return m_scnContextMenu; }
    QMenu *getItemMenu() const { return m_itemMenu; }
    bool isDebugging() const { return m_debugging; }
    bool autologin() const { return m_autologin; }
    int autologinPageId() const { return m_pageIdToOpen; }
    bool reopenMark() const { return m_reopen; }
    void sortTabs();

    void loginAction();
    void loginServer(const UserProfile &profile, bool remember);
    void guiSetState_autologin(bool on);
    void guiSetState_rememberlogin(bool on);
    // Login inputs (false) or the error text (true) in the login box; no
    // button of the form calls it.
    void on_pushButton_showHide_clicked(bool on);

    void readSettings();
    // False when a settings file could not be written (logged).
    bool writeSettings();
    void removeSplits();
    void setLanguage(const QString &code);
    void displayDebugTime(const QString &text);
    // A remembered address as the login page shows it: with its port.
    static QString rememberedAddress(const QString &address, int port);
    // A window frame moved and, when larger, shrunk into the available area.
    static QRect fittedFrame(const QRect &frame, const QRect &available);
    // The program a detached page starts (the client's own executable).
    void setDetachProgram(const QString &program) { m_detachProgram = program; }
    // The arguments a detached page gets (the password goes through stdin).
    QStringList detachArguments() const;

    // For tests and the menus: the form and the pieces built around it.
    Ui::MainWindow *form() const { return ui; }
    FancyTabWidget *tabWidget() const { return m_tabWidget; }
    DisableOverlay *disableOverlay() const { return m_disableOverlay; }
    DebugOverlay *debugOverlay() const { return m_debugOverlay; }
    MessageOverlay *messageOverlay() const { return m_messageOverlay; }
    QSplitter *alarmSplitter() const { return m_splitterUD ? m_splitterUD : m_splitterSS; }
    QMenu *createApplicationPopupMenu();
    QMenu *createSettingsPopupMenu();
    QMenu *createToolsPopupMenu();
    QMenu *createWindowPopupMenu();
    QMenu *createHelpPopupMenu();

public slots:
    void authenticationEvent(bool ok);
    void disablePageSelector(bool on);
    void onTabIndexChanged(int pageId);
    void onReportPageChanged(int page);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_pushButton_login_clicked();
    void on_checkBox_remember_clicked(bool checked);

    void on_pushButton_menuApplication_pressed();
    void on_pushButton_menuSettings_pressed();
    void on_pushButton_menuTools_pressed();
    void on_pushButton_menuWindow_pressed();
    void on_pushButton_menuHelp_pressed();
    void on_toolButton_profiles_clicked();

    void on_actionAbout_triggered();
    void on_actionExit_triggered();
    void on_actionReports_triggered();
    void on_actionTurkish_triggered();
    void on_actionEnglish_triggered();
    void on_actionFullscreen_toggled(bool on);
    void on_actionDebugWin_triggered();
    void on_actionDrawConFaultOverlay_triggered(bool on);
    void on_actionTogglePageSelectorAction_toggled(bool on);
    void on_actionDetachPage_triggered();
    void on_actionCacheCurrentPage_triggered(bool on);
    void on_actionScaleToWindow_triggered();
    void on_actionScaleToWidth_triggered();
    void on_actionScaleToHeight_triggered();
    void on_actionSplitAlarmsUD_triggered();
    void on_actionSplitAlarmsSS_triggered();
    void on_actionRemoveSplits_triggered();
    void on_actionLog_out_triggered();
    void on_actionClearCache_triggered();
    void on_actionZoom_In_triggered();
    void on_actionZoom_Out_triggered();
    void on_actionPages_triggered();
    void on_actionRememberLastVisitedPage_triggered(bool on);
    void on_actionLoginToProfile_triggered();
    void on_actionSaveCurrentProfile_triggered();
    void on_actionDisableAlarmSound_triggered(bool on);

private:
    void init(const QStringList &arguments);
    void installStyle();
    void styleToolbar();
    void buildMenus();
    void connectCore();
    void setStatus(const char *style, const QString &text);
    void enterFullScreen();
    void showFullScreenWithHint();
    void leaveFullScreen();
    void zoom(bool in);
    void fitPage(int scaleType);
    void splitAlarms(Qt::Orientation orientation);
    void openMenu(QWidget *button, QMenu *menu);
    QMenu *newPopupMenu();
    void profileLogin();
    void openLoadedPage();
    // The report window of the Reports tab, or null while there is none.
    ReportWidget *reportWidget() const;
    void showLoginPage();
    // Fills the login form with the login of the command line after it ended.
    void offerLoginThatRan();
    // Readies the login inputs for another try after a failed login.
    void offerRetry();
    void keepOnScreen();
    void refitShownPage();

    Ui::MainWindow *ui;
    DebugOverlay *m_debugOverlay = nullptr;
    CoreApp *m_core = nullptr;
    FancyTabWidget *m_tabWidget = nullptr;
    QMenu *m_itemMenu = nullptr;
    QMenu *m_scnContextMenu = nullptr;
    ConnectionLostDialog *m_connectionLostDialog = nullptr;
    DisableOverlay *m_disableOverlay = nullptr;
    MessageOverlay *m_messageOverlay = nullptr;
    PageStore *m_pageStore = nullptr;
    bool m_debugging = false;
    bool m_autologin = false;
    // A report window page past its first hides the page selector; whether it was shown then.
    bool m_reportsHideSelector = false;
    bool m_selectorShownBeforeReports = false;
    // The report windows' ends give the selector back; an old window deleted later
    // than a new one is made keeps its own, so each is cut when the main window goes.
    QVector<QMetaObject::Connection> m_reportsGone;
    bool m_reopen = false;
    int m_pageIdToOpen = -1;
    QSplitter *m_splitterSS = nullptr;
    QSplitter *m_splitterUD = nullptr;
    QString m_menuStyleSheet;
    QMenu *m_scaleMenu = nullptr;
    QMenu *m_languageMenu = nullptr;
    int m_menuFontBase = 12;
    bool m_shownOnce = false;
    int m_session = 0; // grows whenever the loaded pages are dropped
    QString m_detachProgram;
};
