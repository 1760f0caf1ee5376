#pragma once

#include <QHash>
#include <QString>

#include <vector>

// What the tag database's row indexes know of one row; the key texts are
// copies, kept in step.
struct ModelRowEntry
{
    int topRow = -1;
    int childRow = -1; // -1 at the top level
    int id = 0;        // id cell text read with QString::toInt
    bool hasId = false;
    bool exactId = false; // id cell text is exactly QString::number(id)
    QString name;         // text of the name cell
};

// One entry per key (an int id or a name), held in the slots of an open
// table: a look-up reads one slot, where a node-based hash reads a bucket
// and then a node somewhere on the heap. That keeps a large project's
// look-ups from paying a miss more than a small one's.
template <typename Key>
class RowKeyTable
{
public:
    // The entry of key; null when none.
    const ModelRowEntry *find(const Key &key) const
    {
        if (m_slots.empty())
            return nullptr;
        const uint hash = hashOf(key);
        for (size_t at = start(hash);; at = (at + 1) & mask()) {
            const Slot &slot = m_slots[at];
            if (!slot.used)
                return nullptr;
            if (slot.hash == hash && matches(slot.entry, key))
                return &slot.entry;
        }
    }

    // The entry of key; a new key gets an entry with that key and no row
    // (topRow -1). The reference holds until the next call.
    ModelRowEntry &slot(const Key &key)
    {
        if (4 * (m_count + 1) > 3 * m_slots.size())
            grow();
        const uint hash = hashOf(key);
        size_t at = start(hash);
        for (;; at = (at + 1) & mask()) {
            Slot &slot = m_slots[at];
            if (!slot.used)
                break;
            if (slot.hash == hash && matches(slot.entry, key))
                return slot.entry;
        }
        Slot &fresh = m_slots[at];
        fresh.used = true;
        fresh.hash = hash;
        setKey(fresh.entry, key);
        ++m_count;
        return fresh.entry;
    }

    void clear()
    {
        std::vector<Slot>().swap(m_slots);
        m_count = 0;
    }

private:
    // Aligned so that no slot straddles two cache lines.
    struct alignas(32) Slot
    {
        ModelRowEntry entry;
        uint hash = 0;
        bool used = false;
    };

    // Spread over the high bits, so ids that differ only above the table's
    // size do not pile up in one run of slots.
    static uint hashOf(int key) { return uint(key) * 0x9E3779B1u; }
    static uint hashOf(const QString &key) { return qHash(key) * 0x9E3779B1u; }
    static bool matches(const ModelRowEntry &entry, int key) { return entry.id == key; }
    static bool matches(const ModelRowEntry &entry, const QString &key) { return entry.name == key; }
    static void setKey(ModelRowEntry &entry, int key) { entry.id = key; }
    static void setKey(ModelRowEntry &entry, const QString &key) { entry.name = key; }

    size_t mask() const { return m_slots.size() - 1; }
    size_t start(uint hash) const { return size_t(hash >> m_shift) & mask(); }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        const size_t size = old.empty() ? 16 : 2 * old.size();
        m_slots.resize(size);
        m_shift = 32;
        for (size_t s = size; s > 1; s >>= 1)
            --m_shift;
        for (Slot &slot : old) {
            if (!slot.used)
                continue;
            size_t at = start(slot.hash);
            while (m_slots[at].used)
                at = (at + 1) & mask();
            m_slots[at] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots; // a power of two in size, at most three quarters used
    size_t m_count = 0;
    int m_shift = 32;
};
