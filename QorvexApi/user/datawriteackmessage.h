#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

namespace vorn::ruvo::user {

// Id 22: the server acknowledges a value write; the header's transaction id
// tells which.
class DataWriteAckMessage : public CatalogueMessage<DataWriteAckMessage, NoParams>
{
public:
    static constexpr int MessageId = 22;
    static constexpr const char *MessageName = "DataWriteAckMessage";
    using CatalogueMessage::CatalogueMessage;

    std::string toString() const override
    {
        return (Describe() << "TransNumber: " << getTransactionId()).str();
    }
};

} // namespace vorn::ruvo::user
