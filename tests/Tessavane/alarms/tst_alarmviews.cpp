#include "alarms/ackalarmdialog.h"
#include "alarms/activealarmcolumns.h"
#include "alarms/activealarmmodelmanager.h"
#include "alarms/activealarmsfiltermodel.h"
#include "alarms/activealarmswidget.h"
#include "alarms/activealarmtable.h"
#include "alarms/alarmfiltermodel.h"
#include "alarms/alarmhandler.h"
#include "alarms/alarmmonitor.h"
#include "alarms/alarmplayer.h"
#include "alarmtestdb.h"
#include "support/fakesession.h"
#include "support/onestepperturn.h"

#include "QorvexApi/user/messages.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/modelexporter.h"
#include "core/projectsettings.h"
#include "reports/reportexporter.h"
#include "widgets/kit/mtreeview.h"
#include "widgets/kit/steadyheader.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>

#include <QtTest>

using namespace vorn::ruvo;

// The alarm list views over the shared table, the acknowledge dialog, the
// filter proxy and the rendering proxy for raw tables.
class TstAlarmViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void ackDialogOkNeedsMessage_data();
    void ackDialogOkNeedsMessage();
    void ackDialogAnswers();

    void filterRows_data();
    void filterRows();
    void hiddenColumnsLeaveTheFilterChoice();
    void changedRowsFollowTheNewFilterColumn_data();
    void changedRowsFollowTheNewFilterColumn();
    void contextMenuFollowsRowState_data();
    void contextMenuFollowsRowState();
    void acknowledgeFromMenu_data();
    void acknowledgeFromMenu();
    void tooLongAckKeepsDialogOpen();
    void soundCheckBox();
    void alarmPageBack();
    void exportWritesShownRows();
    void exportedNamesStayInEveryLanguage();
    void columnFitMatchesAFullFit();
    void columnsFitTheFilteredRows();
    void columnsOnlyWidenWhileChangesComeIn();
    void listFitsThroughTheViewsFit();
    void aBurstFollowsTheRecentPace();
    void noSectionMovesWhileTheHeaderIsHeld_data();
    void noSectionMovesWhileTheHeaderIsHeld();
    void aMenuOrDialogLeavesTheHeaderFree_data();
    void aMenuOrDialogLeavesTheHeaderFree();
    void aListGoesWithAFitHeldBack();
    void aCalmReachesTheListsAtOnce_data();
    void aCalmReachesTheListsAtOnce();
    void aFloodFillsTheListsInFewPasses();
    void theViewStaysWhileTheCurrentRowMovesInTheSort();
    void aLeavingCurrentRowPassesToItsNeighbour();

    void filterModelColumns_data();
    void filterModelColumns();
    void filterModelKeepsParentsOfMatches();
    void changedChildrenFollowTheNewFilterColumn();
    void renderingProxy_data();
    void renderingProxy();

private:
    QStringList shownIds(const ActiveAlarmsWidget &view) const;
    QPoint rowPoint(const ActiveAlarmsWidget &view, int alarmId) const;
    // The view's row of a log entry, through its filter and sort models.
    QModelIndex shownRowOfLog(const ActiveAlarmsWidget &view, int logId) const;
    void receiveAndApply(const QList<AlarmLog> &list);
    // The alarm page shown at a set size, its columns settling at once unless told otherwise.
    ActiveAlarmsWidget *shownAlarmPage();
    SteadyHeader *settledGuard(QHeaderView *header);

    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<AlarmTestDb> m_db;
    Comm *m_comm = nullptr;
    QList<QByteArray> m_acks;
    int m_pushes = 0;
};

void TstAlarmViews::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    AlarmPlayer::setOutputEnabled(false);
    // The exports come from the library above, registered as the program does.
    registerReportExports();
    m_db = std::make_unique<AlarmTestDb>();
    CoreApp::instance()->setStepInterval(3600 * 1000);
    m_comm = Comm::instance();
    m_comm->setMessageTap([this](const msg::Message &m) {
        msg::Message copy(m);
        if (m.getMsgId() == user::AcknowledgeAlarmMessage::MessageId)
            m_acks.append(QByteArray(copy.getBuffer(), copy.getBufferSize()));
    });
    // Acknowledgements go out only in a logged-in session.
    fakeLoggedIn(m_comm);
    AlarmHandler *hub = AlarmHandler::instance();
    hub->setModel(&m_db->model);
    hub->init(m_comm);
    hub->setAlarmDefinitions(&m_db->alarms);
    hub->startModelProcess(true);
    QSignalSpy applied(hub->modelManager(), &ActiveAlarmModelManager::activeAlarmListApplied);
    receiveActiveAlarms(m_comm, {alarmLog(100, AlarmTriggered),
                                 alarmLog(101, AlarmAcknowledged, 1700000000000, "ann", "seen"),
                                 alarmLog(102, AlarmIdle)});
    QTRY_VERIFY_WITH_TIMEOUT(!applied.isEmpty(), TestWait::Ms);
    QCOMPARE(hub->getActiveAlarmsModel()->rowCount(), 3);
}

QStringList TstAlarmViews::shownIds(const ActiveAlarmsWidget &view) const
{
    QStringList ids;
    const QAbstractItemModel *model = view.treeView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 3).data().toString();
    ids.sort();
    return ids;
}

QPoint TstAlarmViews::rowPoint(const ActiveAlarmsWidget &view, int alarmId) const
{
    const QAbstractItemModel *model = view.treeView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 3).data().toInt() == alarmId)
            return view.treeView()->visualRect(model->index(row, 3)).center();
    }
    return {};
}

QModelIndex TstAlarmViews::shownRowOfLog(const ActiveAlarmsWidget &view, int logId) const
{
    const auto *sorter = qobject_cast<const QAbstractProxyModel *>(view.treeView()->model());
    const auto *filter = qobject_cast<const QAbstractProxyModel *>(sorter->sourceModel());
    const ActiveAlarmTable *table = AlarmHandler::instance()->getActiveAlarmsModel();
    return sorter->mapFromSource(filter->mapFromSource(table->index(table->rowOfLog(logId), 0)));
}

void TstAlarmViews::receiveAndApply(const QList<AlarmLog> &list)
{
    QSignalSpy applied(AlarmHandler::instance()->modelManager(),
                       &ActiveAlarmModelManager::activeAlarmListApplied);
    // A list like the last one changes nothing and is not applied: a new time of its
    // acknowledgement (not shown while the event time is set) is a change.
    QList<AlarmLog> changed = list;
    changed.first().time2 = 1700000000000 + ++m_pushes;
    receiveActiveAlarms(m_comm, changed);
    QTRY_VERIFY_WITH_TIMEOUT(!applied.isEmpty(), TestWait::Ms);
}

ActiveAlarmsWidget *TstAlarmViews::shownAlarmPage()
{
    AlarmMonitor *page = AlarmMonitor::instance();
    page->resize(900, 400);
    page->show();
    if (!QTest::qWaitForWindowExposed(page))
        return nullptr;
    return page->aalarmsWidget();
}

