#include "alarms/activealarmmodelmanager.h"
#include "alarms/activealarmmodelrunner.h"
#include "alarms/alarmfiltermodel.h"
#include "alarmtestdb.h"

#include "core/projectsettings.h"

#include "alarms/activealarmtable.h"
#include "support/onestepperturn.h"
#include <QAbstractItemModelTester>
#include <QDateTime>

#include <QtTest>

Q_DECLARE_METATYPE(QList<AlarmLog>)

// The comparison of successive active-alarm lists and the live table it keeps.
class TstAlarmModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void comparison_data();
    void comparison();
    void tableFollowsSuccessiveLists();
    void stateTextsAndColours_data();
    void stateTextsAndColours();
    void eventTimeText_data();
    void eventTimeText();
    void missingDefinitionGetsNoRow();
    void tagLookups();
    void tagStaysAlarmedWhileItsAlarmIsLoggedAgain();
    void duplicateAlarmIds();
    void floodAppliesOnlyTheNewest();
    void equalListLeavesTheGuiThreadAlone();
    void equalListWhileOneIsPending();
    void smallListComparedWhereOffered();
    void longFirstListAfterResetGoesToTheWorker();
    void resultsOfListsBeforeResetAreDropped();
    void sameBytesOfferedAroundAResetAreComparedOnce();
    void blocksKeepSortedFilteredViewsRight();
    void scatteredLeavingKeepsTheFilterColumn();
    void fewScatteredLeavingGoAsBlocks_data();
    void fewScatteredLeavingGoAsBlocks();
    void longListIsAppliedInSlicesPerEventPass();
    void stepEndsOnceItsTimeIsSpent_data();
    void stepEndsOnceItsTimeIsSpent();

private:
    // Hands the list to the worker and waits until its findings are applied.
    void feed(const QList<AlarmLog> &alarms);
    QString cell(int row, int column, int role = Qt::DisplayRole) const;

    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<AlarmTestDb> m_db;
    std::unique_ptr<ActiveAlarmModelManager> m_manager;
};

void TstAlarmModel::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    ProjectSettings::instance()->setAlarmSoundEnabled(true);
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
}

void TstAlarmModel::init()
{
    m_db = std::make_unique<AlarmTestDb>();
    m_manager = std::make_unique<ActiveAlarmModelManager>();
    m_manager->setTchModel(&m_db->model);
}

void TstAlarmModel::cleanup()
{
    m_manager.reset();
    m_db.reset();
    ProjectSettings::instance()->setAlarmSoundEnabled(true);
}

void TstAlarmModel::feed(const QList<AlarmLog> &alarms)
{
    m_manager->updateActiveAlarmsModel(alarms);
    // A list equal to the last is done once compared; any other once applied.
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->runner()->isSettled(), TestWait::Ms);
}

QString TstAlarmModel::cell(int row, int column, int role) const
{
    return m_manager->getActiveAlarmsModel()->index(row, column).data(role).toString();
}

void TstAlarmModel::comparison_data()
{
    QTest::addColumn<QList<AlarmLog>>("previous");
    QTest::addColumn<QList<AlarmLog>>("next");
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<QStringList>("events");

    const AlarmLog trg = alarmLog(100, AlarmTriggered);
    const AlarmLog idle = alarmLog(102, AlarmIdle);
    AlarmLog acked =
        alarmLog(100, AlarmAcknowledged, trg.time1, QStringLiteral("ann"), QStringLiteral("seen"));
    AlarmLog valueOnly = trg;
    valueOnly.value = 99;
    valueOnly.time3 = 5;
    AlarmLog newEntry = trg; // the same alarm raised again: a new log entry
    newEntry.logId = 7;
    AlarmLog second = trg; // the same alarm listed twice: two log entries
    second.logId = 1001;
    AlarmLog time2Only = trg;
    time2Only.time2 = 1700000001000;

    // The sound comes first, then the list's findings together.
    QTest::newRow("first list inserts in order") << QList<AlarmLog>{} << QList<AlarmLog>{trg, idle} << true
                                                 << QStringList{"sound 1", "ins 100", "ins 102"};
    QTest::newRow("same list: sound only")
        << QList<AlarmLog>{trg, idle} << QList<AlarmLog>{trg, idle} << true << QStringList{"sound 1"};
    QTest::newRow("acknowledged: columns 0, 1, 2")
        << QList<AlarmLog>{trg} << QList<AlarmLog>{acked} << true << QStringList{"sound 0", "upd 100:0,1,2"};
    QTest::newRow("value, time3 not compared")
        << QList<AlarmLog>{trg} << QList<AlarmLog>{valueOnly} << true << QStringList{"sound 1", "upd 100:"};
    QTest::newRow("new log entry of the same alarm replaces the old")
        << QList<AlarmLog>{trg} << QList<AlarmLog>{newEntry} << true
        << QStringList{"sound 1", "ins 100", "rem 100"};
    QTest::newRow("time2 alone rewrites the time")
        << QList<AlarmLog>{trg} << QList<AlarmLog>{time2Only} << true << QStringList{"sound 1", "upd 100:11"};
    QTest::newRow("gone alarm removed")
        << QList<AlarmLog>{trg, idle} << QList<AlarmLog>{idle} << true << QStringList{"sound 0", "rem 100"};
    QTest::newRow("twice in a new list: two inserts") << QList<AlarmLog>{} << QList<AlarmLog>{trg, second}
                                                      << true << QStringList{"sound 1", "ins 100", "ins 100"};
    QTest::newRow("one entry listed twice is one entry")
        << QList<AlarmLog>{} << QList<AlarmLog>{trg, trg} << true << QStringList{"sound 1", "ins 100"};
    QTest::newRow("one of two entries of an alarm leaves")
        << QList<AlarmLog>{trg, second} << QList<AlarmLog>{second} << true
        << QStringList{"sound 1", "rem 100"};
    QTest::newRow("setting off: no sound signal")
        << QList<AlarmLog>{} << QList<AlarmLog>{trg} << false << QStringList{"ins 100"};
}

