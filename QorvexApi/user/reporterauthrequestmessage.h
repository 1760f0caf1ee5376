/*
 * Carries the project id with which a reporting client logs in; it is the only field in the Wire
 * list. An id that was never set is an empty string, and nothing here rejects that, so the check
 * belongs to the code that uses the message.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

namespace vorn::ruvo::user {

struct ReporterAuthRequestMessageParams
{
    std::string projectID;
    using Wire = wire::FieldList<wire::F<wire::String, &ReporterAuthRequestMessageParams::projectID>>;
};

// Id 28: login of a reporting client.
class ReporterAuthRequestMessage
    : public CatalogueMessage<ReporterAuthRequestMessage, ReporterAuthRequestMessageParams>
{
public:
    static constexpr int MessageId = 28;
    static constexpr const char *MessageName = "ReporterAuthRequestMessage";
    using CatalogueMessage::CatalogueMessage;

    std::string getProjectID() const { return projectID; }
    void setProjectID(const std::string &id) { projectID = id; }

    std::string toString() const override { return (Describe() << "ProjectID: " << projectID).str(); }
};

} // namespace vorn::ruvo::user
