// The checks of what the client holds: windows outliving their session or page, busy indicators,
// widgets, files and threads.

#include "soak.h"

#include "ui_mainwindow.h"

#include "pages/texts/dbquerytextitem.h"
#include "reports/queries/messagehandler.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/nestedloop.h"
#include "widgets/kit/statusmesagedialog.h"
#include "widgets/kit/tsbackgroundanimation.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsItem>
#include <QLabel>
#include <QMap>
#include <QMessageBox>

#include <algorithm>

// A window the session and its pages may leave open: the login profiles'
// dialogs (and what they open) act on the saved profiles alone, which
// outlive sessions and projects; a tool tip is Qt's own and hides itself
// when the pointer moves or its time is up. Top-level widgets that are
// no windows are left out too.
bool Soak::sessionFree(QWidget *window)
{
    // A widget embedded in a page's scene (a web frame's view) is part
    // of its page, drawn by the page's view: no window of its own.
    if (window->inherits("QTipLabel") || window->graphicsProxyWidget())
        return true;
    for (QWidget *w = window; w; w = w->parentWidget()) {
        if (w->inherits("ProfileListDialog") || w->inherits("ProfileEditDialog"))
            return true;
    }
    return false;
}

namespace {

// A window's title band and message: the client's own box shows them in its
// labels, Qt's message box in its title and text.
QPair<QString, QString> titleAndText(QWidget *window)
{
    if (auto *box = qobject_cast<QMessageBox *>(window))
        return {box->windowTitle(), box->text()};
    const auto *title = window->findChild<QLabel *>(QStringLiteral("label_title"));
    const auto *info = window->findChild<QLabel *>(QStringLiteral("label_info"));
    return {title ? title->text() : QString(), info ? info->text() : QString()};
}

// Whether a shown text is the translated template, its %1 standing for anything.
bool sameText(const QString &shown, const char *context, const char *source)
{
    const QString pattern = QCoreApplication::translate(context, source);
    const int at = pattern.indexOf(QLatin1String("%1"));
    if (at < 0)
        return shown == pattern;
    return shown.startsWith(pattern.left(at)) && shown.endsWith(pattern.mid(at + 2)) &&
           shown.size() >= pattern.size() - 2;
}

} // namespace

// The application's own notices, known by what they are: each tells of
// something that is over and acts on nothing, so it may outlive the session
// or project it came from, and the operator must still read it. The About
// box, the server's information messages (the one box that keeps messages
// to step through), the notice that a page went under its dialog and nothing
// was written, the export's notices (the failure notice outlives the
// teardown that ended the export, so the operator learns that no file was
// written), the Reports tab's fixed boxes, the language notice and the
// profiles' notice. Every other window of a session goes with it, whatever
// its buttons or its timer: a write's refusal notice belongs to the session
// that wrote, a page item's warning to its page.
bool Soak::applicationNotice(QWidget *window)
{
    if (auto *box = qobject_cast<StatusMesageDialog *>(window); box && box->messageCount() > 0)
        return true;
    const auto [title, text] = titleAndText(window);
    if (window->inherits("StatusMesageDialog"))
        return title == QCoreApplication::translate("MainWindow", "About Sentrova Client") ||
               sameText(text, "UnloadNotice",
                        "The page was reloaded or closed while the dialog was open: nothing was written.");
    if (!qobject_cast<QMessageBox *>(window))
        return false;
    if (sameText(text, "FileExport", "The export to %1 was cancelled or could not be written.") ||
        sameText(text, "FileExport", "There is nothing to export.") ||
        sameText(text, "MainWindow", "Language update will take effect after restart") ||
        sameText(text, "ProfileListDialog",
                 "The profiles could not be saved; they are kept until the client ends.\n%1"))
        return true;
    MessageHandler::Box fixed;
    for (int reason = 0; MessageHandler::boxFor(reason, &fixed); ++reason) {
        if (fixed.title == title && fixed.text == text)
            return true;
    }
    return false;
}