void TstAlarmModel::comparison()
{
    QFETCH(QList<AlarmLog>, previous);
    QFETCH(QList<AlarmLog>, next);
    QFETCH(bool, soundOn);
    QFETCH(QStringList, events);

    // Small lists offered with nothing pending are compared on this thread: the signals
    // arrive directly, in order, as the alarm hub receives them.
    ActiveAlarmModelRunner runner(ProjectSettings::instance());
    runner.updateActiveAlarmsModel(vorn::ruvo::user::AlarmLogFrame::fromList(previous), true);
    runner.findingsApplied();
    ProjectSettings::instance()->setAlarmSoundEnabled(soundOn);

    QStringList seen;
    connect(&runner, &ActiveAlarmModelRunner::listCompared, this, [&](const ActiveAlarmChanges &changes) {
        for (const ActiveAlarmChange &change : changes) {
            switch (change.kind) {
            case ActiveAlarmChange::Insert:
                seen << QStringLiteral("ins %1").arg(change.alarm.alarmId);
                break;
            case ActiveAlarmChange::Update: {
                QStringList columns;
                for (int column = 0; column < AAC_ColumnCount; ++column)
                    if (change.columns & (1 << column))
                        columns << QString::number(column);
                seen << QStringLiteral("upd %1:%2").arg(change.alarm.alarmId).arg(columns.join(','));
                break;
            }
            case ActiveAlarmChange::Remove:
                seen << QStringLiteral("rem %1").arg(change.alarm.alarmId);
                break;
            }
        }
    });
    connect(&runner, &ActiveAlarmModelRunner::playAlarmSound, this,
            [&](bool on) { seen << QStringLiteral("sound %1").arg(int(on)); });
    runner.updateActiveAlarmsModel(vorn::ruvo::user::AlarmLogFrame::fromList(next), true);
    QCOMPARE(seen, events);
    QCOMPARE(runner.comparedCount() + runner.repeatedCount(), 2);
}

void TstAlarmModel::tableFollowsSuccessiveLists()
{
    ActiveAlarmTable *table = m_manager->getActiveAlarmsModel();
    QCOMPARE(table->columnCount(), 12);
    QCOMPARE(table->headerData(0, Qt::Horizontal).toString(), QStringLiteral("State") + QString(26, ' '));
    QCOMPARE(table->headerData(11, Qt::Horizontal).toString(), QStringLiteral("Event Time"));

    QSignalSpy sound(m_manager.get(), &ActiveAlarmModelManager::playAlarmSound);
    feed({alarmLog(100, AlarmTriggered), alarmLog(102, AlarmIdle)});
    QCOMPARE(table->rowCount(), 2);
    const QStringList row0{"[TRG] ALARM TRIGGERED",
                           "",
                           "",
                           "100",
                           "North",
                           "Pumps",
                           "Process",
                           "HighPressure",
                           "HighPressure alarm",
                           "12.5",
                           "PumpPressure",
                           ActiveAlarmModelManager::eventTimeText(alarmLog(100, 1))};
    for (int column = 0; column < 12; ++column)
        QCOMPARE(cell(0, column), row0.at(column));
    QCOMPARE(cell(1, 4), QStringLiteral("South"));
    QCOMPARE(cell(1, 10), QStringLiteral("TankLevel"));
    QVERIFY(!(table->index(0, 5).flags() & Qt::ItemIsEditable));
    QCOMPARE(sound.count(), 1);
    QCOMPARE(sound.first().first().toBool(), true);

    // Acknowledged by the server: the same row is rewritten, not rebuilt.
    QSignalSpy rowsGone(table, &QAbstractItemModel::rowsRemoved);
    QSignalSpy rowsMade(table, &QAbstractItemModel::rowsInserted);
    AlarmLog acked = alarmLog(100, AlarmAcknowledged, -1, QStringLiteral("ann"), QStringLiteral("checked"));
    acked.time2 = 1600000000000;
    feed({acked, alarmLog(102, AlarmIdle)});
    QCOMPARE(rowsGone.count() + rowsMade.count(), 0);
    QCOMPARE(cell(0, 0), QStringLiteral("[ACK] ALARM ACKNOWLEDGED"));
    QCOMPARE(table->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QCOMPARE(cell(0, 1), QStringLiteral("ann"));
    QCOMPARE(cell(0, 2), QStringLiteral("checked"));
    QCOMPARE(cell(0, 2, Qt::ToolTipRole), QStringLiteral("checked"));
    QCOMPARE(cell(0, 11), QDateTime::fromMSecsSinceEpoch(1600000000000).toString("dd.MM.yyyy hh:mm:ss"));
    QCOMPARE(sound.last().first().toBool(), false);

    QSignalSpy updated(m_manager.get(), &ActiveAlarmModelManager::modelUpdated);
    feed({alarmLog(102, AlarmIdle)});
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(cell(0, 3), QStringLiteral("102"));
    QCOMPARE(updated.count(), 1);
    QVERIFY(!m_manager->areTagsAlarmed({10}));
    QVERIFY(m_manager->areTagsAlarmed({11, 20}));
}

void TstAlarmModel::stateTextsAndColours_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("idle") << 0 << "[IDL] ALARM IDLE" << QColor("#ccff99");
    QTest::newRow("triggered") << 1 << "[TRG] ALARM TRIGGERED" << QColor("#c0392b");
    QTest::newRow("acknowledged") << 2 << "[ACK] ALARM ACKNOWLEDGED" << QColor(Qt::yellow);
    QTest::newRow("unknown") << 5 << "[TRG] ALARM TRIGGERED" << QColor();
}

