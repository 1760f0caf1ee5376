#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

namespace vorn::ruvo::user {

struct JsonDataMessageParams
{
    int mJsonMsgId = 0;
    std::string mJsonData; // UTF-8
    using P = JsonDataMessageParams;
    using Wire = wire::FieldList<wire::F<wire::Int32, &P::mJsonMsgId>, wire::F<wire::String, &P::mJsonData>>;
};

// Id 100: a JSON text with a sub-id. A text too long for one wire string
// cannot be sent (fitsOnWire() is false).
class JsonDataMessage : public CatalogueMessage<JsonDataMessage, JsonDataMessageParams>
{
public:
    static constexpr int MessageId = 100;
    static constexpr const char *MessageName = "JsonDataMessage";
    using CatalogueMessage::CatalogueMessage;

    // Sub-ids the client uses.
    enum SubId
    {
        SaveReportQuery = 101,
        ListReportQueries = 102,
        SavedReportQueries = 103,
        RemoveReportQuery = 104,
        ClientInformation = 105,
    };
    // Separates the saved queries' texts in a sub-id 103 answer.
    static constexpr const char *SavedQuerySeparator = ":::::";

    int jsonMsgId() const { return mJsonMsgId; }
    void setJsonMsgId(int id) { mJsonMsgId = id; }
    std::string jsonData() const { return mJsonData; }
    void setJsonData(const std::string &data) { mJsonData = data; }

    std::string toString() const override
    {
        return (Describe() << "mJsonMsgId: " << mJsonMsgId << ", mJsonData: " << mJsonData).str();
    }
};

} // namespace vorn::ruvo::user
