/*
 * Carries a list of tag ids as one wire field; the getter and setter take the list by value, so a
 * later change to the caller's list does not reach the message.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QList>

namespace vorn::ruvo::user {

struct TagRequestMessageParams
{
    QList<int> tagIds;
    using Wire = wire::FieldList<wire::F<wire::IdList, &TagRequestMessageParams::tagIds>>;
};

// Id 16: the tag ids whose states the client wants.
class TagRequestMessage : public CatalogueMessage<TagRequestMessage, TagRequestMessageParams>
{
public:
    static constexpr int MessageId = 16;
    static constexpr const char *MessageName = "TagRequestMessage";
    using CatalogueMessage::CatalogueMessage;

    QList<int> getTagIds() const { return tagIds; }
    void setTagIds(const QList<int> &ids) { tagIds = ids; }

    // Gives the number of ids, which keeps the text short for long lists.
    std::string toString() const override { return (Describe() << "Tags Count: " << tagIds.size()).str(); }
};

} // namespace vorn::ruvo::user
