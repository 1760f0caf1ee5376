// Probes beside the schedule, each drawing from a generator of its own: a popup left open under a
// leave, the alarm list through a storm, a detached chart closed before its answer.

#include "soak.h"

#include "ui_mainwindow.h"

#include "charts/items/detachdialog.h"
#include "charts/realtime/realtimechartitem.h"
#include "widgets/kit/fancytabwidget.h"
#include "widgets/kit/mtreeview.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QGraphicsItem>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

#include <limits>

void Soak::probe()
{
    noteProbeRun(0);
    reseed(m_probeRng, 1, quint32(m_probeRuns[0]++));
    startProbeTimer(m_probeTimer, probeBetween(15000, 40000));
    const qint64 now = m_clock.elapsed();
    if (m_finishing || !running() || now < m_probeBusyUntil || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget() || m_unattended.active || turnedAwayBlipPending())
        return;
    if (m_download.phase != DownloadProbe::Idle)
        return;
    // A quiet spell's link and project stay untouched: its writes are judged against the
    // server's word, and the popup probe would end its session or switch its project.
    if (inQuietSpell())
        return;
    if (now >= m_nextDownloadProbeAt && startDownloadProbe())
        return;
    popupThenGo();
}

// What opens a popup in the shown tab: a combo box's list, a date edit's
// calendar, a tool button's menu, a custom context menu (a list's header).
bool Soak::opensPopup(QWidget *w)
{
    if (auto *date = qobject_cast<QDateTimeEdit *>(w))
        return date->calendarPopup() && !date->isReadOnly();
    if (auto *tool = qobject_cast<QToolButton *>(w))
        return tool->menu() != nullptr;
    if (qobject_cast<QGraphicsView *>(w))
        return false; // page items: touched by the schedule
    return qobject_cast<QComboBox *>(w) || w->contextMenuPolicy() == Qt::CustomContextMenu;
}

QList<QWidget *> Soak::popupOpeners() const
{
    QList<QWidget *> openers;
    for (QWidget *w : ui()->page_scada->findChildren<QWidget *>()) {
        if (w->isVisible() && w->isEnabled() && w->window() == m_window.get() && opensPopup(w))
            openers << w;
    }
    return openers;
}

void Soak::popupThenGo()
{
    QList<QWidget *> openers = popupOpeners();
    if (openers.isEmpty()) {
        // Pages open no popup but from their items: the Reports or the alarm tab does.
        const int tab = probeBetween(0, 1) == 0 ? store()->reportsTabIndex() : store()->alarmsTabIndex();
        if (tab < 0)
            return;
        showTab(tab);
        // The probe's own switch is no event that owns a popup.
        m_lastTab = m_window->tabWidget()->currentIndex();
        m_lastPage = store()->currentTabWindow();
        openers = popupOpeners();
    }
    if (m_options.verbose)
        out() << "soak: popup probe: " << openers.size() << " openers on tab "
              << m_window->tabWidget()->currentIndex() << Qt::endl;
    if (openers.isEmpty())
        return;
    // The order children were made in: the same for the same seed.
    QWidget *opener = openers.at(probeBetween(0, int(openers.size()) - 1));
    const int go = probeBetween(0, 3);
    const int holdMs = probeBetween(300, 2500);
    record(QStringLiteral("probe: popup of %1 \"%2\" on tab %3, then %4")
               .arg(opener->metaObject()->className(), opener->objectName())
               .arg(m_window->tabWidget()->currentIndex())
               .arg(go == 0   ? "log out"
                    : go == 1 ? "a new project version"
                    : go == 2 ? "another page"
                              : "another project"));
    m_opener = opener;
    // The schedule leaves the popup to the probe until the verdict.
    m_probeBusyUntil = std::numeric_limits<qint64>::max();
    m_probeGoneBy = m_clock.elapsed() + holdMs + 30000;
    QPointer<QWidget> target = opener;
    QTimer::singleShot(holdMs, this, [this, go] { goUnderPopup(go); });
    later([this, target] {
        if (!target || !target->isVisible())
            return;
        if (auto *combo = qobject_cast<QComboBox *>(target.data())) {
            combo->showPopup();
        } else if (qobject_cast<QDateTimeEdit *>(target.data())) {
            // The arrow at its right end.
            QTest::mousePress(target, Qt::LeftButton, {}, QPoint(target->width() - 4, target->height() / 2));
        } else if (qobject_cast<QToolButton *>(target.data())) {
            // A menu button runs its menu's loop here until it closes.
            static_cast<QToolButton *>(target.data())->showMenu();
        } else {
            const QPoint at = target->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &event);
        }
    });
}

// The alarm list sorted by a column and filtered while a storm or flood
// comes, churns and goes: sorted and filtered again in its middle, and calmed
// with the filter on; the views are then judged by checkAlarmViews.
int Soak::alarmProbeBetween(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(m_alarmProbeRng);
}

