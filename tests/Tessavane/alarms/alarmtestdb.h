#pragma once

#include "Tessavane/core/coretestenv.h"

#include "QorvexApi/user/activealarmsmessage.h"
#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/palarmitem.h"
#include "alarms/activealarmtable.h"
#include "core/comm.h"
#include "projectfiles/tagdatabase/tagchannelitemmodel.h"

#include <QList>

// A small tag database: channel 1 "Pumps" at station "North" with tags 10 and
// 11, channel 2 "Tanks" at "South" with tag 20. Alarms 100 and 101 watch tag
// 10, alarm 102 watches tag 20, alarm 103 watches tag 99, which no tag
// database row holds.
struct AlarmTestDb
{
    TagChannelItemModel model;
    QList<pAlarmItem_t> alarms;

    AlarmTestDb()
    {
        channel(1, "Pumps", "North");
        channel(2, "Tanks", "South");
        tag(10, "PumpPressure", 1);
        tag(11, "PumpSpeed", 1);
        tag(20, "TankLevel", 2);
        alarm(100, "HighPressure", 10, "Process");
        alarm(101, "LowPressure", 10, "Process");
        alarm(102, "TankFull", 20, "Safety");
        alarm(103, "Orphan", 99, "Safety");
    }

    void channel(int id, const char *name, const char *station)
    {
        pKanalDef_t c;
        c.Id = id;
        c.Name = QString::fromLatin1(name);
        c.Station = QString::fromLatin1(station);
        model.addChannel(c);
    }
    void tag(int id, const char *name, int channelId)
    {
        pEtiketDef_t t;
        t.Id = id;
        t.Name = QString::fromLatin1(name);
        t.Kanal_Id = channelId;
        model.addTag(t);
    }
    void alarm(int id, const char *name, int tagId, const char *alarmClass)
    {
        pAlarmItem_t a;
        a.Id = id;
        a.alarm_name = QString::fromLatin1(name);
        a.alarm_desc = QString::fromLatin1(name) + QStringLiteral(" alarm");
        a.alarm_class = QString::fromLatin1(alarmClass);
        a.tagID = tagId;
        model.addAlarm(a, false);
        alarms.append(a);
    }
};

inline AlarmLog alarmLog(int alarmId, int state, qint64 time1 = 1700000000000,
                         const QString &acknowledger = {}, const QString &message = {})
{
    AlarmLog log;
    log.logId = alarmId * 10;
    log.alarmId = alarmId;
    log.value = 12.5;
    log.state = state;
    log.time1 = time1;
    log.acknowledger = acknowledger;
    log.ackMessage = message;
    return log;
}

// The table's first row of the alarm, found by reading the rows; -1 when none.
inline int firstRowOfAlarm(const ActiveAlarmTable *table, int alarmId)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->alarmAt(row).alarmId == alarmId)
            return row;
    return -1;
}

// The cell in that column of the table's first row of the alarm, or an invalid index.
inline QModelIndex alarmCell(const ActiveAlarmTable *table, int alarmId, int column)
{
    const int row = firstRowOfAlarm(table, alarmId);
    return row < 0 ? QModelIndex() : table->index(row, column);
}

// Hands the list to the protocol client as the server's frame arrives.
inline void receiveActiveAlarms(Comm *comm, const QList<AlarmLog> &alarms)
{
    vorn::ruvo::user::ActiveAlarmsMessage sent;
    QList<AlarmLog *> records;
    for (const AlarmLog &alarm : alarms)
        records.append(const_cast<AlarmLog *>(&alarm)); // copied, not changed
    sent.setAlarmData(records);
    vorn::ruvo::msg::Message frame;
    frame.setBuffer(sent.getBuffer(), sent.getBufferSize());
    comm->onMessageReceived(frame);
}