void TstAlarmModel::stateTextsAndColours()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    feed({alarmLog(102, state)});
    QCOMPARE(cell(0, 0), text);
    const QVariant background = m_manager->getActiveAlarmsModel()->index(0, 0).data(Qt::BackgroundRole);
    QCOMPARE(background.isValid(), colour.isValid());
    if (colour.isValid())
        QCOMPARE(background.value<QBrush>().color(), colour);
}

void TstAlarmModel::eventTimeText_data()
{
    QTest::addColumn<qint64>("time1");
    QTest::addColumn<qint64>("time2");
    QTest::addColumn<qint64>("shown");
    QTest::newRow("time1") << qint64(1700000000000) << qint64(1600000000000) << qint64(1700000000000);
    QTest::newRow("time2 when time1 unset") << qint64(-1) << qint64(1600000000000) << qint64(1600000000000);
    QTest::newRow("neither") << qint64(-1) << qint64(-1) << qint64(-1);
}

void TstAlarmModel::eventTimeText()
{
    QFETCH(qint64, time1);
    QFETCH(qint64, time2);
    QFETCH(qint64, shown);
    AlarmLog log = alarmLog(100, 1, time1);
    log.time2 = time2;
    const QString expected =
        shown == -1 ? QString() : QDateTime::fromMSecsSinceEpoch(shown).toString("dd.MM.yyyy hh:mm:ss");
    QCOMPARE(ActiveAlarmModelManager::eventTimeText(log), expected);
}

void TstAlarmModel::missingDefinitionGetsNoRow()
{
    QSignalSpy updated(m_manager.get(), &ActiveAlarmModelManager::modelUpdated);
    feed({alarmLog(103, AlarmTriggered), alarmLog(555, AlarmTriggered), alarmLog(100, AlarmTriggered)});
    QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), 1);
    QCOMPARE(cell(0, 3), QStringLiteral("100"));
    QCOMPARE(updated.count(), 1);
    QVERIFY(!m_manager->areTagsAlarmed({99}));

    // Its updates and removal find no row and are ignored.
    feed({alarmLog(103, AlarmAcknowledged), alarmLog(100, AlarmTriggered)});
    feed({alarmLog(100, AlarmTriggered)});
    QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), 1);
    QCOMPARE(updated.count(), 1);
}

void TstAlarmModel::tagLookups()
{
    QCOMPARE(m_manager->isTagAlarmed(10).logId, -1);
    QVERIFY(!m_manager->areTagsAlarmed({}));

    // Alarms 100 and 101 both watch tag 10.
    AlarmLog low = alarmLog(101, AlarmAcknowledged, 1700000000000, QStringLiteral("bo"));
    feed({alarmLog(100, AlarmTriggered), low, alarmLog(102, AlarmIdle)});
    QCOMPARE(m_manager->isTagAlarmed(10), alarmLog(100, AlarmTriggered));
    QCOMPARE(m_manager->isTagAlarmed(20).alarmId, 102);
    const AlarmLog none = m_manager->isTagAlarmed(11);
    QCOMPARE(none.logId, -1);
    QCOMPARE(none.alarmId, -1);
    QCOMPARE(none.time1, qint64(-1));
    QVERIFY(m_manager->areTagsAlarmed({11, 10}));
    QVERIFY(!m_manager->areTagsAlarmed({11, 99}));

    feed({low, alarmLog(102, AlarmIdle)});
    QVERIFY(m_manager->areTagsAlarmed({10}));
    QCOMPARE(m_manager->isTagAlarmed(10), low);
    QCOMPARE(alarmCell(m_manager->getActiveAlarmsModel(), 102, 7).data().toString(),
             QStringLiteral("TankFull"));
    QVERIFY(!alarmCell(m_manager->getActiveAlarmsModel(), 100, 7).isValid());
}

// An alarm logged again under a new log id in a long list: its tag never reads as not
// alarmed between the old row's leaving and the new row's coming, at any pass of the loop.
void TstAlarmModel::tagStaysAlarmedWhileItsAlarmIsLoggedAgain()
{
    const OneStepPerTurn oneStep;
    const AlarmLog old = alarmLog(101, AlarmTriggered);
    feed({old});
    QVERIFY(m_manager->areTagsAlarmed({10}));

    QList<AlarmLog> list;
    for (int i = 0; i < 1000; ++i) {
        AlarmLog entry = alarmLog(102, AlarmTriggered);
        entry.logId = 5000 + i;
        list << entry;
    }
    AlarmLog again = old;
    again.logId = old.logId + 1;
    list << again;
    int passes = 0;
    int blinks = 0;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        ++passes;
        if (!m_manager->areTagsAlarmed({10}) || m_manager->isTagAlarmed(10).logId < 0)
            ++blinks;
    });
    watch.start();
    feed(list);
    watch.stop();
    QVERIFY(passes > 1);
    QCOMPARE(blinks, 0);
    QCOMPARE(m_manager->isTagAlarmed(10).logId, again.logId);
    QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), 1001);
}

