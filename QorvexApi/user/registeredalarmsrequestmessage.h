#pragma once

#include "QorvexApi/user/cataloguemessage.h"

namespace vorn::ruvo::user {

// Id 25: no parameters; keeps the base's parameter operations.
class RegisteredAlarmsRequestMessage : public BareMessage<RegisteredAlarmsRequestMessage>
{
public:
    static constexpr int MessageId = 25;
    static constexpr const char *MessageName = "RegisteredAlarmsRequestMessage";
    using BareMessage::BareMessage;
};

} // namespace vorn::ruvo::user