void Soak::alarmListProbe()
{
    noteProbeRun(1);
    reseed(m_alarmProbeRng, 2, quint32(m_probeRuns[1]++));
    startProbeTimer(m_alarmProbeTimer, alarmProbeBetween(60000, 120000));
    const qint64 now = m_clock.elapsed();
    if (m_finishing || !running() || now < m_probeBusyUntil || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget() || m_download.phase != DownloadProbe::Idle ||
        store()->alarmsTabIndex() < 0 || inQuietSpell() || m_unattended.active)
        return;
    showTab(store()->alarmsTabIndex());
    m_lastTab = m_window->tabWidget()->currentIndex();
    m_lastPage = store()->currentTabWindow();
    ActiveAlarmsWidget *alarms = shownAlarmList();
    if (!alarms)
        return;
    const int count = alarmProbeBetween(100, largePlant() ? 100000 : 1500);
    ++m_alarmProbes;
    const bool churn = alarmProbeBetween(0, 1) == 0;
    const int holdMs = alarmProbeBetween(3000, 15000);
    // A storm raises the project's alarms; a flood brings many entries of each, a long list.
    const QString kind = alarmProbeBetween(0, 1) == 0 ? QStringLiteral("storm") : QStringLiteral("flood");
    record(QStringLiteral("probe: alarm list sorted and filtered through a %1 of %2%3, calm after %4 ms")
               .arg(kind)
               .arg(count)
               .arg(churn ? QStringLiteral(" churning") : QString())
               .arg(holdMs));
    sortAndFilterAlarms(alarms);
    probeSim(QStringLiteral("%1 %2").arg(kind).arg(count));
    if (churn) {
        probeSim(QStringLiteral("churn on"));
        undoLater(holdMs, QStringLiteral("churn off"));
    }
    undoLater(holdMs, QStringLiteral("calm"));
    QPointer<ActiveAlarmsWidget> target = alarms;
    QTimer::singleShot(alarmProbeBetween(500, holdMs), this, [this, target] {
        if (target && !m_finishing)
            sortAndFilterAlarms(target);
    });
}

// A live chart of the shown page detached into a window of its own while
// the server is slow to answer, and the window closed (by its own button
// or by the window system) or its page left before the replica's trend
// answer comes: the late answer lands on nothing, and no busy indicator
// stays on.
int Soak::detachProbeBetween(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(m_detachProbeRng);
}

void Soak::detachedChartProbe()
{
    noteProbeRun(2);
    reseed(m_detachProbeRng, 3, quint32(m_probeRuns[2]++));
    startProbeTimer(m_detachProbeTimer, detachProbeBetween(40000, 100000));
    const qint64 now = m_clock.elapsed();
    QGraphicsScene *scene = shownPageScene();
    if (m_finishing || !running() || now < m_probeBusyUntil || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget() || m_download.phase != DownloadProbe::Idle || inQuietSpell() ||
        m_unattended.active)
        return;
    const QList<PlotterWidget *> plots = scene ? livePlots(scene) : QList<PlotterWidget *>();
    if (plots.isEmpty()) {
        // To a page with live charts (one built before that has them, else any), and back
        // here once they are up.
        QList<ScadaPageData *> pages;
        for (ScadaPageData *page : tabPages()) {
            ScadaView *view = page->window.view;
            if (view && view->scene() && !livePlots(view->scene()).isEmpty())
                pages << page;
        }
        if (pages.isEmpty())
            pages = tabPages();
        if (pages.isEmpty() || m_detachProbeDetours >= 3) {
            m_detachProbeDetours = 0;
            return;
        }
        ++m_detachProbeDetours;
        const int index = pages.at(detachProbeBetween(0, int(pages.size()) - 1))->window.tabIndex;
        record(QStringLiteral("probe: tab %1 for a live chart to detach").arg(index));
        showTab(index);
        startProbeTimer(m_detachProbeTimer, 3000);
        return;
    }
    m_detachProbeDetours = 0;
    PlotterWidget *plot = plots.at(detachProbeBetween(0, int(plots.size()) - 1));
    QToolButton *button = plot->maximiseButton();
    if (!button)
        return;
    const int answerMs = detachProbeBetween(1500, 6000);
    const int closeMs = detachProbeBetween(0, answerMs - 500);
    const int how = detachProbeBetween(0, 2);
    record(QStringLiteral("probe: a live chart detached, answers %1 ms late, %2 after %3 ms")
               .arg(answerMs)
               .arg(how == 0   ? "its window's button pressed"
                    : how == 1 ? "its window closed"
                               : "its page left")
               .arg(closeMs));
    probeSim(QStringLiteral("slow-answers %1").arg(answerMs));
    undoLater(answerMs + 2000, QStringLiteral("slow-answers 0"));
    holdChecksFor(2 * answerMs + 5000);
    const QWidgetList before = QApplication::topLevelWidgets();
    button->click();
    QPointer<DetachDialog> opened;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<DetachDialog *>(window) && !before.contains(window))
            opened = static_cast<DetachDialog *>(window);
    }
    if (!opened)
        return;
    ++m_detachProbes;
    QTimer::singleShot(closeMs, this, [this, opened, how] {
        if (!opened || m_finishing)
            return;
        if (how == 0) {
            RealTimeChartItem *replica = opened->realTimeChartItem();
            PlotterWidget *plot = replica ? replica->getWidget_plot() : nullptr;
            if (QToolButton *button = plot ? plot->maximiseButton() : nullptr)
                button->click();
        } else if (how == 1) {
            opened->close();
        } else if (store() && running()) {
            record(QStringLiteral("probe: the alarm page under a detached chart"));
            showTab(store()->alarmsTabIndex());
        }
    });
}

