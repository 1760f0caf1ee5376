// The main window's toolbar menus and page commands.
#include "mainwindow.h"

#include "profileeditdialog.h"
#include "profilelistdialog.h"
#include "ui_mainwindow.h"

#include "alarms/activealarmswidget.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"
#include "core/projectsettings.h"
#include "pages/pagestore.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/overlays.h"
#include "widgets/kit/statusmesagedialog.h"

#include <QCursor>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSplitter>

#include <algorithm>
#include <utility>

// The caller gets a menu parented to the window; openMenu deletes it after use. The flags have to
// be set before the menu is shown, because changing the window flags of a visible widget hides it.
// With the translucent background, whatever the style sheet leaves unpainted shows what lies
// behind the menu.
QMenu *MainWindow::newPopupMenu()
{
    auto *menu = new QMenu(this);
    menu->setStyleSheet(m_menuStyleSheet);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    return menu;
}

QMenu *MainWindow::createApplicationPopupMenu()
{
    QMenu *menu = newPopupMenu();
    // The actions belong to the form and are only listed here, so deleting the menu leaves them
    // alive, and their checked and enabled states carry over to the next opening.
    menu->addActions({ui->actionSaveCurrentProfile, ui->actionExit, ui->actionLog_out});
    return menu;
}

QMenu *MainWindow::createSettingsPopupMenu()
{
    QMenu *menu = newPopupMenu();
    // addMenu does not take ownership: the language menu is a member that outlives each settings
    // popup and is hooked into the next one.
    menu->addMenu(m_languageMenu);
    menu->addActions({ui->actionDrawConFaultOverlay, ui->actionCacheCurrentPage, ui->actionClearCache,
                      ui->actionRememberLastVisitedPage, ui->actionDisableAlarmSound});
    return menu;
}

QMenu *MainWindow::createToolsPopupMenu()
{
    QMenu *menu = newPopupMenu();
    menu->addActions({ui->actionReports, ui->actionPages});
    return menu;
}

QMenu *MainWindow::createWindowPopupMenu()
{
    QMenu *menu = newPopupMenu();
    menu->addActions({ui->actionFullscreen, ui->actionDetachPage});
    menu->addMenu(m_scaleMenu);
    menu->addActions({ui->actionZoom_In, ui->actionZoom_Out});
    menu->addSeparator();
    menu->addActions({ui->actionSplitAlarmsUD, ui->actionSplitAlarmsSS, ui->actionRemoveSplits});
    return menu;
}

QMenu *MainWindow::createHelpPopupMenu()
{
    QMenu *menu = newPopupMenu();
    menu->addActions({ui->actionDebugWin, ui->actionAbout});
    return menu;
}

// Takes over the menu: it is run to its end here and then deleted, so callers pass a freshly
// created one and must not use it afterwards.
void MainWindow::openMenu(QWidget *button, QMenu *menu)
{
    // Below the button, its left edges on the button's.
    const QPoint corner = button->pos() + QPoint(0, button->height());
    // The button's position is relative to its parent, so the mapping goes through the toolbar
    // widget, which has to be that parent. A button at (40, 5) that is 30 high opens its menu at
    // (40, 35) of the toolbar.
    NestedLoop::exec(this, menu, ui->widget_toolbar->mapToGlobal(corner));
    delete menu;
}

void MainWindow::on_pushButton_menuApplication_pressed()
{
    openMenu(ui->pushButton_menuApplication, createApplicationPopupMenu());
}

void MainWindow::on_pushButton_menuSettings_pressed()
{
    openMenu(ui->pushButton_menuSettings, createSettingsPopupMenu());
}

void MainWindow::on_pushButton_menuTools_pressed()
{
    openMenu(ui->pushButton_menuTools, createToolsPopupMenu());
}

void MainWindow::on_pushButton_menuWindow_pressed()
{
    openMenu(ui->pushButton_menuWindow, createWindowPopupMenu());
}