// An alarm with two active log entries has a row for each; each row follows its own entry
// and goes with it, so no row outlives its entry, however often the alarm comes and goes.
void TstAlarmModel::duplicateAlarmIds()
{
    auto entry = [](int logId, int state) {
        AlarmLog log = alarmLog(100, state);
        log.logId = logId;
        return log;
    };
    auto states = [this] {
        QStringList shown;
        for (int row = 0; row < m_manager->getActiveAlarmsModel()->rowCount(); ++row)
            shown << cell(row, AAC_State).left(5) + cell(row, AAC_Id);
        return shown;
    };
    for (int cycle = 0; cycle < 3; ++cycle) {
        feed({entry(1, AlarmTriggered), entry(2, AlarmTriggered), alarmLog(102, AlarmIdle)});
        QCOMPARE(states(), (QStringList{"[TRG]100", "[TRG]100", "[IDL]102"}));
        feed({entry(1, AlarmTriggered), entry(2, AlarmAcknowledged), alarmLog(102, AlarmIdle)});
        QCOMPARE(states(), (QStringList{"[TRG]100", "[ACK]100", "[IDL]102"}));
        // The first entry leaves: its row goes, the second stays as it was.
        feed({entry(2, AlarmAcknowledged), alarmLog(102, AlarmIdle)});
        QCOMPARE(states(), (QStringList{"[ACK]100", "[IDL]102"}));
        QCOMPARE(m_manager->isTagAlarmed(10), entry(2, AlarmAcknowledged));
        // One entry listed twice in one list is still one row.
        feed({entry(2, AlarmAcknowledged), entry(2, AlarmAcknowledged), alarmLog(102, AlarmIdle)});
        QCOMPARE(states(), (QStringList{"[ACK]100", "[IDL]102"}));
        feed({alarmLog(102, AlarmIdle)});
        QCOMPARE(states(), QStringList{"[IDL]102"});
        QVERIFY(!m_manager->areTagsAlarmed({10}));
        QVERIFY(!alarmCell(m_manager->getActiveAlarmsModel(), 100, AAC_Id).isValid());
        feed({});
        QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), 0);
    }
}

// The server sends its whole list again and again, mostly unchanged: such a list ends where it
// is offered, with nothing posted to the worker or back to the GUI thread, and the lists
// after it go on as before.
void TstAlarmModel::equalListLeavesTheGuiThreadAlone()
{
    const QList<AlarmLog> list{alarmLog(100, AlarmTriggered), alarmLog(102, AlarmIdle)};
    feed(list);
    QSignalSpy sound(m_manager.get(), &ActiveAlarmModelManager::playAlarmSound);
    QSignalSpy compared(m_manager->runner(), &ActiveAlarmModelRunner::listCompared);
    QSignalSpy taken(m_manager->runner(), &ActiveAlarmModelRunner::listTaken);
    QSignalSpy applied(m_manager.get(), &ActiveAlarmModelManager::activeAlarmListApplied);
    QSignalSpy updated(m_manager.get(), &ActiveAlarmModelManager::modelUpdated);
    const int comparedBefore = m_manager->runner()->comparedCount();
    for (int i = 0; i < 3; ++i)
        feed(list);
    QTRY_COMPARE(taken.count(), 3);
    QCoreApplication::processEvents();
    QCOMPARE(m_manager->runner()->comparedCount(), comparedBefore);
    QCOMPARE(m_manager->runner()->repeatedCount(), 3);
    QCOMPARE(compared.count(), 0);
    QCOMPARE(applied.count(), 0);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(sound.count(), 3); // the sound is still asked for with every list
    QCOMPARE(taken.first().first().toInt(), 0);

    feed({alarmLog(100, AlarmAcknowledged, -1, QStringLiteral("ann"), QStringLiteral("seen")),
          alarmLog(102, AlarmIdle)});
    QCOMPARE(applied.count(), 1);
    QCOMPARE(cell(0, AAC_State), QStringLiteral("[ACK] ALARM ACKNOWLEDGED"));
    QCOMPARE(sound.count(), 4);
    QCOMPARE(sound.last().first().toBool(), false);
    // The sound of an equal list follows the last list compared: no alarm triggered now.
    feed({alarmLog(100, AlarmAcknowledged, -1, QStringLiteral("ann"), QStringLiteral("seen")),
          alarmLog(102, AlarmIdle)});
    QCOMPARE(m_manager->runner()->repeatedCount(), 4);
    QCOMPARE(sound.count(), 5);
    QCOMPARE(sound.last().first().toBool(), false);

    // After a reset the same list is new again: every alarm is inserted.
    m_manager->resetData();
    m_manager->initModel();
    feed({alarmLog(100, AlarmAcknowledged, -1, QStringLiteral("ann"), QStringLiteral("seen")),
          alarmLog(102, AlarmIdle)});
    QCOMPARE(m_manager->runner()->repeatedCount(), 4);
    QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), 2);
}

