#ifndef VORN_RUVO_MSG_MESSAGEPARSER_H
#define VORN_RUVO_MSG_MESSAGEPARSER_H

#include <map>
#include <memory>

namespace vorn {
namespace core {
namespace buffer {
class AbstractDataBuffer;
}
} // namespace core

namespace ruvo {
namespace msg {

class Message;

// Cuts complete frames out of a byte stream that arrives in pieces of any size,
// skipping bytes that cannot start a valid frame.
class MessageParser
{
public:
    static constexpr int InitialStoreSize = 0x100000;
    // The store is compacted once this many bytes have been taken.
    static constexpr int CompactThreshold = 0x80000;
    // Largest length field accepted; a larger one marks junk, so a hostile
    // length cannot make the store grow without end.
    static constexpr int MaxFrameLength = 64 * 1024 * 1024;
    // The store never holds more; appendBinaryData refuses beyond it.
    static constexpr int MaxStoreSize = 2 * MaxFrameLength;
    // A frame of at least this many bytes that is not whole yet is collected in a buffer of
    // its own, which becomes its message's: its bytes are copied once, as they arrive,
    // instead of into the store and then again into the message. As they arrive they are
    // also compared, while still in the cache, with the last such frame of the same id if
    // its receiver still keeps it: the message tells how far they are alike
    // (Message::knownLeadBytes), so that a receiver comparing the two need not read them again.
    // When the last frame of its id repeated the one before it, a frame is not kept at all
    // while its parameters repeat that frame: they are only compared as they arrive, and a
    // frame that repeats it whole shares its parameters (Message::setRepeatedFrame). From
    // its first difference on it is kept as any other.
    static constexpr int OwnBufferFrameSize = 0x10000;
    // The storage of such a frame its receivers let go is kept, one per message id, for the
    // next frame of that id: the bytes that arrive are compared with what it holds and only
    // those that differ are written, so a list sent again with a few records changed costs a
    // comparison of its bytes, not a copy. When it held the frame the last one was compared
    // with, how far the new one equals the last follows from where each differs from it, and
    // the last one's bytes need not be read at all: a handed-out frame's bytes never change
    // (a Message reused for the next frame, or sent on, writes into storage of its own).
    // The kept storage is given back by a frame of the id taken whole from the store (one
    // shorter than this, or one that came in a single piece behind others), by a frame it
    // cannot hold or that would fill less than half of it, by clear() and by the parser's
    // end (frames handed out before either are freed when let go); at most 32 MiB is kept
    // in all.

    MessageParser();
    MessageParser(const MessageParser &) = delete;
    MessageParser &operator=(const MessageParser &) = delete;
    virtual ~MessageParser();

    // False when nothing was appended (size <= 0, or the store would pass MaxStoreSize).
    bool appendBinaryData(const char *data, int size);
    // For a reader that can write received bytes straight into the store, saving a copy:
    // room for `size` more bytes at the store's end, or null when the bytes must go through
    // appendBinaryData instead (a large frame is being collected, or the store would pass
    // MaxStoreSize). Nothing counts as received until appendedInPlace().
    char *appendSpace(int size);
    // Takes the `size` bytes written at what appendSpace() gave as received, as
    // appendBinaryData would take them; false when nothing was taken.
    bool appendedInPlace(int size);
    bool parseNextMessage(Message &out);
    int checkNextMessage();
    int getDirtyByteCount() const { return mDirtyByteCount; }
    bool findStartOfNextMessage();
    // Drops every byte held, e.g. when a connection opens or closes.
    void clear();
    // Bytes received and not yet taken.
    int bufferedBytes() const;
    // Bytes of storage held for them: the store and a large frame being collected.
    long long storageBytes() const;
    // Bytes of storage of large frames let go, kept for the next frames of their ids: a
    // snapshot, which frames let go on other threads change at any time.
    long long keptBytes() const;
    // The length announced by a frame that started right where the previous
    // one ended but was longer than MaxFrameLength (0 when none since clear()).
    // Such a frame is skipped like junk; its owner decides what to do with the
    // stream, which is out of step from there on.
    int refusedFrameLength() const { return mRefusedFrameLength; }
    // A large frame is being collected: the next frame taken may come in storage of its own
    // (or shared with an earlier one), which the parser may still look at.
    bool collecting() const { return mFrameSize > 0; }

private:
    bool skipToStartByte();
    // The frame being collected turned out to be none: its bytes after the start byte go
    // back to the front of the store, to be searched like any others.
    void returnFrameBytes();
    // Starts collecting the frame of `size` bytes whose first bytes are `head` (at least
    // the header's length and id); false when it cannot be had.
    bool startFrame(int size, const char *head, int headSize);
    // Starts collecting a large frame that begins at `data`, when one does.
    void startFrameAt(const char *data, int size);
    // The size of the large frame that begins at `data`, or 0 when none does.
    static int largeFrameSizeAt(const char *data, int size);
    // Starts collecting the frame of `size` bytes that begins at the store's reader index.
    void collectFrame(int size);
    // Takes the next `size` bytes of the frame being collected.
    bool takeFrameBytes(const char *data, int size);
    // While the frame repeats the last one: true when these next bytes do too (the header
    // and the end byte are only noted).
    bool repeatsLastFrame(const char *data, int size);
    // The frame stops repeating the last one: the bytes taken so far go into a buffer of its
    // own; false when it cannot be had.
    bool keepFrame();
    // Writes the frame's bytes taken so far, from `from` on, to `to`.
    bool writeFrameBytes(core::buffer::AbstractDataBuffer &to, int from) const;
    // A frame buffer with room for `capacity` bytes, or null when it cannot be had.
    static std::unique_ptr<core::buffer::AbstractDataBuffer> reservedFrame(int capacity);
    void endFrame();
    // Compares the bytes of the frame being collected that came since the last call with
    // the last frame of its id, as long as they are alike.
    void followLastFrame();
    // Writes the next `size` bytes of the frame over the kept storage it is collected in,
    // only where they differ from what it holds.
    bool writeOverSpare(const char *data, int size);
    // How far the frame equals the last one, from where it and the last one differ from the
    // frame the kept storage held.
    void leadFromSpare();

