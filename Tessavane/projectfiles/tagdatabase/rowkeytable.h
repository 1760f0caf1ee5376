#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// A text that a record (or the index itself) holds, seen through its data
// without a reference of its own: taking and dropping a string reference is
// an atomic operation on the text's count, the dearest step of adding a row,
// and a look-up compares the characters where they lie. The holder must keep
// the string, unchanged, for as long as the entry lives.
class RowKeyText
{
public:
    RowKeyText() = default;
    explicit RowKeyText(const QString &text)
        : m_data(const_cast<QString &>(text).data_ptr())
    {}

    QString toString() const
    {
        m_data->ref.ref();
        return QString(QStringDataPtr{m_data});
    }
    int size() const { return m_data->size; }
    const QChar *chars() const { return reinterpret_cast<const QChar *>(m_data->data()); }
    bool equals(const QString &text) const
    {
        const QChar *theirs = text.constData();
        if (m_data->size != text.size())
            return false;
        return chars() == theirs || sameBytes(chars(), theirs, size_t(text.size()) * sizeof(QChar));
    }

private:
    // Names are short: compared in words where they lie, without a call.
    static bool sameBytes(const void *a, const void *b, size_t size)
    {
        const char *x = static_cast<const char *>(a);
        const char *y = static_cast<const char *>(b);
        if (size < 8)
            return std::memcmp(x, y, size) == 0;
        quint64 u;
        quint64 v;
        for (size_t at = 0; at + 8 < size; at += 8) {
            std::memcpy(&u, x + at, 8);
            std::memcpy(&v, y + at, 8);
            if (u != v)
                return false;
        }
        std::memcpy(&u, x + size - 8, 8);
        std::memcpy(&v, y + size - 8, 8);
        return u == v;
    }

    QString::Data *m_data = QString::Data::sharedNull();
};

// What the tag database's row indexes know of one row.
struct ModelRowEntry
{
    int topRow = -1;
    int childRow = -1; // -1 at the top level
    int id = 0;        // id cell text read with QString::toInt
    bool hasId = false;
    bool exactId = false; // id cell text is exactly QString::number(id)
    RowKeyText name;      // text of the name cell
};

// A name key's hash: four characters at a time, where a character-wise hash
// spends a multiply-add per character on the look-up's critical path.
inline uint hashRowKey(const QString &text)
{
    const char *bytes = reinterpret_cast<const char *>(text.constData());
    size_t left = size_t(text.size()) * sizeof(QChar);
    quint64 hash = 0x9E3779B97F4A7C15ull ^ left;
    constexpr quint64 multiplier = 0xFF51AFD7ED558CCDull;
    quint64 word = 0;
    if (left >= 8) {
        for (; left > 8; left -= 8, bytes += 8) {
            std::memcpy(&word, bytes, 8);
            hash = (hash ^ word) * multiplier;
            hash = (hash << 29) | (hash >> 35);
        }
        // The last 8 bytes, overlapping the words before when the length is no multiple of 8.
        std::memcpy(&word, bytes + left - 8, 8);
    } else if (left >= 4) {
        quint32 low = 0;
        quint32 high = 0;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + left - 4, 4);
        word = (quint64(high) << 32) | low;
    } else if (left == 2) {
        quint16 single = 0;
        std::memcpy(&single, bytes, 2);
        word = single;
    }
    hash = (hash ^ word) * multiplier;
    hash ^= hash >> 31;
    hash *= 0xC4CEB9FE1A85EC53ull;
    return uint(hash >> 32);
}

// One entry per key (an int id or a name). The entries lie in an array in
// the order their keys came; an open table of 8-byte slots (a hash and an
// entry's place) finds them. Adding a key writes one small slot at random
// and the next entry in order, so a large project's table of keys stays a
// quarter of what slots holding whole entries would spread writes over.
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
            const Slot slot = m_slots[at];
            if (slot.hash == 0)
                return nullptr;
            if (slot.hash == hash) {
                const ModelRowEntry &entry = m_entries[slot.entry];
                if (matches(entry, key))
                    return &entry;
            }
        }
    }

    // The entry of key; a new key gets an entry with that key and no row
    // (topRow -1). The reference holds until the next call. A name key's
    // text must outlive the entry (see RowKeyText).
    ModelRowEntry &slot(const Key &key)
    {
        if (4 * (m_entries.size() + 1) > 3 * m_slots.size())
            rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
        const uint hash = hashOf(key);
        size_t at = start(hash);
        for (;; at = (at + 1) & mask()) {
            const Slot slot = m_slots[at];
            if (slot.hash == 0)
                break;
            if (slot.hash == hash) {
                ModelRowEntry &entry = m_entries[slot.entry];
                if (matches(entry, key))
                    return entry;
            }
        }
        m_slots[at] = Slot{hash, uint(m_entries.size())};
        m_entries.emplace_back();
        ModelRowEntry &fresh = m_entries.back();
        setKey(fresh, key);
        return fresh;
    }

    // Starts reading the slot where key's look-up begins, for a slot() call
    // to come a little later: a large table's slot is a miss of the cache.
    void prefetch(const Key &key) const
    {
        if (m_slots.empty())
            return;
        const Slot *slot = &m_slots[start(hashOf(key))];
#if defined(__x86_64__) || defined(__i386__)
        // As an instruction of its own: GCC drops __builtin_prefetch here.
        asm volatile("prefetcht0 %0" : : "m"(*slot));
#else
        __builtin_prefetch(slot);
#endif
    }

    // Room for keys without growing (a load that knows its record counts).
    void reserve(size_t keys)
    {
        size_t size = 16;
        while (4 * keys > 3 * size)
            size *= 2;
        if (size > m_slots.size())
            rehash(size);
        m_entries.reserve(keys);
    }

    void clear()
    {
        std::vector<Slot>().swap(m_slots);
        std::vector<ModelRowEntry>().swap(m_entries);
    }

    size_t count() const
    {
        return m_entries.size();
    }

    void swap(RowKeyTable &other)
    {
        m_slots.swap(other.m_slots);
        m_entries.swap(other.m_entries);
        std::swap(m_shift, other.m_shift);
    }

    // The entries in the order their keys came.
    const std::vector<ModelRowEntry> &entries() const
    {
        return m_entries;
    }

