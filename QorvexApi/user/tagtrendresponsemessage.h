#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"
#include "QorvexApi/user/taglog.h"

#include <QList>

namespace vorn::ruvo::user {

// The count on the wire is the list's length when sending; when reading it is
// kept as read, while the list holds only the samples that were there.
struct TrendResponseBody
{
    template <class P>
    static void write(wire::Buffer &b, const P &p)
    {
        wire::TrendSamples::write(b, p.trendData);
    }
    template <class P>
    static void read(wire::Buffer &b, P &p)
    {
        p.mDataSize = wire::TrendSamples::read(b, p.trendData);
    }
    template <class P>
    static bool fits(const P &)
    {
        return true;
    }
    template <class P>
    static bool equal(const P &a, const P &b)
    {
        return a.mDataSize == b.mDataSize && a.trendData == b.trendData;
    }
};

struct TagTrendResponseMessageParams
{
    int mDataSize = 0;
    QList<TagLog> trendData;
    using Wire = wire::FieldList<wire::Whole<TrendResponseBody>>;
};

// Id 24: trend samples (the client receives trends as file transfers instead).
class TagTrendResponseMessage
    : public CatalogueMessage<TagTrendResponseMessage, TagTrendResponseMessageParams>
{
public:
    static constexpr int MessageId = 24;
    static constexpr const char *MessageName = "TagTrendResponseMessage";
    using CatalogueMessage::CatalogueMessage;

    int getDataSize() const { return mDataSize; }
    QList<TagLog> getTrendData() const { return trendData; }
    void setTrendData(const QList<TagLog> &data)
    {
        trendData = data;
        mDataSize = data.size();
    }

    std::string toString() const override { return (Describe() << "mDataSize: " << mDataSize).str(); }
};

} // namespace vorn::ruvo::user