namespace {
// The three alarms of the fixture as the server lists them at first, and as a list that
// changes them all: every state turns, and the texts grow longer.
const QList<AlarmLog> &quietList()
{
    static const QList<AlarmLog> list{alarmLog(100, AlarmTriggered),
                                      alarmLog(101, AlarmAcknowledged, 1700000000000, "ann", "seen"),
                                      alarmLog(102, AlarmIdle)};
    return list;
}

const QList<AlarmLog> &loudList()
{
    static const QList<AlarmLog> list{
        alarmLog(100, AlarmAcknowledged, 1700000000000, "a rather long operator name", "seen"),
        alarmLog(101, AlarmTriggered), alarmLog(102, AlarmAcknowledged, 1700000000000, "bob", "ok")};
    return list;
}

// The widths the plain fit to the contents gives, every column but the acknowledge
// message: what the view's own fit must come to once the changes have settled.
void fitToContents(QTreeView *tree)
{
    for (int column = 0; column < tree->header()->count(); ++column) {
        if (column != AAC_AckMessage)
            tree->resizeColumnToContents(column);
    }
}

// Where each section lies and how wide it is, by column.
QList<QPair<int, int>> sectionPlaces(const QHeaderView *header)
{
    QList<QPair<int, int>> places;
    for (int column = 0; column < header->count(); ++column)
        places.append({header->sectionPosition(column), header->sectionSize(column)});
    return places;
}
} // namespace

// The header's guard, quick to settle, once a quiet list has gone in and settled.
SteadyHeader *TstAlarmViews::settledGuard(QHeaderView *header)
{
    SteadyHeader *steady = SteadyHeader::of(header);
    steady->setSettleTime(0);
    receiveAndApply(quietList());
    return QTest::qWaitFor([steady] { return !steady->isBursting(); }, TestWait::Ms) ? steady : nullptr;
}

void TstAlarmViews::ackDialogOkNeedsMessage_data()
{
    QTest::addColumn<QStringList>("typed"); // successive texts of the line
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("nothing typed") << QStringList{} << false << false;
    QTest::newRow("a message") << QStringList{"valve"} << false << true;
    QTest::newRow("blanks count") << QStringList{" "} << false << true;
    QTest::newRow("typed then deleted") << QStringList{"v", "va", "v", ""} << false << false;
    QTest::newRow("modify mode, same rule") << QStringList{"new", ""} << true << false;
    QTest::newRow("modify mode with text") << QStringList{"new"} << true << true;
}

void TstAlarmViews::ackDialogOkNeedsMessage()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, modify);
    QFETCH(bool, okEnabled);
    AckAlarmDialog dialog;
    if (modify)
        dialog.setModifyMode();
    auto *line = dialog.findChild<QLineEdit *>("lineEdit_ackMessage");
    for (const QString &text : typed)
        line->setText(text);
    QCOMPARE(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), okEnabled);
    QCOMPARE(dialog.windowTitle(), modify ? "Modify acknowledge message" : "Acknowledge the alarm");
    QCOMPARE(dialog.findChild<QLabel *>("label_question")->text(),
             modify ? "Enter a new acknowledge message" : "Do you really want to acknowledge this alarm?");
    QVERIFY(!dialog.findChild<QLabel *>("label_3")->pixmap(Qt::ReturnByValue).isNull());
}

void TstAlarmViews::ackDialogAnswers()
{
    AckAlarmDialog cancelled;
    cancelled.findChild<QLineEdit *>()->setText("typed");
    cancelled.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    QVERIFY(cancelled.ackMessage().isEmpty());

    AckAlarmDialog accepted;
    accepted.findChild<QLineEdit *>()->setText("checked on site");
    accepted.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(accepted.result(), int(QDialog::Accepted));
    QCOMPARE(accepted.ackMessage(), QStringLiteral("checked on site"));
}

void TstAlarmViews::filterRows_data()
{
    QTest::addColumn<QString>("column"); // the filter combo's entry
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("empty text: all") << "Name"
                                     << "" << QStringList{"100", "101", "102"};
    QTest::newRow("name, any case") << "Name"
                                    << "PRESSURE" << QStringList{"100", "101"};
    QTest::newRow("state text") << "State"
                                << "trg" << QStringList{"100"};
    QTest::newRow("station") << "Station"
                             << "south" << QStringList{"102"};
    QTest::newRow("acknowledger") << "Acknowledger"
                                  << "ann" << QStringList{"101"};
    QTest::newRow("text is a pattern") << "Name"
                                       << "^(Tank|Low)" << QStringList{"101", "102"};
    QTest::newRow("brackets are a class") << "Name"
                                          << "[ACK]" << QStringList{"102"};
    QTest::newRow("broken pattern: nothing") << "Name"
                                             << "(" << QStringList{};
}

void TstAlarmViews::filterRows()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    ActiveAlarmsWidget view;
    QCOMPARE(shownIds(view), (QStringList{"100", "101", "102"}));
    auto *combo = view.findChild<QComboBox *>("comboBox_filterType");
    combo->setCurrentIndex(combo->findText(column));
    QTest::keyClicks(view.findChild<QLineEdit *>("lineEdit_filter"), text);
    // The rows are judged again in slices.
    QTRY_COMPARE(shownIds(view), ids);
}

void TstAlarmViews::hiddenColumnsLeaveTheFilterChoice()
{
    ActiveAlarmsWidget view;
    auto *combo = view.findChild<QComboBox *>("comboBox_filterType");
    QCOMPARE(combo->count(), 12);
    QCOMPARE(view.filterModel()->filterColumn(), 0); // the first entry's column
    QVERIFY(view.getHiddenColumns().isEmpty());

    combo->setCurrentIndex(combo->findText("Station"));
    QCOMPARE(view.filterModel()->filterColumn(), 4);
    view.setHiddenColumns({7});
    QCOMPARE(view.getHiddenColumns(), QList<int>{7});
    QCOMPARE(combo->findText("Name"), -1);
    QCOMPARE(combo->count(), 11);
    QCOMPARE(view.filterModel()->filterColumn(), 0);

    // Columns hidden before stay hidden; the names follow the last call.
    view.setHiddenColumns({9, 2});
    QCOMPARE(view.getHiddenColumns(), (QList<int>{2, 7, 9}));
    QVERIFY(combo->findText("Name") >= 0);
    QCOMPARE(combo->findText("Ack Message"), -1);
}

void TstAlarmViews::changedRowsFollowTheNewFilterColumn_data()
{
    QTest::addColumn<QString>("when"); // the rows change
    QTest::newRow("after the text's pass") << "after";
    QTest::newRow("while the text's pass runs") << "during";
    QTest::newRow("then the list lays its rows out anew") << "layout";
}

