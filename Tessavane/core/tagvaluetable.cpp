#include "tagvaluetable.h"

#include <QtEndian>

#include <cstring>

namespace {

quint64 readBigEndian(const unsigned char *raw, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | raw[i];
    return v;
}

// Words of two bytes, high byte first; the first word is the least significant.
quint64 readWordSwapped(const unsigned char *raw, int words)
{
    quint64 v = 0;
    for (int w = words - 1; w >= 0; --w)
        v = (v << 16) | (quint64(raw[2 * w]) << 8) | raw[2 * w + 1];
    return v;
}

void writeBigEndian(quint64 v, unsigned char *raw, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        raw[i] = static_cast<unsigned char>(v & 0xFF);
        v >>= 8;
    }
}

void writeWordSwapped(quint64 v, unsigned char *raw, int words)
{
    for (int w = 0; w < words; ++w) {
        raw[2 * w] = static_cast<unsigned char>((v >> 8) & 0xFF);
        raw[2 * w + 1] = static_cast<unsigned char>(v & 0xFF);
        v >>= 16;
    }
}

template <typename To, typename From>
To bitCast(From from)
{
    static_assert(sizeof(To) == sizeof(From), "sizes differ");
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}

} // namespace

void TagValueCodec::decode(QVariant *value, unsigned int typeCode, const unsigned char *raw)
{
    switch (typeCode & 0xFF) {
    case 0:
        *value = QVariant::fromValue<short>(static_cast<short>(readBigEndian(raw, 2)));
        break;
    case 1:
        *value = QVariant::fromValue<unsigned short>(static_cast<unsigned short>(readBigEndian(raw, 2)));
        break;
    case 2:
        *value = QVariant::fromValue<int>(static_cast<int>(static_cast<quint32>(readBigEndian(raw, 4))));
        break;
    case 3:
        *value = QVariant::fromValue<unsigned int>(static_cast<quint32>(readBigEndian(raw, 4)));
        break;
    case 4:
        *value = QVariant::fromValue<qint64>(static_cast<qint64>(readBigEndian(raw, 8)));
        break;
    case 5:
        *value = QVariant::fromValue<quint64>(readBigEndian(raw, 8));
        break;
    case 6:
        *value = QVariant::fromValue<float>(bitCast<float>(static_cast<quint32>(readBigEndian(raw, 4))));
        break;
    case 7:
        *value = QVariant::fromValue<double>(bitCast<double>(readBigEndian(raw, 8)));
        break;
    case 8:
        *value = QVariant::fromValue<short>(static_cast<short>(qFromLittleEndian<quint16>(raw)));
        break;
    case 9:
        *value = QVariant::fromValue<unsigned short>(qFromLittleEndian<quint16>(raw));
        break;
    case 10:
        *value = QVariant::fromValue<int>(static_cast<int>(static_cast<quint32>(readWordSwapped(raw, 2))));
        break;
    case 11:
        *value = QVariant::fromValue<unsigned int>(static_cast<quint32>(readWordSwapped(raw, 2)));
        break;
    case 12:
        *value = QVariant::fromValue<qint64>(static_cast<qint64>(readWordSwapped(raw, 4)));
        break;
    case 13:
        *value = QVariant::fromValue<quint64>(readWordSwapped(raw, 4));
        break;
    case 14:
        *value = QVariant::fromValue<float>(bitCast<float>(static_cast<quint32>(readWordSwapped(raw, 2))));
        break;
    case 15:
        *value = QVariant::fromValue<double>(bitCast<double>(readWordSwapped(raw, 4)));
        break;
    case 16:
        *value = QVariant::fromValue<unsigned char>(raw[0]);
        break;
    default:
        *value = QVariant(false);
        break;
    }
}