    struct SpareSlot;
    class SpareFrames;
    struct Recycle;
    // Gives back the kept storage of every id, or of one.
    void dropSpares();
    void dropSpare(int id);

    core::buffer::AbstractDataBuffer *mStore = nullptr;
    int mDirtyByteCount = 0;
    int mRefusedFrameLength = 0;
    // True while the next byte is where a frame must start: after clear() and
    // after each frame taken, until a byte is skipped.
    bool mAtFrameBoundary = true;
    // A large frame being collected (from its start byte): its size when whole and the bytes
    // taken so far, held in its buffer, or, while it repeats the last frame, only its header
    // and end byte. The store then holds only bytes that came after it.
    std::unique_ptr<core::buffer::AbstractDataBuffer> mFrame;
    int mFrameSize = 0;
    int mFrameTaken = 0;
    bool mRepeating = false;
    char mRepeatHead[32] = {};
    char mRepeatEnd = 0;
    // The last large frame handed out per message id, as long as its receiver keeps it, and
    // whether it repeated the one before it; then also that one, which a receiver that drops
    // repeats keeps instead (both have the same parameters).
    struct LastFrame
    {
        std::weak_ptr<const core::buffer::AbstractDataBuffer> frame;
        bool repeated = false;
        std::weak_ptr<const core::buffer::AbstractDataBuffer> repeatedFrame;
        // Which frame it is, and, when it was compared as it came in with the last frame of
        // its id, which that was and how many parameter bytes both began with alike.
        unsigned long long serial = 0;
        unsigned long long againstSerial = 0;
        int againstLead = 0;
    };
    std::map<int, LastFrame> mLastFrames;
    // What the frame being collected is compared with, and how many of its parameter bytes
    // are known equal; the comparison ends at the first difference.
    std::shared_ptr<const core::buffer::AbstractDataBuffer> mLastFrame;
    int mLeadBytes = 0;
    bool mFollowing = false;
    unsigned long long mLastSerial = 0; // of mLastFrame
    // The frame being collected: its message id, and, when it is collected in kept storage,
    // how many bytes that held (-1: fresh storage), where the frame's parameters first
    // differ from them (-1: not yet), and how many parameter bytes the last frame began with
    // alike with them (-1: not known, or no longer needed).
    int mFrameId = 0;
    int mSpareBytes = -1;
    int mSpareDiff = -1;
    int mSpareLead = -1;
    unsigned long long mSerials = 0;
    std::shared_ptr<SpareFrames> mSpares;
    // The slot per message id that a large frame came with; only this thread adds to it.
    std::map<int, std::shared_ptr<SpareSlot>> mSlots;
};

} // namespace msg
} // namespace ruvo
} // namespace vorn

#endif
