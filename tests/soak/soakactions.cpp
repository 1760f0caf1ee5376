// Operator actions: what an operator does in the window.

#include "soak.h"

#include "ui_mainwindow.h"

#include "core/comm.h"
#include "core/pendingwrites.h"
#include "demodefinitions.h"
#include "pages/items/scadaobject.h"
#include "pages/items/writenotsent.h"
#include "pages/items/writerefusalnotice.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/mtreeview.h"
#include "widgets/kit/statusmesagedialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>
#include <tuple>

// A click as the window system delivers it: press and release as two events,
// either of which may close or delete the widget (QTest's click would then
// send the release to a deleted widget).
void click(QWidget *widget, const QPoint &at, bool twice)
{
    QPointer<QWidget> target = widget;
    const QPoint pos = at.isNull() ? widget->rect().center() : at;
    for (int i = 0; i < (twice ? 2 : 1) && target; ++i) {
        if (i == 1)
            QTest::mouseDClick(target, Qt::LeftButton, {}, pos);
        else
            QTest::mousePress(target, Qt::LeftButton, {}, pos);
        if (target)
            QTest::mouseRelease(target, Qt::LeftButton, {}, pos);
    }
}

// A button of the shown tab pressed (the Reports tab's pickers, filter,
// chart and option dialogs, a plot's settings and save, the alarm list's
// tools): what it opens is answered as any dialog, and now and then the
// project or the link goes while it is open.
void Soak::pressTabButton()
{
    // The window's own menus have their actions of their own.
    QWidget *toolbar = ui()->widget_toolbar;
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *b : ui()->page_scada->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && b->isEnabled() && !b->objectName().isEmpty() && !toolbar->isAncestorOf(b))
            buttons << b;
    }
    if (buttons.isEmpty())
        return;
    // The order children were made in: the same for the same seed.
    QAbstractButton *button = buttons.at(pick(buttons.size()));
    record(QStringLiteral("press %1 on tab %2")
               .arg(button->objectName())
               .arg(m_window->tabWidget()->currentIndex()));
    m_goWhileOpen = chance(0.5);
    QPointer<QAbstractButton> target = button;
    later([target] {
        if (target && target->isVisible() && target->isEnabled())
            click(target);
    });
}

// A query or export of the Reports tab, and the tab left before it ends:
// another page, a log out, a new project version or another profile.
void Soak::reportsThenLeave()
{
    if (chance(0.5)) {
        // Drawn before the query, whose draws depend on what the tab shows.
        const int leaveIn = between(1, 6);
        reports(pick(2));
        m_leaveAtSlot = m_slot + leaveIn;
    } else {
        // Left from inside the export, as soon as it lets events run.
        m_leaveInExport = true;
        reportExport();
    }
}

// how: 0 another page (inside a running export, which draws nothing
// from the schedule's generator, the alarm page), 1 log out, 2 a new
// project version, 3 the profiles.
void Soak::leave(int how, bool inExport)
{
    switch (how) {
    case 0:
        if (inExport) {
            record(QStringLiteral("alarm page"));
            if (store())
                showTab(store()->alarmsTabIndex());
        } else {
            openPage();
        }
        break;
    case 1:
        logOut();
        break;
    case 2:
        sim(QStringLiteral("bump-version"));
        break;
    case 3:
        record(QStringLiteral("profiles"));
        later([this] { ui()->toolButton_profiles->click(); });
        break;
    }
}

// Pages switched one after another faster than they build, their files
// sometimes slow to come.
void Soak::pageFlurry()
{
    const QList<ScadaPageData *> pages = tabPages();
    if (pages.size() < 2)
        return;
    if (chance(0.3)) {
        sim(QStringLiteral("slow-download %1").arg(between(50, 400)));
        undoLater(between(3000, 10000), QStringLiteral("slow-download 0"));
    }
    const int count = between(2, 5);
    QString ids;
    int delay = 0;
    for (int i = 0; i < count; ++i) {
        const int index = pages.at(pick(pages.size()))->window.tabIndex;
        delay += between(0, 150);
        ids += QStringLiteral(" %1@%2ms").arg(index).arg(delay);
        QTimer::singleShot(delay, this, [this, index] {
            if (store() && running())
                showTab(index);
        });
    }
    record(QStringLiteral("page flurry:") + ids);
}

