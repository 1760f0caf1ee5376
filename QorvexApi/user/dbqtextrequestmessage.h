#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"
#include "QorvexApi/user/pqueryvaluerequest.h"

namespace vorn::ruvo::user {

// The request on the wire: its two bytes, then the tag before the factor,
// unlike the member order.
struct DbqRequestCodec
{
    static void write(wire::Buffer &b, const pQueryValueRequest_t &r)
    {
        wire::Int8::write(b, r.reportType);
        wire::Int8::write(b, r.reportUnit);
        wire::Int32::write(b, r.reportTag);
        wire::Int32::write(b, r.timeFactor);
    }
    static void read(wire::Buffer &b, pQueryValueRequest_t &r)
    {
        wire::Int8::read(b, r.reportType);
        wire::Int8::read(b, r.reportUnit);
        wire::Int32::read(b, r.reportTag);
        wire::Int32::read(b, r.timeFactor);
    }
    static bool fits(const pQueryValueRequest_t &) { return true; }
};

struct DbqTextRequestMessageParams
{
    pQueryValueRequest_t request;
    using Wire = wire::FieldList<wire::F<DbqRequestCodec, &DbqTextRequestMessageParams::request>>;
};

// Id 35: asks for the value of a page's database-query text.
class DbqTextRequestMessage : public CatalogueMessage<DbqTextRequestMessage, DbqTextRequestMessageParams>
{
public:
    static constexpr int MessageId = 35;
    static constexpr const char *MessageName = "DbqTextRequestMessage";
    using CatalogueMessage::CatalogueMessage;

    pQueryValueRequest_t getRequest() const { return request; }
    void setRequest(const pQueryValueRequest_t &r) { request = r; }

    std::string toString() const override { return (Describe() << "reportTag" << request.reportTag).str(); }
};

} // namespace vorn::ruvo::user
