#ifndef VORN_RUVO_MSG_MESSAGE_H
#define VORN_RUVO_MSG_MESSAGE_H

#include "QorvexApi/buffer/abstractdatabuffer.h"
#include "QorvexApi/message/servertime.h"

#include <memory>
#include <string>

namespace vorn {
namespace ruvo {
namespace msg {

// One protocol message: the header every frame carries and the little-endian
// buffer holding its frame. Subclasses add parameters through
// writeParameters() (at offset 31) and readParameters().
//
// Frame: 0x13, int32 length (frame size - 6), int16 msgId, int16 senderId,
// int16 receiverId, int32 nodeId, int64 time, int64 transactionId,
// parameters, 0xEC.
class Message
{
public:
    static constexpr unsigned char StartOfMessageCell = 0x13;
    static constexpr unsigned char EndOfMessageCell = 0xEC;
    static constexpr int SizeOfMsgFrame = 6;
    static constexpr int SizeOfMsgDataFrame = 26;
    static constexpr int SizeOfAllFrame = 32;
    static constexpr int MinMessageSize = 32;
    static constexpr int MaxMessageSize = 2147483647;
    // Offsets inside a frame.
    static constexpr int LengthOffset = 1;
    static constexpr int HeaderOffset = 5;
    static constexpr int ParameterOffset = 31;

    Message();
    Message(const Message &other);
    Message &operator=(const Message &other);
    virtual ~Message();

    virtual std::string toString() const;

    // Id of the login request, whose frame bytes are never shown.
    static constexpr int LoginRequestMessageId = 17;

    int getMsgId() const { return mMsgId; }
    int getSenderId() const { return mSenderId; }
    int getReceiverId() const { return mReceiverId; }
    int getNodeId() const { return mNodeId; }
    // The stamp as a time: one outside the calendar reads as not set (-1). The
    // header's bytes keep what was sent, so a frame passed on is passed on whole.
    long long getTime() const { return rangedTimeMs(mTime); }
    long long getTransactionId() const { return mTransactionId; }
    bool isPeriodic() const { return mPeriodic; }
    const std::string &getName() const { return mName; }

    void setMsgId(int id);
    void setSenderId(int id);
    void setReceiverId(int id);
    void setNodeId(int id);
    void setTime(long long time);
    void setTransactionId(long long id);

    // Serialises unless the buffer already holds the frame of the current fields.
    void writeMessage();
    // writeMessage(), then the frame bytes / their count.
    const char *getBuffer();
    int getBufferSize();
    // Takes received frame bytes and decodes the header (not the parameters).
    void setBuffer(const char *data, int size);
    // The same for frame bytes already in a buffer of their own (from index 0 to its writer
    // index), which the message takes over instead of copying them. Their bytes are never
    // written over: a message reused for other frames, or sent on, writes into its own.
    void setBuffer(std::shared_ptr<core::buffer::AbstractDataBuffer> frame);
    // A received frame whose parameters repeat those of `repeated`, an earlier frame its
    // receiver still keeps: `head` holds its first ParameterOffset bytes (its own header),
    // and it shares the parameters instead of a copy of them. The message is as one given
    // its whole frame; its own frame is made only when its bytes are asked for.
    void setRepeatedFrame(const char *head, std::shared_ptr<const core::buffer::AbstractDataBuffer> repeated);
    // Decodes the header again, then the parameters.
    void readMessage();
    // The frame's buffer with its reader at the first parameter, for a decoder
    // that reads the parameters where they lie instead of copying the message.
    core::buffer::AbstractDataBuffer &parametersInPlace();
    std::string toBytes();

    // Hands the frame's storage to the caller and leaves the message an empty one: a
    // receiver that keeps a large frame takes it without copying it. The parser that cut
    // the frame may look at its bytes later (never change them), while the caller keeps it.
    std::shared_ptr<core::buffer::AbstractDataBuffer> takeBuffer();
    // The same for a reader of the parameters alone: a frame whose parameters repeat an
    // earlier one's (setRepeatedFrame) comes as that frame's storage, header and all.
    std::shared_ptr<const core::buffer::AbstractDataBuffer> takeParameterFrame();

    // What the parser found as the frame came in: its parameter bytes begin with
    // `knownLeadBytes()` bytes equal to those of the frame `knownLeadFrame()` (the last
    // frame of the same id it cut, when someone still kept it; null when none was compared).
    // The bytes counted are known equal, never more; the frame may be gone by the time it
    // is asked, which a null lock tells.
    const std::weak_ptr<const core::buffer::AbstractDataBuffer> &knownLeadFrame() const
    {
        return mKnownLeadFrame;
    }
    int knownLeadBytes() const { return mKnownLeadBytes; }
    void setKnownLead(std::weak_ptr<const core::buffer::AbstractDataBuffer> frame, int bytes);

    bool isSerialised() const { return mSerialised; }
    // Bytes the message's own frame storage holds room for.
    int bufferCapacity() const { return mBuffer ? mBuffer->getCapacity() : 0; }
    // writeMessage(), then whether a parameter could not be written faithfully
    // (a text or array too long for its count). Such a frame must not be sent.
    bool hasWriteError();

protected:
    virtual void writeParameters();
    virtual void readParameters();

    void setName(const std::string &name) { mName = name; }
    // Parameter setters call this so the next send serialises afresh.
    void setSerialised(bool serialised) { mSerialised = serialised; }
    core::buffer::AbstractDataBuffer *dataBuffer() const { return mBuffer.get(); }

private:
    void readHeader();
    // Gives a message whose parameters repeat an earlier frame a frame of its own.
    void ownFrame();
    // Holds `buffer`, which no one else has, in place of the frame storage held.
    void ownBuffer(core::buffer::AbstractDataBuffer *buffer);

    int mMsgId = -1;
    int mSenderId = -1;
    int mReceiverId = -1;
    int mNodeId = -1;
    long long mTime = -1;
    long long mTransactionId = -1;
    bool mPeriodic = false;
    std::string mName = "AbstractMessage";
    bool mSerialised = false;
    std::shared_ptr<core::buffer::AbstractDataBuffer> mBuffer;
    // mBuffer came from setBuffer(frame): its giver may look at its bytes later, so it is
    // never written; writing the message takes storage of its own first.
    bool mHandedOut = false;
    // Set while the parameters are those of this earlier frame; mBuffer then holds the header.
    std::shared_ptr<const core::buffer::AbstractDataBuffer> mRepeated;
    std::weak_ptr<const core::buffer::AbstractDataBuffer> mKnownLeadFrame;
    int mKnownLeadBytes = 0;
};

} // namespace msg
} // namespace ruvo
} // namespace vorn

#endif