// Alarms acknowledged one after another while a storm raises them.
void Soak::ackStorm()
{
    sim(QStringLiteral("storm %1").arg(between(100, 1500)));
    undoLater(between(5000, 20000), QStringLiteral("calm"));
    m_acksLeft = between(3, 10);
}

void Soak::login()
{
    QString user = QString::fromLatin1(Users[pick(3)]);
    // The write checks' own check needs a user who writes in every quiet spell.
    if (!m_options.writeFault.isEmpty() && user == QLatin1String("viewer"))
        user = QStringLiteral("operator");
    m_wholeLine = true;
    record(QStringLiteral("log in as ") + user);
    const QString password = chance(0.05) ? QStringLiteral("wrong") : user;
    typeLogin(user, password, chance(0.3));
}

void Soak::typeLogin(const QString &user, const QString &password, bool remember)
{
    m_lastLoginUser = user;
    ui()->lineEdit_userName->setText(user);
    ui()->lineEdit_password->setText(password);
    ui()->lineEdit_address->setText(address());
    ui()->checkBox_remember->setChecked(remember);
    later([this] { click(ui()->pushButton_login); });
}

void Soak::logOut()
{
    if (chance(0.3))
        m_stayOutUntil = m_clock.elapsed() + between(4000, 6000);
    announceLogOut();
}

// Journalled as "log out", so the probes and exports it cuts short see it.
void Soak::announceLogOut()
{
    m_wholeLine = true;
    record(QStringLiteral("log out"));
    if (m_options.plant == QLatin1String("outliving-notice:item") && running()) {
        // A page item's own warning, modal in its loop, up when the operator logs out.
        const QString text = writeNotSentText(Comm::WriteDeviceLost);
        m_modalOverLogOut = true;
        if (m_options.unplanted) {
            QGraphicsScene *scene = shownPageScene();
            for (QGraphicsItem *item : scene ? scene->items() : QList<QGraphicsItem *>()) {
                if (auto *object = dynamic_cast<ScadaObject *>(item)) {
                    QTimer::singleShot(0, object, [object] { object->connectWarning(); });
                    break;
                }
            }
        } else {
            // The planted fault: the warning kept past the log out, as a page item that does
            // not close its box when its page goes would.
            auto *box = new StatusMesageDialog(StatusMessage, m_window.get());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->showDialog(text, QStringLiteral("Sentrova Client"), IconWarning, QMessageBox::Ok);
            box->open();
        }
        QTimer::singleShot(1000, this, [this, text] {
            if (seenWindowShows(text))
                notePlantMet(QLatin1String("outliving-notice:item"));
            // Taken by the box when it came; no later window is held for it.
            m_modalOverLogOut = false;
            ui()->actionLog_out->trigger();
        });
        return;
    }
    if (m_options.plant == QLatin1String("outliving-notice") && running()) {
        if (m_options.unplanted) {
            // The client's own notice of a refused write to the locked setpoint, shown as the
            // server's refusal brings it: the client must close it with the session.
            if (auto *notice = store()->findChild<WriteRefusalNotice *>())
                notice->onWriteUnconfirmed(31);
        } else {
            // The planted fault: the session's write refusal notice kept past the log out, as a
            // client that does not close it would (one button, its own closing timer).
            auto *notice = new StatusMesageDialog(StatusMessage, m_window.get());
            notice->setAttribute(Qt::WA_DeleteOnClose);
            notice->setModal(false);
            notice->setTimered(WriteRefusalNotice::AutoCloseSeconds);
            notice->showDialog(WriteRefusalNotice::text(31), QStringLiteral("Sentrova Client"), IconWarning,
                               QMessageBox::Ok);
            notice->show();
        }
        // Seen open before the log out.
        QTimer::singleShot(1000, this, [this] {
            if (seenWindowShows(WriteRefusalNotice::text(31)))
                notePlantMet(QLatin1String("outliving-notice"));
            ui()->actionLog_out->trigger();
        });
        return;
    }
    later([this] { ui()->actionLog_out->trigger(); });
}