void TagValueCodec::encode(const QVariant &value, unsigned int typeCode, unsigned char *raw)
{
    std::memset(raw, 0, pEtiketItem_t::RawValueSize);
    switch (typeCode & 0xFF) {
    case 0:
        writeBigEndian(static_cast<quint16>(value.toInt()), raw, 2);
        break;
    case 1:
        writeBigEndian(static_cast<quint16>(value.toUInt()), raw, 2);
        break;
    case 2:
        writeBigEndian(static_cast<quint32>(value.toInt()), raw, 4);
        break;
    case 3:
        writeBigEndian(value.toUInt(), raw, 4);
        break;
    case 4:
        writeBigEndian(static_cast<quint64>(value.toLongLong()), raw, 8);
        break;
    case 5:
        writeBigEndian(value.toULongLong(), raw, 8);
        break;
    case 6:
        writeBigEndian(bitCast<quint32>(value.toFloat()), raw, 4);
        break;
    case 7:
        writeBigEndian(bitCast<quint64>(value.toDouble()), raw, 8);
        break;
    case 8:
        qToLittleEndian<quint16>(static_cast<quint16>(value.toInt()), raw);
        break;
    case 9:
        qToLittleEndian<quint16>(static_cast<quint16>(value.toUInt()), raw);
        break;
    case 10:
        writeWordSwapped(static_cast<quint32>(value.toInt()), raw, 2);
        break;
    case 11:
        writeWordSwapped(value.toUInt(), raw, 2);
        break;
    case 12:
        writeWordSwapped(static_cast<quint64>(value.toLongLong()), raw, 4);
        break;
    case 13:
        writeWordSwapped(value.toULongLong(), raw, 4);
        break;
    case 14:
        writeWordSwapped(bitCast<quint32>(value.toFloat()), raw, 2);
        break;
    case 15:
        writeWordSwapped(bitCast<quint64>(value.toDouble()), raw, 4);
        break;
    case 16:
        raw[0] = static_cast<unsigned char>(value.toUInt() & 0xFF);
        break;
    default:
        break;
    }
}

TagValueTable::TagValueTable()
    : m_slots(new pEtiketItem_t[TagCount])
    , m_isPending(TagCount)
{
    for (int i = 0; i < TagCount; ++i)
        m_slots[i].status = NoValueStatus;
}

int TagValueTable::read(QVariant *value, unsigned long id)
{
    if (!isTagId(id))
        return 0;
    *value = QVariant(false);
    queue(id);
    const pEtiketItem_t &s = m_slots[id];
    TagValueCodec::decode(value, s.typeCode, s.rawValue);
    return s.status;
}

pEtiketItem_t *TagValueTable::slot(unsigned long id)
{
    if (!isTagId(id))
        return nullptr;
    queue(id);
    return &m_slots[id];
}

const pEtiketItem_t *TagValueTable::peek(unsigned long id) const
{
    return isTagId(id) ? &m_slots[id] : nullptr;
}

void TagValueTable::queue(unsigned long id)
{
    if (!isTagId(id) || m_isPending.testBit(static_cast<int>(id)))
        return;
    m_isPending.setBit(static_cast<int>(id));
    m_pending.append(static_cast<int>(id));
}

QList<QList<int>> TagValueTable::takePendingBatches()
{
    QList<QList<int>> batches;
    for (int start = 0; start < m_pending.size(); start += MaxIdsPerRequest)
        batches.append(m_pending.mid(start, MaxIdsPerRequest));
    for (int id : qAsConst(m_pending))
        m_isPending.clearBit(id);
    m_pending.clear();
    return batches;
}

void TagValueTable::apply(const pEtiketItem_t &item)
{
    if (isTagId(item.tagId))
        m_slots[item.tagId] = item;
}

void TagValueTable::define(unsigned long id, quint32 typeCode)
{
    if (!isTagId(id))
        return;
    m_slots[id].tagId = static_cast<quint32>(id);
    m_slots[id].typeCode = typeCode;
}

bool TagValueTable::encodeWrite(const QVariant &value, unsigned long id, QByteArray *raw) const
{
    if (!isTagId(id))
        return false;
    const pEtiketItem_t &s = m_slots[id];
    if (static_cast<qint32>(s.typeCode) < 0)
        return false;
    unsigned char bytes[pEtiketItem_t::RawValueSize];
    TagValueCodec::encode(value, s.typeCode, bytes);
    *raw = QByteArray(reinterpret_cast<const char *>(bytes), pEtiketItem_t::RawValueSize);
    return true;
}

bool TagValueTable::isStale(unsigned long id, quint32 nowSecs, qint32 timeoutSecs) const
{
    if (!isTagId(id))
        return false;
    const qint32 age = static_cast<qint32>(nowSecs - m_slots[id].time);
    return qint64(age) > qint64(timeoutSecs) + 5;
}