// A list equal to one still on its way through the worker ends at once: the pending list's
// comparison applies it. Each list asks for its sound, in turn after the pending one.
void TstAlarmModel::equalListWhileOneIsPending()
{
    // Through the worker: a small list offered while nothing is pending is done at once.
    m_manager->runner()->setInlineCompareBytes(0);
    const QList<AlarmLog> first{alarmLog(100, AlarmAcknowledged), alarmLog(102, AlarmIdle)};
    const QList<AlarmLog> next{alarmLog(100, AlarmTriggered), alarmLog(102, AlarmIdle)};
    feed(first);
    QSignalSpy sound(m_manager.get(), &ActiveAlarmModelManager::playAlarmSound);
    QSignalSpy applied(m_manager.get(), &ActiveAlarmModelManager::activeAlarmListApplied);
    // No turn of the event loop in between: the first one's findings wait for this thread.
    m_manager->updateActiveAlarmsModel(next);
    m_manager->updateActiveAlarmsModel(next);
    m_manager->updateActiveAlarmsModel(next);
    QCOMPARE(m_manager->runner()->repeatedCount(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->runner()->isSettled(), TestWait::Ms);
    QCOMPARE(applied.count(), 1);
    QCOMPARE(cell(0, AAC_State), QStringLiteral("[TRG] ALARM TRIGGERED"));
    QCOMPARE(sound.count(), 3);
    for (const QList<QVariant> &asked : qAsConst(sound))
        QCOMPARE(asked.first().toBool(), true);
}

// A small list offered while nothing is pending is compared and applied where it is offered,
// with no hand-over to the worker and back; the table it leaves is the worker's, list by list.
// A list over the size bound still goes to the worker.
void TstAlarmModel::smallListComparedWhereOffered()
{
    ActiveAlarmModelManager viaWorker;
    viaWorker.setTchModel(&m_db->model);
    viaWorker.runner()->setInlineCompareBytes(0);
    auto table = [](const ActiveAlarmModelManager &manager) {
        const QAbstractItemModel *model = manager.getActiveAlarmsModel();
        QStringList cells;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                cells << index.data().toString() << index.data(Qt::BackgroundRole).toString()
                      << index.data(Qt::ToolTipRole).toString();
            }
        }
        return cells;
    };
    QList<AlarmLog> flood;
    for (int i = 0; i < 3 * ActiveAlarmModelManager::ChangesAppliedAtOnce; ++i) {
        AlarmLog entry = alarmLog(101, i % 2 ? AlarmAcknowledged : AlarmTriggered);
        entry.logId = 2000 + i;
        flood << entry;
    }
    const QList<QList<AlarmLog>> lists{
        {alarmLog(100, AlarmTriggered), alarmLog(102, AlarmIdle)},
        {alarmLog(100, AlarmAcknowledged, -1, QStringLiteral("ann"), QStringLiteral("seen")),
         alarmLog(102, AlarmIdle)},
        {alarmLog(102, AlarmIdle), alarmLog(101, AlarmTriggered)},
        flood,
        {alarmLog(101, AlarmTriggered)},
        {},
    };
    QSignalSpy sound(m_manager.get(), &ActiveAlarmModelManager::playAlarmSound);
    QList<AlarmLog> previous;
    for (const QList<AlarmLog> &list : lists) {
        // Findings few enough to be applied at once: a short list after a long one removes
        // many rows, which are applied in steps that depend on this machine's speed.
        const bool shortList = previous.size() + list.size() <= ActiveAlarmModelManager::ChangesAppliedAtOnce;
        previous = list;
        const int soundsBefore = sound.count();
        m_manager->updateActiveAlarmsModel(list);
        if (shortList) {
            // Taken in before the offer returns: no event pass, no wake of the worker.
            QVERIFY(m_manager->runner()->isSettled());
            QCOMPARE(sound.count(), soundsBefore + 1);
        }
        feed(list);
        viaWorker.updateActiveAlarmsModel(list);
        QTRY_VERIFY_WITH_TIMEOUT(viaWorker.runner()->isSettled(), TestWait::Ms);
        QCOMPARE(table(*m_manager), table(viaWorker));
    }

    m_manager->runner()->setInlineCompareBytes(1);
    const QList<AlarmLog> large{alarmLog(102, AlarmTriggered)};
    m_manager->updateActiveAlarmsModel(large);
    // On its way through the worker: the table waits for this thread's event loop.
    QVERIFY(!m_manager->runner()->isSettled());
    QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), 0);
    feed(large);
    viaWorker.updateActiveAlarmsModel(large);
    QTRY_VERIFY_WITH_TIMEOUT(viaWorker.runner()->isSettled(), TestWait::Ms);
    QCOMPARE(table(*m_manager), table(viaWorker));
    QCOMPARE(cell(0, AAC_Id), QStringLiteral("102"));

    // A reset the worker has done, its word not yet heard here: the next list must not be
    // compared here and have its findings taken for the emptied table's past.
    m_manager->runner()->setInlineCompareBytes(ActiveAlarmModelRunner::InlineCompareBytes);
    m_manager->resetData();
    m_manager->initModel();
    while (!m_manager->runner()->isSettled())
        QThread::msleep(1); // no event pass: the confirmation stays queued
    feed(large);
    QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), 1);
}

// A list that differs from the last in many records (the first after a reset, as every
// project load asks, a flood, a churning storm) is compared by the worker, never inside the
// step that takes its frame; one that differs in a record or two may be compared where offered.
void TstAlarmModel::longFirstListAfterResetGoesToTheWorker()
{
    QList<AlarmLog> list;
    for (int i = 0; vorn::ruvo::user::AlarmLogFrame::fromList(list).size() <=
                    2 * ActiveAlarmModelRunner::InlineUnknownBytes;
         ++i) {
        AlarmLog entry = alarmLog(101, AlarmTriggered);
        entry.logId = 3000 + i;
        list << entry;
    }
    QList<QThread *> comparedOn;
    connect(
        m_manager->runner(), &ActiveAlarmModelRunner::listTaken, this,
        [&comparedOn] { comparedOn << QThread::currentThread(); }, Qt::DirectConnection);
    auto comparedByTheWorker = [&](const QList<AlarmLog> &next) {
        comparedOn.clear();
        feed(next);
        return comparedOn.size() == 1 && comparedOn.first() != QThread::currentThread();
    };
    QVERIFY(comparedByTheWorker(list));
    QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), list.size());
    // After a reset the same list again is all inserts again.
    m_manager->resetData();
    m_manager->initModel();
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->runner()->isSettled(), TestWait::Ms);
    QCoreApplication::processEvents(); // the reset's confirmation heard
    QVERIFY(comparedByTheWorker(list));
    // Every record changed, as a churning storm does.
    for (AlarmLog &entry : list)
        entry.state = AlarmAcknowledged;
    QVERIFY(comparedByTheWorker(list));
    // One record changed.
    list[list.size() / 2].state = AlarmIdle;
    comparedOn.clear();
    feed(list);
    QCOMPARE(comparedOn, QList<QThread *>{QThread::currentThread()});
    QCOMPARE(cell(list.size() / 2, AAC_State), QStringLiteral("[IDL] ALARM IDLE"));
}

