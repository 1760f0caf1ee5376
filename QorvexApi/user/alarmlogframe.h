#pragma once

#include "QorvexApi/user/alarmlog.h"

#include <QList>
#include <QMetaType>

#include <memory>

namespace vorn::core::buffer {
class AbstractDataBuffer;
}

namespace vorn::ruvo::msg {
class Message;
}

namespace vorn::ruvo::user {

// The active-alarm list of one received frame (message 20), kept as it came: the server
// sends its whole list again and again, so a reader compares the records' bytes with the
// last frame's and decodes only the records that differ. The bytes are shared between
// copies and never change; copies may be read on any thread.
//
// Its records are those the list's decoder takes: an int32 count, then as many records as
// it announces while each lies whole in the frame.
class AlarmLogFrame
{
public:
    AlarmLogFrame(); // no records

    // Takes the frame out of a received message without copying it; the message is left
    // without a frame.
    static AlarmLogFrame take(msg::Message &message);
    // The frame the list would travel in (for callers that hold decoded records).
    static AlarmLogFrame fromList(const QList<AlarmLog> &alarms);

    // The parameter bytes: the count, the records and what follows them.
    const char *bytes() const { return m_bytes; }
    int size() const { return m_size; }
    // How many parameter bytes both begin with alike (the shorter one's size at most). The
    // bytes the connection found alike as one of them came in are not compared again.
    int commonLead(const AlarmLogFrame &other) const;
    // Whether both are copies of one frame (the same bytes in the same place).
    bool isSameFrame(const AlarmLogFrame &other) const
    {
        return m_bytes == other.m_bytes && m_size == other.m_size;
    }
    // How many bytes from the start of both are equal, at most `length`, the first `known`
    // of them known to be: large blocks first, as plain comparisons of memory.
    static int equalLead(const char *a, const char *b, int length, int known = 0);
    // The count as announced, or 0 when the frame is too short to hold one.
    int announcedCount() const;
    // Where the records begin.
    static constexpr int FirstRecord = 4;
    // The length of the record at a byte offset, or 0 when no record lies whole there.
    int recordSpan(int offset) const;
    AlarmLog record(int offset, int span) const;
    // Fields read in place, for a record known to be whole there.
    int logIdAt(int offset) const;
    int stateAt(int offset) const;

private:
    explicit AlarmLogFrame(std::shared_ptr<const core::buffer::AbstractDataBuffer> buffer);
    // The parameter bytes known, as it came in, to begin this frame and `other` alike.
    int knownLeadWith(const AlarmLogFrame &other) const;

    std::shared_ptr<const core::buffer::AbstractDataBuffer> m_buffer;
    const char *m_bytes = nullptr;
    int m_size = 0;
    // Found by the parser as the frame came in: its first bytes equal another frame's.
    std::weak_ptr<const core::buffer::AbstractDataBuffer> m_knownLeadFrame;
    int m_knownLeadBytes = 0;
};

} // namespace vorn::ruvo::user

Q_DECLARE_METATYPE(vorn::ruvo::user::AlarmLogFrame)
