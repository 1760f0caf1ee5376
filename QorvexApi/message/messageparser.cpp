#include "QorvexApi/message/messageparser.h"

#include "QorvexApi/buffer/abstractdatabuffer.h"
#include "QorvexApi/buffer/bufferfactory.h"
#include "QorvexApi/message/message.h"

#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

using vorn::core::buffer::BufferFactory;

namespace vorn {
namespace ruvo {
namespace msg {

// The storage of large frames whose receivers let them go, one slot per message id. A frame
// is let go on whatever thread drops its last copy (a receiver may hand it to a worker), while
// the parser stays on its connection's thread: a slot is one atomic pointer, and storage goes
// in or out of it by one exchange, so neither side ever waits for the other or takes a lock.
struct MessageParser::SpareSlot
{
    struct Spare
    {
        std::unique_ptr<core::buffer::AbstractDataBuffer> buffer;
        unsigned long long serial = 0; // of the frame it held
    };
    std::atomic<Spare *> held{nullptr};
    ~SpareSlot() { delete held.load(); }
};

class MessageParser::SpareFrames
{
public:
    using Spare = SpareSlot::Spare;
    using Slot = SpareSlot;

    // On any thread, from a deleter (so never throwing): keeps `buffer`, which came out in
    // `generation`, in `slot`, freeing what it displaces; frees it when it cannot be kept.
    void put(Slot &slot, unsigned long long generation, unsigned long long serial,
             core::buffer::AbstractDataBuffer *buffer) noexcept
    {
        std::unique_ptr<core::buffer::AbstractDataBuffer> owned(buffer);
        if (mGeneration.load(std::memory_order_seq_cst) != generation)
            return;
        std::unique_ptr<Spare> spare(new (std::nothrow) Spare);
        if (!spare)
            return;
        const long long bytes = owned->getCapacity();
        spare->buffer = std::move(owned);
        spare->serial = serial;
        Spare *const kept = spare.release();
        // The storage it displaces is given back before the bound is checked: a newer frame
        // of the id takes the place of the older one, however near the bound.
        release(slot.held.exchange(kept, std::memory_order_seq_cst));
        // What is kept is bounded whatever the sender makes the frames and their ids.
        if (mBytes.fetch_add(bytes, std::memory_order_seq_cst) + bytes > MaxSpareBytes)
            takeBack(slot, kept);
        // Given back meanwhile (clear() or the parser's end): the parser may have emptied
        // the slot just before this put its storage there. Both sides store, then load, all
        // in sequentially consistent order, so at least one of them sees the other's store.
        else if (mGeneration.load(std::memory_order_seq_cst) != generation)
            release(slot.held.exchange(nullptr, std::memory_order_seq_cst));
    }
    std::unique_ptr<Spare> take(Slot &slot)
    {
        std::unique_ptr<Spare> taken(slot.held.exchange(nullptr, std::memory_order_seq_cst));
        if (taken)
            mBytes.fetch_sub(taken->buffer->getCapacity(), std::memory_order_seq_cst);
        return taken;
    }
    // Frames handed out from now on come out in this generation.
    unsigned long long generation() const { return mGeneration.load(std::memory_order_seq_cst); }
    // Nothing handed out before is kept any more.
    void giveBack() { mGeneration.fetch_add(1, std::memory_order_seq_cst); }
    long long bytes() const { return mBytes.load(); }

private:
    void release(Spare *spare)
    {
        const std::unique_ptr<Spare> freed(spare);
        if (freed)
            mBytes.fetch_sub(freed->buffer->getCapacity(), std::memory_order_seq_cst);
    }
    // Gives back `kept` unless another thread took it (or put another in its place) first.
    void takeBack(Slot &slot, Spare *kept)
    {
        Spare *expected = kept;
        if (slot.held.compare_exchange_strong(expected, nullptr, std::memory_order_seq_cst))
            release(kept);
    }