void MainWindow::on_pushButton_menuHelp_pressed()
{
    openMenu(ui->pushButton_menuHelp, createHelpPopupMenu());
}

// Application menu.

void MainWindow::on_actionExit_triggered()
{
    writeSettings();
    // This only asks the event loop to end; the slot still returns normally, and the exit goes
    // ahead whether or not the settings could be written.
    QCoreApplication::exit(0);
}

void MainWindow::on_actionLog_out_triggered()
{
    // The session ends first, then its pages go, and only then is the login page set up. The
    // password is cleared at the very end because offerLoginThatRan may have filled the form
    // before.
    m_core->logOff();
    unloadProject();
    if (m_autologin)
        offerLoginThatRan();
    guiSetState_rememberlogin(false);
    updateGui(GUI_LOGGED_OUT, QString());
    m_disableOverlay->hide();
    // One click must not log the previous user back in.
    if (!ProjectSettings::instance()->rememberUser())
        ui->lineEdit_password->clear();
}

// Offers the running login as a new profile. Cancelling changes nothing; accepting appends without
// looking for an equal entry, so the same login can be saved twice.
void MainWindow::on_actionSaveCurrentProfile_triggered()
{
    const InstantSettings *login = InstantSettings::instance();
    ProfileEditDialog dialog;
    dialog.setFormData(
        UserProfile{tr("New Profile"), login->userName(), login->userPwd(), login->serverIp()});
    if (!NestedLoop::accepted(this, &dialog))
        return;
    ProjectSettings::instance()->profiles().append(dialog.profile());
    // This goes through the window's own writeSettings rather than
    // ProfileListDialog::saveProfiles, so a failure has to be reported here. The profile stays in
    // the list in memory either way.
    if (!writeSettings())
        ProfileListDialog::reportUnsaved(this);
}

void MainWindow::on_toolButton_profiles_clicked()
{
    profileLogin();
}

void MainWindow::on_actionLoginToProfile_triggered()
{
    profileLogin();
}

// Both the toolbar button and the menu action end up here. All questions come first; the running
// session is touched only once a profile and a password are at hand.
void MainWindow::profileLogin()
{
    ProfileListDialog dialog;
    if (!NestedLoop::accepted(this, &dialog))
        return;
    // This is a copy, so a password typed below serves this login only and does not get into the
    // saved profile.
    UserProfile profile = dialog.retProfile();
    if (profile.password.isEmpty()) {
        // Asked before the current login is ended: a cancel keeps it.
        QInputDialog ask(this);
        ask.setWindowTitle(tr("Login to Profile"));
        ask.setLabelText(tr("Password of %1 on %2").arg(profile.userName, profile.serverAddress));
        ask.setTextEchoMode(QLineEdit::Password);
        if (!NestedLoop::accepted(this, &ask))
            return;
        const QString password = ask.textValue();
        // An empty answer counts as a cancel and leaves the current login running.
        if (password.isEmpty())
            return;
        profile.password = password;
    }
    m_core->logOff();
    unloadProject();
    updateGui(GUI_LOGGED_OUT, QString());
    loginServer(profile, false);
    // Set last, so the form ends up showing this profile's login, including a password typed just
    // now, whatever the calls above put there.
    ui->lineEdit_userName->setText(profile.userName);
    ui->lineEdit_password->setText(profile.password);
    ui->lineEdit_address->setText(profile.serverAddress);
}

// Settings menu.

void MainWindow::on_actionEnglish_triggered()
{
    setLanguage(QStringLiteral("en"));
}

void MainWindow::on_actionTurkish_triggered()
{
    setLanguage(QStringLiteral("tr"));
}

// Only stores the code; no text is translated again here, which is why the operator is told to
// restart.
void MainWindow::setLanguage(const QString &code)
{
    ProjectSettings::instance()->setLocale(code);
    NestedLoop::message(this, QMessageBox::Information, nullptr, tr("VEVAV Ededodir"),
                        tr("Language update will take effect after restart"));
}

