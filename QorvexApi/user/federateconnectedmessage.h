/*
 * Announces one federate with its node, type, federate and kit ids and its address as text. Every
 * setter marks the frame stale.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QtGlobal>

namespace vorn::ruvo::user {

// The type id goes before the federate id here, while FederateDisconnectedMessage sends them the
// other way round, so the two tables cannot be swapped.
struct FederateConnectedMessageParams
{
    int fedNodeId = 0;
    qint8 fedTypeId = 0;
    short fedId = 0;
    short fedKitId = 0;
    // The only field of variable length; a text too long for its 16-bit count makes fitsOnWire()
    // false, which a sender checks first.
    std::string fedIP;
    using P = FederateConnectedMessageParams;
    using Wire = wire::FieldList<wire::F<wire::Int32, &P::fedNodeId>, wire::F<wire::Int8, &P::fedTypeId>,
                                 wire::F<wire::Int16, &P::fedId>, wire::F<wire::Int16, &P::fedKitId>,
                                 wire::F<wire::String, &P::fedIP>>;
};

// Id 7: a federate joined.
class FederateConnectedMessage
    : public CatalogueMessage<FederateConnectedMessage, FederateConnectedMessageParams>
{
public:
    static constexpr int MessageId = 7;
    static constexpr const char *MessageName = "FederateConnectedMessage";
    using CatalogueMessage::CatalogueMessage;

    int getFedNodeId() const { return fedNodeId; }
    void setFedNodeId(int v) { changeParam(fedNodeId, v); }
    qint8 getFedTypeId() const { return fedTypeId; }
    void setFedTypeId(qint8 v) { changeParam(fedTypeId, v); }
    short getFedId() const { return fedId; }
    void setFedId(short v) { changeParam(fedId, v); }
    short getFedKitId() const { return fedKitId; }
    void setFedKitId(short v) { changeParam(fedKitId, v); }
    // Returns a reference into the message: it must not outlive the message, and a later
    // setFedIP() changes what it shows.
    const std::string &getFedIP() const { return fedIP; }
    void setFedIP(const std::string &v) { changeParam(fedIP, v); }

    std::string toString() const override
    {
        return (Describe() << "FedNodeId: " << fedNodeId << ", FedTypeId: " << fedTypeId
                           << ", FedId: " << fedId << ", FedKitId: " << fedKitId << ", FedIP: " << fedIP)
            .str();
    }
};

} // namespace vorn::ruvo::user
