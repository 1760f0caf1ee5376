#pragma once

#include "QorvexApi/user/petiketitem.h"
#include "QorvexApi/user/tagvaluecodec.h"

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QVariant>

#include <memory>
#include <vector>

// The client's last known state of every tag (ids 0..63999) and the ids read
// since the last polling run, in the order they were first read.
class TagValueTable
{
public:
    class Moment;
    class Reading;

    static constexpr int TagCount = 64000;
    static constexpr int MaxIdsPerRequest = 256;
    static constexpr qint32 NoValueStatus = 111111;
    static constexpr qint32 NotAllowedStatus = -1;

    TagValueTable();
    ~TagValueTable();
    TagValueTable(const TagValueTable &) = delete;
    TagValueTable &operator=(const TagValueTable &) = delete;

    static bool isTagId(unsigned long id) { return id < static_cast<unsigned long>(TagCount); }
    // The text of a value read(): the one-byte kind is a number, not the
    // character QVariant would make of it.
    static QString valueText(const QVariant &value);

    // Whether the slot's read code stands for a value: not "no value yet",
    // not "not allowed", and no lost device connection (negative type word).
    static bool holdsValue(const pEtiketItem_t &slot)
    {
        return slot.status != NoValueStatus && slot.status != NotAllowedStatus &&
               static_cast<qint32>(slot.typeCode) >= 0;
    }

    // Queues the id and decodes its value; returns the slot's status, or 0
    // (variant untouched, nothing queued) for an id that has no slot.
    int read(QVariant *value, unsigned long id);
    // The slot itself (queued like a read), or null for an id without slot;
    // under a Reading, the slot as the moment saw it.
    pEtiketItem_t *slot(unsigned long id);
    const pEtiketItem_t *peek(unsigned long id) const;
    void queue(unsigned long id);

    bool hasPending() const { return !m_pending.isEmpty(); }
    const QList<int> &pending() const { return m_pending; }
    // Empties the pending list into slices of at most MaxIdsPerRequest ids.
    QList<QList<int>> takePendingBatches();

    // Replaces the whole slot; items for ids without slot are ignored.
    void apply(const pEtiketItem_t &item);
    // Gives a defined tag its id and type code before its first value arrives.
    void define(unsigned long id, quint32 typeCode);
    // Whether the loaded project defines the tag (false for an id without slot).
    bool isDefined(unsigned long id) const { return isTagId(id) && m_defined.testBit(int(id)); }
    // A tag id the loaded project does not define (say a page of an earlier
    // project version names it): the server never answers it, so no number
    // may ever stand in for its value.
    bool isUndefined(unsigned long id) const { return isTagId(id) && !isDefined(id); }
    // The number a read value stands for wherever it is shown or computed
    // with: none (NaN) for an undefined tag, whatever its empty slot decodes to.
    double numberOf(const QVariant &value, unsigned long id) const;
    // Every slot back to "no value yet", no tag defined and nothing queued,
    // as at construction. A moment open then reads the cleared table.
    void clear();

    // The raw bytes a write of this value would carry; false when the id has
    // no slot or the tag's device connection is lost (negative type word).
    bool encodeWrite(const QVariant &value, unsigned long id, QByteArray *raw) const;
    // True when the slot's last update is older than timeout + 5 seconds.
    bool isStale(unsigned long id, quint32 nowSecs, qint32 timeoutSecs) const;

private:
    const pEtiketItem_t &seen(unsigned long id) const;

    std::unique_ptr<pEtiketItem_t[]> m_slots;
    // Moments open on the table, and the one its reads see (none: the table as it is).
    mutable std::vector<Moment *> m_moments;
    mutable const Moment *m_reading = nullptr;
    QList<int> m_pending;
    QBitArray m_isPending; // one bit per tag: constant-time "already queued?"
    QBitArray m_defined;   // one bit per tag: defined by the loaded project
};

// The table as it was when the moment was opened, for as long as it stays open:
// a state applied meanwhile keeps the slot's earlier state for the moment, so
// that reads made through it (Reading) see every tag as it was then, however
// many frames come in. A page's refresh pass, taken in steps with frames going
// in between them, shows each tag at one moment in all its items this way.
// Opening and reading a moment changes no value, so a const table takes it.
class TagValueTable::Moment
{
public:
    explicit Moment(const TagValueTable &table);
    ~Moment();
    Moment(const Moment &) = delete;
    Moment &operator=(const Moment &) = delete;

    // (Re)opens the moment at the table as it is now.
    void open();
    // Frees what it kept: a page not refreshed holds nothing.
    void close();
    bool isOpen() const { return m_open; }
    // Whether it is a moment of this table (a table gone leaves its moments of none).
    bool isOf(const TagValueTable &table) const { return m_table == &table; }
    // Slots the table has changed since the moment was opened.
    int changedSince() const { return static_cast<int>(m_before.size()); }

private:
    friend class TagValueTable;
    // The slot's state at the moment, or null when the table has not changed it since.
    // Valid until the table next changes.
    const pEtiketItem_t *before(unsigned long id) const
    {
        if (m_before.empty())
            return nullptr;
        const quint32 mark = m_marks[id];
        return mark >> 16 == m_opening ? &m_before[mark & 0xFFFF] : nullptr;
    }
    void keep(const pEtiketItem_t &slot, unsigned long id);
    // Drops what it kept: the table as it is now.
    void forget();

    const TagValueTable *m_table;
    bool m_open = false;
    // Each slot kept since the opening: its mark holds the opening's number in
    // the high half and its place in m_before in the low half (slots number
    // fewer than 65 536). Flat, so that a page's pass reads and a poll's
    // frame keeps some thousands of slots without allocating each.
    quint32 m_opening = 1;
    std::unique_ptr<quint32[]> m_marks;
    std::vector<pEtiketItem_t> m_before;
};

// While it lives, every read of the table (read, slot, peek, isStale) sees the
// moment, which must be open; the reading it replaced comes back after it.
class TagValueTable::Reading
{
public:
    Reading(const TagValueTable &table, const Moment &moment);
    ~Reading();
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

private:
    const TagValueTable &m_table;
    const Moment *m_previous;
};
