#ifndef VORN_RUVO_MSG_MESSAGEPARSER_H
#define VORN_RUVO_MSG_MESSAGEPARSER_H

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

    core::buffer::AbstractDataBuffer *mStore = nullptr;
    int mDirtyByteCount = 0;
    int mRefusedFrameLength = 0;
    // True while the next byte is where a frame must start: after clear() and
    // after each frame taken, until a byte is skipped.
    bool mAtFrameBoundary = true;
};

} // namespace msg
} // namespace ruvo
} // namespace vorn

#endif
