#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"
#include "QorvexApi/user/reportquerydata.h"

namespace vorn::ruvo::user {

struct ReportRequestMessageParams
{
    ReportQueryData queryData;
    using Wire = wire::FieldList<wire::F<wire::QueryJson, &ReportRequestMessageParams::queryData>>;
};

// Id 30: a report query as JSON text. A query whose text does not fit one wire
// string cannot be sent (fitsOnWire() is false).
class ReportRequestMessage : public CatalogueMessage<ReportRequestMessage, ReportRequestMessageParams>
{
public:
    static constexpr int MessageId = 30;
    static constexpr const char *MessageName = "ReportRequestMessage";
    using CatalogueMessage::CatalogueMessage;

    ReportQueryData getQueryData() const { return queryData; }
    void setQueryData(const ReportQueryData &query) { queryData = query; }

    std::string toString() const override
    {
        return (Describe() << "ContentType: " << queryData.contentType).str();
    }
};

} // namespace vorn::ruvo::user