void MainWindow::on_actionDrawConFaultOverlay_triggered(bool on)
{
    ProjectSettings::instance()->setDrawConnectFailOverlay(on);
}

void MainWindow::on_actionCacheCurrentPage_triggered(bool on)
{
    if (on)
        m_pageStore->addCurrentPageToCache();
    else
        m_pageStore->removeCurrentPageFromCache();
}

void MainWindow::on_actionClearCache_triggered()
{
    m_core->clearCacheFolder();
}

void MainWindow::on_actionRememberLastVisitedPage_triggered(bool on)
{
    ProjectSettings::instance()->setLoadLatestVisitedPage(on);
}

void MainWindow::on_actionDisableAlarmSound_triggered(bool on)
{
    // The action says "disable" while the setting says "enabled", so the value is turned round: a
    // ticked action stores false.
    ProjectSettings::instance()->setAlarmSoundEnabled(!on);
}

// Tools menu.

void MainWindow::on_actionReports_triggered()
{
    m_pageStore->openReportsPage();
}

void MainWindow::on_actionPages_triggered()
{
    // A page is requested by its id plus ScreenOffset, so the last valid id cannot be passed as it
    // stands.
    m_pageStore->onRequest_change_screen(m_pageStore->getLastValidPageId() + PageStore::ScreenOffset);
}

// Window menu.

// Full screen is a flag over the window's state: a maximized window stays
// maximized under it and comes back maximized.
void MainWindow::enterFullScreen()
{
    setWindowState(windowState() | Qt::WindowFullScreen);
    show();
}

void MainWindow::showFullScreenWithHint()
{
    enterFullScreen();
    m_messageOverlay->show(tr("Press F11 to exit full screen"), 2);
}

void MainWindow::leaveFullScreen()
{
    // Clears just the full screen bit and keeps the others; when the window is not in full screen,
    // nothing is changed.
    if (isFullScreen())
        setWindowState(windowState() & ~Qt::WindowFullScreen);
}

void MainWindow::on_actionFullscreen_toggled(bool on)
{
    if (on)
        showFullScreenWithHint();
    else
        leaveFullScreen();
}

// Builds the second instance's command line from the current login and page. User op1 on server
// plant with port 5000 and page 7 in front gives: -user op1 -server plant -stdinpassword -port
// 5000 -pageid 7. A port below 1 leaves out -port, and without a current page -pageid is left out.
QStringList MainWindow::detachArguments() const
{
    const InstantSettings *login = InstantSettings::instance();
    QStringList arguments{QStringLiteral("-user"), login->userName(), QStringLiteral("-server"),
                          login->serverIp(), QStringLiteral("-stdinpassword")};
    // A port given on the command line; an address with its own port wins
    // over it in the second instance as in this one.
    if (login->serverPort() >= 1)
        arguments << QStringLiteral("-port") << QString::number(login->serverPort());
    if (const pWindowListItem_t *window = m_pageStore->currentTabWindow())
        arguments << QStringLiteral("-pageid") << QString::number(window->pageId);
    return arguments;
}

void MainWindow::on_actionDetachPage_triggered()
{
    const QString program =
        m_detachProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_detachProgram;
    // The password goes through the pipe, never onto a command line. Nothing
    // reads the second instance's output, so it is not kept.
    auto *process = new QProcess(this);
    // The process object has to outlive this slot, since destroying a QProcess kills the program
    // it runs; the window as its parent keeps it. Both output channels must be redirected before
    // start to have an effect.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, detachArguments(), QIODevice::WriteOnly);
    // start does not wait for the program, but QProcess buffers what is written meanwhile.
    // closeWriteChannel closes the pipe only after the buffered line has gone out, so the reader
    // gets the whole password and then the end of input.
    process->write(InstantSettings::instance()->userPwd().toUtf8() + '\n');
    process->closeWriteChannel();
}

