#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/packeddata.h"

#include <QByteArray>

namespace vorn::ruvo::user {

struct PageResponseMessageParams
{
    QByteArray mPageData; // packed, as on the wire
    UnpackedCopy mUnpackedData;
    int mPageID = 0; // not sent
    using Wire = wire::FieldList<wire::F<wire::Blob, &PageResponseMessageParams::mPageData>>;
};

// Id 38: one packed page.
class PageResponseMessage : public CatalogueMessage<PageResponseMessage, PageResponseMessageParams>
{
public:
    static constexpr int MessageId = 38;
    static constexpr const char *MessageName = "PageResponseMessage";
    using CatalogueMessage::CatalogueMessage;

    int pageID() const { return mPageID; }
    void setPageID(int id) { mPageID = id; }
    void setPageData(const QByteArray &data) { mPageData = packTransferData(data); }
    // Unpacks anew on every call; empty when corrupt or too large.
    QByteArray pageData()
    {
        mUnpackedData.bytes = unpackTransferData(mPageData);
        return mUnpackedData.bytes;
    }
    QByteArray packedPageData() const { return mPageData; }

    std::string toString() const override { return std::string(); }
};

} // namespace vorn::ruvo::user
