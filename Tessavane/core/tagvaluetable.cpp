/*
 * Keeps one slot per tag id in a flat array, along with the ids waiting to be requested and the
 * earlier slot states that open moments still need. Reads go through seen(), which picks the
 * moment's copy while a Reading is in force and the live slot otherwise; read() and slot() also
 * queue the id for the next request. apply() and define() offer the old slot to the open moments
 * through keep() before changing it, so a moment costs copies only for slots that change.
 */
#include "tagvaluetable.h"

#include <algorithm>
#include <limits>

TagValueTable::TagValueTable()
    : m_slots(new pEtiketItem_t[TagCount])
    , m_isPending(TagCount)
    , m_defined(TagCount)
{
    clear();
}

TagValueTable::~TagValueTable()
{
    // A moment may outlive the table (a page torn down after the protocol client).
    for (Moment *moment : m_moments) {
        // Without a table, the moment's later close() skips deregistering and its open() does
        // nothing.
        moment->m_table = nullptr;
        moment->m_open = false;
        moment->m_marks.reset();
        moment->m_before = std::vector<pEtiketItem_t>();
    }
}

void TagValueTable::clear()
{
    // What a moment kept is no more the table's: it reads the cleared table.
    for (Moment *moment : m_moments)
        moment->forget();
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
    const pEtiketItem_t &s = seen(id);
    TagValueCodec::decode(value, s.typeCode, s.rawValue);
    return s.status;
}

// The caller must have checked the id's range. The reference may lead into a moment's m_before,
// whose storage can move when another slot is kept, so it must not be held across a change to the
// table.
const pEtiketItem_t &TagValueTable::seen(unsigned long id) const
{
    if (m_reading) {
        if (const pEtiketItem_t *before = m_reading->before(id))
            return *before;
    }
    return m_slots[id];
}

double TagValueTable::numberOf(const QVariant &value, unsigned long id) const
{
    // An id without a slot does not count as undefined, so its value is converted as it stands.
    return isUndefined(id) ? std::numeric_limits<double>::quiet_NaN() : value.toDouble();
}

pEtiketItem_t *TagValueTable::slot(unsigned long id)
{
    if (!isTagId(id))
        return nullptr;
    queue(id);
    return const_cast<pEtiketItem_t *>(&seen(id));
}

const pEtiketItem_t *TagValueTable::peek(unsigned long id) const
{
    return isTagId(id) ? &seen(id) : nullptr;
}

// An id is in m_pending exactly when its bit is set, which keeps the list free of duplicates
// however often a tag is read.
void TagValueTable::queue(unsigned long id)
{
    if (!isTagId(id) || m_isPending.testBit(static_cast<int>(id)))
        return;
    m_isPending.setBit(static_cast<int>(id));
    m_pending.append(static_cast<int>(id));
}

QList<QList<int>> TagValueTable::takePendingBatches()
{
    // With 600 ids pending this gives slices of 256, 256 and 88; with none, an empty list.
    QList<QList<int>> batches;
    for (int start = 0; start < m_pending.size(); start += MaxIdsPerRequest)
        batches.append(m_pending.mid(start, MaxIdsPerRequest));
    // Until its bit is cleared, an id could not be queued again by a later read.
    for (int id : qAsConst(m_pending))
        m_isPending.clearBit(id);
    m_pending.clear();
    return batches;
}

void TagValueTable::apply(const pEtiketItem_t &item)
{
    if (!isTagId(item.tagId))
        return;
    for (Moment *moment : m_moments)
        moment->keep(m_slots[item.tagId], item.tagId);
    m_slots[item.tagId] = item;
}

void TagValueTable::define(unsigned long id, quint32 typeCode)
{
    if (!isTagId(id))
        return;
    for (Moment *moment : m_moments)
        moment->keep(m_slots[id], id);
    // Status and raw value stay as they are, so a tag defined right after clear() still reads as
    // NoValueStatus.
    m_slots[id].tagId = static_cast<quint32>(id);
    m_slots[id].typeCode = typeCode;
    m_defined.setBit(int(id));
}

bool TagValueTable::encodeWrite(const QVariant &value, unsigned long id, QByteArray *raw) const
{
    if (!isTagId(id))
        return false;
    // A write is encoded by the tag's type as it is now, whatever a moment saw.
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
    // The signed difference lets an update stamped ahead of the clock count as young: now 1000 and
    // time 1010 give -10, not a huge age.
    const qint32 age = static_cast<qint32>(nowSecs - seen(id).time);
    // Widened so that adding 5 to a very large timeout cannot overflow. With a timeout of 60, age
    // 65 is still fresh and 66 is stale.
    return qint64(age) > qint64(timeoutSecs) + 5;
}

TagValueTable::Moment::Moment(const TagValueTable &table)
    : m_table(&table)
{}

TagValueTable::Moment::~Moment()
{
    close();
}

void TagValueTable::Moment::open()
{
    if (!m_table)
        return;
    // Comes before the check, so that reopening an open moment starts it afresh without
    // registering it twice.
    forget();
    if (!m_open) {
        m_table->m_moments.push_back(this);
        m_open = true;
    }
}

void TagValueTable::Moment::forget()
{
    m_before.clear(); // keeps its storage for the next pass
    // A new opening number leaves every mark of the last one behind; when
    // the numbers wrap, the marks start afresh.
    if (++m_opening > 0xFFFF) {
        m_opening = 1;
        if (m_marks)
            std::fill_n(m_marks.get(), TagCount, 0u);
    }
}

void TagValueTable::Moment::close()
{
    if (m_open && m_table) {
        auto &moments = m_table->m_moments;
        moments.erase(std::remove(moments.begin(), moments.end(), this), moments.end());
        // Reads fall back to the live slots rather than go through a closed moment.
        if (m_table->m_reading == this)
            m_table->m_reading = nullptr;
    }
    m_open = false;
    m_marks.reset();
    m_before = std::vector<pEtiketItem_t>();
}

void TagValueTable::Moment::keep(const pEtiketItem_t &slot, unsigned long id)
{
    if (!m_marks)
        m_marks.reset(new quint32[TagCount]()); // no opening is 0
    quint32 &mark = m_marks[id];
    // Only the first change after the opening counts: it held the state before it.
    if (mark >> 16 == m_opening)
        return;
    // In opening 2, the third slot kept gets mark 0x00020002: number 2 above, index 2 below. The
    // index is the size before the push, so this line must come first.
    mark = (m_opening << 16) | static_cast<quint32>(m_before.size());
    m_before.push_back(slot);
}

TagValueTable::Reading::Reading(const TagValueTable &table, const Moment &moment)
    : m_table(table)
    , m_previous(table.m_reading)
{
    // A closed moment, or one of another table, gives null: reads then see the live table, even
    // inside an outer Reading.
    m_table.m_reading = moment.isOpen() && moment.isOf(table) ? &moment : nullptr;
}

TagValueTable::Reading::~Reading()
{
    // Nested readings must end in reverse order of their creation, or an outer one's moment would
    // be put back wrongly.
    m_table.m_reading = m_previous;
}
