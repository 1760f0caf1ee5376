#pragma once

#include "QorvexApi/user/cataloguemessage.h"

namespace vorn::ruvo::user {

// Id 19: no parameters; keeps the base's parameter operations.
class ActiveAlarmsRequestMessage : public BareMessage<ActiveAlarmsRequestMessage>
{
public:
    static constexpr int MessageId = 19;
    static constexpr const char *MessageName = "ActiveAlarmsRequestMessage";
    using BareMessage::BareMessage;
};

} // namespace vorn::ruvo::user
