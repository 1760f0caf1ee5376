/*
 * Holds a single string, fedIP, which is both the whole of the wire form and the whole of what
 * toString() describes.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

namespace vorn::ruvo::user {

struct FirstMessageParams
{
    std::string fedIP;
    using Wire = wire::FieldList<wire::F<wire::String, &FirstMessageParams::fedIP>>;
};

// Id 1: the server's greeting.
class FirstMessage : public CatalogueMessage<FirstMessage, FirstMessageParams>
{
public:
    static constexpr int MessageId = 1;
    static constexpr const char *MessageName = "FirstMessage";
    using CatalogueMessage::CatalogueMessage;

    // Returns a reference into the message, so a caller who needs the text after the message is
    // gone must copy it.
    const std::string &getFedIP() const { return fedIP; }
    void setFedIP(const std::string &ip) { changeParam(fedIP, ip); }

    std::string toString() const override { return (Describe() << "FedIP: " << fedIP).str(); }
};

} // namespace vorn::ruvo::user
