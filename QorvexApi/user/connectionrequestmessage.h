/*
 * Carries the client's type id in one byte, followed by its kit id in 16 bits. Both setters mark
 * the frame stale, so a change made after serialising is not taken for already written.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QtGlobal>

namespace vorn::ruvo::user {

struct ConnectionRequestMessageParams
{
    qint8 fedTypeId = 0;
    short fedKitId = 0;
    using Wire = wire::FieldList<wire::F<wire::Int8, &ConnectionRequestMessageParams::fedTypeId>,
                                 wire::F<wire::Int16, &ConnectionRequestMessageParams::fedKitId>>;
};

// Id 3: the client's answer to the greeting.
class ConnectionRequestMessage
    : public CatalogueMessage<ConnectionRequestMessage, ConnectionRequestMessageParams>
{
public:
    static constexpr int MessageId = 3;
    static constexpr const char *MessageName = "ConnectionRequestMessage";
    using CatalogueMessage::CatalogueMessage;

    qint8 getFedTypeId() const { return fedTypeId; }
    void setFedTypeId(qint8 id) { changeParam(fedTypeId, id); }
    short getFedKitId() const { return fedKitId; }
    void setFedKitId(short id) { changeParam(fedKitId, id); }

    std::string toString() const override
    {
        // Describe prints the 8-bit type id as a number: 65 appears as "65", where a plain stream
        // would print the letter A.
        return (Describe() << "FedTypeId: " << fedTypeId << ", FedKitId: " << fedKitId).str();
    }
};

} // namespace vorn::ruvo::user