QList<PlotterWidget *> Soak::livePlots(QGraphicsScene *scene)
{
    QList<PlotterWidget *> plots;
    for (QGraphicsItem *graphics : scene->items()) {
        if (graphics->type() != RealTimeChartItem::Type || !graphics->isVisible())
            continue;
        if (PlotterWidget *plot = static_cast<RealTimeChartItem *>(graphics)->getWidget_plot())
            plots << plot;
    }
    return plots;
}

void Soak::sortAndFilterAlarms(ActiveAlarmsWidget *alarms)
{
    static const char *const texts[] = {"", "a", "1", "Tank", "e", "zz"};
    QHeaderView *header = alarms->treeView()->header();
    const int column = alarmProbeBetween(0, qMax(1, header->count()) - 1);
    const int clicks = alarmProbeBetween(0, 2);
    const int kind = alarmProbeBetween(0, 3);
    const QString text = QString::fromLatin1(texts[alarmProbeBetween(0, 5)]);
    record(QStringLiteral("probe: alarm list sorted by column %1 (%2 clicks), filter \"%3\", kind %4")
               .arg(column)
               .arg(clicks)
               .arg(text)
               .arg(kind));
    QPointer<ActiveAlarmsWidget> target = alarms;
    for (int i = 0; i < clicks && target; ++i)
        click(target->treeView()->header()->viewport(),
              QPoint(target->treeView()->header()->sectionViewportPosition(column) + 4, 4));
    if (!target)
        return;
    if (auto *combo = target->findChild<QComboBox *>(QStringLiteral("comboBox_filterType")))
        combo->setCurrentIndex(qMin(kind, combo->count() - 1));
    if (auto *edit = target->findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"))) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
}

void Soak::goUnderPopup(int go)
{
    // The popup was seen with its opener; what opens from here on is not its.
    forgetTouch();
    if (m_finishing)
        return;
    if (!running()) {
        m_probeBusyUntil = m_clock.elapsed();
        return;
    }
    switch (go) {
    case 0:
        record(QStringLiteral("probe: log out under the popup"));
        ui()->actionLog_out->trigger();
        break;
    case 1:
        probeSim(QStringLiteral("bump-version"));
        break;
    case 2: {
        const QList<ScadaPageData *> pages = tabPages();
        const int shown = m_window->tabWidget()->currentIndex();
        int index = store()->alarmsTabIndex();
        for (ScadaPageData *page : pages) {
            if (page->window.tabIndex != shown && probeBetween(0, 2) == 0)
                index = page->window.tabIndex;
        }
        if (index == shown)
            index = store()->reportsTabIndex() >= 0 && store()->reportsTabIndex() != shown
                        ? store()->reportsTabIndex()
                        : index;
        record(QStringLiteral("probe: tab %1 under the popup").arg(index));
        showTab(index);
        break;
    }
    default:
        ++m_projectSwitches;
        probeSim(QStringLiteral("switch-project"));
        break;
    }
}

// The popup probe's verdict is the outliving check's: it is given until
// the event that owns the popup has come and the bound has passed.
void Soak::noteProbeEvent(qint64 now)
{
    if (m_probeBusyUntil != std::numeric_limits<qint64>::max())
        return;
    m_probeBusyUntil = now + OutlivingMs + 1000;
    m_popupsUnderLeave += QApplication::activePopupWidget() ? 1 : 0;
}

void Soak::checkPopupProbe(qint64 now)
{
    if (m_probeBusyUntil == std::numeric_limits<qint64>::max() && now > m_probeGoneBy)
        m_probeBusyUntil = now; // the event never came (the session went otherwise)
}

void Soak::probeSim(const QString &command)
{
    m_probeSim = true;
    sim(command);
    m_probeSim = false;
}
