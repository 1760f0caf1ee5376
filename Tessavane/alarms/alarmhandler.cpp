#include "alarmhandler.h"

#include "activealarmmodelmanager.h"
#include "activealarmtable.h"
#include "alarmplayer.h"

#include "core/comm.h"
#include "core/coreapp.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

AlarmHandler *AlarmHandler::instance()
{
    static AlarmHandler *hub = new AlarmHandler;
    return hub;
}

void AlarmHandler::setModel(TagChannelItemModel *model)
{
    m_model = model;
    if (m_manager)
        m_manager->setTchModel(model);
}

void AlarmHandler::init(Comm *comm)
{
    m_comm = comm;
    if (comm) {
        connect(comm, &Comm::activeAlarmFrameReceived, this, &AlarmHandler::setActiveAlarmFrame,
                Qt::UniqueConnection);
    }
    if (m_manager)
        return;

    m_manager = new ActiveAlarmModelManager(this);
    m_manager->setTchModel(m_model);
    connect(m_manager, &ActiveAlarmModelManager::modelUpdated, this, &AlarmHandler::activeAlarmsUpdated);
    connect(m_manager, &ActiveAlarmModelManager::activeAlarmListApplied, this,
            &AlarmHandler::activeAlarmListApplied);

    m_player = new AlarmPlayer;
    m_playerThread = new QThread;
    m_player->moveToThread(m_playerThread);
    connect(m_playerThread, &QThread::finished, m_playerThread, &QObject::deleteLater);
    m_playerThread->start(QThread::InheritPriority);
    // Sent on the sender's thread through the player's gate: a request that would change
    // nothing (a play while the sound plays, a stop while it is silent) wakes no thread.
    connect(m_manager, &ActiveAlarmModelManager::playAlarmSound, m_player, &AlarmPlayer::request,
            Qt::DirectConnection);
    // The threads run as long as the program; they are stopped when the
    // application object goes so that none outlives the event system.
    qAddPostRoutine(&AlarmHandler::stopPlayerThread);
}

void AlarmHandler::stopPlayerThread()
{
    AlarmHandler *hub = instance();
    if (hub->m_manager)
        hub->m_manager->stopWorker();
    if (!hub->m_playerThread)
        return;
    // The sound ends on its own thread while that still runs: the sound library
    // lets go of it there, a sample still loading included, which it would leave
    // behind if the thread just stopped under it.
    if (hub->m_playerThread->isRunning())
        QMetaObject::invokeMethod(hub->m_player, &AlarmPlayer::endSound, Qt::BlockingQueuedConnection);
    hub->m_playerThread->disconnect();
    hub->m_playerThread->quit();
    hub->m_playerThread->wait();
    delete std::exchange(hub->m_player, nullptr);
    delete std::exchange(hub->m_playerThread, nullptr);
}

void AlarmHandler::setCoreApp(CoreApp *core)
{
    m_definitions = core ? &core->alarms() : nullptr;
}

void AlarmHandler::startModelProcess(bool accept)
{
    m_accept = accept;
    if (!m_manager)
        return;
    m_manager->resetData();
    m_manager->initModel();
}

void AlarmHandler::setActiveAlarmFrame(const vorn::ruvo::user::AlarmLogFrame &frame)
{
    if (!m_accept || !m_manager)
        return;
    m_manager->updateActiveAlarmsModel(frame);
}

void AlarmHandler::setSoundDisabled(bool disabled)
{
    m_soundDisabled = disabled;
    if (m_manager)
        QMetaObject::invokeMethod(m_manager, "setSoundDisabled", Q_ARG(bool, disabled));
}

ActiveAlarmTable *AlarmHandler::getActiveAlarmsModel() const
{
    return m_manager ? m_manager->getActiveAlarmsModel() : nullptr;
}

AlarmLog AlarmHandler::isTagAlarmed(int tagId) const
{
    return m_manager ? m_manager->isTagAlarmed(tagId) : AlarmLog();
}

bool AlarmHandler::checkIfTagsAlarmed(const QList<int> &tagIds) const
{
    return m_manager && m_manager->areTagsAlarmed(tagIds);
}

pAlarmItem_t *AlarmHandler::alarmWithID(int alarmId) const
{
    if (!m_definitions)
        return nullptr;
    for (const pAlarmItem_t &alarm : *m_definitions) {
        if (alarm.Id == alarmId) // callers read it; the list stays the core's
            return const_cast<pAlarmItem_t *>(&alarm);
    }
    return nullptr;
}

bool AlarmHandler::setAlarmAckowledged(int alarmId, const QString &message, bool modifying)
{
    // Nothing changes here: the server's next list brings the new state.
    return m_comm && m_comm->sendAlarmAck(alarmId, message, modifying);
}

void AlarmHandler::goAlarmStation(int alarmId)
{
    const pAlarmItem_t *alarm = alarmWithID(alarmId);
    if (alarm)
        emit alarmStationRequested(alarm->tagID);
}
