/*
 * Carries the federate id, two version numbers and the project name that come with an accepted
 * connection. The Wire table fixes their order, and reading, writing and comparing all go through
 * it, so both ends must agree on it.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QString>

namespace vorn::ruvo::user {

struct ConnectionAcceptedMessageParams
{
    short fedId = 0;
    short vornApiVersion = 0;
    short serverVersion = 0;
    QString projectName;
    using P = ConnectionAcceptedMessageParams;
    using Wire =
        wire::FieldList<wire::F<wire::Int16, &P::fedId>, wire::F<wire::Int16, &P::vornApiVersion>,
                        wire::F<wire::Int16, &P::serverVersion>, wire::F<wire::Text, &P::projectName>>;
};

// Id 4: the server accepts the connection.
class ConnectionAcceptedMessage
    : public CatalogueMessage<ConnectionAcceptedMessage, ConnectionAcceptedMessageParams>
{
public:
    static constexpr int MessageId = 4;
    static constexpr const char *MessageName = "ConnectionAcceptedMessage";
    using CatalogueMessage::CatalogueMessage;

    short getFedId() const { return fedId; }
    // Goes through changeParam, which also marks the frame stale; the other three setters assign
    // the field and leave that flag as it is.
    void setFedId(short id) { changeParam(fedId, id); }
    short getVornApiVersion() const { return vornApiVersion; }
    void setVornApiVersion(short version) { vornApiVersion = version; }
    short getServerVersion() const { return serverVersion; }
    void setServerVersion(short version) { serverVersion = version; }
    QString getProjectName() const { return projectName; }
    void setProjectName(const QString &name) { projectName = name; }

    std::string toString() const override { return (Describe() << "FedId: " << fedId).str(); }
};

} // namespace vorn::ruvo::user
