#include "tagvaluetable.h"

#include <limits>

TagValueTable::TagValueTable()
    : m_slots(new pEtiketItem_t[TagCount])
    , m_isPending(TagCount)
    , m_defined(TagCount)
{
    clear();
}

void TagValueTable::clear()
{
    for (int i = 0; i < TagCount; ++i) {
        m_slots[i] = pEtiketItem_t();
        m_slots[i].status = NoValueStatus;
    }
    m_pending.clear();
    m_isPending.fill(false);
    m_defined.fill(false);
}

QString TagValueTable::valueText(const QVariant &value)
{
    switch (static_cast<QMetaType::Type>(value.userType())) {
    case QMetaType::UChar:
        return QString::number(value.value<uchar>());
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.value<signed char>());
    default:
        return value.toString();
    }
}

int TagValueTable::read(QVariant *value, unsigned long id)
{
    if (!isTagId(id))
        return 0;
    queue(id);
    const pEtiketItem_t &s = m_slots[id];
    TagValueCodec::decode(value, s.typeCode, s.rawValue);
    return s.status;
}

double TagValueTable::numberOf(const QVariant &value, unsigned long id) const
{
    return isUndefined(id) ? std::numeric_limits<double>::quiet_NaN() : value.toDouble();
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
    m_defined.setBit(int(id));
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