QList<ScadaPageData *> Soak::tabPages() const
{
    QList<ScadaPageData *> pages;
    for (ScadaPageData *page : store()->getPages()) {
        if (page->window.pageType == PageTypeTab && page->window.tabIndex >= 0)
            pages << page;
    }
    return pages;
}

void Soak::openPage()
{
    const QList<ScadaPageData *> pages = tabPages();
    if (pages.isEmpty())
        return;
    ScadaPageData *page = pages.at(pick(pages.size()));
    record(QStringLiteral("open page %1 \"%2\"").arg(page->window.pageId).arg(page->window.pageName));
    const int index = page->window.tabIndex;
    later([this, index] { m_window->tabWidget()->setCurrentIndex(index); });
}

// A page of the dialog kind (a window of its own over the tabs), opened as
// a page item's "open page" does.
void Soak::openDialogPage()
{
    QList<ScadaPageData *> pages;
    for (ScadaPageData *page : store()->getPages()) {
        if (page->window.pageType == PageTypeDialog)
            pages << page;
    }
    if (pages.isEmpty())
        return;
    ScadaPageData *page = pages.at(pick(pages.size()));
    record(QStringLiteral("open dialog page %1 \"%2\"").arg(page->window.pageId).arg(page->window.pageName));
    const int screen = PageStore::ScreenOffset + page->window.pageId;
    later([this, screen] {
        if (store())
            store()->onRequest_change_screen(screen);
    });
}

void Soak::showTab(int index)
{
    if (index >= 0 && m_window->tabWidget()->currentIndex() != index)
        m_window->tabWidget()->setCurrentIndex(index);
}

// A click, double click or right click on an item of the page shown.
void Soak::touchItem()
{
    pWindowListItem_t *window = store()->currentTabWindow();
    // A page of the dialog kind open over the tabs is touched half the time.
    QList<pWindowListItem_t *> dialogs;
    for (ScadaPageData *page : store()->getPages()) {
        if (page->window.pageType == PageTypeDialog && page->window.view && page->window.view->isVisible())
            dialogs << &page->window;
    }
    if (!dialogs.isEmpty() && pick(2) == 0)
        window = dialogs.at(pick(dialogs.size()));
    ScadaView *view = window ? window->view : nullptr;
    if (!view || !view->isVisible() || !view->scene())
        return;
    QList<QGraphicsItem *> items;
    for (QGraphicsItem *item : view->scene()->items()) {
        if (item->isVisible() && !item->parentItem())
            items << item;
    }
    if (items.isEmpty())
        return;
    // In the page's own order (kind and place), not the scene's, which
    // follows the order the parts happened to load in.
    std::stable_sort(items.begin(), items.end(), [](const QGraphicsItem *a, const QGraphicsItem *b) {
        return std::make_tuple(a->type(), a->scenePos().x(), a->scenePos().y()) <
               std::make_tuple(b->type(), b->scenePos().x(), b->scenePos().y());
    });
    const int index = pick(items.size());
    const int how = pick(3);
    QGraphicsItem *item = items.at(index);
    const QPoint at = view->mapFromScene(item->sceneBoundingRect().center());
    if (!view->viewport()->rect().contains(at))
        return;
    // The item by its place on the page: where its middle falls depends on
    // what it shows now.
    record(QStringLiteral("%1 item %2 of %3 (type %4 at %5,%6) on page %7")
               .arg(how == 0   ? "click"
                    : how == 1 ? "double-click"
                               : "right-click")
               .arg(index)
               .arg(items.size())
               .arg(item->type())
               .arg(item->scenePos().x())
               .arg(item->scenePos().y())
               .arg(window->pageId));
    QPointer<QWidget> viewport = view->viewport();
    m_touchedView = view;
    m_opener = view;
    later([viewport, at, how] {
        if (!viewport)
            return;
        if (how < 2) {
            click(viewport, at, how == 1);
        } else {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &event);
        }
    });
}

