#include "QorvexApi/user/alarmlogframe.h"

#include "QorvexApi/buffer/abstractdatabuffer.h"
#include "QorvexApi/buffer/bufferfactory.h"
#include "QorvexApi/message/message.h"
#include "QorvexApi/user/activealarmsmessage.h"
#include "QorvexApi/user/wirefields.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace vorn::ruvo::user {

namespace {

// Offsets of the fields read in place, as the list's field table orders them.
constexpr int StateOffset = 16;

} // namespace

AlarmLogFrame::AlarmLogFrame() = default;

AlarmLogFrame::AlarmLogFrame(std::shared_ptr<const core::buffer::AbstractDataBuffer> buffer)
    : m_buffer(std::move(buffer))
{
    // The parameters lie between the header and the end byte.
    const int frame = m_buffer->getWriterIndex();
    m_size = std::max(0, frame - msg::Message::SizeOfAllFrame);
    m_bytes = m_buffer->getBuffer() + msg::Message::ParameterOffset;
}

AlarmLogFrame AlarmLogFrame::take(msg::Message &message)
{
    std::weak_ptr<const core::buffer::AbstractDataBuffer> knownFrame = message.knownLeadFrame();
    const int knownBytes = message.knownLeadBytes();
    // Only the parameters are read: a list repeating the last one shares its bytes.
    AlarmLogFrame frame(message.takeParameterFrame());
    frame.m_knownLeadFrame = std::move(knownFrame);
    frame.m_knownLeadBytes = knownBytes;
    return frame;
}

AlarmLogFrame AlarmLogFrame::fromList(const QList<AlarmLog> &alarms)
{
    ActiveAlarmsMessage message;
    QList<AlarmLog *> records;
    records.reserve(alarms.size());
    for (const AlarmLog &alarm : alarms)
        records.append(const_cast<AlarmLog *>(&alarm)); // copied, not changed
    message.setAlarmData(records);
    return take(message);
}

int AlarmLogFrame::equalLead(const char *a, const char *b, int length, int known)
{
    return core::buffer::BufferFactory::equalLead(a, b, length, known);
}

int AlarmLogFrame::commonLead(const AlarmLogFrame &other) const
{
    const int length = std::min(m_size, other.m_size);
    if (m_bytes == other.m_bytes)
        return length;
    const int known = std::max(knownLeadWith(other), other.knownLeadWith(*this));
    return equalLead(m_bytes, other.m_bytes, length, known);
}

int AlarmLogFrame::knownLeadWith(const AlarmLogFrame &other) const
{
    // Only while that very frame lives: a frame freed since cannot be mistaken for another
    // made at its address.
    const std::shared_ptr<const core::buffer::AbstractDataBuffer> known = m_knownLeadFrame.lock();
    return known && other.m_buffer && known == other.m_buffer ? m_knownLeadBytes : 0;
}

int AlarmLogFrame::announcedCount() const
{
    return m_size >= FirstRecord ? qFromLittleEndian<qint32>(m_bytes) : 0;
}

int AlarmLogFrame::recordSpan(int offset) const
{
    return offset >= 0 && offset < m_size ? wire::AlarmLogList::recordSpan(m_bytes + offset, m_size - offset)
                                          : 0;
}

AlarmLog AlarmLogFrame::record(int offset, int span) const
{
    AlarmLog alarm;
    wire::AlarmLogList::readRecord(m_bytes + offset, span, alarm);
    return alarm;
}

int AlarmLogFrame::logIdAt(int offset) const
{
    return qFromLittleEndian<qint32>(m_bytes + offset);
}

int AlarmLogFrame::stateAt(int offset) const
{
    return qFromLittleEndian<qint16>(m_bytes + offset + StateOffset);
}

} // namespace vorn::ruvo::user
