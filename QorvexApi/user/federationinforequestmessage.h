#pragma once

#include "QorvexApi/user/cataloguemessage.h"

namespace vorn::ruvo::user {

// Id 9: no parameters; keeps the base's parameter operations.
class FederationInfoRequestMessage : public BareMessage<FederationInfoRequestMessage>
{
public:
    static constexpr int MessageId = 9;
    static constexpr const char *MessageName = "FederationInfoRequestMessage";
    using BareMessage::BareMessage;
};

} // namespace vorn::ruvo::user
