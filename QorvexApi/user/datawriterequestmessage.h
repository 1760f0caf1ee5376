#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QByteArray>

namespace vorn::ruvo::user {

struct DataWriteRequestMessageParams
{
    int tagID = 0;
    QByteArray data; // null: no data
    using P = DataWriteRequestMessageParams;
    using Wire = wire::FieldList<wire::F<wire::Int32, &P::tagID>, wire::F<wire::ShortByteArray, &P::data>>;
};

// Id 21: one tag value write.
class DataWriteRequestMessage
    : public CatalogueMessage<DataWriteRequestMessage, DataWriteRequestMessageParams>
{
public:
    static constexpr int MessageId = 21;
    static constexpr const char *MessageName = "DataWriteRequestMessage";
    using CatalogueMessage::CatalogueMessage;

    int getTagID() const { return tagID; }
    void setTagID(int id) { tagID = id; }
    // The message's own bytes; null when it holds none.
    char *getData() { return data.isNull() ? nullptr : data.data(); }
    // Copies length bytes; a length of 0 or less (or no bytes) leaves no data.
    void setData(const char *bytes, short length)
    {
        if (bytes && length > 0)
            data = QByteArray(bytes, length);
        else
            data = QByteArray();
    }

    std::string toString() const override { return (Describe() << "TagID: " << tagID).str(); }
};

} // namespace vorn::ruvo::user
