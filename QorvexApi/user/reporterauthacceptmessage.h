/*
 * Carries the outcome of a login as a flag and a session id. The two are independent members: no
 * setter here checks one against the other, so the sender must set both to match and the receiver
 * should read the flag before using the id.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

namespace vorn::ruvo::user {

struct ReporterAuthAcceptMessageParams
{
    // Starts as false, so a message nobody has filled in reads as a refusal.
    bool authState = false;
    std::string sessionID;
    using P = ReporterAuthAcceptMessageParams;
    using Wire = wire::FieldList<wire::F<wire::Bool, &P::authState>, wire::F<wire::String, &P::sessionID>>;
};

// Id 29: answer to a reporting client's login.
class ReporterAuthAcceptMessage
    : public CatalogueMessage<ReporterAuthAcceptMessage, ReporterAuthAcceptMessageParams>
{
public:
    static constexpr int MessageId = 29;
    static constexpr const char *MessageName = "ReporterAuthAcceptMessage";
    using CatalogueMessage::CatalogueMessage;

    bool getAuthState() const { return authState; }
    void setAuthState(bool state) { authState = state; }
    std::string getSessionID() const { return sessionID; }
    void setSessionID(const std::string &id) { sessionID = id; }

    std::string toString() const override
    {
        return (Describe() << "AuthState: " << authState << ", SessionID: " << sessionID).str();
    }
};

} // namespace vorn::ruvo::user
