#ifndef TV_BENCH_BAREDECODE_H
#define TV_BENCH_BAREDECODE_H

// The plainest decode of TagStateMessage frames: the record count and each
// record's fields read straight out of the bytes into plain structs. The
// record layout is taken once from frames the library wrote, and checked
// against the library's own decode, so the floor reads what the client reads.

#include "QorvexApi/message/message.h"
#include "QorvexApi/user/messages.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstring>

namespace tvbench {

struct PlainTagState
{
    quint32 tagId;
    quint32 typeCode;
    qint32 status;
    quint32 time;
    unsigned char raw[8];
};

class BareTagStateDecoder
{
public:
    BareTagStateDecoder()
    {
        using vorn::ruvo::user::TagStateMessage;
        auto frameOf = [](int records) {
            QList<pEtiketItem_t> items;
            for (int i = 0; i < records; ++i)
                items.append(pEtiketItem_t{});
            TagStateMessage m;
            m.setTagData(items);
            return QByteArray(m.getBuffer(), m.getBufferSize());
        };
        const QByteArray one = frameOf(1);
        m_stride = frameOf(2).size() - one.size();
        m_rawAt = m_stride - 8;
        m_countAt = vorn::ruvo::msg::Message::ParameterOffset;
    }

    // Calls take(state) for each record of the frame; false when cut short.
    template <typename Take>
    bool decode(const QByteArray &frame, Take &&take) const
    {
        const char *p = frame.constData();
        const int size = frame.size();
        if (size < m_countAt + 4)
            return false;
        const qint32 count = qFromLittleEndian<qint32>(p + m_countAt);
        int at = m_countAt + 4;
        for (qint32 i = 0; i < count; ++i, at += m_stride) {
            if (at + m_stride > size)
                return false;
            PlainTagState s;
            s.tagId = qFromLittleEndian<quint32>(p + at);
            s.typeCode = qFromLittleEndian<quint32>(p + at + 4);
            s.status = qFromLittleEndian<qint32>(p + at + 8);
            s.time = qFromLittleEndian<quint32>(p + at + 12);
            std::memcpy(s.raw, p + at + m_rawAt, sizeof s.raw);
            take(s);
        }
        return true;
    }

    // True when this decode gives what the library gives for the frame.
    bool agreesWithLibrary(const QByteArray &frame) const
    {
        vorn::ruvo::msg::Message m;
        m.setBuffer(frame.constData(), frame.size());
        const QList<pEtiketItem_t> items = vorn::ruvo::user::TagStateMessage(m).getTagData();
        int i = 0;
        bool same = true;
        decode(frame, [&](const PlainTagState &s) {
            same = same && i < items.size() && items.at(i).tagId == s.tagId &&
                   items.at(i).status == s.status && items.at(i).time == s.time &&
                   std::memcmp(items.at(i).rawValue, s.raw, 8) == 0;
            ++i;
        });
        return same && i == items.size();
    }

private:
    int m_stride = 0;
    int m_rawAt = 0;
    int m_countAt = 0;
};

// A type-7 value (double, big-endian) out of its raw bytes.
inline double plainDouble(const unsigned char *raw)
{
    const quint64 bits = qFromBigEndian<quint64>(raw);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace tvbench

#endif
