#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"
#include "QorvexApi/user/reportquerydata.h"

namespace vorn::ruvo::user {

struct TagTrendRequestMessageParams
{
    ReportQueryData queryData;
    using Wire = wire::FieldList<wire::F<wire::QueryJson, &TagTrendRequestMessageParams::queryData>>;
};

// Id 23: a trend request carrying its query as JSON text. A query whose text
// does not fit one wire string cannot be sent (fitsOnWire() is false).
class TagTrendRequestMessage : public CatalogueMessage<TagTrendRequestMessage, TagTrendRequestMessageParams>
{
public:
    static constexpr int MessageId = 23;
    static constexpr const char *MessageName = "TagTrendRequestMessage";
    using CatalogueMessage::CatalogueMessage;

    ReportQueryData getQueryData() const { return queryData; }
    void setQueryData(const ReportQueryData &query) { queryData = query; }

    std::string toString() const override
    {
        return (Describe() << "JsonData: " << queryData.toJsonString()).str();
    }
};

} // namespace vorn::ruvo::user