// Zooms the current page around the mouse pointer. With the viewport's corner at screen (200, 100)
// and the pointer at (260, 150), the anchor is (60, 50). The position is not clamped, so a pointer
// outside the view gives a point outside it. Without a page, or with one that has no view, nothing
// happens.
void MainWindow::zoom(bool in)
{
    const pWindowListItem_t *window = m_pageStore->currentTabWindow();
    if (!window || !window->view)
        return;
    const QPoint pos = window->view->viewport()->mapFromGlobal(QCursor::pos());
    if (in)
        window->view->zoomIn(pos);
    else
        window->view->zoomOut(pos);
}

void MainWindow::on_actionZoom_In_triggered()
{
    zoom(true);
}

void MainWindow::on_actionZoom_Out_triggered()
{
    zoom(false);
}

// The scale type comes as an int because the class header does not declare ScaleType; callers must
// pass one of that enum's values.
void MainWindow::fitPage(int scaleType)
{
    if (pWindowListItem_t *window = m_pageStore->currentTabWindow())
        m_pageStore->scaleView(window, static_cast<ScaleType>(scaleType));
}

void MainWindow::on_actionScaleToWindow_triggered()
{
    fitPage(ScaleWhole);
}

void MainWindow::on_actionScaleToWidth_triggered()
{
    fitPage(ScaleWidth);
}

void MainWindow::on_actionScaleToHeight_triggered()
{
    fitPage(ScaleHeight);
}

// Puts the page area and a new alarm list into a splitter that takes over the page area's grid
// cell. Qt::Vertical stacks the two panes, Qt::Horizontal sets them side by side.
void MainWindow::splitAlarms(Qt::Orientation orientation)
{
    // Undoing an earlier split first keeps at most one of the two splitter members set, and brings
    // the tab container back to the page before it is moved again.
    removeSplits();
    auto *splitter = new QSplitter(orientation, ui->page_scada);
    splitter->setObjectName(orientation == Qt::Vertical ? QStringLiteral("splitter_v")
                                                        : QStringLiteral("splitter_h"));
    splitter->setFrameShape(QFrame::NoFrame);
    splitter->setLineWidth(3);
    splitter->setMidLineWidth(3);
    // The panes are resized when the handle is let go, not at each step of the drag.
    splitter->setOpaqueResize(false);
    splitter->setHandleWidth(10);
    // addWidget makes the splitter the parent of the tab container, which removeSplits has to undo
    // before the splitter is deleted.
    splitter->addWidget(ui->widget_tabContainer);
    splitter->addWidget(new ActiveAlarmsWidget(splitter));
    ui->gridLayout_main->addWidget(splitter, 0, 0, 1, 1);
    // The pages and the alarm list open as two usable halves. Each asks for the window's
    // whole extent: asked for more than there is, the splitter shares the space in the
    // sizes' proportion, as it shares any space the window gains or loses later: in the
    // proportion the operator left the two panes at.
    const int whole = std::max(1, orientation == Qt::Horizontal ? width() : height());
    // With both sizes equal, a splitter 1000 wide with its handle of 10 gives each pane 495, as
    // far as their minimum sizes allow. The lower bound of 1 matters because a size of 0 would
    // collapse a pane.
    splitter->setSizes({whole, whole});
    if (orientation == Qt::Vertical)
        m_splitterUD = splitter;
    else
        m_splitterSS = splitter;
}

void MainWindow::on_actionSplitAlarmsUD_triggered()
{
    splitAlarms(Qt::Vertical);
}

void MainWindow::on_actionSplitAlarmsSS_triggered()
{
    splitAlarms(Qt::Horizontal);
}

void MainWindow::on_actionRemoveSplits_triggered()
{
    removeSplits();
}

