#pragma once

#include "QorvexApi/user/cataloguemessage.h"

namespace vorn::ruvo::user {

// Id 32: asks for the project; no parameters, keeps the base's parameter
// operations.
class ProdatRequestMessage : public BareMessage<ProdatRequestMessage>
{
public:
    static constexpr int MessageId = 32;
    static constexpr const char *MessageName = "ProdatRequestMessage";
    using BareMessage::BareMessage;
};

} // namespace vorn::ruvo::user
