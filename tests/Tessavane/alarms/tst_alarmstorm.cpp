#include "Tessavane/core/coretestenv.h"
#include "alarms/activealarmmodelmanager.h"
#include "alarms/activealarmtable.h"
#include "alarms/alarmhandler.h"
#include "alarms/alarmplayer.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/instantsettings.h"

#include "largeplant.h"
#include "support/simserverfixture.h"

#include "alarms/activealarmmodelrunner.h"
#include "alarms/activealarmtable.h"

#include <QtTest>

// An alarm storm from the simulated server, through the client core and the alarm hub
// wired as the main window wires them: nothing is lost, and an acknowledgement sent
// while the storm's alarms arrive reaches the server.
class TstAlarmStorm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void stormAcknowledgeAndCalm();
    void floodOfChangingEntries();

private:
    ActiveAlarmTable *table() const { return AlarmHandler::instance()->getActiveAlarmsModel(); }
    // The active count at the end of a storm or calm answer ("..., N active").
    static int activeCount(const QString &answer)
    {
        return answer.section(QLatin1Char(','), -1).trimmed().section(QLatin1Char(' '), 0, 0).toInt();
    }
    // The table row of an alarm, or -1.
    int rowOf(int alarmId) const;

    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<tvtest::SimServerFixture> m_sim;
};

void TstAlarmStorm::initTestCase()
{
    m_env = std::make_unique<CoreTestEnv>();
    AlarmPlayer::setOutputEnabled(false);
    m_sim = std::make_unique<tvtest::SimServerFixture>();
    QVERIFY2(m_sim->isValid(), qPrintable(m_sim->errorString()));

    LargePlant::Size size;
    size.tags = 1500;
    size.channels = 4;
    size.alarms = 2500;
    size.pages = 3;
    size.liveValues = 40;
    size.processObjects = 4;
    size.trendPens = 4;
    QString error;
    QVERIFY2(LargePlant::write(m_sim->folder(), size, &error, 10), qPrintable(error));

    simserver::SimOptions options = m_sim->options();
    options.projectDir = m_sim->filePath(QLatin1String(LargePlant::ProjectName));
    options.projectName = QLatin1String(LargePlant::ProjectName);
    options.alarmPushMs = 500;
    options.alarmEvaluateMs = 3600 * 1000; // only the storm raises alarms
    QVERIFY2(m_sim->start(options, &error), qPrintable(error));
}

void TstAlarmStorm::cleanupTestCase()
{
    CoreApp::instance()->logOff();
    m_sim->stop();
}

int TstAlarmStorm::rowOf(int alarmId) const
{
    const ActiveAlarmTable *table = AlarmHandler::instance()->getActiveAlarmsModel();
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->alarmAt(row).alarmId == alarmId)
            return row;
    return -1;
}

void TstAlarmStorm::stormAcknowledgeAndCalm()
{
    CoreApp *core = CoreApp::instance();
    core->setStepInterval(20);
    Comm *comm = Comm::instance();
    AlarmHandler *hub = AlarmHandler::instance();
    hub->setModel(core->getTagChannelItemModel());
    hub->init(comm);
    hub->setCoreApp(core);
    InstantSettings::instance()->setServerIp(QStringLiteral("localhost:%1").arg(m_sim->port()));
    InstantSettings::instance()->setUserName(QStringLiteral("admin"));
    InstantSettings::instance()->setUserPwd(QStringLiteral("admin"));
    core->startStateTimer();
    QVERIFY(QTest::qWaitFor([core] { return core->appState() == A_RUNNING && core->isProjectLoaded(); },
                            TestWait::Ms));
    hub->setSoundDisabled(true);
    hub->startModelProcess(true);

    constexpr int Storm = 2000;
    // "storm: 2000 alarms raised (2000 held), N active": the storm comes on top of the
    // plant's own alarms.
    const QString answer = m_sim->server()->executeCommand(QStringLiteral("storm %1").arg(Storm));
    QVERIFY2(answer.startsWith(QStringLiteral("storm: 2000 alarms raised")), qPrintable(answer));
    const int active = activeCount(answer);
    QVERIFY(active >= Storm);
    // While the storm's list is on its way and being applied, an operator acknowledges.
    constexpr int Acknowledged = 1234;
    hub->setAlarmAckowledged(Acknowledged, QStringLiteral("seen in the storm"), false);

    QTRY_COMPARE_WITH_TIMEOUT(table()->rowCount(), active, TestWait::Ms);
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(Acknowledged) >= 0 &&
                                 table()->index(rowOf(Acknowledged), AAC_Acknowledger).data().toString() ==
                                     QLatin1String("admin"),
                             TestWait::Ms);
    const int row = rowOf(Acknowledged);
    QCOMPARE(table()->index(row, AAC_State).data().toString(), QStringLiteral("[ACK] ALARM ACKNOWLEDGED"));
    QCOMPARE(table()->index(row, AAC_AckMessage).data().toString(), QStringLiteral("seen in the storm"));
    // Every alarm of the storm has its own row, once.
    QSet<QString> ids;
    for (int r = 0; r < table()->rowCount(); ++r)
        ids.insert(table()->index(r, AAC_Id).data().toString());
    QCOMPARE(ids.size(), active);
    QVERIFY(
        m_sim->server()->executeCommand(QStringLiteral("status")).contains(QStringLiteral("alarm lists/s")));

    const QString calm = m_sim->server()->executeCommand(QStringLiteral("calm"));
    QVERIFY2(calm.startsWith(QStringLiteral("calm: 2000 alarms cleared")), qPrintable(calm));
    QTRY_COMPARE_WITH_TIMEOUT(table()->rowCount(), activeCount(calm), TestWait::Ms);
}

