#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"
#include "QorvexApi/user/palarmitem.h"

#include <QList>

namespace vorn::ruvo::user {

struct RegisteredAlarmsMessageParams
{
    QList<pAlarmItem_t> alarmData;
    quint16 alarmLevel = 0;
    using P = RegisteredAlarmsMessageParams;
    using Wire = wire::FieldList<wire::F<wire::AlarmDefinitionList, &P::alarmData>,
                                 wire::F<wire::Int16, &P::alarmLevel>>;
};

// Id 26: the alarm definitions (the client takes them from the project instead).
class RegisteredAlarmsMessage
    : public CatalogueMessage<RegisteredAlarmsMessage, RegisteredAlarmsMessageParams>
{
public:
    static constexpr int MessageId = 26;
    static constexpr const char *MessageName = "RegisteredAlarmsMessage";
    using CatalogueMessage::CatalogueMessage;

    QList<pAlarmItem_t> getAlarmData() const { return alarmData; }
    // Appends a copy of each definition pointed to, after those already held.
    void setAlarmData(const QList<pAlarmItem_t *> &alarms)
    {
        for (const pAlarmItem_t *a : alarms)
            if (a)
                alarmData.append(*a);
    }
    quint16 getAlarmLevel() const { return alarmLevel; }
    void setAlarmLevel(unsigned short level) { alarmLevel = level; }

    std::string toString() const override
    {
        return (Describe() << "Alarms Count: " << alarmData.size()).str();
    }
};

} // namespace vorn::ruvo::user