// The application's own questions, the exit question and the offer of a
// newer client, are not the session's: their answer ends the program or
// goes on whatever became of the session meanwhile.
bool Soak::applicationQuestion(QWidget *window) const
{
    return newerClientOffer(window) || exitQuestion(window);
}

// The exit question, told by what it asks: after the soak closes the window,
// the client asks it again once a teardown that ended it unanswered has run.
bool Soak::exitQuestion(const QWidget *window)
{
    if (!window->inherits("StatusMesageDialog"))
        return false;
    const auto *info = window->findChild<QLabel *>(QStringLiteral("label_info"));
    return info &&
           info->text() == QCoreApplication::translate("MainWindow", "Would you like to exit client?");
}

// What a message window says, for a failure's report: the client's own
// message box has no window title of its own, only its title band.
static QString shownText(QWidget *window)
{
    QStringList texts;
    for (const char *name : {"label_title", "label_info"}) {
        if (auto *label = window->findChild<QLabel *>(QLatin1String(name)))
            texts << label->text();
    }
    return texts.join(QLatin1String(": "));
}

// Held by what opened it: a popup (a menu, a combo box's list, a date
// edit's calendar) by the widget it drops from; a modal window only by the
// page item whose touch opened it, as the page's items go when it is left.
// A tab's own widgets (the alarm list, the report window) live on when
// another tab is shown, and so may the file dialog of an export the operator
// asked of them. Modeless windows of the pages (a detached chart, a notice
// about a write) belong to the pages as a whole and go when they unload.
bool Soak::heldByOpener(const SeenWindow &window)
{
    return window.widget->windowType() == Qt::Popup || (window.byItem && window.widget->isModal());
}

// Every visible top-level window but the main window, with what opened
// it: the page whose item was touched (or the tab a probe opened it on),
// or the window it was opened from.
void Soak::noteWindows()
{
    QList<SeenWindow> seen;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == m_window.get() || !w->isVisible() || sessionFree(w))
            continue;
        SeenWindow entry{w, nullptr, false, false};
        const auto known = std::find_if(m_windows.cbegin(), m_windows.cend(),
                                        [w](const SeenWindow &k) { return k.widget == w; });
        if (known != m_windows.cend()) {
            entry = *known;
        } else if (m_opener) {
            entry.opener = m_opener;
            entry.fromTab = true;
            entry.byItem = !m_touchedView.isNull();
        } else {
            for (QWidget *parent = w->parentWidget(); parent && !entry.fromTab;
                 parent = parent->parentWidget()) {
                for (const SeenWindow &k : qAsConst(m_windows)) {
                    if (k.widget == parent->window() && k.fromTab) {
                        entry.opener = k.opener;
                        entry.fromTab = true;
                        entry.byItem = k.byItem;
                    }
                }
            }
        }
        seen << entry;
    }
    m_windows = seen;
}

bool Soak::seenWindowShows(const QString &text) const
{
    for (const SeenWindow &w : m_windows) {
        if (w.widget && w.widget->isVisible() && shownText(w.widget).contains(text))
            return true;
    }
    return false;
}