namespace {

// The items of a page that offer "Set value".
QList<QGraphicsItem *> setValueItems(const ScadaView *view)
{
    QList<QGraphicsItem *> items;
    if (!view || !view->scene())
        return items;
    for (QGraphicsItem *item : view->scene()->items()) {
        // Page items are objects beside being graphics items.
        auto *object = dynamic_cast<QObject *>(item);
        if (!object || !item->isVisible())
            continue;
        const auto actions = object->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
        if (std::any_of(actions.begin(), actions.end(),
                        [](const QAction *a) { return a->text() == QLatin1String("Set value"); }))
            items << item;
    }
    return items;
}

// Whether a page's records, once read, hold an item that offers "Set value".
bool setValueRecords(const ScadaPageData *page)
{
    if (!page->pageData)
        return false;
    const auto &objects = page->pageData->scadaObjects;
    return std::any_of(objects.begin(), objects.end(), [](const ScadaObjectLoadData_t *o) {
        return o && o->tagID_eventTarget != -1 && o->eventAction == 3;
    });
}

// Whether a page's records have been read (it has been shown): before that
// only its header is known.
bool readRecords(const ScadaPageData *page)
{
    return page->pageData && !page->pageData->scadaObjects.isEmpty();
}

} // namespace

// In a quiet spell: a page item's "Set value" answered with a value, so the
// write meets a quiet link and is judged against the server's word. The
// shown page without one: a tab page with one is shown. False when none has.
bool Soak::quietWrite()
{
    pWindowListItem_t *window = store()->currentTabWindow();
    ScadaView *view = window ? window->view : nullptr;
    // No page view shown (the map, the web page, the alarms or reports): one with an item is shown.
    const bool shown = view && view->isVisible();
    QList<QGraphicsItem *> items = shown ? setValueItems(view) : QList<QGraphicsItem *>();
    if (items.isEmpty()) {
        if (shown)
            m_setValuePages.remove(window->pageId);
        // Only the shown page holds its items (the others are cleared when left), so a
        // page is known to have one by its records once read, or by having been seen
        // with one; else a page not read yet is opened, each once, so a page that
        // never builds a scene (the map) cannot hold every write step.
        for (const int pass : {0, 1, 2}) {
            for (ScadaPageData *page : store()->getPages()) {
                const int id = page->window.pageId;
                if (page->window.pageType == PageTypeDialog || page->window.tabIndex < 0 ||
                    (pass == 0 ? !setValueRecords(page) ||
                                     (shown && &page->window == window && window->objectsCreated)
                     : pass == 1 ? !m_setValuePages.contains(id)
                                 : m_setValueTried.contains(id) || readRecords(page)))
                    continue;
                if (pass == 2)
                    m_setValueTried.insert(id);
                const int index = page->window.tabIndex;
                if (m_options.verbose)
                    out() << "soak: quiet write: page " << (window ? window->pageId : -1)
                          << " shown without an item to set; page " << id << " has one by "
                          << (pass == 0   ? "its records"
                              : pass == 1 ? "an earlier look"
                                          : "a guess")
                          << Qt::endl;
                record(QStringLiteral("open page with a value to set, tab %1").arg(index));
                later([this, index] { showTab(index); });
                m_writeOwed = true;
                return true;
            }
        }
        // Every page tried: the next project version's pages may differ.
        m_setValueTried.clear();
        m_writeOwed = false;
        if (m_options.verbose)
            out() << "soak: quiet write: no page has an item to set" << Qt::endl;
        return false;
    }
    m_setValuePages.insert(window->pageId);
    // A write check's own check writes where its user may (not the demo's locked setpoint):
    // only the fault it plants may fail it.
    if (plantedWriteCheck()) {
        QList<QGraphicsItem *> writable = items;
        writable.erase(std::remove_if(writable.begin(), writable.end(),
                                      [](QGraphicsItem *item) {
                                          auto *object = dynamic_cast<ScadaObject *>(item);
                                          return object &&
                                                 object->tagSlot(0) == DemoDefinitions::LockedSetpoint;
                                      }),
                       writable.end());
        if (!writable.isEmpty())
            items = writable;
    }
    if (m_refusalOwed && Comm::instance()->pendingWrites()->serverNamesWrites()) {
        const auto locked = std::find_if(items.cbegin(), items.cend(), [](const QGraphicsItem *item) {
            auto *object = dynamic_cast<const ScadaObject *>(item);
            return object && object->tagSlot(0) == DemoDefinitions::LockedSetpoint;
        });
        if (locked != items.cend())
            items = {*locked};
    }
    std::stable_sort(items.begin(), items.end(), [](const QGraphicsItem *a, const QGraphicsItem *b) {
        return std::make_pair(a->scenePos().x(), a->scenePos().y()) <
               std::make_pair(b->scenePos().x(), b->scenePos().y());
    });
    const int index = pick(items.size());
    const QPoint at = view->mapFromScene(items.at(index)->sceneBoundingRect().center());
    if (!view->viewport()->rect().contains(at)) {
        // Zoomed or panned away from it: brought into view, touched at a later step.
        record(QStringLiteral("bring item %1 of %2 into view on page %3")
                   .arg(index)
                   .arg(items.size())
                   .arg(window->pageId));
        QPointer<ScadaView> shown = view;
        QPointer<QObject> item = dynamic_cast<QObject *>(items.at(index));
        later([shown, item] {
            if (shown && item)
                shown->centerOn(dynamic_cast<QGraphicsItem *>(item.data()));
        });
        m_writeOwed = true;
        return true;
    }
    record(QStringLiteral("set value of item %1 of %2 on page %3")
               .arg(index)
               .arg(items.size())
               .arg(window->pageId));
    m_writeOwed = false;
    m_menuWish = QStringLiteral("Set value");
    m_onlyWish = true;
    m_writeWish = true;
    m_touchedView = view;
    m_opener = view;
    QPointer<QWidget> viewport = view->viewport();
    later([viewport, at] {
        if (!viewport)
            return;
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    });
    return true;
}