// Lists that come faster than they are compared and applied wait in one place, where the
// newest replaces the others: the table takes the newest, and the GUI thread applies no
// more lists than it can take in, however many were sent.
void TstAlarmModel::floodAppliesOnlyTheNewest()
{
    // Lists as large as those that always go to the worker.
    m_manager->runner()->setInlineCompareBytes(0);
    QSignalSpy applied(m_manager.get(), &ActiveAlarmModelManager::activeAlarmListApplied);
    QSignalSpy updated(m_manager.get(), &ActiveAlarmModelManager::modelUpdated);
    constexpr int Lists = 200;
    QList<AlarmLog> list;
    for (int i = 0; i < Lists; ++i) {
        const int state = i % 2 ? AlarmAcknowledged : AlarmTriggered;
        AlarmLog high = alarmLog(100, state);
        high.ackMessage = QString::number(i);
        list = {high, alarmLog(101, state), alarmLog(102, i % 3)};
        // No turn of the event loop in between: the lists arrive in one burst.
        m_manager->updateActiveAlarmsModel(list);
    }
    QTRY_COMPARE(cell(0, AAC_AckMessage), QString::number(Lists - 1));
    // Whatever the worker had taken before the burst ended, and the newest.
    QVERIFY2(applied.count() <= 2, qPrintable(QString::number(applied.count())));
    QVERIFY2(updated.count() <= 2 * 3 * 3, qPrintable(QString::number(updated.count())));
    QCOMPARE(cell(1, AAC_State), QStringLiteral("[ACK] ALARM ACKNOWLEDGED"));
    QCOMPARE(cell(2, AAC_State), ActiveAlarmModelManager::stateToString((Lists - 1) % 3));
    // The next list is compared with the newest, not with one of the skipped ones.
    const int before = updated.count();
    feed(list);
    QCOMPARE(updated.count(), before);
}

void TstAlarmModel::resultsOfListsBeforeResetAreDropped()
{
    // A list still on its way when the table is reset must not come back
    // into the emptied table: the next list inserts every alarm again.
    const QList<AlarmLog> list{alarmLog(100, AlarmTriggered), alarmLog(102, AlarmIdle)};
    m_manager->updateActiveAlarmsModel(list);
    m_manager->resetData();
    m_manager->initModel();
    feed(list);
    QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), 2);
    QVERIFY(m_manager->areTagsAlarmed({10}));
    QCOMPARE(m_manager->isTagAlarmed(20).alarmId, 102);

    // Two resets in a row (a reconnection right after a login): the lists after both
    // are taken in again.
    m_manager->resetData();
    m_manager->resetData();
    m_manager->initModel();
    feed(list);
    QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), 2);
}

// The connection hands a list that repeats the last one whole in the same bytes. Offered
// before and after a reset while the worker is busy, both reach the worker at once: the list
// is compared once, and its rows are all applied before the next list is taken.
void TstAlarmModel::sameBytesOfferedAroundAResetAreComparedOnce()
{
    // One step per turn of the event loop, so the next list comes while rows are applied.
    const OneStepPerTurn oneStep;
    m_manager->runner()->setInlineCompareBytes(0);
    QList<AlarmLog> list;
    for (int i = 0; i < 5000; ++i) {
        AlarmLog entry = alarmLog(101, i % 2 ? AlarmAcknowledged : AlarmTriggered);
        entry.logId = 5000 + i;
        list << entry;
    }
    feed({alarmLog(100, AlarmIdle)});
    const vorn::ruvo::user::AlarmLogFrame frame = vorn::ruvo::user::AlarmLogFrame::fromList(list);
    QSignalSpy compared(m_manager->runner(), &ActiveAlarmModelRunner::listCompared);
    QSemaphore busy;
    QSemaphore release;
    QMetaObject::invokeMethod(
        m_manager->runner(),
        [&busy, &release] {
            busy.release();
            release.acquire();
        },
        Qt::QueuedConnection);
    busy.acquire();
    m_manager->updateActiveAlarmsModel(frame);
    m_manager->resetData();
    m_manager->initModel();
    m_manager->updateActiveAlarmsModel(frame);
    release.release();
    // Queued after the worker's turn that takes both: once it is done, the findings wait for
    // this thread, and nothing else may be taken meanwhile.
    QMetaObject::invokeMethod(
        m_manager->runner(), [] {}, Qt::BlockingQueuedConnection);
    QCOMPARE(compared.count(), 1);
    QVERIFY(!m_manager->runner()->isSettled());
    for (int pass = 0; pass < 1000 && !m_manager->isApplyingList(); ++pass)
        QCoreApplication::processEvents();
    QVERIFY(m_manager->isApplyingList());
    QList<AlarmLog> next = list;
    next[0].state = AlarmIdle;
    m_manager->updateActiveAlarmsModel(next);
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->runner()->isSettled() && !m_manager->isApplyingList(), TestWait::Ms);
    QCOMPARE(compared.count(), 2);
    QCOMPARE(m_manager->getActiveAlarmsModel()->rowCount(), next.size());
    QCOMPARE(cell(0, AAC_State), QStringLiteral("[IDL] ALARM IDLE"));
}