// More entries than alarms (several per alarm), all changing state at every push: the
// client stays connected, each row follows its own entry (every flood row shows the state
// of one and the same list), and when the flood ends no row stays behind.
void TstAlarmStorm::floodOfChangingEntries()
{
    const QString calm = m_sim->server()->executeCommand(QStringLiteral("calm"));
    QTRY_COMPARE_WITH_TIMEOUT(table()->rowCount(), activeCount(calm), TestWait::Ms);
    const int before = table()->rowCount();
    // The flood's entries are the newest: log ids above every one listed now.
    int newestBefore = -1;
    for (int r = 0; r < before; ++r)
        newestBefore = std::max(newestBefore, table()->alarmAt(r).logId);
    constexpr int Flood = 3000; // 2 500 alarms: 500 of them listed twice
    const QString answer = m_sim->server()->executeCommand(QStringLiteral("flood %1").arg(Flood));
    QVERIFY2(answer.startsWith(QStringLiteral("flood: 3000 entries raised")), qPrintable(answer));
    QCOMPARE(m_sim->server()->executeCommand(QStringLiteral("churn on")),
             QStringLiteral("state changes of held alarms at every push on"));
    QTRY_COMPARE_WITH_TIMEOUT(table()->rowCount(), before + Flood, TestWait::Ms);

    auto oneState = [this, newestBefore] {
        QSet<QString> states;
        for (int r = 0; r < table()->rowCount(); ++r) {
            if (table()->alarmAt(r).logId > newestBefore)
                states.insert(table()->index(r, AAC_State).data().toString());
        }
        return states.size() == 1;
    };
    // Several lists, each changing every entry: whenever a list has been taken over, the
    // table shows that one list whole. (While a list goes in, in steps, the rows not yet
    // reached still show the one before.)
    ActiveAlarmModelManager *manager = AlarmHandler::instance()->modelManager();
    int applied = 0;
    int torn = 0;
    const QMetaObject::Connection watch =
        connect(manager, &ActiveAlarmModelManager::activeAlarmListApplied, this, [&] {
            ++applied;
            if (table()->rowCount() != before + Flood || !oneState())
                ++torn;
        });
    const bool enough = QTest::qWaitFor([&] { return applied >= 6 || torn > 0; }, TestWait::Ms);
    disconnect(watch);
    QCOMPARE(torn, 0);
    QVERIFY(enough);
    QCOMPARE(CoreApp::instance()->appState(), A_RUNNING);

    m_sim->server()->executeCommand(QStringLiteral("churn off"));
    const QString after = m_sim->server()->executeCommand(QStringLiteral("calm"));
    // The flood went over every alarm: the calm takes the plant's own alarms as well.
    QVERIFY2(after.startsWith(QStringLiteral("calm: ")), qPrintable(after));
    QTRY_COMPARE_WITH_TIMEOUT(table()->rowCount(), activeCount(after), TestWait::Ms);
}

QTEST_MAIN(TstAlarmStorm)
#include "tst_alarmstorm.moc"
