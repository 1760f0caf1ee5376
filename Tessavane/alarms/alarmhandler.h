#pragma once

#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/alarmlogframe.h"
#include "QorvexApi/user/palarmitem.h"

#include <QList>
#include <QObject>
#include <QPointer>

class ActiveAlarmModelManager;
class AlarmPlayer;
class Comm;
class CoreApp;
class ActiveAlarmTable;
class QThread;
class TagChannelItemModel;

// The process-wide entry to the active alarms: takes the server's lists,
// answers the page items' alarm look-ups, sends acknowledgements and asks for
// the page of an alarm. Owns the table manager and the sound player.
class AlarmHandler : public QObject
{
    Q_OBJECT
public:
    static AlarmHandler *instance();

    void setModel(TagChannelItemModel *model);
    // Connects the connection's active-alarm lists to setActiveAlarmFrame and
    // builds the manager and the player; once.
    void init(Comm *comm);
    void setCoreApp(CoreApp *core);
    // Where alarmWithID and goAlarmStation look definitions up; setCoreApp
    // points it at the application core's list.
    void setAlarmDefinitions(const QList<pAlarmItem_t> *definitions) { m_definitions = definitions; }

    void startModelProcess(bool accept);
    void setSoundDisabled(bool disabled);
    bool soundDisabled() const { return m_soundDisabled; }

    ActiveAlarmTable *getActiveAlarmsModel() const;
    ActiveAlarmModelManager *modelManager() const { return m_manager; }
    AlarmPlayer *player() const { return m_player; }

    AlarmLog isTagAlarmed(int tagId) const;
    bool checkIfTagsAlarmed(const QList<int> &tagIds) const;
    pAlarmItem_t *alarmWithID(int alarmId) const;
    // False when the acknowledgement did not go out (no logged-in session).
    bool setAlarmAckowledged(int alarmId, const QString &message, bool modifying);
    void goAlarmStation(int alarmId);

public slots:
    // The list as the connection received it, compared without decoding it whole.
    void setActiveAlarmFrame(const vorn::ruvo::user::AlarmLogFrame &frame);

signals:
    void activeAlarmsUpdated();
    // A whole list pushed by the server has been taken into the table (relayed from the
    // table's keeper): the `activeAlarmsUpdated()` of its changes came before.
    void activeAlarmListApplied();
    // The page store opens the first page, in page order, whose tags in use
    // hold this tag (screen number page id + 3); no such page: nothing.
    void alarmStationRequested(int tagId);

private:
    AlarmHandler() = default;
    static void stopPlayerThread();

    QPointer<Comm> m_comm;
    const QList<pAlarmItem_t> *m_definitions = nullptr;
    TagChannelItemModel *m_model = nullptr;
    ActiveAlarmModelManager *m_manager = nullptr;
    AlarmPlayer *m_player = nullptr;
    QThread *m_playerThread = nullptr;
    bool m_soundDisabled = true;
    bool m_accept = false;
};
