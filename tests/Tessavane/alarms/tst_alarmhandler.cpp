#include "alarms/activealarmmodelmanager.h"
#include "alarms/activealarmmodelrunner.h"
#include "alarms/alarmhandler.h"
#include "alarms/alarmplayer.h"
#include "alarmtestdb.h"
#include "support/fakesession.h"

#include "QorvexApi/message/messageparser.h"
#include "QorvexApi/user/messages.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/projectsettings.h"

#include "alarms/activealarmtable.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace vorn::ruvo;

// The alarm hub wired as the client core wires it: lists from the protocol
// client's signal, acknowledgements out through it (seen on its message tap).
class TstAlarmHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsDroppedUntilStarted();
    void restartEmptiesTable();
    void alarmWithID_data();
    void alarmWithID();
    void goAlarmStation_data();
    void goAlarmStation();
    void acknowledgementGoesThroughComm();
    void soundFollowsSetting();
    void everyListAsksForItsSoundWhileOneIsApplied_data();
    void everyListAsksForItsSoundWhileOneIsApplied();
    void largeListsComeInPieces();

private:
    void deliver(const QList<AlarmLog> &alarms);
    int rows() const { return AlarmHandler::instance()->getActiveAlarmsModel()->rowCount(); }

    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<AlarmTestDb> m_db;
    Comm *m_comm = nullptr;
    QList<QByteArray> m_sent;
};

void TstAlarmHandler::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    AlarmPlayer::setOutputEnabled(false);
    m_db = std::make_unique<AlarmTestDb>();
    CoreApp::instance()->setStepInterval(3600 * 1000);
    m_comm = Comm::instance();
    m_comm->setMessageTap([this](const msg::Message &m) {
        msg::Message copy(m);
        if (m.getMsgId() == user::AcknowledgeAlarmMessage::MessageId)
            m_sent.append(QByteArray(copy.getBuffer(), copy.getBufferSize()));
    });
    AlarmHandler *hub = AlarmHandler::instance();
    hub->setModel(&m_db->model);
    hub->init(m_comm);
    hub->setAlarmDefinitions(&m_db->alarms);
}

// As the protocol client delivers a list; waits until it is compared and its changes applied.
void TstAlarmHandler::deliver(const QList<AlarmLog> &alarms)
{
    ActiveAlarmModelRunner *runner = AlarmHandler::instance()->modelManager()->runner();
    const int offered = runner->offeredCount();
    receiveActiveAlarms(m_comm, alarms);
    QCOMPARE(runner->offeredCount(), offered + 1);
    // A list equal to the last is done once compared; any other once applied.
    QTRY_VERIFY_WITH_TIMEOUT(runner->isSettled(), TestWait::Ms);
}

void TstAlarmHandler::listsDroppedUntilStarted()
{
    AlarmHandler *hub = AlarmHandler::instance();
    QCOMPARE(hub->isTagAlarmed(10).logId, -1);
    QVERIFY(!hub->checkIfTagsAlarmed({}));

    QSignalSpy applied(hub->modelManager(), &ActiveAlarmModelManager::activeAlarmListApplied);
    receiveActiveAlarms(m_comm, {alarmLog(100, AlarmTriggered)});
    QVERIFY(!applied.wait(100));
    QCOMPARE(rows(), 0);

    hub->setSoundDisabled(true);
    hub->startModelProcess(true);
    QSignalSpy changed(hub, &AlarmHandler::activeAlarmsUpdated);
    deliver({alarmLog(100, AlarmTriggered), alarmLog(102, AlarmIdle)});
    QCOMPARE(rows(), 2);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(hub->isTagAlarmed(10).alarmId, 100);
    QVERIFY(hub->checkIfTagsAlarmed({20}));
}

