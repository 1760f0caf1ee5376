#include "QorvexApi/message/message.h"

#include "QorvexApi/buffer/bufferfactory.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>

using vorn::core::buffer::BufferFactory;

namespace vorn {
namespace ruvo {
namespace msg {

Message::Message()
    : mBuffer(BufferFactory::newBuffer(SizeOfAllFrame))
{}

Message::Message(const Message &other)
    : mMsgId(other.mMsgId)
    , mSenderId(other.mSenderId)
    , mReceiverId(other.mReceiverId)
    , mNodeId(other.mNodeId)
    , mTime(other.mTime)
    , mTransactionId(other.mTransactionId)
    , mPeriodic(other.mPeriodic)
    , mName(other.mName)
    , mSerialised(other.mSerialised)
    , mBuffer(BufferFactory::copiedBuffer(*other.mBuffer))
    , mRepeated(other.mRepeated)
    , mKnownLeadFrame(other.mKnownLeadFrame)
    , mKnownLeadBytes(other.mKnownLeadBytes)
{}

Message &Message::operator=(const Message &other)
{
    if (this == &other)
        return *this;
    mMsgId = other.mMsgId;
    mSenderId = other.mSenderId;
    mReceiverId = other.mReceiverId;
    mNodeId = other.mNodeId;
    mTime = other.mTime;
    mTransactionId = other.mTransactionId;
    mPeriodic = other.mPeriodic;
    mName = other.mName;
    mSerialised = other.mSerialised;
    ownBuffer(BufferFactory::copiedBuffer(*other.mBuffer));
    mRepeated = other.mRepeated;
    mKnownLeadFrame = other.mKnownLeadFrame;
    mKnownLeadBytes = other.mKnownLeadBytes;
    return *this;
}

Message::~Message() = default;

std::string Message::toString() const
{
    return std::string();
}

void Message::setMsgId(int id)
{
    mMsgId = id;
    mSerialised = false;
}

void Message::setSenderId(int id)
{
    mSenderId = id;
    mSerialised = false;
}

void Message::setReceiverId(int id)
{
    mReceiverId = id;
    mSerialised = false;
}

void Message::setNodeId(int id)
{
    mNodeId = id;
    mSerialised = false;
}

void Message::setTime(long long time)
{
    mTime = time;
    mSerialised = false;
}

void Message::setTransactionId(long long id)
{
    mTransactionId = id;
    // The transaction number is in the frame too: a stale frame would carry the old one.
    mSerialised = false;
}

void Message::writeMessage()
{
    ownFrame();
    if (mSerialised)
        return;
    // The parameters are written anew: what was known of the received ones is not.
    setKnownLead({}, 0);
    // A received frame sent on keeps its parameters, in a copy: its storage stays as it came.
    if (mHandedOut)
        ownBuffer(BufferFactory::copiedBuffer(*mBuffer));
    mBuffer->clearWriteFailed();
    mBuffer->setIndex(0, 0);
    mBuffer->writeByte(StartOfMessageCell);
    // The length is known only at the end; its four bytes keep what they held,
    // which the base writeParameters() reads.
    mBuffer->increaseWriterIndex(4);
    mBuffer->writeShort(mMsgId);
    mBuffer->writeShort(mSenderId);
    mBuffer->writeShort(mReceiverId);
    mBuffer->writeInt(mNodeId);
    mBuffer->writeLong(mTime);
    mBuffer->writeLong(mTransactionId);
    writeParameters();
    mBuffer->writeByte(EndOfMessageCell);
    const int size = mBuffer->getWriterIndex();
    mBuffer->setInt(LengthOffset, size - SizeOfMsgFrame);
    mSerialised = true;
}

void Message::writeParameters()
{
    // Keep the parameters of a frame already held (a received message sent on
    // with a new header); a fresh buffer holds zeros, so no parameters.
    const long long length = mBuffer->getInt(LengthOffset);
    const long long end = length + HeaderOffset;
    if (length > SizeOfMsgDataFrame - 1 && end <= mBuffer->getCapacity())
        mBuffer->setWriterIndex(static_cast<int>(end));
    else
        mBuffer->setWriterIndex(ParameterOffset);
}

void Message::readParameters() {}

const char *Message::getBuffer()
{
    writeMessage();
    return mBuffer->getBuffer();
}

int Message::getBufferSize()
{
    writeMessage();
    return mBuffer->getWriterIndex();
}

bool Message::hasWriteError()
{
    writeMessage();
    return mBuffer->hasWriteFailed();
}

void Message::setBuffer(const char *data, int size)
{
    mRepeated.reset();
    if (mHandedOut)
        ownBuffer(BufferFactory::newBuffer(std::max(size, int(SizeOfAllFrame))));
    mBuffer->clearWriteFailed();
    mBuffer->setIndex(0, 0);
    if (size > 0)
        mBuffer->writeBytes(data, size);
    setKnownLead({}, 0);
    readHeader();
    mSerialised = true;
}

void Message::setBuffer(std::shared_ptr<core::buffer::AbstractDataBuffer> frame)
{
    mRepeated.reset();
    mBuffer = std::move(frame);
    mHandedOut = true;
    mBuffer->clearWriteFailed();
    setKnownLead({}, 0);
    readHeader();
    mSerialised = true;
}

void Message::ownBuffer(core::buffer::AbstractDataBuffer *buffer)
{
    mBuffer.reset(buffer);
    mHandedOut = false;
}

void Message::setRepeatedFrame(const char *head,
                               std::shared_ptr<const core::buffer::AbstractDataBuffer> repeated)
{
    // A buffer of its own for the header: the one held may be shared with a receiver.
    ownBuffer(BufferFactory::newBuffer(SizeOfAllFrame));
    mBuffer->writeBytes(head, ParameterOffset);
    mRepeated.reset();
    readHeader();
    mRepeated = std::move(repeated);
    mSerialised = true;
    setKnownLead(mRepeated, mRepeated->getWriterIndex() - SizeOfAllFrame);
}

void Message::ownFrame()
{
    if (!mRepeated)
        return;
    const std::shared_ptr<const core::buffer::AbstractDataBuffer> repeated = std::move(mRepeated);
    mRepeated.reset();
    std::shared_ptr<core::buffer::AbstractDataBuffer> frame(BufferFactory::newBuffer(MinMessageSize));
    frame->writeBytes(mBuffer->getBuffer(), ParameterOffset);
    frame->writeBytes(repeated->getBuffer() + ParameterOffset, repeated->getWriterIndex() - ParameterOffset);
    frame->setReaderIndex(mBuffer->getReaderIndex());
    mBuffer = std::move(frame);
    mHandedOut = false;
}

std::shared_ptr<const core::buffer::AbstractDataBuffer> Message::takeParameterFrame()
{
    if (!mRepeated) {
        writeMessage(); // a message made here is serialised first
        return takeBuffer();
    }
    std::shared_ptr<const core::buffer::AbstractDataBuffer> taken = std::move(mRepeated);
    mRepeated.reset();
    ownBuffer(BufferFactory::newBuffer(SizeOfAllFrame));
    mSerialised = false;
    setKnownLead({}, 0);
    return taken;
}

std::shared_ptr<core::buffer::AbstractDataBuffer> Message::takeBuffer()
{
    ownFrame();
    std::shared_ptr<core::buffer::AbstractDataBuffer> taken(BufferFactory::newBuffer(SizeOfAllFrame));
    taken.swap(mBuffer);
    mHandedOut = false;
    mSerialised = false;
    setKnownLead({}, 0);
    return taken;
}

void Message::setKnownLead(std::weak_ptr<const core::buffer::AbstractDataBuffer> frame, int bytes)
{
    mKnownLeadFrame = std::move(frame);
    mKnownLeadBytes = std::max(bytes, 0);
}

void Message::readHeader()
{
    ownFrame();
    // A frame shorter than its header reads sentinels for the missing fields.
    if (mBuffer->getWriterIndex() >= HeaderOffset)
        mBuffer->setReaderIndex(HeaderOffset);
    else
        mBuffer->setReaderIndex(mBuffer->getWriterIndex());
    mMsgId = mBuffer->readShort();
    mSenderId = mBuffer->readShort();
    mReceiverId = mBuffer->readShort();
    mNodeId = mBuffer->readInt();
    mTime = mBuffer->readLong();
    mTransactionId = mBuffer->readLong();
}

core::buffer::AbstractDataBuffer &Message::parametersInPlace()
{
    writeMessage();
    mBuffer->setReaderIndex(qMin(mBuffer->getWriterIndex(), static_cast<int>(ParameterOffset)));
    return *mBuffer;
}

void Message::readMessage()
{
    readHeader();
    readParameters();
}

std::string Message::toBytes()
{
    // The login request carries the password digest, which works like the
    // password itself: its frame is never dumped, whatever type holds it.
    if (mMsgId == LoginRequestMessageId)
        return "Bytes{hidden}";
    writeMessage();
    std::string text = "Bytes{";
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(mBuffer->getBuffer());
    const int size = mBuffer->getWriterIndex();
    for (int i = 0; i < size; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        if (i > 0)
            text += ',';
        text += hex;
    }
    text += '}';
    return text;
}

} // namespace msg
} // namespace ruvo
} // namespace vorn
