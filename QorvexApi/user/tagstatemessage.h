#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"
#include "QorvexApi/user/petiketitem.h"

#include <QList>
#include <QVector>

namespace vorn::ruvo::user {

struct TagStateMessageParams
{
    QList<pEtiketItem_t> tagData;
    using Wire = wire::FieldList<wire::F<wire::TagStateList, &TagStateMessageParams::tagData>>;
};

// Id 15: tag states from the server.
class TagStateMessage : public CatalogueMessage<TagStateMessage, TagStateMessageParams>
{
public:
    static constexpr int MessageId = 15;
    static constexpr const char *MessageName = "TagStateMessage";
    using CatalogueMessage::CatalogueMessage;

    QList<pEtiketItem_t> getTagData() const { return tagData; }
    // The tag states of a received frame, read where they lie into `out`
    // (emptied first, its storage kept): what getTagData() gives, without a
    // copy of the frame or an allocation per state.
    static void readTagData(msg::Message &frame, QVector<pEtiketItem_t> &out)
    {
        wire::TagStateList::read(frame.parametersInPlace(), out);
    }
    void setTagData(const QList<pEtiketItem_t> &data) { tagData = data; }

    std::string toString() const override { return (Describe() << "Tags Count: " << tagData.size()).str(); }
};

} // namespace vorn::ruvo::user
