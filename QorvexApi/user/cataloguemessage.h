#pragma once

#include "QorvexApi/message/message.h"
#include "QorvexApi/user/wirefields.h"

#include <string>
#include <utility>

namespace vorn {
namespace ruvo {
namespace user {

// The shape shared by every message class of the catalogue. Params is a plain
// record of the parameter members with a `Wire` FieldList naming them in wire
// order; Derived gives `MessageId` and `MessageName`. Writing, reading,
// copying (`dublicate`) and the size check all follow from that one table.
template <class Derived, class Params>
class CatalogueMessage : public msg::Message, protected Params
{
public:
    // An outgoing message: id and name set, every parameter at its default.
    CatalogueMessage()
    {
        setMsgId(Derived::MessageId);
        setName(Derived::MessageName);
    }

    // Decodes a received message; the header's msgId is the frame's own.
    explicit CatalogueMessage(const msg::Message &message)
        : msg::Message(message)
    {
        setMsgId(Derived::MessageId);
        setName(Derived::MessageName);
        readMessage();
    }

    CatalogueMessage(const CatalogueMessage &) = default;
    CatalogueMessage &operator=(const CatalogueMessage &) = default;
    ~CatalogueMessage() override = default;

    // Copies the parameters of another message of the same class.
    void dublicate(const Derived &other)
    {
        static_cast<Params &>(*this) = static_cast<const Params &>(other);
    }

    // False when a text or array is too long for its 16-bit count. Such a
    // message must not be sent: the buffer refuses to write the field, so its
    // frame is marked with a write error as well. Senders check this first and
    // report the failure to their caller.
    bool fitsOnWire() const { return Params::Wire::fits(static_cast<const Params &>(*this)); }

    // Whether the received frame holds every parameter whole; a frame cut
    // short reads sentinels for what is missing, which a caller acting on the
    // message must not take for values the sender meant.
    bool isWhole() const
    {
        core::buffer::AbstractDataBuffer *b = dataBuffer();
        const int saved = b->getReaderIndex();
        if (b->getWriterIndex() < msg::Message::ParameterOffset)
            return false;
        b->setReaderIndex(msg::Message::ParameterOffset);
        int offset = 0;
        const bool whole = Params::Wire::span(*b, offset, b->readableBytes() - 1);
        b->setReaderIndex(saved);
        return whole;
    }

    using Parameters = Params;
    const Params &parameters() const { return *this; }
    // Whether another message of the class carries the same parameters.
    bool sameParameters(const Derived &other) const
    {
        return Params::Wire::equal(parameters(), other.parameters());
    }

protected:
    // Sets a parameter and marks the frame stale, for the setters that do so.
    template <class T, class V>
    void changeParam(T &member, V &&value)
    {
        member = std::forward<V>(value);
        setSerialised(false);
    }
    template <class T>
    void changeArray(wire::WireArray<T> &array, short count)
    {
        array.setCount(count);
        setSerialised(false);
    }
    template <class T, class V>
    void changeItem(wire::WireArray<T> &array, int index, const V &value)
    {
        array.setItem(index, T(value));
        setSerialised(false);
    }

    void writeParameters() override
    {
        Params::Wire::write(*dataBuffer(), static_cast<const Params &>(*this));
    }
    void readParameters() override { Params::Wire::read(*dataBuffer(), static_cast<Params &>(*this)); }
};

// A message without parameters of its own that keeps the base's parameter
// operations (a received frame's parameters are carried along unchanged).
template <class Derived>
class BareMessage : public msg::Message
{
public:
    BareMessage()
    {
        setMsgId(Derived::MessageId);
        setName(Derived::MessageName);
    }
    explicit BareMessage(const msg::Message &message)
        : msg::Message(message)
    {
        setMsgId(Derived::MessageId);
        setName(Derived::MessageName);
        readMessage();
    }
};

// A parameter record with nothing on the wire.
struct NoParams
{
    using Wire = wire::FieldList<>;
};

} // namespace user
} // namespace ruvo
} // namespace vorn
