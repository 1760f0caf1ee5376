#include "alarms/alarmhandler.h"
#include "alarms/alarmplayer.h"
#include "alarmtestdb.h"

#include "core/coreapp.h"

#include <QtTest>

// The program ends a moment after its first alarm sound, its sound output on
// and its sample still loading: the player and its thread end with the program,
// and nothing of the sound is left behind. What this test asserts is judged at
// the process's exit, by LeakSanitizer (on in every test run of the sanitizer build).
class TstAlarmSoundExit : public QObject
{
    Q_OBJECT
private slots:
    void exitRightAfterTheFirstSound();

private:
    std::unique_ptr<CoreTestEnv> m_env;
    std::unique_ptr<AlarmTestDb> m_db;
};

void TstAlarmSoundExit::exitRightAfterTheFirstSound()
{
    m_env = std::make_unique<CoreTestEnv>();
    AlarmPlayer::setOutputEnabled(true);
    m_db = std::make_unique<AlarmTestDb>();
    CoreApp::instance()->setStepInterval(3600 * 1000);
    Comm *comm = Comm::instance();
    AlarmHandler *hub = AlarmHandler::instance();
    hub->setModel(&m_db->model);
    hub->init(comm);
    hub->setAlarmDefinitions(&m_db->alarms);
    hub->setSoundDisabled(false);
    hub->startModelProcess(true);

    AlarmPlayer *player = hub->player();
    QVERIFY(player);
    receiveActiveAlarms(comm, {alarmLog(100, AlarmTriggered)});
    QTRY_COMPARE_WITH_TIMEOUT(player->playRequests(), 1, TestWait::Ms);
    // Ends here: the application object goes, and the program with it.
}

QTEST_MAIN(TstAlarmSoundExit)
#include "tst_alarmsoundexit.moc"
