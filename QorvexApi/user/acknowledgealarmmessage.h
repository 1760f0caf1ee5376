#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

namespace vorn::ruvo::user {

struct AcknowledgeAlarmMessageParams
{
    int alarmID = 0;
    std::string ackMessage;   // UTF-8
    bool isModifying = false; // kept in the object, never sent
    using P = AcknowledgeAlarmMessageParams;
    using Wire = wire::FieldList<wire::F<wire::Int32, &P::alarmID>, wire::F<wire::String, &P::ackMessage>>;
};

// Id 27: the operator acknowledges an active alarm. A text too long for one
// wire string cannot be sent (fitsOnWire() is false).
class AcknowledgeAlarmMessage
    : public CatalogueMessage<AcknowledgeAlarmMessage, AcknowledgeAlarmMessageParams>
{
public:
    static constexpr int MessageId = 27;
    static constexpr const char *MessageName = "AcknowledgeAlarmMessage";
    using CatalogueMessage::CatalogueMessage;

    int getAlarmID() const { return alarmID; }
    void setAlarmID(int id) { alarmID = id; }
    std::string getAckMessage() const { return ackMessage; }
    void setAckMessage(const std::string &text) { ackMessage = text; }
    bool getIsModifying() const { return isModifying; }
    void setIsModifying(bool modifying) { isModifying = modifying; }

    std::string toString() const override { return (Describe() << "Alarms ID: " << alarmID).str(); }
};

} // namespace vorn::ruvo::user