private:
    struct Slot
    {
        uint hash; // 0: an empty slot
        uint entry;
    };

    // Spread over the high bits, so ids that differ only above the table's
    // size do not pile up in one run of slots; never 0.
    static uint hashOf(int key)
    {
        return (uint(key) * 0x9E3779B1u) | 1u;
    }
    static uint hashOf(const QString &key)
    {
        return hashRowKey(key) | 1u;
    }
    static bool matches(const ModelRowEntry &entry, int key)
    {
        return entry.id == key;
    }
    static bool matches(const ModelRowEntry &entry, const QString &key)
    {
        return entry.name.equals(key);
    }
    static void setKey(ModelRowEntry &entry, int key)
    {
        entry.id = key;
    }
    static void setKey(ModelRowEntry &entry, const QString &key)
    {
        entry.name = RowKeyText(key);
    }

    size_t mask() const
    {
        return m_slots.size() - 1;
    }
    size_t start(uint hash) const
    {
        return size_t(hash >> m_shift) & mask();
    }

    void rehash(size_t size)
    {
        std::vector<Slot> old(size, Slot{0, 0});
        old.swap(m_slots);
        m_shift = 32;
        for (size_t s = size; s > 1; s >>= 1)
            --m_shift;
        for (const Slot slot : old) {
            if (slot.hash == 0)
                continue;
            size_t at = start(slot.hash);
            while (m_slots[at].hash != 0)
                at = (at + 1) & mask();
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots; // a power of two in size, at most three quarters used
    std::vector<ModelRowEntry> m_entries;
    int m_shift = 32;
};

// The entries by id. Ids are mostly small and counted up from 0 or 1, and the
// definitions list them in order: those lie in an array at their id (one read
// to look one up, adding one writes the next place), the rest in an open
// table. Ids below the array's size are only ever in the array, the others
// only in the table; the array reaches as far as about twice the ids held.
class RowIdTable
{
public:
    const ModelRowEntry *find(int id) const
    {
        if (uint(id) < m_dense.size()) {
            const ModelRowEntry &entry = m_dense[size_t(id)];
            return entry.topRow >= 0 ? &entry : nullptr;
        }
        return m_sparse.find(id);
    }

    // As RowKeyTable::slot.
    ModelRowEntry &slot(int id)
    {
        if (uint(id) >= m_dense.size()) {
            if (id < 0 || size_t(id) >= reach()) {
                if (id >= 0)
                    m_sparseLow = std::min(m_sparseLow, size_t(id));
                return m_sparse.slot(id);
            }
            if (size_t(id) == m_dense.size() && size_t(id) < m_sparseLow)
                m_dense.emplace_back(); // the next id, as the definitions list them
            else
                spread(size_t(id) + 1);
        }
        ModelRowEntry &entry = m_dense[size_t(id)];
        if (entry.topRow < 0) {
            entry.id = id;
            ++m_denseCount;
        }
        return entry;
    }

    void reserve(size_t ids)
    {
        m_dense.reserve(ids);
        m_reserved = std::max(m_reserved, ids);
    }

    void clear()
    {
        std::vector<ModelRowEntry>().swap(m_dense);
        m_sparse.clear();
        m_denseCount = 0;
        m_reserved = 0;
        m_sparseLow = SIZE_MAX;
    }

private:
    size_t reach() const { return 2 * std::max(m_denseCount + m_sparse.count(), m_reserved) + 1024; }

    // The array grown to size, with the table's ids below it moved in.
    void spread(size_t size)
    {
        m_dense.resize(size);
        if (size <= m_sparseLow)
            return;
        RowKeyTable<int> sparse;
        sparse.swap(m_sparse);
        m_sparseLow = SIZE_MAX;
        for (const ModelRowEntry &entry : sparse.entries()) {
            if (entry.id >= 0 && size_t(entry.id) < size) {
                m_dense[size_t(entry.id)] = entry;
                ++m_denseCount;
                continue;
            }
            if (entry.id >= 0)
                m_sparseLow = std::min(m_sparseLow, size_t(entry.id));
            m_sparse.slot(entry.id) = entry;
        }
    }

    std::vector<ModelRowEntry> m_dense;
    RowKeyTable<int> m_sparse;
    size_t m_denseCount = 0;
    size_t m_reserved = 0;
    size_t m_sparseLow = SIZE_MAX; // the table's lowest id of 0 or more
};
