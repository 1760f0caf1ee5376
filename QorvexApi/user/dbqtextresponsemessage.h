/*
 * Carries a single double as the answer to a database-query text request. The value says nothing
 * about which request it answers.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

namespace vorn::ruvo::user {

struct DbqTextResponseMessageParams
{
    double responseData = 0.0;
    using Wire = wire::FieldList<wire::F<wire::Double, &DbqTextResponseMessageParams::responseData>>;
};

// Id 36: the value of a database-query text; matched by transaction id.
class DbqTextResponseMessage : public CatalogueMessage<DbqTextResponseMessage, DbqTextResponseMessageParams>
{
public:
    static constexpr int MessageId = 36;
    static constexpr const char *MessageName = "DbqTextResponseMessage";
    using CatalogueMessage::CatalogueMessage;

    double getResponseData() const { return responseData; }
    void setResponseData(double v) { responseData = v; }

    // Printed in the stream's default format of six significant digits, so 1234567.0 shows as
    // 1.23457e+06; use getResponseData() for the exact value.
    std::string toString() const override { return (Describe() << "DataValue " << responseData).str(); }
};

} // namespace vorn::ruvo::user