// The alarm page: a row chosen, its context menu opened (acknowledge,
// change the message, go to the page, export...); with ack, its
// "Acknowledge the alarm" entry chosen.
void Soak::alarmPage(bool ack)
{
    showTab(store()->alarmsTabIndex());
    ActiveAlarmsWidget *alarms = nullptr;
    for (ActiveAlarmsWidget *w : m_window->findChildren<ActiveAlarmsWidget *>()) {
        if (w->isVisible())
            alarms = w;
    }
    if (!alarms) {
        record(QStringLiteral("alarm page"));
        return;
    }
    QAbstractItemView *view = alarms->treeView();
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model || model->rowCount() == 0) {
        record(QStringLiteral("alarm page (empty)"));
        return;
    }
    const int row = pick(model->rowCount());
    const QRect rect = view->visualRect(model->index(row, 0));
    record(QStringLiteral("alarm page: row %1 of %2, %3")
               .arg(row)
               .arg(model->rowCount())
               .arg(ack ? "acknowledge" : "context menu"));
    if (!rect.isValid() || !view->viewport()->rect().contains(rect.center()))
        return;
    if (ack)
        m_menuWish = QStringLiteral("Acknowledge the alarm");
    QPointer<QWidget> viewport = view->viewport();
    const QPoint at = rect.center();
    later([viewport, at] {
        if (!viewport)
            return;
        click(viewport, at);
        if (!viewport)
            return;
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    });
}

void Soak::clickReport(const char *name)
{
    if (auto *button = reportChild<QAbstractButton>(name)) {
        if (button->isEnabled())
            button->click();
    }
}