// Windows of a session or page outliving it: every window open when the
// operator logs out or a new project version unloads the pages, and a
// popup or modal window a page or tab opened when another is shown, must
// be gone a few seconds later. (After a dropped connection the pages
// stay, and so may their windows.)
void Soak::checkOutliving(qint64 now)
{
    const bool out = loggedOut();
    pWindowListItem_t *page = store() ? store()->currentTabWindow() : nullptr;
    const int tab = m_window->tabWidget()->currentIndex();
    QString event;
    if (out && !m_wasLoggedOut)
        event = QStringLiteral("log out");
    else if (m_unloaded)
        event = QStringLiteral("project reload");
    m_wasLoggedOut = out;
    m_unloaded = false;
    // A write of the session that ended is no longer judged.
    if (!event.isEmpty())
        m_sessionEndAt = now;
    // Only what was open before the event: a message it brings is new.
    const QList<SeenWindow> before = m_windows;
    noteWindows();
    const auto outlive = [this, now](QWidget *w, const QString &why) {
        for (const Outliving &o : qAsConst(m_outliving)) {
            if (o.widget == w)
                return;
        }
        m_outliving.append({w, why, now, w->metaObject()->className(), w->windowTitle(), shownText(w)});
    };
    if (!event.isEmpty() || page != m_lastPage || tab != m_lastTab)
        noteProbeEvent(now);
    for (const SeenWindow &w : before) {
        if (!w.widget || !w.widget->isVisible()) {
            // Gone with the leave itself: judged, and in time.
            if (!event.isEmpty())
                ++m_outlivingClosed;
            continue;
        }
        if (applicationNotice(w.widget) || applicationQuestion(w.widget)) {
            if (!event.isEmpty())
                SoakJournal::instance().record(
                    QStringLiteral("a %1 outlives a %2: \"%3\"")
                        .arg(w.widget->metaObject()->className(), event, shownText(w.widget)));
            continue;
        }
        if (!event.isEmpty())
            outlive(w.widget, event);
        else if ((page != m_lastPage || tab != m_lastTab) && w.fromTab && heldByOpener(w) &&
                 (!w.opener || !w.opener->isVisible()))
            outlive(w.widget, QStringLiteral("page switch"));
    }
    m_lastPage = page;
    m_lastTab = tab;
    for (int i = 0; i < m_outliving.size();) {
        const Outliving &o = m_outliving.at(i);
        if (!o.widget || !o.widget->isVisible()) {
            ++m_outlivingClosed;
            m_outliving.removeAt(i);
            continue;
        }
        if (now - o.since > OutlivingMs)
            fail(QStringLiteral("a %1 \"%2\" stayed open %3 ms after a %4%5")
                     .arg(o.className, o.title)
                     .arg(now - o.since)
                     .arg(o.event,
                          o.shown.isEmpty() ? QString() : QStringLiteral(", showing \"%1\"").arg(o.shown)));
        ++i;
    }
}

// Whatever shows that a request runs: the busy animation of a page view,
// plot or report view, a "Loading..." text, the export window, the
// main window's progress bar.
QList<QPair<QObject *, QString>> Soak::busyIndicators() const
{
    QList<QPair<QObject *, QString>> busy;
    for (QWidget *w : QApplication::allWidgets()) {
        if (!w->window()->isVisible())
            continue;
        auto *animation = dynamic_cast<TsBackgroundAnimation *>(w);
        if (animation && animation->isAnimationVisible())
            busy.append({w, QStringLiteral("busy animation of a %1 \"%2\"")
                                .arg(w->metaObject()->className(), w->objectName())});
        else if (w->inherits("ExportProgressDialog") && w->isVisible())
            busy.append({w, QStringLiteral("export progress window")});
        if (auto *view = qobject_cast<QGraphicsView *>(w); view && view->isVisible() && view->scene()) {
            for (QGraphicsItem *item : view->scene()->items()) {
                if (item->type() != DbQueryTextItem::Type)
                    continue;
                auto *text = static_cast<DbQueryTextItem *>(item);
                if (text->isReady() || !text->isVisible())
                    continue;
                // A query the server let time out within its session shows why and is asked
                // again at its own period, which may be far longer than the bound: no busy
                // indicator. One the session's end cut off must be asked again as the client
                // runs again: judged as one still loading.
                const QString failure = text->failure();
                if (failure.isEmpty())
                    busy.append({text, QStringLiteral("\"Loading...\" text")});
                else if (!sameText(failure, "Comm", "No answer from the server within %1 s."))
                    busy.append({text, QStringLiteral("query text showing \"%1\"").arg(failure)});
            }
        }
    }
    if (m_window && ui()->progressBar->isVisible())
        busy.append({ui()->progressBar, QStringLiteral("main window's progress bar")});
    return busy;
}