// A new filter column takes effect for all rows at the next filter text, but a row the
// server changes meanwhile is judged by the new column at once, in or out, and keeps that
// verdict: also when it changes while the rows are still being judged by the text, and
// when the list lays its rows out anew afterwards.
void TstAlarmViews::changedRowsFollowTheNewFilterColumn()
{
    QFETCH(QString, when);
    AlarmHandler *hub = AlarmHandler::instance();
    const QList<AlarmLog> before = {alarmLog(100, AlarmTriggered),
                                    alarmLog(101, AlarmAcknowledged, 1700000000000, "ann", "seen"),
                                    alarmLog(102, AlarmIdle)};
    const auto receive = [&](const QList<AlarmLog> &list) {
        QSignalSpy applied(hub->modelManager(), &ActiveAlarmModelManager::activeAlarmListApplied);
        receiveActiveAlarms(m_comm, list);
        QTRY_VERIFY_WITH_TIMEOUT(!applied.isEmpty(), TestWait::Ms);
    };
    // Rows no text here matches, every other of which leaves at once in the end: too
    // scattered to go as blocks, they go as one new layout of the list.
    QList<AlarmLog> others;
    if (when == QLatin1String("layout")) {
        for (int i = 0; i < 200; ++i) {
            AlarmLog entry = alarmLog(102, AlarmIdle);
            entry.logId = 5000 + i;
            others << entry;
        }
        receive(before + others);
    }
    ActiveAlarmsWidget view;
    AlarmFilterModel *filter = view.filterModel();
    auto *combo = view.findChild<QComboBox *>("comboBox_filterType");
    combo->setCurrentIndex(combo->findText("Name"));
    {
        // Each turn of the event loop takes one step of sliced work: the pass that judges
        // the rows by the whole text waits in the event loop until the test lets it run.
        const OneStepPerTurn oneStep;
        QTest::keyClicks(view.findChild<QLineEdit *>("lineEdit_filter"), "pressure");
        if (when == QLatin1String("during")) {
            QVERIFY(filter->isFilterPassPending());
        } else {
            QTRY_VERIFY(!filter->isFilterPassPending());
            QCOMPARE(shownIds(view), (QStringList{"100", "101"}));
        }
        combo->setCurrentIndex(combo->findText("Acknowledger"));
        if (when != QLatin1String("during"))
            QCOMPARE(shownIds(view), (QStringList{"100", "101"})); // only the column changed
        // 100 is acknowledged by "bob": no longer a match by acknowledger. 102 is
        // acknowledged by "pressure desk": a match by acknowledger only. 101 does not change
        // and stays.
        const QList<AlarmLog> changed = {
            alarmLog(100, AlarmAcknowledged, 1700000000000, "bob", "done"),
            alarmLog(101, AlarmAcknowledged, 1700000000000, "ann", "seen"),
            alarmLog(102, AlarmAcknowledged, 1700000000000, "pressure desk", "on it")};
        receive(changed + others);
        if (when == QLatin1String("during"))
            QVERIFY(filter->isFilterPassPending()); // the rows changed in the middle of it
        if (when == QLatin1String("layout")) {
            QList<AlarmLog> staying = changed;
            for (int i = 0; i < others.size(); i += 2)
                staying << others.at(i);
            QSignalSpy layouts(hub->getActiveAlarmsModel(), &QAbstractItemModel::layoutChanged);
            receive(staying);
            QCOMPARE(layouts.count(), 1);
        }
    }
    QTRY_VERIFY(!filter->isFilterPassPending());
    QCOMPARE(shownIds(view), (QStringList{"101", "102"}));
    receive(before);
}

void TstAlarmViews::contextMenuFollowsRowState_data()
{
    QTest::addColumn<int>("alarmId");
    QTest::addColumn<bool>("ack");
    QTest::addColumn<bool>("modify");
    QTest::newRow("triggered") << 100 << true << false;
    QTest::newRow("acknowledged") << 101 << false << true;
    QTest::newRow("idle") << 102 << false << false;
}

void TstAlarmViews::contextMenuFollowsRowState()
{
    QFETCH(int, alarmId);
    QFETCH(bool, ack);
    QFETCH(bool, modify);
    ActiveAlarmsWidget view;
    view.resize(900, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.prepareContextMenu(rowPoint(view, alarmId)));
    QCOMPARE(view.currentAlarmId(), alarmId);
    QVERIFY(view.goStationAction()->isEnabled());
    QCOMPARE(view.ackAction()->isEnabled(), ack);
    QCOMPARE(view.modifAckAction()->isEnabled(), modify);

    // Below the last row: no menu, the current alarm stays.
    QVERIFY(!view.prepareContextMenu(QPoint(5, view.treeView()->viewport()->height() - 2)));
    QCOMPARE(view.currentAlarmId(), alarmId);

    QSignalSpy station(AlarmHandler::instance(), &AlarmHandler::alarmStationRequested);
    view.goStationAction()->trigger();
    QCOMPARE(station.count(), 1);
    QCOMPARE(station.first().first().toInt(), m_db->alarms.at(alarmId - 100).tagID);
}

void TstAlarmViews::acknowledgeFromMenu_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("acknowledge, cancelled") << false << false << true;
    QTest::newRow("acknowledge") << false << true << true;
    QTest::newRow("modify, cancelled") << true << false << true;
    QTest::newRow("modify") << true << true << true;
    // During a reconnect: refused with a message, nothing sent.
    QTest::newRow("acknowledge, not logged in") << false << true << false;
}

void TstAlarmViews::acknowledgeFromMenu()
{
    QFETCH(bool, modify);
    QFETCH(bool, accept);
    QFETCH(bool, loggedIn);
    m_comm->setConState(loggedIn ? E_CLINETSTATE_AUTH_ACCEPTED : E_CLINETSTATE_CONNECTION_PENDING);
    ActiveAlarmsWidget view;
    view.resize(900, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int alarmId = modify ? 101 : 100;
    QVERIFY(view.prepareContextMenu(rowPoint(view, alarmId)));
    m_acks.clear();

    QString title;
    QString refusal;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<AckAlarmDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        title = dialog->windowTitle();
        dialog->findChild<QLineEdit *>()->setText("pump restarted");
        auto *box = dialog->findChild<QDialogButtonBox *>();
        box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        QTimer::singleShot(0, this, [&] {
            if (auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                refusal = message->text();
                message->accept();
            }
        });
    });
    (modify ? view.modifAckAction() : view.ackAction())->trigger();
    fakeLoggedIn(m_comm);
    QCOMPARE(title, modify ? "Modify acknowledge message" : "Acknowledge the alarm");
    QCOMPARE(refusal.isEmpty(), loggedIn);
    QCOMPARE(m_acks.size(), accept && loggedIn ? 1 : 0);
    if (!loggedIn)
        return;
    if (accept) {
        msg::Message frame;
        frame.setBuffer(m_acks.first().constData(), m_acks.first().size());
        const user::AcknowledgeAlarmMessage sent(frame);
        QCOMPARE(sent.getAlarmID(), alarmId);
        QCOMPARE(QString::fromStdString(sent.getAckMessage()), QStringLiteral("pump restarted"));
    }
}

void TstAlarmViews::tooLongAckKeepsDialogOpen()
{
    ActiveAlarmsWidget view;
    view.resize(900, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.prepareContextMenu(rowPoint(view, 100)));
    m_acks.clear();

    // 20000 two-byte letters: within the line's length, beyond the wire's.
    const QString tooLong(20000, QChar(0x00FC));
    bool keptOpen = false;
    QString keptText;
    QString error;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<AckAlarmDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *line = dialog->findChild<QLineEdit *>();
        auto *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        line->setText(tooLong);
        ok->click();
        keptOpen = dialog->isVisible();
        keptText = line->text();
        error = dialog->errorText();
        line->setText(QStringLiteral("short"));
        QVERIFY(dialog->errorText().isEmpty());
        ok->click();
    });
    view.ackAction()->trigger();
    QVERIFY(keptOpen);
    QCOMPARE(keptText, tooLong);
    QVERIFY(!error.isEmpty());
    // Only the shortened message went out.
    QCOMPARE(m_acks.size(), 1);
    msg::Message frame;
    frame.setBuffer(m_acks.first().constData(), m_acks.first().size());
    QCOMPARE(QString::fromStdString(user::AcknowledgeAlarmMessage(frame).getAckMessage()),
             QStringLiteral("short"));
}

void TstAlarmViews::soundCheckBox()
{
    ProjectSettings::instance()->setAlarmSoundEnabled(true);
    ActiveAlarmsWidget first;
    ActiveAlarmsWidget second;
    auto *box = first.findChild<QCheckBox *>("checkBox_disableSound");
    QVERIFY(!box->isChecked());
    box->click();
    QVERIFY(!ProjectSettings::instance()->alarmSoundEnabled());
    QVERIFY(AlarmHandler::instance()->soundDisabled());
    QVERIFY(!second.findChild<QCheckBox *>("checkBox_disableSound")->isChecked());
    ActiveAlarmsWidget third;
    QVERIFY(third.findChild<QCheckBox *>("checkBox_disableSound")->isChecked());
    box->click();
    QVERIFY(ProjectSettings::instance()->alarmSoundEnabled());
    QVERIFY(!AlarmHandler::instance()->soundDisabled());
}