// Walks over the addresses of the two members so that it can clear the member itself. With no
// split in place it does nothing.
void MainWindow::removeSplits()
{
    for (QSplitter **splitter : {&m_splitterUD, &m_splitterSS}) {
        if (!*splitter)
            continue;
        // The tab container must leave the splitter first, or it would be deleted along with it.
        // setParent also hides it, hence the show() at the end.
        ui->widget_tabContainer->setParent(ui->page_scada);
        // Its alarm list may have a dialog or menu open: it goes once that returned.
        QSplitter *retired = std::exchange(*splitter, nullptr);
        ui->gridLayout_main->removeWidget(retired);
        // The deletion may come later, so the old splitter is hidden and out of the layout by
        // then; its member is already null, so a new split can be made meanwhile.
        retired->hide();
        NestedLoop::tearDown(retired, [retired] { delete retired; });
        ui->gridLayout_main->addWidget(ui->widget_tabContainer, 0, 0, 1, 1);
        ui->widget_tabContainer->show();
    }
}

// Page selector.

void MainWindow::on_actionTogglePageSelectorAction_toggled(bool on)
{
    m_tabWidget->setSelectionWidgetVisible(on);
    ProjectSettings::instance()->setShowPageSelector(on);
}

void MainWindow::disablePageSelector(bool on)
{
    // Unlike the toggle slot, this does not write the setting. The action's enabled state also
    // serves as the record that onReportPageChanged reads before it shows the selector again.
    m_tabWidget->setSelectionWidgetVisible(!on);
    ui->actionTogglePageSelectorAction->setEnabled(!on);
}

void MainWindow::onTabIndexChanged(int pageId)
{
    // setChecked does not emit triggered, so moving the tick to the new page's state neither adds
    // a page to the cache nor removes one.
    ui->actionCacheCurrentPage->setChecked(m_pageStore->isPageCached(pageId));
}

void MainWindow::onReportPageChanged(int page)
{
    // The report window's pages past its first take the selector's room; back on its
    // first page, or with the report window gone, the selector is shown again when it
    // was shown before, unless the server or the corner button has hidden it since.
    if (page != 0) {
        // The state is noted only on leaving the first page. With the selector shown, going from
        // page 0 to 1 notes true and hides it; going on to 2 must not overwrite that with the
        // hidden state, so a return to 0 can show it again.
        if (!m_reportsHideSelector) {
            m_reportsHideSelector = true;
            m_selectorShownBeforeReports = m_tabWidget->isSelectionWidgetVisible();
        }
        m_tabWidget->setSelectionWidgetVisible(false);
        return;
    }
    if (!m_reportsHideSelector)
        return;
    m_reportsHideSelector = false;
    m_tabWidget->setSelectionWidgetVisible(m_selectorShownBeforeReports &&
                                           ui->actionTogglePageSelectorAction->isEnabled());
}

// Help menu, keys.

void MainWindow::on_actionAbout_triggered()
{
    StatusMesageDialog dialog(StatusMessage, this);
    dialog.showDialog(tr("Tolvarin SentrovaClient %1\nOperator client for Tolvarin SCADA servers.")
                          .arg(QLatin1String(VersionText)),
                      tr("About Sentrova Client"), IconInformation, QMessageBox::Ok);
    NestedLoop::exec(this, &dialog);
}

void MainWindow::on_actionDebugWin_triggered()
{
    // isHidden tells whether the overlay itself was hidden, while isVisible is also false when the
    // window around it is not shown. The switch and m_debugging follow isHidden, so they work
    // independently of the window.
    m_debugOverlay->setVisible(m_debugOverlay->isHidden());
    if (m_debugOverlay->isVisible())
        m_debugOverlay->raise();
    m_debugging = !m_debugOverlay->isHidden();
    m_core->setDebugging(m_debugging);
}

// F11 switches full screen and is still passed on to the base class. Escape and Back are used up
// only while the debug overlay is open; otherwise they too go to the base class.
void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11) {
        if (isFullScreen())
            leaveFullScreen();
        else
            showFullScreenWithHint();
    } else if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) &&
               !m_debugOverlay->isHidden()) {
        m_debugOverlay->hide();
        // This emits toggled but not triggered, so the action's triggered slot does not run and
        // open the overlay again.
        ui->actionDebugWin->setChecked(false);
        m_debugging = false;
        m_core->setDebugging(false);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