// The Reports tab: a tag query of the last interval as a chart or table,
// or the alarm and event lists.
void Soak::reports(int kind)
{
    if (store()->reportsTabIndex() < 0) {
        record(QStringLiteral("reports (not offered to this user)"));
        return;
    }
    if (kind < 0)
        kind = pick(4);
    record(QStringLiteral("reports: %1")
               .arg(kind == 0   ? "tag query"
                    : kind == 1 ? "tag query as table"
                    : kind == 2 ? "alarms"
                                : "events"));
    later([this, kind] {
        if (!store() || store()->reportsTabIndex() < 0)
            return;
        showTab(store()->reportsTabIndex());
        clickReport("pushButton_backToMain");
        if (kind >= 2) {
            clickReport(kind == 2 ? "toolButton_alarms" : "toolButton_events");
            return;
        }
        clickReport("toolButton_tags");
        clickReport("pushButton_allTags");
        auto *tags = reportChild<QAbstractItemView>("treeView_tags");
        if (!tags || !tags->model())
            return;
        QAbstractItemModel *model = tags->model();
        QModelIndex index;
        for (int tries = 0; tries < 5 && model->rowCount(index) > 0; ++tries)
            index = model->index(pick(model->rowCount(index)), 0, index);
        if (!index.isValid())
            return;
        tags->selectionModel()->select(index,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        clickReport("pushButton_addSelectedTags");
        clickReport("radioButton_dt_interval");
        clickReport("pushButton_reportSelectedTags");
        if (kind == 1)
            clickReport("pushButton_viewTableOrChart");
        armAskedTable();
    });
}

// The alarm page's "Back", once or a few times in a row.
void Soak::backStep()
{
    const int times = 1 + pick(3);
    record(QStringLiteral("back %1 times from the alarm page").arg(times));
    later([this, times] {
        if (!store() || store()->alarmsTabIndex() < 0)
            return;
        showTab(store()->alarmsTabIndex());
        for (int i = 0; i < times; ++i) {
            ActiveAlarmsWidget *alarms = shownAlarmList();
            auto *back =
                alarms ? alarms->findChild<QAbstractButton *>(QStringLiteral("pushButton_back")) : nullptr;
            if (!back || !back->isEnabled())
                return;
            back->click();
            // Back from a page to the alarm page again, for the next step.
            if (i + 1 < times && store())
                showTab(store()->alarmsTabIndex());
        }
    });
}

// The wheel zooms the page about the pointer, the scroll bars pan it.
void Soak::zoomAndPan()
{
    pWindowListItem_t *window = store()->currentTabWindow();
    ScadaView *view = window ? window->view : nullptr;
    if (!view || !view->isVisible())
        return;
    const int steps = between(-4, 4);
    const QPoint at(pick(qMax(1, view->viewport()->width())), pick(qMax(1, view->viewport()->height())));
    const int dx = between(-300, 300);
    const int dy = between(-300, 300);
    const bool ctrl = chance(0.5);
    record(QStringLiteral("zoom %1 at %2,%3%4, pan %5,%6 on page %7")
               .arg(steps)
               .arg(at.x())
               .arg(at.y())
               .arg(ctrl ? " with Ctrl" : "")
               .arg(dx)
               .arg(dy)
               .arg(window->pageId));
    QPointer<ScadaView> target = view;
    later([target, steps, at, dx, dy, ctrl] {
        for (int i = 0; i < qAbs(steps) && target; ++i) {
            QWheelEvent wheel(at, target->viewport()->mapToGlobal(at), QPoint(),
                              QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton,
                              ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target->viewport(), &wheel);
        }
        if (!target)
            return;
        target->horizontalScrollBar()->setValue(target->horizontalScrollBar()->value() + dx);
        target->verticalScrollBar()->setValue(target->verticalScrollBar()->value() + dy);
    });
}

ActiveAlarmsWidget *Soak::shownAlarmList() const
{
    for (ActiveAlarmsWidget *w : m_window->findChildren<ActiveAlarmsWidget *>()) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

// The alarm list's own tools: sort by a column, filter by text and kind,
// export what is shown (the file dialog gets a file in the run's folder).
void Soak::alarmListTools()
{
    showTab(store()->alarmsTabIndex());
    ActiveAlarmsWidget *alarms = shownAlarmList();
    if (!alarms) {
        record(QStringLiteral("alarm list tools (no list)"));
        return;
    }
    const int what = pick(4);
    QPointer<ActiveAlarmsWidget> target = alarms;
    if (what == 0) {
        QHeaderView *header = alarms->treeView()->header();
        const int column = pick(qMax(1, header->count()));
        record(QStringLiteral("alarm list: sort by column %1").arg(column));
        later([target, column] {
            if (target)
                click(target->treeView()->header()->viewport(),
                      QPoint(target->treeView()->header()->sectionViewportPosition(column) + 4, 4));
        });
    } else if (what == 1) {
        static const char *const texts[] = {"", "a", "Tank", "1", "zz", "Pump"};
        const QString text = QString::fromLatin1(texts[pick(6)]);
        const int kind = pick(4);
        record(QStringLiteral("alarm list: filter \"%1\", kind %2").arg(text).arg(kind));
        later([target, text, kind] {
            if (!target)
                return;
            if (auto *combo = target->findChild<QComboBox *>(QStringLiteral("comboBox_filterType")))
                combo->setCurrentIndex(qMin(kind, combo->count() - 1));
            if (auto *edit = target->findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"))) {
                edit->clear();
                QTest::keyClicks(edit, text);
            }
        });
    } else {
        alarmListExport(alarms);
    }
}

void Soak::alarmListExport(ActiveAlarmsWidget *alarms)
{
    static const char *const formats[] = {"csv", "excell", "xml", "html"};
    const QString name = QStringLiteral("toolButton_export_filter_period_") + QLatin1String(formats[pick(4)]);
    record(QStringLiteral("alarm list: export ") + name);
    armExport(name, alarms->treeView());
    QPointer<ActiveAlarmsWidget> target = alarms;
    later([this, target, name] {
        if (!target)
            return;
        if (auto *button = target->findChild<QAbstractButton *>(name); button && button->isEnabled()) {
            forgetTouch();
            button->click();
        }
    });
}

// The Webview tab.
void Soak::webTab()
{
    const int index = store()->webViewTabIndex();
    if (index < 0)
        return;
    record(QStringLiteral("web tab %1").arg(index));
    later([this, index] {
        if (store())
            showTab(index);
    });
}

void Soak::pageCommand()
{
    QAction *const actions[] = {
        ui()->actionZoom_In,
        ui()->actionZoom_Out,
        ui()->actionScaleToWindow,
        ui()->actionScaleToWidth,
        ui()->actionScaleToHeight,
        ui()->actionSplitAlarmsUD,
        ui()->actionSplitAlarmsSS,
        ui()->actionRemoveSplits,
        ui()->actionCacheCurrentPage,
        ui()->actionDebugWin,
        ui()->actionTogglePageSelectorAction,
    };
    QAction *action = actions[pick(int(sizeof actions / sizeof *actions))];
    record(QStringLiteral("page command ") + action->objectName());
    later([action] {
        if (action->isEnabled())
            action->trigger();
    });
}

void Soak::toolbarMenu()
{
    QAbstractButton *const buttons[] = {ui()->pushButton_menuApplication, ui()->pushButton_menuSettings,
                                        ui()->pushButton_menuTools, ui()->pushButton_menuWindow,
                                        ui()->pushButton_menuHelp};
    QAbstractButton *button = buttons[pick(5)];
    record(QStringLiteral("menu ") + button->objectName());
    later([button] { QTest::mousePress(button, Qt::LeftButton); });
}

// The main window as an operator handles it over a shift: resized,
// maximised and back, full screen, the page keys, and closed with the
// exit question answered Cancel.
void Soak::windowCommand()
{
    QPointer<MainWindow> window = m_window.get();
    switch (pick(6)) {
    case 0: {
        const QSize size(between(480, 1600), between(360, 1200));
        record(QStringLiteral("window resized to %1x%2").arg(size.width()).arg(size.height()));
        later([window, size] {
            if (window && !window->isFullScreen())
                window->resize(size);
        });
        break;
    }
    case 1:
        record(QStringLiteral("window maximised"));
        later([window] {
            if (window && !window->isFullScreen())
                window->showMaximized();
        });
        break;
    case 2:
        record(QStringLiteral("window back to normal"));
        later([window] {
            if (window && !window->isFullScreen())
                window->showNormal();
        });
        break;
    case 3:
        record(QStringLiteral("full screen toggled"));
        later([this] { ui()->actionFullscreen->toggle(); });
        break;
    case 4: {
        static const QKeySequence keys[] = {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Minus),
                                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)};
        const QKeySequence key = keys[pick(3)];
        record(QStringLiteral("key %1").arg(key.toString()));
        later([window, key] {
            if (!window)
                return;
            QWidget *focus = QApplication::focusWidget();
            QWidget *target = focus && focus->window() == window ? focus : window.data();
            const int code = key[0];
            QTest::keyClick(target, Qt::Key(code & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(code & Qt::KeyboardModifierMask));
        });
        break;
    }
    case 5:
        record(QStringLiteral("close the main window"));
        later([this, window] {
            if (!window)
                return;
            window->close();
            // Cancel keeps the window and its session.
            if (!m_finishing && !window->isVisible())
                fail(QStringLiteral("the main window closed though the exit question was cancelled"));
        });
        break;
    }
}