void TstAlarmViews::alarmPageBack()
{
    AlarmMonitor *page = AlarmMonitor::instance();
    QCOMPARE(AlarmMonitor::instance(), page);
    QVERIFY(page->aalarmsWidget());
    QSignalSpy back(page, &AlarmMonitor::navigateToBack);
    page->aalarmsWidget()->findChild<QPushButton *>("pushButton_back")->click();
    QCOMPARE(back.count(), 1);
}

// The list refits only the columns a change can widen or narrow; a change widens them at
// once, and once the changes settle the widths must be those a fit of every column gives.
void TstAlarmViews::columnFitMatchesAFullFit()
{
    ActiveAlarmsWidget view;
    view.resize(900, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    MTreeView *tree = view.treeView();
    SteadyHeader *steady = SteadyHeader::of(tree->header());
    steady->setSettleTime(0);
    auto widths = [tree] {
        QList<int> all;
        for (int column = 0; column < tree->header()->count(); ++column)
            all << tree->header()->sectionSize(column);
        return all;
    };
    const int stretched = tree->header()->logicalIndex(tree->header()->count() - 1);
    auto sendAndCompare = [&](const QList<AlarmLog> &list) {
        QSignalSpy applied(AlarmHandler::instance()->modelManager(),
                           &ActiveAlarmModelManager::activeAlarmListApplied);
        receiveActiveAlarms(m_comm, list);
        QTRY_VERIFY_WITH_TIMEOUT(!applied.isEmpty(), TestWait::Ms); // a small list is in as it is received
        // Widened by the time the list is in, without a further turn of the event loop.
        const QList<int> grown = widths();
        QTRY_VERIFY(!steady->isBursting());
        const QList<int> fitted = widths();
        fitToContents(tree);
        QCOMPARE(fitted, widths());
        for (int column = 0; column < fitted.size(); ++column) {
            if (column != stretched)
                QVERIFY2(grown.at(column) >= fitted.at(column), qPrintable(QString::number(column)));
        }
    };
    const QList<AlarmLog> original{alarmLog(100, AlarmTriggered),
                                   alarmLog(101, AlarmAcknowledged, 1700000000000, "ann", "seen"),
                                   alarmLog(102, AlarmIdle)};
    // A longer acknowledger in a row in sight widens its column, a shorter one narrows it.
    QList<AlarmLog> changed = original;
    changed[1] = alarmLog(101, AlarmAcknowledged, 1700000000000, "a rather long operator name", "seen");
    sendAndCompare(changed);
    if (QTest::currentTestFailed())
        return;
    changed[1] = original[1];
    sendAndCompare(changed);
    if (QTest::currentTestFailed())
        return;
    // A column narrowed by hand is fitted again at the next change, wherever that is.
    tree->header()->resizeSection(5, 10);
    changed[1] = alarmLog(101, AlarmAcknowledged, 1700000000000, "ann", "a new message");
    sendAndCompare(changed);
    if (QTest::currentTestFailed())
        return;
    // An acknowledgement moves its row among the rows in sight (the list is sorted by state)
    // and widens the acknowledger's column; the row moving back narrows it.
    changed = original;
    changed[0] = alarmLog(100, AlarmAcknowledged, 1700000000000, "a rather long operator name", "seen");
    sendAndCompare(changed);
    if (QTest::currentTestFailed())
        return;
    sendAndCompare(original);
    if (QTest::currentTestFailed())
        return;
    // A row from out of sight moves to the top of a list longer than the view, its wide
    // acknowledger unchanged: the rows in sight are no longer the same.
    QList<AlarmLog> longList;
    for (int i = 0; i < 60; ++i) {
        longList << alarmLog(100, AlarmIdle, 1700000000000 + i, i == 59 ? "a rather long operator name" : "");
        longList.last().logId = 5000 + i; // an alarm raised again is a log of its own
    }
    sendAndCompare(longList);
    if (QTest::currentTestFailed())
        return;
    tree->scrollToTop();
    longList.last().state = AlarmTriggered;
    sendAndCompare(longList);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(tree->model()->index(0, AAC_Acknowledger).data().toString(),
             QString("a rather long operator name"));
    // A larger font widens every column at the next change, not only the changed one, with
    // the same rows in sight.
    sendAndCompare(original);
    if (QTest::currentTestFailed())
        return;
    QFont larger = view.font();
    larger.setPointSize(larger.pointSize() * 2);
    view.setFont(larger);
    changed = original;
    changed[1].acknowledger = "bob";
    sendAndCompare(changed);
    if (QTest::currentTestFailed())
        return;
    view.setFont(QFont());
    // Back to the list the other cases expect: the longer texts go, the columns narrow.
    sendAndCompare(original);
}

// The export holds the rows that pass the view's filter and leaves out its hidden columns.
void TstAlarmViews::exportWritesShownRows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("alarms.xml");
    ActiveAlarmsWidget view;
    auto *combo = view.findChild<QComboBox *>("comboBox_filterType");
    combo->setCurrentIndex(combo->findText("Name"));
    QTest::keyClicks(view.findChild<QLineEdit *>("lineEdit_filter"), "PRESSURE");
    // The columns shown change meanwhile: the new text is judged by the column it was typed for.
    view.setHiddenColumns({2});
    QTimer::singleShot(0, this, [&path] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept(); // public in the base
        }
    });
    auto *button = view.findChild<QToolButton *>("toolButton_export_filter_period_xml");
    QVERIFY(button->isEnabled());
    button->click();
    // Without an implementation handed in, nothing is written (and nothing crashes).
    ModelExporter *registered = ModelExporter::instance();
    ModelExporter::setInstance(nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    QVERIFY(!ModelExporter::exportModelTo(ModelExporter::Xml,
                                          view.findChild<QTreeView *>("treeView_alarmBanner")->model(),
                                          dir.filePath("none.xml")));
    ModelExporter::setInstance(registered);
    QVERIFY(!QFile::exists(dir.filePath("none.xml")));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QVERIFY(doc.setContent(&file));
    QStringList ids;
    for (QDomElement row = doc.documentElement().firstChildElement("Row"); !row.isNull();
         row = row.nextSiblingElement("Row")) {
        ids << row.attribute("c3.Id");
        QVERIFY(row.hasAttribute("c1.Acknowledger"));
        QVERIFY(!row.hasAttribute("c2.AckMessage"));
    }
    ids.sort();
    QCOMPARE(ids, (QStringList{"100", "101"}));
}