void TstAlarmHandler::restartEmptiesTable()
{
    AlarmHandler *hub = AlarmHandler::instance();
    hub->startModelProcess(true);
    QCOMPARE(rows(), 0);
    QCOMPARE(hub->getActiveAlarmsModel()->columnCount(), 12);
    QCOMPARE(hub->getActiveAlarmsModel()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Id"));
    QCOMPARE(hub->isTagAlarmed(10).logId, -1);
    // The previous list is forgotten: the same list is inserted afresh.
    deliver({alarmLog(100, AlarmTriggered), alarmLog(102, AlarmIdle)});
    QCOMPARE(rows(), 2);

    hub->startModelProcess(false);
    QCOMPARE(rows(), 0);
    QSignalSpy applied(hub->modelManager(), &ActiveAlarmModelManager::activeAlarmListApplied);
    receiveActiveAlarms(m_comm, {alarmLog(100, AlarmTriggered)});
    QVERIFY(!applied.wait(100));
    hub->startModelProcess(true);
}

void TstAlarmHandler::alarmWithID_data()
{
    QTest::addColumn<int>("alarmId");
    QTest::addColumn<QString>("name"); // empty: none
    QTest::newRow("known") << 102 << "TankFull";
    QTest::newRow("twice: the first") << 101 << "LowPressure";
    QTest::newRow("unknown") << 7 << "";
}

void TstAlarmHandler::alarmWithID()
{
    QFETCH(int, alarmId);
    QFETCH(QString, name);
    QList<pAlarmItem_t> definitions = m_db->alarms;
    pAlarmItem_t second;
    second.Id = 101;
    second.alarm_name = QStringLiteral("Shadow");
    definitions.append(second);
    AlarmHandler *hub = AlarmHandler::instance();
    hub->setAlarmDefinitions(&definitions);
    const pAlarmItem_t *found = hub->alarmWithID(alarmId);
    QCOMPARE(found ? found->alarm_name : QString(), name);
    if (found) { // the record held in the list, not a copy
        bool held = false;
        for (const pAlarmItem_t &definition : qAsConst(definitions))
            held = held || found == &definition;
        QVERIFY(held);
    }
    hub->setCoreApp(CoreApp::instance()); // a core with no project loaded knows no alarm
    QCOMPARE(hub->alarmWithID(102), nullptr);
    hub->setAlarmDefinitions(&m_db->alarms);
}

void TstAlarmHandler::goAlarmStation_data()
{
    QTest::addColumn<int>("alarmId");
    QTest::addColumn<QList<int>>("tags");
    QTest::newRow("alarm of tag 20") << 102 << QList<int>{20};
    QTest::newRow("tag without a row still asked") << 103 << QList<int>{99};
    QTest::newRow("unknown alarm: nothing") << 7 << QList<int>{};
}

void TstAlarmHandler::goAlarmStation()
{
    QFETCH(int, alarmId);
    QFETCH(QList<int>, tags);
    QSignalSpy requested(AlarmHandler::instance(), &AlarmHandler::alarmStationRequested);
    AlarmHandler::instance()->goAlarmStation(alarmId);
    QList<int> seen;
    for (const QList<QVariant> &args : qAsConst(requested))
        seen.append(args.first().toInt());
    QCOMPARE(seen, tags);
}

void TstAlarmHandler::acknowledgementGoesThroughComm()
{
    deliver({alarmLog(100, AlarmTriggered), alarmLog(102, AlarmIdle)});
    m_sent.clear();
    const QString text = QStringLiteral("Ventil geschlossen, Prüfung läuft");
    // Outside a logged-in session it is refused, not sent.
    m_comm->setConState(E_CLINETSTATE_CONNECTION_ACCEPTED);
    QVERIFY(!AlarmHandler::instance()->setAlarmAckowledged(100, text, true));
    QVERIFY(m_sent.isEmpty());
    fakeLoggedIn(m_comm);
    QVERIFY(AlarmHandler::instance()->setAlarmAckowledged(100, text, true));
    QCOMPARE(m_sent.size(), 1);
    msg::Message frame;
    frame.setBuffer(m_sent.first().constData(), m_sent.first().size());
    const user::AcknowledgeAlarmMessage ack(frame);
    QCOMPARE(ack.getAlarmID(), 100);
    QCOMPARE(QString::fromUtf8(ack.getAckMessage().c_str()), text);
    QCOMPARE(ack.getReceiverId(), 0);
    // Nothing changes locally: the server's next list brings the new state.
    QCOMPARE(alarmCell(AlarmHandler::instance()->getActiveAlarmsModel(), 100, 0).data().toString(),
             QStringLiteral("[TRG] ALARM TRIGGERED"));
}

namespace {

std::atomic<qint64> g_now{1000000};
qint64 testClock()
{
    return g_now.load();
}

} // namespace

// Every list asks for its sound; a request that would change nothing (a play while the sound
// plays, a stop while it is silent) reaches no player. The clock stands still unless moved.
void TstAlarmHandler::soundFollowsSetting()
{
    AlarmPlayer *player = AlarmHandler::instance()->player();
    QVERIFY(player->gate().soundMs() > 0);
    AlarmSoundGate::setClock(&testClock);
    // Lets the player's thread take every request sent to it so far.
    const auto settle = [player] {
        QMetaObject::invokeMethod(
            player, [] {}, Qt::BlockingQueuedConnection);
    };
    const auto afterTheSound = [player] {
        g_now += player->gate().soundMs();
    };
    settle();
    ProjectSettings::instance()->setAlarmSoundEnabled(true);
    deliver({alarmLog(100, AlarmAcknowledged)});
    settle();
    const int plays = player->playRequests();
    const int stops = player->stopRequests();

    deliver({alarmLog(100, AlarmTriggered)});
    settle();
    QCOMPARE(player->playRequests(), plays + 1);
    // Still playing: neither a changed list nor an equal one restarts it.
    deliver({alarmLog(100, AlarmTriggered), alarmLog(101, AlarmTriggered)});
    deliver({alarmLog(100, AlarmTriggered), alarmLog(101, AlarmTriggered)});
    settle();
    QCOMPARE(player->playRequests(), plays + 1);
    // Played out: an equal list sounds again, as it did when the worker compared it.
    afterTheSound();
    deliver({alarmLog(100, AlarmTriggered), alarmLog(101, AlarmTriggered)});
    settle();
    QCOMPARE(player->playRequests(), plays + 2);

    deliver({alarmLog(100, AlarmAcknowledged)});
    settle();
    QCOMPARE(player->stopRequests(), stops + 1);
    // Silent: further stops, equal lists or not, stay here.
    deliver({alarmLog(100, AlarmAcknowledged)});
    deliver({alarmLog(100, AlarmIdle)});
    settle();
    QCOMPARE(player->stopRequests(), stops + 1);
    // A stop ends the sound at once: the next triggered list plays without waiting.
    deliver({alarmLog(100, AlarmTriggered)});
    settle();
    QCOMPARE(player->playRequests(), plays + 3);

    ProjectSettings::instance()->setAlarmSoundEnabled(false);
    afterTheSound();
    deliver({alarmLog(100, AlarmAcknowledged)});
    deliver({alarmLog(100, AlarmTriggered)});
    deliver({alarmLog(100, AlarmTriggered)});
    settle();
    QCOMPARE(player->playRequests(), plays + 3);
    QCOMPARE(player->stopRequests(), stops + 1);
    AlarmSoundGate::setClock(nullptr);
}

// While the GUI thread has still to apply one list's changes, the lists that come after it
// each ask for their sound as they come, in their order: one replaced by a newer list before
// it could be compared, and one equal to the list before it. The lists go through the
// connection with no turn of the event loop, so the first one's changes stay unapplied.
void TstAlarmHandler::everyListAsksForItsSoundWhileOneIsApplied_data()
{
    QTest::addColumn<QList<QList<AlarmLog>>>("lists"); // an empty list: the sound has played out
    QTest::addColumn<QList<bool>>("asked");            // one request per list, in their order
    QTest::addColumn<int>("plays");
    QTest::addColumn<int>("stops");
    const QList<AlarmLog> calm{alarmLog(100, AlarmAcknowledged), alarmLog(101, AlarmIdle)};
    QList<AlarmLog> blip = calm;
    blip.append(alarmLog(102, AlarmTriggered));
    QTest::newRow("an alarm raised and gone before its list is compared")
        << QList<QList<AlarmLog>>{calm, blip, calm} << QList<bool>{false, true, false} << 1 << 1;
    QTest::newRow("a triggered list repeated after the sound played out")
        << QList<QList<AlarmLog>>{calm, blip, {}, blip} << QList<bool>{false, true, true} << 2 << 0;
}

void TstAlarmHandler::everyListAsksForItsSoundWhileOneIsApplied()
{
    QFETCH(QList<QList<AlarmLog>>, lists);
    QFETCH(QList<bool>, asked);
    QFETCH(int, plays);
    QFETCH(int, stops);
    AlarmHandler *hub = AlarmHandler::instance();
    AlarmPlayer *player = hub->player();
    ActiveAlarmModelRunner *runner = hub->modelManager()->runner();
    AlarmSoundGate::setClock(&testClock);
    ProjectSettings::instance()->setAlarmSoundEnabled(true);
    // Compared on the worker, as a plant's lists are: the GUI thread applies what it finds.
    runner->setInlineCompareBytes(0);
    const auto restore = qScopeGuard([runner] {
        runner->setInlineCompareBytes(ActiveAlarmModelRunner::InlineCompareBytes);
        AlarmSoundGate::setClock(nullptr);
    });
    hub->startModelProcess(true);
    deliver({alarmLog(100, AlarmAcknowledged)});
    QMetaObject::invokeMethod(
        player, [] {}, Qt::BlockingQueuedConnection);
    g_now += player->gate().soundMs();
    const int playsBefore = player->playRequests();
    const int stopsBefore = player->stopRequests();
    // Asked for on the worker's thread or this one, never both at once.
    QSignalSpy requests(hub->modelManager(), &ActiveAlarmModelManager::playAlarmSound);

    // Waits for the player's thread alone, turning no event loop here.
    const auto heard = [player](int requests) {
        for (int waited = 0; waited < TestWait::Ms && player->playRequests() < requests; waited += 5)
            QThread::msleep(5);
        return player->playRequests() >= requests;
    };
    int heardSoFar = playsBefore;
    for (const QList<AlarmLog> &list : qAsConst(lists)) {
        if (!list.isEmpty()) {
            receiveActiveAlarms(m_comm, list);
            continue;
        }
        // The play asked for so far has reached the player; its sound is over.
        QVERIFY2(heard(++heardSoFar), "the triggered list was not heard");
        g_now += player->gate().soundMs();
    }
    QVERIFY(!runner->isSettled());
    QTRY_VERIFY_WITH_TIMEOUT(runner->isSettled(), TestWait::Ms);
    QMetaObject::invokeMethod(
        player, [] {}, Qt::BlockingQueuedConnection);
    QList<bool> requested;
    for (const QList<QVariant> &request : qAsConst(requests))
        requested.append(request.first().toBool());
    QCOMPARE(requested, asked);
    QCOMPARE(player->playRequests() - playsBefore, plays);
    QCOMPARE(player->stopRequests() - stopsBefore, stops);
    QCOMPARE(rows(), lists.last().size());
}

// Lists large enough to be collected in storage of their own, handed in through the
// connection's parser in the pieces a socket reads, each a few changes away from the last:
// turned about, changed where the last one changed, ahead of it or behind it, longer and
// shorter. Every row shows its entry as the last list has it.
void TstAlarmHandler::largeListsComeInPieces()
{
    AlarmHandler *hub = AlarmHandler::instance();
    hub->setAlarmDefinitions(&m_db->alarms);
    hub->startModelProcess(true);
    const ActiveAlarmTable *table = hub->getActiveAlarmsModel();
    ActiveAlarmModelRunner *runner = hub->modelManager()->runner();
    msg::MessageParser parser;
    auto arrive = [&](const QList<AlarmLog> &alarms) {
        user::ActiveAlarmsMessage sent;
        QList<AlarmLog *> records;
        for (const AlarmLog &alarm : alarms)
            records.append(const_cast<AlarmLog *>(&alarm)); // copied, not changed
        sent.setAlarmData(records);
        const QByteArray bytes(sent.getBuffer(), sent.getBufferSize());
        QVERIFY(bytes.size() >= msg::MessageParser::OwnBufferFrameSize);
        for (int at = 0; at < bytes.size(); at += 50000) {
            parser.appendBinaryData(bytes.constData() + at, std::min(50000, int(bytes.size()) - at));
            msg::Message message;
            while (parser.parseNextMessage(message))
                m_comm->onMessageReceived(message);
        }
        QTRY_VERIFY_WITH_TIMEOUT(runner->isSettled(), TestWait::Ms);
        QCOMPARE(table->rowCount(), alarms.size());
        for (const AlarmLog &alarm : alarms) {
            const int row = table->rowOfLog(alarm.logId);
            QVERIFY2(row >= 0, qPrintable(QString::number(alarm.logId)));
            QVERIFY2(table->alarmAt(row) == alarm, qPrintable(QString::number(alarm.logId)));
            QCOMPARE(table->index(row, AAC_State).data().toString(),
                     ActiveAlarmModelManager::stateToString(alarm.state));
            QCOMPARE(table->index(row, AAC_Acknowledger).data().toString(), alarm.acknowledger);
        }
    };
    auto entry = [](int logId, int state = AlarmTriggered, const QString &who = {}) {
        AlarmLog log = alarmLog(100 + logId % 3, state, 1700000000000 + logId, who);
        log.logId = logId;
        return log;
    };
    QList<AlarmLog> base;
    for (int logId = 1; logId <= 3000; ++logId)
        base.append(entry(logId));
    auto changed = [&entry](QList<AlarmLog> list, int at, const QString &who) {
        list[at] = entry(list.at(at).logId, AlarmAcknowledged, who);
        return list;
    };
    const QList<AlarmLog> late = changed(base, 2990, QStringLiteral("op"));
    const QList<AlarmLog> lateAndEarly = changed(late, 10, QStringLiteral("op"));
    const QList<AlarmLog> earlyAgain = changed(lateAndEarly, 10, QStringLiteral("other"));
    QList<AlarmLog> longer = earlyAgain;
    longer.append(entry(3001));
    QList<AlarmLog> shorter = longer.mid(0, 2500);
    for (const QList<AlarmLog> &list : {base, late, base, late, base, late, lateAndEarly, earlyAgain, late,
                                        earlyAgain, longer, earlyAgain, shorter, base}) {
        arrive(list);
        if (QTest::currentTestFailed())
            return;
    }
    // And a run of lists, each a few changes away from the last.
    QRandomGenerator random(5);
    QList<AlarmLog> list = base;
    for (int step = 0; step < 40; ++step) {
        for (int c = 1 + int(random.bounded(2)); c > 0; --c) {
            const int at = int(random.bounded(list.size()));
            list[at] = list.at(at).state == AlarmTriggered ? entry(list.at(at).logId, AlarmAcknowledged, "op")
                                                           : entry(list.at(at).logId);
        }
        arrive(list);
        if (QTest::currentTestFailed())
            return;
    }
    hub->startModelProcess(true);
}

QTEST_MAIN(TstAlarmHandler)
#include "tst_alarmhandler.moc"
