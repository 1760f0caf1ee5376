#ifndef VORN_RUVO_MSG_MESSAGEPARSER_H
#define VORN_RUVO_MSG_MESSAGEPARSER_H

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
    // instead of into the store and then again into the message.
    static constexpr int OwnBufferFrameSize = 0x10000;

    MessageParser();
    MessageParser(const MessageParser &) = delete;
    MessageParser &operator=(const MessageParser &) = delete;
    virtual ~MessageParser();

    // False when nothing was appended (size <= 0, or the store would pass MaxStoreSize).
    bool appendBinaryData(const char *data, int size);
    bool parseNextMessage(Message &out);
    int checkNextMessage();
    int getDirtyByteCount() const { return mDirtyByteCount; }
    bool findStartOfNextMessage();
    // Drops every byte held, e.g. when a connection opens or closes.
    void clear();
    // Bytes received and not yet taken.
    int bufferedBytes() const;
    // The length announced by a frame that started right where the previous
    // one ended but was longer than MaxFrameLength (0 when none since clear()).
    // Such a frame is skipped like junk; its owner decides what to do with the
    // stream, which is out of step from there on.
    int refusedFrameLength() const { return mRefusedFrameLength; }

private:
    bool skipToStartByte();
    // The frame being collected turned out to be none: its bytes after the start byte go
    // back to the front of the store, to be searched like any others.
    void returnFrameBytes();
    // Starts collecting the frame of `size` bytes that begins at the store's reader index.
    void collectFrame(int size);
    // Makes the buffer of a large frame of `size` bytes; false when it cannot be had.
    bool startFrame(int size);
    // Starts collecting a large frame that begins at `data`, when one does.
    void startFrameAt(const char *data, int size);

    core::buffer::AbstractDataBuffer *mStore = nullptr;
    int mDirtyByteCount = 0;
    int mRefusedFrameLength = 0;
    // True while the next byte is where a frame must start: after clear() and
    // after each frame taken, until a byte is skipped.
    bool mAtFrameBoundary = true;
    // A large frame being collected (from its start byte) and its size when whole; the
    // store then holds only bytes that came after it.
    std::unique_ptr<core::buffer::AbstractDataBuffer> mFrame;
    int mFrameSize = 0;
};

} // namespace msg
} // namespace ruvo
} // namespace vorn

#endif
