#pragma once

#include "mainwindowtestenv.h"

#include "app/mainwindow.h"
#include "core/coreapp.h"
#include "pages/items/scadaobject.h"
#include "pages/pagestore.h"
#include "pages/scadapagedata.h"
#include "pages/scadaview.h"
#include "ui_mainwindow.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/statusmesagedialog.h"

#include "support/testwait.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>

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

} // namespace flows
