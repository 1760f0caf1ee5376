/*
 * Carries the server's active-alarm list plus one 16-bit level between decoded records and the
 * frame. The Wire table puts the list first, so the level's place depends on how long the records
 * are. AlarmLogFrame::fromList fills such a message and takes the frame out of it.
 */
#pragma once

#include "QorvexApi/user/alarmlog.h"
#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QList>

namespace vorn::ruvo::user {

struct ActiveAlarmsMessageParams
{
    QList<AlarmLog> alarmData;
    quint16 alarmLevel = 0;
    using P = ActiveAlarmsMessageParams;
    using Wire =
        wire::FieldList<wire::F<wire::AlarmLogList, &P::alarmData>, wire::F<wire::Int16, &P::alarmLevel>>;
};

// Id 20: the server's list of active alarms.
class ActiveAlarmsMessage : public CatalogueMessage<ActiveAlarmsMessage, ActiveAlarmsMessageParams>
{
public:
    static constexpr int MessageId = 20;
    static constexpr const char *MessageName = "ActiveAlarmsMessage";
    using CatalogueMessage::CatalogueMessage;

    QList<AlarmLog> getAlarmData() const { return alarmData; }
    // Appends a copy of each record pointed to, after those already held.
    void setAlarmData(const QList<AlarmLog *> &alarms)
    {
        // Null pointers are skipped, and since nothing is cleared first, a call with 2 records and
        // then one with 3 leaves 5.
        for (const AlarmLog *a : alarms)
            if (a)
                alarmData.append(*a);
    }
    quint16 getAlarmLevel() const { return alarmLevel; }
    void setAlarmLevel(quint16 level) { alarmLevel = level; }

    std::string toString() const override
    {
        return (Describe() << "Alarms Count: " << alarmData.size()).str();
    }
};

} // namespace vorn::ruvo::user