    static_assert(std::atomic<Spare *>::is_always_lock_free && std::atomic<long long>::is_always_lock_free &&
                      std::atomic<unsigned long long>::is_always_lock_free,
                  "storage is let go without a lock on any thread");
    static constexpr long long MaxSpareBytes = 32LL * 1024 * 1024;
    std::atomic<long long> mBytes{0};
    std::atomic<unsigned long long> mGeneration{0};
};

// Deletes a handed-out frame by keeping its storage for the next frame of its id.
struct MessageParser::Recycle
{
    std::shared_ptr<SpareFrames> spares;
    std::shared_ptr<SpareFrames::Slot> slot;
    unsigned long long generation = 0;
    unsigned long long serial = 0;
    void operator()(core::buffer::AbstractDataBuffer *buffer) const noexcept
    {
        spares->put(*slot, generation, serial, buffer);
    }
};

MessageParser::MessageParser()
    : mStore(BufferFactory::newBuffer(InitialStoreSize))
    , mSpares(std::make_shared<SpareFrames>())
{}

MessageParser::~MessageParser()
{
    delete mStore;
    mSpares->giveBack();
    dropSpares();
}

void MessageParser::dropSpares()
{
    for (auto &slot : mSlots)
        mSpares->take(*slot.second);
}

void MessageParser::dropSpare(int id)
{
    const auto found = mSlots.find(id);
    if (found != mSlots.end())
        mSpares->take(*found->second);
}

long long MessageParser::keptBytes() const
{
    return mSpares->bytes();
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
    if (!collecting() && mStore->readableBytes() == 0)
        startFrameAt(data, size);
    if (collecting()) {
        const int taken = std::min(size, mFrameSize - mFrameTaken);
        if (taken > 0 && !takeFrameBytes(data, taken))
            return false;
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

char *MessageParser::appendSpace(int size)
{
    if (size <= 0 || collecting() || static_cast<long long>(bufferedBytes()) + size > MaxStoreSize)
        return nullptr;
    if (mStore->writableBytes() < size)
        mStore->discardReadBytes();
    if (!mStore->ensureWritableBytes(size))
        return nullptr;
    return mStore->getBuffer() + mStore->getWriterIndex();
}

bool MessageParser::appendedInPlace(int size)
{
    if (size <= 0 || collecting() || size > mStore->writableBytes())
        return false;
    const char *data = mStore->getBuffer() + mStore->getWriterIndex();
    if (mStore->readableBytes() == 0 && largeFrameSizeAt(data, size) > 0) {
        // A large frame begins the store: it goes into storage of its own, as from
        // appendBinaryData. Rare enough for the one copy out of the store.
        const std::unique_ptr<char[]> piece(new char[static_cast<size_t>(size)]);
        std::memcpy(piece.get(), data, static_cast<size_t>(size));
        return appendBinaryData(piece.get(), size);
    }
    mStore->increaseWriterIndex(size);
    return true;
}

bool MessageParser::takeFrameBytes(const char *data, int size)
{
    if (mRepeating && repeatsLastFrame(data, size)) {
        mFrameTaken += size;
        return true;
    }
    if (mRepeating && !keepFrame())
        return false;
    if (mSpareBytes >= 0) {
        if (!writeOverSpare(data, size))
            return false;
    } else if (!mFrame->writeBytes(data, size)) { // beyond what was reserved it grows, by doubling
        return false;
    }
    mFrameTaken += size;
    if (mSpareLead >= 0)
        leadFromSpare();
    else
        followLastFrame();
    return true;
}

bool MessageParser::writeOverSpare(const char *data, int size)
{
    const int from = mFrame->getWriterIndex();
    if (mFrame->writableBytes() < size) {
        // A larger store keeps only what was written: nothing follows from the rest.
        mSpareBytes = std::min(mSpareBytes, from);
        mSpareLead = -1;
        if (!mFrame->ensureWritableBytes(size))
            return false;
    }
    char *held = mFrame->getBuffer();
    const int to = from + size;
    const int alike = std::min(to, mSpareBytes);
    const int parametersEnd = mFrameSize - 1;
    int at = from;
    while (at < alike) {
        const int block = std::min(4096, alike - at);
        const char *in = data + (at - from);
        if (std::memcmp(in, held + at, size_t(block)) != 0) {
            const int first = std::max(at, int(Message::ParameterOffset));
            const int last = std::min({at + block, parametersEnd, mSpareBytes - 1});
            if (mSpareDiff < 0 && first < last) {
                const int same = BufferFactory::equalLead(in + (first - at), held + first, last - first);
                if (same < last - first)
                    mSpareDiff = first + same - Message::ParameterOffset;
            }
            std::memcpy(held + at, in, size_t(block));
        }
        at += block;
    }
    if (at < to)
        std::memcpy(held + at, data + (at - from), size_t(to - at));
    mFrame->setWriterIndex(to);
    return true;
}

void MessageParser::leadFromSpare()
{
    // The last frame and this one both begin like the held one, up to where each first
    // differs from it or ends: where one of them does so first, it and the other differ
    // (or it ends); where both do so at one byte, they are compared from there on.
    if (mFrameTaken <= Message::ParameterOffset)
        return;
    const int parameters = mFrameSize - Message::SizeOfAllFrame;
    const int heldParameters = mSpareBytes - Message::SizeOfAllFrame;
    const int taken = std::min(mFrameTaken, mFrameSize - 1) - Message::ParameterOffset;
    const int lastAlike = mSpareLead;
    int alike = -1; // with the held frame, once known
    if (mSpareDiff >= 0)
        alike = mSpareDiff;
    else if (taken >= heldParameters || taken == parameters)
        alike = std::min(taken, heldParameters);
    if (alike >= 0 && alike == lastAlike) {
        mSpareLead = -1;
        mLeadBytes = alike;
        followLastFrame();
    } else if (alike >= 0 || taken > lastAlike) {
        mLeadBytes = std::min(alike >= 0 ? alike : taken, lastAlike);
        mSpareLead = -1;
        mFollowing = false;
    } else {
        mLeadBytes = taken;
    }
}

bool MessageParser::repeatsLastFrame(const char *data, int size)
{
    static_assert(sizeof mRepeatHead >= Message::ParameterOffset, "a frame's header fits");
    const int from = mFrameTaken;
    const int to = mFrameTaken + size;
    // The header may differ (a new time stamp); it is kept to go with the parameters.
    if (from < Message::ParameterOffset) {
        const int head = std::min(to, int(Message::ParameterOffset)) - from;
        std::memcpy(mRepeatHead + from, data, size_t(head));
    }
    const int parametersFrom = std::max(from, int(Message::ParameterOffset));
    const int parametersTo = std::min(to, mFrameSize - 1);
    if (parametersTo > parametersFrom &&
        std::memcmp(data + (parametersFrom - from), mLastFrame->getBuffer() + parametersFrom,
                    size_t(parametersTo - parametersFrom)) != 0)
        return false;
    if (to == mFrameSize)
        mRepeatEnd = data[size - 1];
    mLeadBytes = std::max(0, parametersTo - Message::ParameterOffset);
    return true;
}

bool MessageParser::writeFrameBytes(core::buffer::AbstractDataBuffer &to, int from) const
{
    if (!mRepeating)
        return to.writeBytes(mFrame->getBuffer() + from, mFrameTaken - from);
    // The header as it came, the parameters the last frame's, the end byte as it came.
    const int head = std::min(mFrameTaken, int(Message::ParameterOffset));
    const int parameters = std::min(mFrameTaken, mFrameSize - 1);
    bool written = true;
    if (from < head)
        written = to.writeBytes(mRepeatHead + from, head - from);
    from = std::max(from, head);
    if (written && from < parameters)
        written = to.writeBytes(mLastFrame->getBuffer() + from, parameters - from);
    if (written && mFrameTaken == mFrameSize)
        written = to.writeByte(static_cast<unsigned char>(mRepeatEnd));
    return written;
}

bool MessageParser::keepFrame()
{
    // As large as the last frame, which it has repeated so far.
    std::unique_ptr<core::buffer::AbstractDataBuffer> frame = reservedFrame(mFrameSize);
    if (!frame || !writeFrameBytes(*frame, 0))
        return false;
    mFrame = std::move(frame);
    mRepeating = false;
    mFollowing = true;
    return true;
}

int MessageParser::bufferedBytes() const
{
    return mStore->readableBytes() + mFrameTaken;
}

long long MessageParser::storageBytes() const
{
    return static_cast<long long>(mStore->getCapacity()) + (mFrame ? mFrame->getCapacity() : 0);
}

void MessageParser::clear()
{
    mDirtyByteCount = 0;
    mRefusedFrameLength = 0;
    mAtFrameBoundary = true;
    endFrame();
    mLastFrames.clear();
    mSpares->giveBack();
    dropSpares();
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

void MessageParser::endFrame()
{
    mFrame.reset();
    mFrameSize = 0;
    mFrameTaken = 0;
    mRepeating = false;
    mLastFrame.reset();
    mLeadBytes = 0;
    mFollowing = false;
    mLastSerial = 0;
    mSpareBytes = -1;
    mSpareDiff = -1;
    mSpareLead = -1;
}

void MessageParser::returnFrameBytes()
{
    core::buffer::AbstractDataBuffer *store = BufferFactory::newBuffer(InitialStoreSize);
    writeFrameBytes(*store, 1);
    if (mStore->readableBytes() > 0)
        store->writeBytes(*mStore);
    delete mStore;
    mStore = store;
    endFrame();
    ++mDirtyByteCount;
    mAtFrameBoundary = false;
}

int MessageParser::checkNextMessage()
{
    if (collecting()) {
        if (mFrameTaken < mFrameSize)
            return -1;
        const char end = mRepeating ? mRepeatEnd : mFrame->getBuffer()[mFrameSize - 1];
        if (static_cast<unsigned char>(end) == Message::EndOfMessageCell)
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

bool MessageParser::startFrame(int size, const char *head, int headSize)
{
    const int id = qFromLittleEndian<qint16>(head + Message::HeaderOffset);
    std::shared_ptr<const core::buffer::AbstractDataBuffer> last;
    bool repeated = false;
    LastFrame known;
    const auto found = mLastFrames.find(id);
    if (found != mLastFrames.end()) {
        known = found->second;
        last = known.frame.lock();
        if (!last) {
            last = known.repeatedFrame.lock();
            known.againstSerial = 0; // what is known holds for the frame that went
        }
        repeated = known.repeated;
    }
    mFrameSize = size;
    mFrameTaken = 0;
    mFrameId = id;
    mLastFrame = last;
    mLastSerial = last ? known.serial : 0;
    mLeadBytes = 0;
    mFollowing = last != nullptr;
    // A list sent again and again is not kept while it repeats: when the last one repeated
    // the one before it, this one likely repeats it too.
    mRepeating = last && repeated && last->getWriterIndex() == size;
    if (mRepeating)
        return true;
    const auto slot = mSlots.find(id);
    std::unique_ptr<SpareFrames::Spare> spare;
    if (slot != mSlots.end())
        spare = mSpares->take(*slot->second);
    // Storage far larger than the frame (what a burst of larger ones left) is given back
    // rather than reused, so that a peak's blocks do not stay in circulation.
    if (spare && spare->buffer->getCapacity() >= size && spare->buffer->getCapacity() <= 2LL * size) {
        mSpareBytes = spare->buffer->getWriterIndex();
        spare->buffer->clear();
        spare->buffer->clearWriteFailed();
        mFrame = std::move(spare->buffer);
        if (last && known.againstSerial == spare->serial)
            mSpareLead = known.againstLead;
        return true;
    }
    // Storage is taken as the bytes arrive, not for what a length field announces (a hostile
    // one would have up to MaxFrameLength reserved by a header alone): the first piece's
    // worth, or the size of the last frame of the id when one is kept.
    mFrame = reservedFrame(
        std::min(size, std::max({headSize, OwnBufferFrameSize, last ? last->getWriterIndex() : 0})));
    if (!mFrame) {
        endFrame(); // the store keeps collecting it instead
        return false;
    }
    return true;
}

std::unique_ptr<core::buffer::AbstractDataBuffer> MessageParser::reservedFrame(int capacity)
{
    // Not cleared: every byte is written before it is read.
    std::unique_ptr<core::buffer::AbstractDataBuffer> frame(
        BufferFactory::newBuffer(Message::MinMessageSize));
    if (!frame->ensureWritableBytes(capacity))
        return nullptr;
    return frame;
}

void MessageParser::followLastFrame()
{
    if (!mFollowing)
        return;
    // Parameter bytes only: between the header and the end byte of either frame.
    const int written = mFrame->getWriterIndex();
    const int lastParameters = mLastFrame->getWriterIndex() - Message::SizeOfAllFrame;
    const int parameters = std::min(written, mFrameSize - 1) - Message::ParameterOffset;
    const int length = std::min(parameters, lastParameters);
    const int before = mLeadBytes;
    if (length < before)
        return; // the parameters have not begun yet
    mLeadBytes = BufferFactory::equalLead(mFrame->getBuffer() + Message::ParameterOffset,
                                          mLastFrame->getBuffer() + Message::ParameterOffset, length, before);
    if (mLeadBytes < length || length == lastParameters)
        mFollowing = false; // a difference, or the last frame's end: nothing more to learn
    if (!mFollowing && mLeadBytes == 0)
        mLastFrame.reset();
}

void MessageParser::collectFrame(int size)
{
    const int waiting = mStore->readableBytes();
    if (!startFrame(size, mStore->getBuffer() + mStore->getReaderIndex(), waiting))
        return;
    const bool taken = takeFrameBytes(mStore->getBuffer() + mStore->getReaderIndex(), waiting);
    mStore->clear();
    if (!taken)
        endFrame(); // cannot happen within the store's own size; dropped like junk if it did
}

void MessageParser::startFrameAt(const char *data, int size)
{
    const int frameSize = largeFrameSizeAt(data, size);
    if (frameSize > 0)
        startFrame(frameSize, data, size);
}

int MessageParser::largeFrameSizeAt(const char *data, int size)
{
    // As the store would find it: a start byte and a length that a frame may have, and the
    // message id (to know the last frame of that id).
    if (size < Message::HeaderOffset + 2 ||
        static_cast<unsigned char>(data[0]) != Message::StartOfMessageCell)
        return 0;
    const int length = qFromLittleEndian<qint32>(data + Message::LengthOffset);
    if (length < Message::SizeOfMsgDataFrame || length > MaxFrameLength ||
        length + Message::SizeOfMsgFrame < OwnBufferFrameSize)
        return 0;
    return length + Message::SizeOfMsgFrame;
}

bool MessageParser::parseNextMessage(Message &out)
{
    mDirtyByteCount = 0;
    const int length = checkNextMessage();
    if (length < 0)
        return false;
    if (collecting()) {
        const int parameters = mFrameSize - Message::SizeOfAllFrame;
        LastFrame next;
        if (mRepeating) {
            // Its parameters are the last frame's: it shares them, and that frame stays the
            // last one, now repeated.
            out.setRepeatedFrame(mRepeatHead, mLastFrame);
            next = {mLastFrame, true, {}, mLastSerial, 0, 0};
        } else {
            const unsigned long long serial = ++mSerials;
            std::shared_ptr<SpareSlot> &slot = mSlots[mFrameId];
            if (!slot)
                slot = std::make_shared<SpareSlot>();
            std::shared_ptr<core::buffer::AbstractDataBuffer> frame(
                mFrame.release(), Recycle{mSpares, slot, mSpares->generation(), serial});
            out.setBuffer(frame);
            out.setKnownLead(mLastFrame, mLastFrame ? mLeadBytes : 0);
            // Whole, it is known how far it begins like the last one: to a difference or to
            // the end of either.
            next = {frame, false, {}, serial, mLastFrame ? mLastSerial : 0, mLeadBytes};
            const bool sameSize = mLastFrame && mLastFrame->getWriterIndex() == mFrameSize;
            if (sameSize && mLeadBytes == parameters)
                next = {frame, true, mLastFrame, serial, mLastSerial, mLeadBytes};
        }
        mLastFrames[out.getMsgId()] = next;
        endFrame();
        mAtFrameBoundary = true;
        return true;
    }
    const int size = length + Message::SizeOfMsgFrame;
    out.setBuffer(mStore->getBuffer() + mStore->getReaderIndex(), size);
    // A small frame of an id that came large: its large storage is not kept for it.
    if (mLastFrames.count(out.getMsgId()) != 0)
        dropSpare(out.getMsgId());
    mStore->increaseReaderIndex(size);
    mAtFrameBoundary = true;
    // Read empty, the store starts again at its front: the next read lands in
    // memory still in the cache, not a step further along the whole store.
    if (mStore->readableBytes() == 0)
        mStore->clear();
    else if (mStore->getReaderIndex() > CompactThreshold)
        mStore->discardReadBytes();
    return true;
}

} // namespace msg
} // namespace ruvo
} // namespace vorn