// A busy indicator stays on no longer than a bound of time in which the
// session was up and the server quiet: even an answer the server dropped
// ends at the client's time limit, which the run sets below the bound.
void Soak::checkBusy(qint64 now, qint64 dt)
{
    const bool quiet = m_connected && now > m_faultUntil && now > m_scenarioUntil &&
                       now - m_connectedSince > 5000 && running();
    QHash<QObject *, BusySpell> seen;
    for (const auto &entry : busyIndicators()) {
        BusySpell spell = m_busy.value(entry.first);
        if (!spell.object) {
            spell.object = entry.first;
            spell.what = entry.second;
            spell.since = now;
            if (m_options.verbose)
                out() << "soak: on: " << spell.what << Qt::endl;
        }
        if (quiet)
            spell.quietMs += dt;
        if (spell.quietMs > m_options.busyLimitMs && !spell.reported) {
            spell.reported = true;
            const QString text = QStringLiteral("%1 on for %2 s (%3 s of it quiet, connected)")
                                     .arg(spell.what)
                                     .arg((now - spell.since) / 1000)
                                     .arg(spell.quietMs / 1000);
            fail(text);
        }
        seen.insert(entry.first, spell);
    }
    m_busy = seen;
}

// A dialog or menu opened from a page item closes with its page.
void Soak::checkOrphans(qint64 now)
{
    QWidget *open = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                      : QApplication::activeModalWidget();
    if (!open || open != m_modal || !m_modalFromPage || !m_modalPage.isNull()) {
        m_orphanSince = -1;
        return;
    }
    if (m_orphanSince < 0)
        m_orphanSince = now;
    if (now - m_orphanSince > m_options.orphanLimitMs)
        fail(QStringLiteral("a %1 \"%2\" opened from a page stayed open %3 ms after the page was gone")
                 .arg(open->metaObject()->className(), open->windowTitle())
                 .arg(now - m_orphanSince));
}

// Where the widgets alive are, for a failure's report: whether a teardown
// waits, the top-level windows, the tab widget's children with the pages the
// store holds, and the branches (by class and object name, from three to
// eight levels below their window) holding ten or more, the largest 25.
static QString widgetCensus()
{
    const auto name = [](const QWidget *w) {
        const QString object = w->objectName();
        return object.isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                : QStringLiteral("%1 \"%2\"").arg(w->metaObject()->className(), object);
    };
    QMap<QString, int> tops;
    QMap<QString, int> branches;
    for (QWidget *w : QApplication::allWidgets()) {
        QStringList path;
        for (QWidget *p = w; p; p = p->parentWidget())
            path.prepend(name(p));
        const QWidget *top = w->window();
        if (w == top)
            ++tops[QStringLiteral("%1 \"%2\" %3")
                       .arg(name(w), w->windowTitle(),
                            w->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))];
        for (int depth = 4; depth <= qMin(path.size(), 9); ++depth)
            ++branches[path.mid(0, depth).join(QStringLiteral(" > "))];
    }
    QList<QPair<int, QString>> rows;
    for (auto it = branches.cbegin(); it != branches.cend(); ++it)
        if (it.value() >= 10)
            rows.append({it.value(), it.key()});
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QString text = QStringLiteral("nested loops %1, teardown waiting %2\n")
                       .arg(NestedLoop::depth())
                       .arg(NestedLoop::tearingDown());
    text += QStringLiteral("top-level widgets:\n");
    for (auto it = tops.cbegin(); it != tops.cend(); ++it)
        text += QStringLiteral("  %1 x %2\n").arg(it.value()).arg(it.key());
    for (QWidget *w : QApplication::allWidgets()) {
        if (!qobject_cast<FancyTabWidget *>(w))
            continue;
        text += QStringLiteral("children of the tab widget (pages in the store: %1):\n")
                    .arg(PageStore::instance() ? PageStore::instance()->count() : -1);
        for (QObject *child : w->children()) {
            if (auto *c = qobject_cast<QWidget *>(child))
                text += QStringLiteral("  %1 %2 widgets%3\n")
                            .arg(name(c))
                            .arg(c->findChildren<QWidget *>().size() + 1)
                            .arg(c->isVisible() ? QStringLiteral(" shown") : QString());
        }
    }
    text += QStringLiteral("branches holding ten or more:\n");
    for (const auto &row : rows.mid(0, 25))
        text += QStringLiteral("  %1 %2\n").arg(row.first, 6).arg(row.second);
    return text;
}

