#include "QorvexApi/message/messageparser.h"

#include "QorvexApi/buffer/abstractdatabuffer.h"
#include "QorvexApi/buffer/bufferfactory.h"
#include "QorvexApi/message/message.h"

#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

using vorn::core::buffer::BufferFactory;

namespace vorn {
namespace ruvo {
namespace msg {

MessageParser::MessageParser()
    : mStore(BufferFactory::newBuffer(InitialStoreSize))
{}

MessageParser::~MessageParser()
{
    delete mStore;
}

bool MessageParser::appendBinaryData(const char *data, int size)
{
    if (size <= 0) {
        qDebug("assert(length > 0)");
        return false;
    }
    if (static_cast<long long>(bufferedBytes()) + size > MaxStoreSize) {
        qDebug("assert( readableBytes() + length <= MaxStoreSize )");
        return false;
    }
    // A large frame that begins right here, with no bytes before it waiting, goes into a
    // buffer of its own from its first piece on instead of through the store.
    if (!mFrame && mStore->readableBytes() == 0)
        startFrameAt(data, size);
    if (mFrame) {
        const int taken = std::min(size, mFrameSize - mFrame->getWriterIndex());
        if (taken > 0 && !mFrame->writeBytes(data, taken))
            return false;
        followLastFrame();
        data += taken;
        size -= taken;
        if (size == 0)
            return true;
    }
    // Reuse the consumed front before growing the store.
    if (mStore->writableBytes() < size)
        mStore->discardReadBytes();
    return mStore->writeBytes(data, size);
}

int MessageParser::bufferedBytes() const
{
    return mStore->readableBytes() + (mFrame ? mFrame->getWriterIndex() : 0);
}

void MessageParser::clear()
{
    mDirtyByteCount = 0;
    mRefusedFrameLength = 0;
    mAtFrameBoundary = true;
    mFrame.reset();
    mFrameSize = 0;
    mLastFrame.reset();
    mLastFrames.clear();
    if (mStore->getCapacity() > InitialStoreSize) {
        // Give back what a burst of large frames made the store grow to.
        delete mStore;
        mStore = BufferFactory::newBuffer(InitialStoreSize);
    } else {
        mStore->clear();
    }
}

bool MessageParser::skipToStartByte()
{
    const int reader = mStore->getReaderIndex();
    const int writer = mStore->getWriterIndex();
    if (reader >= writer)
        return false;
    const char *base = mStore->getBuffer();
    const void *found =
        std::memchr(base + reader, Message::StartOfMessageCell, static_cast<size_t>(writer - reader));
    // Without a start byte the last byte stays: it may begin the next piece.
    const int pos = found ? static_cast<int>(static_cast<const char *>(found) - base) : writer - 1;
    mDirtyByteCount += pos - reader;
    mStore->setReaderIndex(pos);
    return found != nullptr;
}

bool MessageParser::findStartOfNextMessage()
{
    return skipToStartByte();
}

void MessageParser::returnFrameBytes()
{
    core::buffer::AbstractDataBuffer *store = BufferFactory::newBuffer(InitialStoreSize);
    store->writeBytes(mFrame->getBuffer() + 1, mFrame->getWriterIndex() - 1);
    if (mStore->readableBytes() > 0)
        store->writeBytes(*mStore);
    delete mStore;
    mStore = store;
    mFrame.reset();
    mFrameSize = 0;
    mLastFrame.reset();
    ++mDirtyByteCount;
    mAtFrameBoundary = false;
}

int MessageParser::checkNextMessage()
{
    if (mFrame) {
        if (mFrame->getWriterIndex() < mFrameSize)
            return -1;
        if (static_cast<unsigned char>(mFrame->getBuffer()[mFrameSize - 1]) == Message::EndOfMessageCell)
            return mFrameSize - Message::SizeOfMsgFrame;
        returnFrameBytes();
    }
    if (mStore->readableBytes() < Message::MinMessageSize)
        return -1;
    for (;;) {
        const int from = mStore->getReaderIndex();
        const bool found = skipToStartByte();
        if (mStore->getReaderIndex() != from)
            mAtFrameBoundary = false;
        if (!found)
            return -1;
        if (mStore->readableBytes() < Message::HeaderOffset)
            return -1;
        const int start = mStore->getReaderIndex();
        const int length = mStore->getInt(start + Message::LengthOffset);
        // Shorter than a header or longer than any frame we take: junk.
        if (length >= Message::SizeOfMsgDataFrame && length <= MaxFrameLength) {
            if (static_cast<long long>(mStore->readableBytes()) < static_cast<long long>(length) + 6) {
                if (length + Message::SizeOfMsgFrame >= OwnBufferFrameSize)
                    collectFrame(length + Message::SizeOfMsgFrame);
                return -1;
            }
            const auto end = static_cast<unsigned char>(mStore->getBuffer()[start + length + 5]);
            if (end == Message::EndOfMessageCell)
                return length;
        } else if (length > MaxFrameLength && mAtFrameBoundary) {
            mRefusedFrameLength = length;
        }
        mStore->increaseReaderIndex(1);
        ++mDirtyByteCount;
        mAtFrameBoundary = false;
        if (mStore->readableBytes() < Message::MinMessageSize)
            return -1;
    }
}

bool MessageParser::startFrame(int size)
{
    // Sized by doubling, as the message's own buffer would grow, and not cleared: storage is
    // taken as the bytes arrive, not for what a length field announces.
    std::unique_ptr<core::buffer::AbstractDataBuffer> frame(
        BufferFactory::newBuffer(Message::MinMessageSize));
    if (!frame->ensureWritableBytes(size))
        return false; // the store keeps collecting it instead
    mFrame = std::move(frame);
    mFrameSize = size;
    mLastFrame.reset();
    mLeadBytes = 0;
    mFollowing = true;
    return true;
}

void MessageParser::followLastFrame()
{
    if (!mFollowing)
        return;
    const int written = mFrame->getWriterIndex();
    if (!mLastFrame) {
        if (written < Message::ParameterOffset)
            return; // the id is not in yet
        const int id = qFromLittleEndian<qint16>(mFrame->getBuffer() + Message::HeaderOffset);
        const auto last = mLastFrames.find(id);
        if (last != mLastFrames.end())
            mLastFrame = last->second.lock();
        if (!mLastFrame) {
            mFollowing = false;
            return;
        }
    }
    // Parameter bytes only: between the header and the end byte of either frame.
    const int lastParameters = mLastFrame->getWriterIndex() - Message::SizeOfAllFrame;
    const int parameters = std::min(written, mFrameSize - 1) - Message::ParameterOffset;
    const int length = std::min(parameters, lastParameters);
    const int before = mLeadBytes;
    mLeadBytes = BufferFactory::equalLead(mFrame->getBuffer() + Message::ParameterOffset,
                                          mLastFrame->getBuffer() + Message::ParameterOffset, length, before);
    if (mLeadBytes < length || length == lastParameters)
        mFollowing = false; // a difference, or the last frame's end: nothing more to learn
    if (!mFollowing && mLeadBytes == 0)
        mLastFrame.reset();
}

void MessageParser::collectFrame(int size)
{
    if (!startFrame(size))
        return;
    mFrame->writeBytes(*mStore);
    mStore->clear();
    followLastFrame();
}

void MessageParser::startFrameAt(const char *data, int size)
{
    // As the store would find it: a start byte and a length that a frame may have.
    if (size < Message::HeaderOffset || static_cast<unsigned char>(data[0]) != Message::StartOfMessageCell)
        return;
    const int length = qFromLittleEndian<qint32>(data + Message::LengthOffset);
    if (length < Message::SizeOfMsgDataFrame || length > MaxFrameLength ||
        length + Message::SizeOfMsgFrame < OwnBufferFrameSize)
        return;
    startFrame(length + Message::SizeOfMsgFrame);
}

bool MessageParser::parseNextMessage(Message &out)
{
    mDirtyByteCount = 0;
    const int length = checkNextMessage();
    if (length < 0)
        return false;
    if (mFrame) {
        std::shared_ptr<core::buffer::AbstractDataBuffer> frame(std::move(mFrame));
        out.setBuffer(frame);
        out.setKnownLead(mLastFrame, mLastFrame ? mLeadBytes : 0);
        mLastFrames[out.getMsgId()] = frame;
        mLastFrame.reset();
        mFollowing = false;
        mFrameSize = 0;
        mAtFrameBoundary = true;
        return true;
    }
    const int size = length + Message::SizeOfMsgFrame;
    out.setBuffer(mStore->getBuffer() + mStore->getReaderIndex(), size);
    mStore->increaseReaderIndex(size);
    mAtFrameBoundary = true;
    if (mStore->getReaderIndex() > CompactThreshold)
        mStore->discardReadBytes();
    return true;
}

} // namespace msg
} // namespace ruvo
} // namespace vorn