// A list's inserts go in as one block and its removals as runs of rows: a sorted and
// filtered view over the table (as each alarm list has) must see a consistent table.
void TstAlarmModel::blocksKeepSortedFilteredViewsRight()
{
    ActiveAlarmTable *table = m_manager->getActiveAlarmsModel();
    QAbstractItemModelTester tableTester(table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    AlarmFilterModel view(nullptr, AlarmFilterModel::AllColumns);
    view.setSourceModel(table);
    view.setFilterColumn(AAC_Name);
    view.setFilterRegExp(QStringLiteral("Pressure|Full"));
    view.sort(AAC_Id, Qt::DescendingOrder);
    QAbstractItemModelTester viewTester(&view, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto shownIds = [&view] {
        QStringList ids;
        for (int row = 0; row < view.rowCount(); ++row)
            ids << view.index(row, AAC_Id).data().toString();
        return ids;
    };

    QSignalSpy inserted(table, &QAbstractItemModel::rowsInserted);
    feed({alarmLog(101, AlarmTriggered), alarmLog(100, AlarmTriggered), alarmLog(102, AlarmIdle)});
    QCOMPARE(inserted.count(), 1); // one block
    QCOMPARE(shownIds(), (QStringList{"102", "101", "100"}));
    QCOMPARE(cell(0, AAC_Name), QStringLiteral("LowPressure"));
    QCOMPARE(cell(2, AAC_TagName), QStringLiteral("TankLevel"));

    // The first and the last row go: two runs.
    feed({alarmLog(100, AlarmTriggered)});
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(shownIds(), QStringList{"100"});
    QVERIFY(!m_manager->areTagsAlarmed({20}));
    QVERIFY(m_manager->areTagsAlarmed({10}));

    // Back in, behind the remaining row; the filter follows the filled cells.
    view.setFilterRegExp(QStringLiteral("Full"));
    view.finishFilterPass(); // judged in slices otherwise
    feed({alarmLog(100, AlarmTriggered), alarmLog(102, AlarmAcknowledged), alarmLog(101, AlarmTriggered)});
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(shownIds(), QStringList{"102"});
    QCOMPARE(view.index(0, AAC_State).data().toString(), QStringLiteral("[ACK] ALARM ACKNOWLEDGED"));
    view.setFilterRegExp(QString());
    view.finishFilterPass();
    QCOMPARE(shownIds(), (QStringList{"102", "101", "100"}));
    QCOMPARE(m_manager->isTagAlarmed(20).state, int(AlarmAcknowledged));
    QCOMPARE(alarmCell(m_manager->getActiveAlarmsModel(), 101, AAC_Name).data().toString(),
             QStringLiteral("LowPressure"));
}

// Rows leaving scattered go as one new layout of the table; the rows that stay are still
// filtered by the column of the last filter text, not by one chosen since.
void TstAlarmModel::scatteredLeavingKeepsTheFilterColumn()
{
    QList<AlarmLog> list;
    for (int i = 0; i < 200; ++i) {
        AlarmLog entry = alarmLog(i % 2 ? 102 : 100 + i % 4 / 2, AlarmTriggered);
        entry.logId = 3000 + i;
        list << entry;
    }
    feed(list);
    ActiveAlarmTable *table = m_manager->getActiveAlarmsModel();
    AlarmFilterModel view(nullptr, AlarmFilterModel::AllColumns);
    view.setSourceModel(table);
    view.setFilterColumn(AAC_Name);
    view.setFilterRegExp(QStringLiteral("Pressure"));
    view.finishFilterPass();
    QCOMPARE(view.rowCount(), 100);
    view.setFilterColumn(AAC_Station);

    // Every fourth entry leaves: fifty blocks apart.
    QList<AlarmLog> staying;
    QStringList expected;
    for (int i = 0; i < list.size(); ++i) {
        if (i % 4 == 3)
            continue;
        staying << list.at(i);
        if (list.at(i).alarmId != 102)
            expected << QString::number(list.at(i).logId);
    }
    QSignalSpy layouts(table, &QAbstractItemModel::layoutChanged);
    feed(staying);
    QCOMPARE(layouts.count(), 1);
    QCOMPARE(table->rowCount(), staying.size());
    QStringList shown;
    for (int row = 0; row < view.rowCount(); ++row)
        shown << QString::number(table->alarmAt(view.mapToSource(view.index(row, 0)).row()).logId);
    QCOMPARE(shown, expected);
}

void TstAlarmModel::fewScatteredLeavingGoAsBlocks_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("newLayout");
    QTest::newRow("few among many") << 3000 << 17 << false;
    QTest::newRow("few among few") << 200 << 17 << true;
    QTest::newRow("many among many") << 3000 << 60 << true;
}

// Scattered rows leave as one new layout of the table only where their blocks would cost
// the views more: each block costs a view's filter a pass over all its rows.
void TstAlarmModel::fewScatteredLeavingGoAsBlocks()
{
    QFETCH(int, rows);
    QFETCH(int, blocks);
    QFETCH(bool, newLayout);
    QList<AlarmLog> list;
    for (int i = 0; i < rows; ++i) {
        AlarmLog entry = alarmLog(102, AlarmTriggered);
        entry.logId = 10000 + i;
        list << entry;
    }
    feed(list);
    ActiveAlarmTable *table = m_manager->getActiveAlarmsModel();
    QList<AlarmLog> staying = list;
    const int apart = rows / blocks;
    for (int block = blocks - 1; block >= 0; --block)
        staying.removeAt(block * apart + 1);
    QSignalSpy layouts(table, &QAbstractItemModel::layoutChanged);
    QSignalSpy removals(table, &QAbstractItemModel::rowsRemoved);
    feed(staying);
    QCOMPARE(table->rowCount(), rows - blocks);
    QCOMPARE(layouts.count(), newLayout ? 1 : 0);
    QCOMPARE(removals.count(), newLayout ? 0 : blocks);
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(table->alarmAt(row).logId, staying.at(row).logId);
}

void TstAlarmModel::longListIsAppliedInSlicesPerEventPass()
{
    // A flood: one alarm raised again and again, each a log entry of its own.
    const OneStepPerTurn oneStep;
    const int count = 4 * ActiveAlarmModelManager::MaxChangesPerStep;
    QList<AlarmLog> list;
    for (int i = 0; i < count; ++i) {
        AlarmLog entry = alarmLog(100, AlarmTriggered);
        entry.logId = 1000 + i;
        list << entry;
    }
    ActiveAlarmTable *table = m_manager->getActiveAlarmsModel();
    int rowsWhenProbeRan = -1;
    bool posted = false;
    QObject probe;
    connect(m_manager.get(), &ActiveAlarmModelManager::modelUpdated, &probe, [&] {
        if (std::exchange(posted, true))
            return;
        // Work waiting in the event loop, as a paint or a timer's would.
        QMetaObject::invokeMethod(
            &probe, [&] { rowsWhenProbeRan = table->rowCount(); }, Qt::QueuedConnection);
    });
    feed(list);
    QCOMPARE(table->rowCount(), count);
    QTRY_VERIFY(rowsWhenProbeRan >= 0);
    // The new rows go in as blocks, the first of them long before the last.
    QVERIFY2(rowsWhenProbeRan > 0 && rowsWhenProbeRan <= 2 * ActiveAlarmModelManager::MinNewRowsPerBlock,
             qPrintable(QString::number(rowsWhenProbeRan)));
    QCOMPARE(cell(count - 1, AAC_Id), QStringLiteral("100"));

    // A reset while a list is applied drops the rest of it.
    for (AlarmLog &entry : list)
        entry.logId += count;
    QSignalSpy applied(m_manager.get(), &ActiveAlarmModelManager::activeAlarmListApplied);
    QMetaObject::Connection reset =
        connect(m_manager.get(), &ActiveAlarmModelManager::modelUpdated, &probe, [&] {
            disconnect(reset);
            m_manager->resetData();
            m_manager->initModel();
        });
    m_manager->updateActiveAlarmsModel(list);
    QTRY_VERIFY(!m_manager->isApplyingList() && table->rowCount() < count);
    QTest::qWait(20);
    QVERIFY2(table->rowCount() <= ActiveAlarmModelManager::MaxChangesPerStep,
             qPrintable(QString::number(table->rowCount())));
    feed(list.mid(0, 3));
    QCOMPARE(table->rowCount(), 3);
}

// By this test's clock a notice of the table costs the views 1 ms, and 0.01 ms more for
// every further row it spans (each is filtered and sorted again): no step of a list may
// run on past its time by more than the notice that spent it.
void TstAlarmModel::stepEndsOnceItsTimeIsSpent_data()
{
    QTest::addColumn<int>("held");  // entries listed before
    QTest::addColumn<int>("fresh"); // new entries at the head of the next list
    QTest::addColumn<int>("every"); // every so many held entries change their state
    // Cheap steps of new rows (they go in as blocks) must not let the next step take as
    // many rows that each move in a sorted list.
    QTest::newRow("new rows, then rows that move")
        << ActiveAlarmModelManager::MaxChangesPerStep << 3 * ActiveAlarmModelManager::MaxChangesPerStep << 8;
    // Changed rows scattered over a plant's list: one notice spanning them all costs
    // every row between them.
    QTest::newRow("changes scattered over a long list") << 2048 << 0 << 64;
    // Cheap steps of new rows, then changed rows close enough for one notice to span a
    // step's worth of them: the notice costs every row between them.
    QTest::newRow("new rows, then changes close together")
        << 2048 << 3 * ActiveAlarmModelManager::MaxChangesPerStep << 8;
}

void TstAlarmModel::stepEndsOnceItsTimeIsSpent()
{
    QFETCH(int, held);
    QFETCH(int, fresh);
    QFETCH(int, every);
    const OneStepPerTurn oneStep;
    QList<AlarmLog> list;
    for (int i = 0; i < held; ++i) {
        AlarmLog entry = alarmLog(100, AlarmTriggered);
        entry.logId = 1000 + i;
        list << entry;
    }
    feed(list);
    ActiveAlarmTable *table = m_manager->getActiveAlarmsModel();
    QCOMPARE(table->rowCount(), held);

    double now = 0;
    m_manager->setStepClock([&now] { return now; });
    QObject context;
    connect(table, &QAbstractItemModel::dataChanged, &context,
            [&now](const QModelIndex &top, const QModelIndex &bottom) {
                now += 1 + 0.01 * (bottom.row() - top.row());
            });
    for (int i = 0; i < held; i += every)
        list[i].state = AlarmAcknowledged;
    QList<AlarmLog> head;
    for (int i = 0; i < fresh; ++i) {
        AlarmLog entry = alarmLog(101, AlarmTriggered);
        entry.logId = 100000 + i;
        head << entry;
    }
    list = head + list;

    // Between two runs of a probe that posts itself again, one step runs.
    double last = 0;
    double longest = 0;
    bool probing = true;
    std::function<void()> probe = [&] {
        longest = std::max(longest, now - last);
        last = now;
        if (probing)
            QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    };
    QSignalSpy applied(m_manager.get(), &ActiveAlarmModelManager::activeAlarmListApplied);
    QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    m_manager->updateActiveAlarmsModel(list);
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, TestWait::Ms);
    probing = false;
    QCOMPARE(table->rowCount(), list.size());
    QVERIFY2(longest <= ActiveAlarmModelManager::StepTargetMs + 1, qPrintable(QString::number(longest)));
    QCOMPARE(cell(0, AAC_State), QStringLiteral("[ACK] ALARM ACKNOWLEDGED"));
    QCOMPARE(cell(1, AAC_State), QStringLiteral("[TRG] ALARM TRIGGERED"));
    QCOMPARE(cell(held - 1, AAC_State), QStringLiteral("[TRG] ALARM TRIGGERED"));
}

QTEST_GUILESS_MAIN(TstAlarmModel)
#include "tst_alarmmodel.moc"