// Widgets alive while logged out (a while after the log out): what the
// sessions before left behind. Measured from the first count after
// warm-up.
void Soak::checkWidgetsWhenLoggedOut(qint64 now)
{
    if (!loggedOut() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        m_loggedOutSince = -1;
        m_widgetsCounted = false;
        return;
    }
    if (m_loggedOutSince < 0)
        m_loggedOutSince = now;
    if (m_widgetsCounted || now - m_loggedOutSince < 3000)
        return;
    m_widgetsCounted = true;
    const int count = QApplication::allWidgets().size();
    // The log in screen alone (about a hundred): a session's windows and
    // pages left behind show from the first log out on.
    if (count > m_options.widgetsLoggedOut)
        fail(QStringLiteral("%1 widgets alive while logged out (bound %2)\n%3")
                 .arg(count)
                 .arg(m_options.widgetsLoggedOut)
                 .arg(widgetCensus()));
    if (m_baselineRss == 0)
        return;
    noteLoggedOutHeap(now);
    if (m_widgetBase < 0)
        m_widgetBase = count;
    m_widgetPeak = qMax(m_widgetPeak, count);
    ++m_widgetCounts;
    if (m_options.verbose)
        out() << "soak: " << count << " widgets while logged out (first " << m_widgetBase << ")" << Qt::endl;
    if (count > m_widgetBase + m_options.widgetGrowth)
        fail(QStringLiteral("%1 widgets alive while logged out, %2 at the first count after warm-up\n%3")
                 .arg(count)
                 .arg(m_widgetBase)
                 .arg(widgetCensus()));
    checkHandlesWhenLoggedOut();
}

// Open files and threads while logged out: what the sessions before left
// open. Measured, like the widgets, from the first count after warm-up.
void Soak::checkHandlesWhenLoggedOut()
{
    const int files = entriesIn(QStringLiteral("/proc/self/fd"));
    const int threads = entriesIn(QStringLiteral("/proc/self/task"));
    if (files < 0 || threads < 0)
        return;
    if (m_filesBase < 0) {
        m_filesBase = files;
        m_threadsBase = threads;
    }
    m_filesPeak = qMax(m_filesPeak, files);
    m_threadsPeak = qMax(m_threadsPeak, threads);
    if (m_options.verbose)
        out() << "soak: " << files << " open files, " << threads << " threads while logged out" << Qt::endl;
    if (files > m_filesBase + FileGrowth)
        fail(QStringLiteral("%1 files open while logged out, %2 at the first count after warm-up")
                 .arg(files)
                 .arg(m_filesBase));
    if (threads > m_threadsBase + ThreadGrowth)
        fail(QStringLiteral("%1 threads alive while logged out, %2 at the first count after warm-up")
                 .arg(threads)
                 .arg(m_threadsBase));
}

int Soak::entriesIn(const QString &folder)
{
    const QDir dir(folder);
    return dir.exists() ? int(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size())
                        : -1;
}

// A popup (a combo box's list, a date edit's calendar, a button's menu)
// whose widget is no longer shown: its tab or page went, whoever switched
// it (the operator, or the program itself), and the popup must go with it.
void Soak::checkPopupOwner(qint64 now)
{
    QWidget *popup = QApplication::activePopupWidget();
    QWidget *owner = popup ? popup->parentWidget() : nullptr;
    if (!owner || owner->isVisible() || !m_window->isVisible()) {
        m_popupOwnerGoneSince = -1;
        return;
    }
    if (m_popupOwnerGoneSince < 0)
        m_popupOwnerGoneSince = now;
    if (now - m_popupOwnerGoneSince > OutlivingMs)
        fail(
            QStringLiteral("a %1 has stayed open %2 ms after its %3 (\"%4\") was hidden with its tab or page")
                .arg(QLatin1String(popup->metaObject()->className()))
                .arg(now - m_popupOwnerGoneSince)
                .arg(QLatin1String(owner->metaObject()->className()), owner->objectName()));
}
