/*
 * Asks for a page with the message id alone. The field list is empty, so the value given to
 * setPageID() stays with the local object, and a message built from received data has mPageID at
 * its default 0.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"

namespace vorn::ruvo::user {

struct PageRequestMessageParams
{
    int mPageID = 0; // not sent
    using Wire = wire::FieldList<>;
};

// Id 37: no parameters on the wire.
class PageRequestMessage : public CatalogueMessage<PageRequestMessage, PageRequestMessageParams>
{
public:
    static constexpr int MessageId = 37;
    static constexpr const char *MessageName = "PageRequestMessage";
    using CatalogueMessage::CatalogueMessage;

    int pageID() const { return mPageID; }
    void setPageID(int id) { mPageID = id; }

    std::string toString() const override { return std::string(); }
};

} // namespace vorn::ruvo::user
