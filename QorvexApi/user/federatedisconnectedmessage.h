/*
 * Reports the four ids of a departed federate, without the address that the joining message
 * carries. Every setter marks the frame stale.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QtGlobal>

namespace vorn::ruvo::user {

// The ids of a federate that left; the federate id comes before the type id.
struct FederateDisconnectedMessageParams
{
    // The fields take 4, 2, 1 and 2 bytes, so the federate id starts at parameter byte 4 and the
    // type id at byte 6. In FederateConnectedMessage the type id is at byte 4 and the federate id
    // at byte 5, so reading one with the other's table would mix the two up.
    int fedNodeId = 0;
    short fedId = 0;
    qint8 fedTypeId = 0;
    short fedKitId = 0;
    using P = FederateDisconnectedMessageParams;
    using Wire = wire::FieldList<wire::F<wire::Int32, &P::fedNodeId>, wire::F<wire::Int16, &P::fedId>,
                                 wire::F<wire::Int8, &P::fedTypeId>, wire::F<wire::Int16, &P::fedKitId>>;
};

// Id 8: a federate left.
class FederateDisconnectedMessage
    : public CatalogueMessage<FederateDisconnectedMessage, FederateDisconnectedMessageParams>
{
public:
    static constexpr int MessageId = 8;
    static constexpr const char *MessageName = "FederateDisconnectedMessage";
    using CatalogueMessage::CatalogueMessage;

    int getFedNodeId() const { return fedNodeId; }
    void setFedNodeId(int v) { changeParam(fedNodeId, v); }
    qint8 getFedTypeId() const { return fedTypeId; }
    void setFedTypeId(qint8 v) { changeParam(fedTypeId, v); }
    short getFedId() const { return fedId; }
    void setFedId(short v) { changeParam(fedId, v); }
    short getFedKitId() const { return fedKitId; }
    void setFedKitId(short v) { changeParam(fedKitId, v); }

    std::string toString() const override
    {
        return (Describe() << "FedNodeId: " << fedNodeId << ", FedId: " << fedId
                           << ", FedTypeId: " << fedTypeId << ", FedKitId: " << fedKitId)
            .str();
    }
};

} // namespace vorn::ruvo::user