// Other programs read the XML exports: its names are the same in every interface
// language. The header texts of the other layouts are the translated ones.
void TstAlarmViews::exportedNamesStayInEveryLanguage()
{
    // Any language: every text of the program comes out changed.
    class EveryText : public QTranslator
    {
    public:
        bool isEmpty() const override { return false; }
        QString translate(const char *, const char *source, const char *, int) const override
        {
            return QStringLiteral("tr") + QString::fromUtf8(source);
        }
    } language;
    QCoreApplication::installTranslator(&language);
    // The table as the client makes it in that language.
    ActiveAlarmTable *table = AlarmHandler::instance()->getActiveAlarmsModel();
    table->setHorizontalHeaderLabels(ActiveAlarmModelManager::headerLabels());
    QCOMPARE(table->headerData(AAC_Id, Qt::Horizontal).toString(), QStringLiteral("trId"));

    QTemporaryDir dir;
    ActiveAlarmsWidget view;
    const auto exportTo = [&](const char *button, const QString &path) {
        QTimer::singleShot(0, this, [&path] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                dialog->selectFile(path);
                static_cast<QDialog *>(dialog)->accept(); // public in the base
            }
        });
        view.findChild<QToolButton *>(button)->click();
    };
    exportTo("toolButton_export_filter_period_xml", dir.filePath("alarms.xml"));
    exportTo("toolButton_export_filter_period_csv", dir.filePath("alarms.csv"));
    QCoreApplication::removeTranslator(&language);
    table->setHorizontalHeaderLabels(ActiveAlarmModelManager::headerLabels());

    QFile xml(dir.filePath("alarms.xml"));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QVERIFY(doc.setContent(&xml));
    const QDomElement row = doc.documentElement().firstChildElement("Row");
    QVERIFY(!row.isNull());
    QStringList names;
    const QDomNamedNodeMap attributes = row.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).nodeName();
    names.sort();
    QCOMPARE(names, (QStringList{"c0.State", "c1.Acknowledger", "c10.TagName", "c11.EventTime",
                                 "c2.AckMessage", "c3.Id", "c4.Station", "c5.Channel", "c6.Class", "c7.Name",
                                 "c8.Description", "c9.DataValue"}));
    QFile csv(dir.filePath("alarms.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QVERIFY2(csv.readLine().startsWith("trState"), "the CSV header is the one the view shows");
}

// A filter takes rows away and brings them back while the server's list stays as it
// is: the columns fit the rows shown then, not at the server's next change.
void TstAlarmViews::columnsFitTheFilteredRows()
{
    ActiveAlarmsWidget view;
    view.resize(900, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    MTreeView *tree = view.treeView();
    auto widths = [tree] {
        QList<int> all;
        for (int column = 0; column < tree->header()->count(); ++column) {
            if (column != AAC_AckMessage) // keeps the width it is given
                all << tree->header()->sectionSize(column);
        }
        return all;
    };
    SteadyHeader *steady = SteadyHeader::of(tree->header());
    steady->setSettleTime(0);
    auto *filter = view.findChild<QLineEdit *>("lineEdit_filter");
    for (const QString &text : {QStringLiteral("no such alarm"), QString()}) {
        filter->setText(text);
        QTest::qWait(20);
        QTRY_VERIFY(!steady->isBursting());
        const QList<int> shown = widths();
        fitToContents(tree);
        QCOMPARE(shown, widths());
    }
}

// Under a server whose list changes at every push, the columns only widen while the
// changes keep coming, so the sections right of a column do not jump back and forth; once
// the changes settle the columns fit their contents again.
void TstAlarmViews::columnsOnlyWidenWhileChangesComeIn()
{
    ActiveAlarmsWidget *view = shownAlarmPage();
    QVERIFY(view);
    QHeaderView *header = view->treeView()->header();
    SteadyHeader *steady = SteadyHeader::of(header);
    steady->setSettleTime(3600 * 1000); // the burst lasts as long as the pushes below
    // The last section stretches over the space the others leave.
    const int stretched = header->logicalIndex(header->count() - 1);
    QList<QPair<int, int>> before = sectionPlaces(header);
    for (int push = 0; push < 6; ++push) {
        receiveAndApply(push % 2 ? quietList() : loudList());
        const QList<QPair<int, int>> now = sectionPlaces(header);
        for (int column = 0; column < header->count(); ++column) {
            if (column != stretched)
                QVERIFY2(now.at(column).second >= before.at(column).second,
                         qPrintable(QStringLiteral("push %1: column %2 narrowed from %3 to %4")
                                        .arg(push)
                                        .arg(column)
                                        .arg(before.at(column).second)
                                        .arg(now.at(column).second)));
        }
        before = now;
    }
    const int widened = header->sectionSize(AAC_Acknowledger);
    // The changes settle: every column fits its contents again, as the view's own fit has it.
    steady->setSettleTime(0);
    QTRY_VERIFY(!steady->isBursting());
    const QList<QPair<int, int>> settled = sectionPlaces(header);
    fitToContents(view->treeView());
    QCOMPARE(settled, sectionPlaces(header));
    QVERIFY(header->sectionSize(AAC_Acknowledger) < widened);
    steady->setSettleTime(SteadyHeader::DefaultSettleMs);
}

// The running list fits its columns through the tree view's fit, and the view's fit is
// the list's own steady one: asked of the view while changes come in, it narrows nothing.
void TstAlarmViews::listFitsThroughTheViewsFit()
{
    ActiveAlarmsWidget *view = shownAlarmPage();
    QVERIFY(view);
    MTreeView *tree = view->treeView();
    QHeaderView *header = tree->header();
    SteadyHeader *steady = SteadyHeader::of(header);
    const std::function<void(int)> own = tree->columnFitter();
    QVERIFY2(own, "the list leaves the view with its plain fit");
    QList<int> fitted;
    tree->setColumnFitter([&fitted, &own](int column) {
        fitted << column;
        own(column);
    });
    const auto restore = qScopeGuard([&] {
        tree->setColumnFitter(own);
        steady->setSettleTime(SteadyHeader::DefaultSettleMs);
    });
    steady->setSettleTime(3600 * 1000); // the burst lasts as long as the pushes below
    receiveAndApply(loudList());
    QTRY_VERIFY(!fitted.isEmpty());
    QVERIFY(!fitted.contains(AAC_AckMessage));
    const int widened = header->sectionSize(AAC_Acknowledger);
    receiveAndApply(quietList());
    tree->arrangeColumnWidths();
    QVERIFY(header->sectionSize(AAC_Acknowledger) >= widened);
}

// A burst follows the recent pace of the changes: after one slow spell, a quick change
// ends the burst as soon as it is quiet for as long again, and the columns narrow.
void TstAlarmViews::aBurstFollowsTheRecentPace()
{
    ActiveAlarmsWidget *view = shownAlarmPage();
    QVERIFY(view);
    QHeaderView *header = view->treeView()->header();
    SteadyHeader *steady = settledGuard(header);
    QVERIFY(steady);
    receiveAndApply(loudList());
    QTest::qWait(3000); // a slow spell
    receiveAndApply(loudList());
    const int widened = header->sectionSize(AAC_Acknowledger);
    receiveAndApply(quietList()); // right after: the pace is quick again
    QTRY_VERIFY_WITH_TIMEOUT(header->sectionSize(AAC_Acknowledger) < widened, 2000);
    steady->setSettleTime(SteadyHeader::DefaultSettleMs);
}

void TstAlarmViews::noSectionMovesWhileTheHeaderIsHeld_data()
{
    QTest::addColumn<bool>("drag");
    QTest::newRow("pointer over the header") << false;
    QTest::newRow("drag from the header") << true;
}

// A fit never moves a section under the operator's pointer: while the pointer is over the
// header, or a drag begun on it is under way, the sections stay where they are; the fit held
// back comes as soon as the header is let go.
void TstAlarmViews::noSectionMovesWhileTheHeaderIsHeld()
{
    QFETCH(bool, drag);
    ActiveAlarmsWidget *view = shownAlarmPage();
    QVERIFY(view);
    QHeaderView *header = view->treeView()->header();
    SteadyHeader *steady = settledGuard(header);
    QVERIFY(steady);
    QWidget *page = view->window();
    QWindow *window = page->windowHandle();
    QWidget *rows = view->treeView()->viewport();
    const QPoint away = rows->mapTo(page, rows->rect().center());
    // On the handle between two sections (a drag there resizes the first by hand), or on
    // the middle of a section.
    const int x = drag ? header->sectionViewportPosition(AAC_State) + header->sectionSize(AAC_State) - 1
                       : header->sectionViewportPosition(AAC_State) + header->sectionSize(AAC_State) / 2;
    const QPoint onHeader = header->viewport()->mapTo(page, QPoint(x, header->height() / 2));
    // Straight down from the handle: the hand resize keeps its width.
    const QPoint below(onHeader.x(), away.y());
    QTest::mouseMove(window, away);
    QTest::mouseMove(window, onHeader);
    if (drag) {
        QTest::mousePress(window, Qt::LeftButton, {}, onHeader);
        QTest::mouseMove(window, below);
    }
    QVERIFY(steady->isHeld());

    const QList<QPair<int, int>> before = sectionPlaces(header);
    receiveAndApply(loudList());
    QTest::qWait(20);
    QCOMPARE(sectionPlaces(header), before);

    if (drag)
        QTest::mouseRelease(window, Qt::LeftButton, {}, below);
    else
        QTest::mouseMove(window, away);
    QVERIFY(!steady->isHeld());
    QTRY_VERIFY(header->sectionSize(AAC_Acknowledger) > before.at(AAC_Acknowledger).second);

    receiveAndApply(quietList());
    steady->setSettleTime(SteadyHeader::DefaultSettleMs);
}

// A right-click on the header opens the column chooser, which takes the button's release,
// as does a dialog opened on a press: once it is gone and the pointer away, the header is
// free and a list pushed then widens the columns.
void TstAlarmViews::aMenuOrDialogLeavesTheHeaderFree_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::newRow("column menu") << false;
    QTest::newRow("dialog opened on a press") << true;
}

void TstAlarmViews::aMenuOrDialogLeavesTheHeaderFree()
{
    QFETCH(bool, dialog);
    ActiveAlarmsWidget *view = shownAlarmPage();
    QVERIFY(view);
    QHeaderView *header = view->treeView()->header();
    SteadyHeader *steady = settledGuard(header);
    QVERIFY(steady);
    QWidget *page = view->window();
    QWindow *window = page->windowHandle();
    QWidget *rows = view->treeView()->viewport();
    const QPoint away = rows->mapTo(page, rows->rect().center());
    const int x = header->sectionViewportPosition(AAC_State) + header->sectionSize(AAC_State) / 2;
    const QPoint onHeader = header->viewport()->mapTo(page, QPoint(x, header->height() / 2));
    QTest::mouseMove(window, away);
    QTest::mouseMove(window, onHeader);
    if (dialog) {
        QTest::mousePress(window, Qt::LeftButton, {}, onHeader);
        QDialog modal(page);
        modal.setModal(true);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        QTest::mouseRelease(window, Qt::LeftButton, {}, onHeader); // the dialog blocks it
        modal.close();
    } else {
        QTest::mousePress(window, Qt::RightButton, {}, onHeader);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        QTest::mouseRelease(window, Qt::RightButton, {}, onHeader); // the menu takes it
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    QTest::mouseMove(window, away);
    QVERIFY(!steady->isHeld());

    const int before = header->sectionSize(AAC_Acknowledger);
    receiveAndApply(loudList());
    QTRY_VERIFY(header->sectionSize(AAC_Acknowledger) > before);

    receiveAndApply(quietList());
    steady->setSettleTime(SteadyHeader::DefaultSettleMs);
}

// A list closed with the pointer on its header and a fit held back: the header, let go as
// the widgets go, asks for no fit of a list already gone.
void TstAlarmViews::aListGoesWithAFitHeldBack()
{
    auto *view = new ActiveAlarmsWidget;
    view->resize(900, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QHeaderView *header = view->treeView()->header();
    SteadyHeader *steady = settledGuard(header);
    QVERIFY(steady);
    const int x = header->sectionViewportPosition(AAC_State) + header->sectionSize(AAC_State) / 2;
    QWidget *rows = view->treeView()->viewport();
    QTest::mouseMove(view->windowHandle(), rows->mapTo(view, rows->rect().center()));
    QTest::mouseMove(view->windowHandle(), header->viewport()->mapTo(view, QPoint(x, header->height() / 2)));
    QVERIFY(steady->isHeld());
    receiveAndApply(loudList());
    delete view; // the sanitizer build tells of any use of the form after it
    receiveAndApply(quietList());
}

void TstAlarmViews::aCalmReachesTheListsAtOnce_data()
{
    QTest::addColumn<bool>("interleaved"); // the flood's rows lie among the staying ones
    QTest::newRow("flood below the staying rows") << false;
    QTest::newRow("flood among the staying rows") << true;
}

// The end of a flood reaches both lists with the one list that ends it, in a bounded number
// of notices whatever the flood's size, and the operator's current row, which stays, stays
// current and in sight.
void TstAlarmViews::aCalmReachesTheListsAtOnce()
{
    QFETCH(bool, interleaved);
    constexpr int Flood = 3000;
    constexpr int MaxNotices = 16;
    QList<AlarmLog> all = quietList();
    QList<AlarmLog> staying = quietList();
    for (int i = 0; i < Flood; ++i) {
        AlarmLog entry = alarmLog(100 + i % 3, i % 3,
                                  // Sorted by event time, the flood's rows lie scattered.
                                  1700000000000 + qint64((i * 7919) % Flood) * 1000);
        entry.logId = 100000 + i;
        all.append(entry);
        // As many stay either way, enough to fill more than the lists' height.
        if (interleaved ? i % 20 == 0 : i < Flood / 20)
            staying.append(entry);
    }
    const int held = staying.at(staying.size() / 2).logId;
    receiveAndApply(quietList()); // the lists start from the quiet plant

    ActiveAlarmsWidget *page = shownAlarmPage();
    QVERIFY(page);
    ActiveAlarmsWidget split;
    split.resize(900, 400);
    split.show();
    QVERIFY(QTest::qWaitForWindowExposed(&split));
    const QList<ActiveAlarmsWidget *> lists{page, &split};
    for (ActiveAlarmsWidget *list : lists)
        list->treeView()->sortByColumn(AAC_EventTime, Qt::AscendingOrder);
    receiveAndApply(all);
    for (ActiveAlarmsWidget *list : lists) {
        QCOMPARE(list->treeView()->model()->rowCount(), all.size());
        const QModelIndex row = shownRowOfLog(*list, held);
        list->treeView()->setCurrentIndex(row);
        list->treeView()->scrollTo(row);
    }
    QCoreApplication::processEvents();

    ActiveAlarmTable *table = AlarmHandler::instance()->getActiveAlarmsModel();
    QList<QAbstractItemModel *> models{table};
    for (ActiveAlarmsWidget *list : lists)
        models << list->treeView()->model();
    QVector<int> notices(models.size());
    QList<QMetaObject::Connection> watches;
    for (int i = 0; i < models.size(); ++i) {
        auto count = [&notices, i] {
            ++notices[i];
        };
        watches << connect(models.at(i), &QAbstractItemModel::rowsRemoved, this, count)
                << connect(models.at(i), &QAbstractItemModel::layoutChanged, this, count)
                << connect(models.at(i), &QAbstractItemModel::modelReset, this, count);
    }
    receiveAndApply(staying);
    for (const QMetaObject::Connection &watch : qAsConst(watches))
        disconnect(watch);

    for (int i = 0; i < models.size(); ++i)
        QVERIFY2(notices.at(i) <= MaxNotices,
                 qPrintable(QStringLiteral("%1 notices to model %2").arg(notices.at(i)).arg(i)));
    QCOMPARE(table->rowCount(), staying.size());
    QSet<int> stayingLogs;
    for (const AlarmLog &entry : qAsConst(staying))
        stayingLogs.insert(entry.logId);
    for (ActiveAlarmsWidget *list : lists) {
        MTreeView *view = list->treeView();
        QCOMPARE(view->model()->rowCount(), staying.size());
        // Each staying alarm shown once, and no other.
        const auto *sorter = qobject_cast<const QAbstractProxyModel *>(view->model());
        const auto *filter = qobject_cast<const QAbstractProxyModel *>(sorter->sourceModel());
        QSet<int> shownLogs;
        for (int row = 0; row < sorter->rowCount(); ++row) {
            const QModelIndex cell = filter->mapToSource(sorter->mapToSource(sorter->index(row, 0)));
            shownLogs.insert(table->alarmAt(cell.row()).logId);
        }
        QCOMPARE(shownLogs, stayingLogs);
        const QModelIndex row = shownRowOfLog(*list, held);
        QCOMPARE(view->currentIndex().row(), row.row());
        QVERIFY(view->selectionModel()->isRowSelected(row.row(), QModelIndex()));
        QCoreApplication::processEvents();
        QVERIFY(view->viewport()->rect().intersects(view->visualRect(row)));
    }
    receiveAndApply(quietList());
}

// Rows that leave above the current row keep it where it is in sight; but when the current
// row moves in the sort itself, the view stays where it is and does not follow it.
void TstAlarmViews::theViewStaysWhileTheCurrentRowMovesInTheSort()
{
    QList<AlarmLog> list;
    for (int i = 0; i < 180; ++i) {
        AlarmLog entry = i < 60 ? alarmLog(102, AlarmIdle) : alarmLog(100, AlarmTriggered);
        entry.logId = 200000 + i;
        list.append(entry);
    }
    receiveAndApply(list);
    ActiveAlarmsWidget *page = shownAlarmPage();
    QVERIFY(page);
    MTreeView *view = page->treeView();
    view->sortByColumn(AAC_State, Qt::AscendingOrder);
    const int held = list.at(120).logId;
    const QModelIndex row = shownRowOfLog(*page, held);
    QVERIFY(row.row() >= 60);
    view->setCurrentIndex(row);
    view->scrollTo(row, QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    const int scrolled = view->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    // The current alarm is acknowledged (to the top of the sort), the last one leaves.
    list[120].state = AlarmAcknowledged;
    list.removeLast();
    receiveAndApply(list);
    QCoreApplication::processEvents();
    QCOMPARE(view->currentIndex().row(), shownRowOfLog(*page, held).row());
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(view->verticalScrollBar()->value(), scrolled);
    receiveAndApply(quietList());
}

// When the current row leaves among many scattered rows (one new layout of the lists), the
// row after it that stays becomes current, as when it leaves on its own.
void TstAlarmViews::aLeavingCurrentRowPassesToItsNeighbour()
{
    QList<AlarmLog> list;
    for (int i = 0; i < 180; ++i) {
        AlarmLog entry = alarmLog(100 + i % 3, AlarmTriggered, 1700000000000 + i * 1000);
        entry.logId = 300000 + i;
        list.append(entry);
    }
    receiveAndApply(list);
    ActiveAlarmsWidget *page = shownAlarmPage();
    QVERIFY(page);
    MTreeView *view = page->treeView();
    view->sortByColumn(AAC_EventTime, Qt::AscendingOrder);
    const int held = list.at(90).logId;
    const QModelIndex row = shownRowOfLog(*page, held);
    view->setCurrentIndex(row);
    QCoreApplication::processEvents();
    const ActiveAlarmTable *table = AlarmHandler::instance()->getActiveAlarmsModel();
    const auto logAt = [&](int shownRow) {
        const auto *sorter = qobject_cast<const QAbstractProxyModel *>(view->model());
        const auto *filter = qobject_cast<const QAbstractProxyModel *>(sorter->sourceModel());
        return table->alarmAt(filter->mapToSource(sorter->mapToSource(sorter->index(shownRow, 0))).row())
            .logId;
    };
    // Every third row leaves, the current one and the two after it among them.
    QSet<int> leaving{held, logAt(row.row() + 1), logAt(row.row() + 2)};
    for (int i = 0; i < list.size(); i += 3)
        leaving.insert(list.at(i).logId);
    int expected = -1;
    for (int shown = row.row() + 1; expected < 0 && shown < view->model()->rowCount(); ++shown) {
        if (!leaving.contains(logAt(shown)))
            expected = logAt(shown);
    }
    QVERIFY(expected >= 0);
    QList<AlarmLog> staying;
    for (const AlarmLog &entry : qAsConst(list)) {
        if (!leaving.contains(entry.logId))
            staying.append(entry);
    }
    QSignalSpy layouts(table, &QAbstractItemModel::layoutChanged);
    receiveAndApply(staying);
    QCOMPARE(layouts.count(), 1);
    QVERIFY(view->currentIndex().isValid());
    QCOMPARE(logAt(view->currentIndex().row()), expected);
    receiveAndApply(quietList());
}

// A flood's list goes into the table in steps, but every notice of new rows makes each list
// lay out all its rows again: the rows the lists lay out over the whole flood stay a few
// times the flood's, whatever the number of steps it takes.
void TstAlarmViews::aFloodFillsTheListsInFewPasses()
{
    constexpr int Flood = 6000;
    constexpr int PassesOverTheRows = 6;
    receiveAndApply(quietList());
    ActiveAlarmsWidget *page = shownAlarmPage();
    QVERIFY(page);
    ActiveAlarmsWidget split;
    split.resize(900, 400);
    split.show();
    QVERIFY(QTest::qWaitForWindowExposed(&split));
    const QList<ActiveAlarmsWidget *> lists{page, &split};
    page->treeView()->sortByColumn(AAC_EventTime, Qt::AscendingOrder);
    split.treeView()->sortByColumn(AAC_State, Qt::DescendingOrder);

    QList<AlarmLog> flood = quietList();
    for (int i = 0; i < Flood; ++i) {
        AlarmLog entry = alarmLog(100 + i % 3, i % 3, 1700000000000 + qint64((i * 7919) % Flood) * 1000);
        entry.logId = 100000 + i;
        flood.append(entry);
    }
    // Steps as long as a step may be, whatever this machine's speed.
    ActiveAlarmModelManager *manager = AlarmHandler::instance()->modelManager();
    manager->setStepClock([] { return 0.0; });
    // A tree view lays out all its rows once in the pass of the event loop after the
    // notices that came in a pass, as many as they were.
    QVector<qint64> rowsLaidOut(lists.size());
    QVector<bool> layoutDue(lists.size());
    QObject passes;
    QList<QMetaObject::Connection> watches;
    for (int i = 0; i < lists.size(); ++i) {
        const QAbstractItemModel *model = lists.at(i)->treeView()->model();
        auto count = [&rowsLaidOut, &layoutDue, &passes, i, model] {
            if (std::exchange(layoutDue[i], true))
                return;
            QMetaObject::invokeMethod(
                &passes,
                [&rowsLaidOut, &layoutDue, i, model] {
                    layoutDue[i] = false;
                    rowsLaidOut[i] += model->rowCount();
                },
                Qt::QueuedConnection);
        };
        watches << connect(model, &QAbstractItemModel::rowsInserted, this, count)
                << connect(model, &QAbstractItemModel::layoutChanged, this, count)
                << connect(model, &QAbstractItemModel::modelReset, this, count);
    }
    receiveAndApply(flood);
    QCoreApplication::processEvents();
    for (const QMetaObject::Connection &watch : qAsConst(watches))
        disconnect(watch);
    manager->setStepClock(&vorn::core::WorkSlicer::threadCpuMs);

    for (int i = 0; i < lists.size(); ++i) {
        QVERIFY2(rowsLaidOut.at(i) <= qint64(PassesOverTheRows) * flood.size(),
                 qPrintable(QStringLiteral("list %1 laid out %2 rows").arg(i).arg(rowsLaidOut.at(i))));
        const QAbstractItemModel *model = lists.at(i)->treeView()->model();
        QCOMPARE(model->rowCount(), flood.size());
        // In the order of the texts, as the lists sort.
        const int column = i == 0 ? AAC_EventTime : AAC_State;
        for (int row = 1; row < model->rowCount(); ++row) {
            const QString above = model->index(row - 1, column).data().toString();
            const QString here = model->index(row, column).data().toString();
            QVERIFY2(i == 0 ? above <= here : above >= here,
                     qPrintable(QStringLiteral("list %1, row %2").arg(i).arg(row)));
        }
    }
    receiveAndApply(quietList());
}

void TstAlarmViews::filterModelColumns_data()
{
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("filterColumn");
    QTest::addColumn<QList<int>>("columns"); // source columns shown
    QTest::newRow("narrow, no filter column") << 0 << -1 << QList<int>{0, 1};
    QTest::newRow("narrow, filter column 5") << 0 << 5 << QList<int>{0, 1, 5};
    QTest::newRow("all") << 1 << 5 << QList<int>{0, 1, 2, 3, 4, 5, 6};
}

void TstAlarmViews::filterModelColumns()
{
    QFETCH(int, visible);
    QFETCH(int, filterColumn);
    QFETCH(QList<int>, columns);
    QStandardItemModel source(2, 7);
    AlarmFilterModel filter(nullptr, visible);
    filter.setSourceModel(&source);
    filter.setFilterColumn(filterColumn);
    filter.setFilterRegExp(QString()); // a new column takes effect at the next filter text
    QList<int> shown;
    for (int column = 0; column < filter.columnCount(); ++column)
        shown << filter.mapToSource(filter.index(0, column)).column();
    QCOMPARE(shown, columns);
}

void TstAlarmViews::filterModelKeepsParentsOfMatches()
{
    // The alarm-class tree of the tag database: classes with their alarms.
    AlarmFilterModel filter(nullptr, AlarmFilterModel::FirstTwoAndFilterColumn);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    filter.setSourceModel(m_db->model.getAlarmClassModel());
    filter.setFilterColumn(1);
    filter.setFilterRegExp(QStringLiteral("tank"));
    QStringList seen;
    for (int row = 0; row < filter.rowCount(); ++row) {
        const QModelIndex parent = filter.index(row, 0);
        for (int child = 0; child < filter.rowCount(parent); ++child)
            seen << parent.data().toString() + "/" + filter.index(child, 1, parent).data().toString();
    }
    QCOMPARE(seen, QStringList{"Safety/TankFull"});

    // Changing only the column leaves the rows as they were.
    filter.setFilterColumn(3);
    QCOMPARE(filter.rowCount(), 1);
    filter.setFilterRegExp(QStringLiteral("process"));
    filter.finishFilterPass();
    QCOMPARE(filter.rowCount(), 1);
    QCOMPARE(filter.rowCount(filter.index(0, 0)), 2);
}

// In a tree, an alarm changed after a new column alone is judged by that column, and its
// class stays or goes with it when the tree is laid out anew.
void TstAlarmViews::changedChildrenFollowTheNewFilterColumn()
{
    QStandardItemModel tree;
    const auto addClass = [&tree](const QString &name, const QStringList &alarms) {
        auto *item = new QStandardItem(name);
        for (const QString &alarm : alarms)
            item->appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(alarm),
                             new QStandardItem(QString())});
        tree.appendRow({item, new QStandardItem(QString()), new QStandardItem(QString())});
    };
    addClass(QStringLiteral("Safety"), {QStringLiteral("TankFull")});
    addClass(QStringLiteral("Process"), {QStringLiteral("HighPressure"), QStringLiteral("LowPressure")});
    AlarmFilterModel filter(nullptr, AlarmFilterModel::AllColumns);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    filter.setSourceModel(&tree);
    filter.setFilterColumn(1);
    filter.setFilterRegExp(QStringLiteral("tank"));
    filter.finishFilterPass();
    const auto shown = [&filter] {
        QStringList seen;
        for (int row = 0; row < filter.rowCount(); ++row) {
            const QModelIndex parent = filter.index(row, 0);
            for (int child = 0; child < filter.rowCount(parent); ++child)
                seen << parent.data().toString() + "/" + filter.index(child, 1, parent).data().toString();
        }
        seen.sort();
        return seen;
    };
    QCOMPARE(shown(), QStringList{"Safety/TankFull"});

    filter.setFilterColumn(2);
    tree.item(0)->child(0, 2)->setText(QStringLiteral("emptied"));   // no longer a match by column 2
    tree.item(1)->child(1, 2)->setText(QStringLiteral("tank farm")); // a match by column 2 only
    tree.sort(0); // a new layout: the classes change places and are judged again
    QCOMPARE(shown(), QStringList{"Process/LowPressure"});

    // An alarm that changes back and forth is judged by its latest change each time.
    QStandardItem *process = tree.findItems(QStringLiteral("Process")).value(0);
    QVERIFY(process);
    for (const QString &text : {QString(), QStringLiteral("tank farm"), QString()}) {
        process->child(1, 2)->setText(text);
        tree.sort(0, Qt::DescendingOrder);
        tree.sort(0);
        QCOMPARE(shown(), text.isEmpty() ? QStringList() : QStringList{"Process/LowPressure"});
    }
}

void TstAlarmViews::renderingProxy_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QString>("timeText");
    const qint64 t = 1700000000000;
    const QString shown = QDateTime::fromMSecsSinceEpoch(t).toString("dd.MM.yyyy hh:mm:ss");
    QTest::newRow("idle") << 0 << t << "[IDL] ALARM IDLE" << QColor("#ccff99") << QColor(Qt::black) << shown;
    QTest::newRow("triggered") << 1 << t << "[TRG] ALARM TRIGGERED" << QColor("#c0392b") << QColor(Qt::white)
                               << shown;
    QTest::newRow("acknowledged") << 2 << qint64(-1) << "[ACK] ALARM ACKNOWLEDGED" << QColor(Qt::yellow)
                                  << QColor(Qt::black) << "-1";
    QTest::newRow("unknown") << 5 << t << "ALARM TRIGGERED" << QColor() << QColor(Qt::black) << shown;
}

void TstAlarmViews::renderingProxy()
{
    QFETCH(int, state);
    QFETCH(qint64, time);
    QFETCH(QString, stateText);
    QFETCH(QColor, background);
    QFETCH(QColor, foreground);
    QFETCH(QString, timeText);
    QStandardItemModel raw(1, 12);
    raw.setData(raw.index(0, 0), state);
    raw.setData(raw.index(0, 0), "raw tip", Qt::ToolTipRole);
    raw.setData(raw.index(0, 7), "TankFull");
    raw.setData(raw.index(0, 11), time);
    raw.setData(raw.index(0, 11), "raw tip", Qt::ToolTipRole);
    ActiveAlarmsFilterModel proxy;
    proxy.setModels(&m_db->model, &raw);
    QCOMPARE(proxy.headerData(0, Qt::Horizontal).toString(), QStringLiteral("State"));
    QCOMPARE(proxy.index(0, 0).data().toString(), stateText);
    QCOMPARE(proxy.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), background);
    QCOMPARE(proxy.index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), foreground);
    QVERIFY(!proxy.index(0, 0).data(Qt::ToolTipRole).isValid());
    QCOMPARE(proxy.index(0, 11).data().toString(), timeText);
    QVERIFY(!proxy.index(0, 11).data(Qt::ToolTipRole).isValid());
    QCOMPARE(proxy.index(0, 7).data().toString(), QStringLiteral("TankFull"));
}

QTEST_MAIN(TstAlarmViews)
#include "tst_alarmviews.moc"
