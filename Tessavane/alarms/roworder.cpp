/*
 * Keeps a list's rows in chunks and answers both ways: slotOf() finds the chunk of a place by
 * m_starts, while m_chunkOf and m_offsetOf lead from a row number back to its place. A change has
 * to leave these tables and m_size in step with the chunks' rows, since lookups rely on them.
 * Chunk ids index m_chunks and stay fixed between rebuilds, while slots shift as chunks go in.
 * compactIfFragmented() rebuilds everything through assign() when chunks pile up.
 */
#include "roworder.h"

#include <algorithm>

namespace {
// Chunks are built at this size and split at twice it: a change renumbers the rows of one
// chunk and the starts of the chunks behind it, a few hundred each at plant size.
constexpr int ChunkSize = 256;
} // namespace

int RowOrder::slotOf(int position) const
{
    const int slots = int(m_sequence.size());
    int slot = m_lastSlot;
    // The remembered slot may be out of date after a change, so it counts only if it still exists
    // and its starts still enclose the position.
    if (slot < slots && m_starts[size_t(slot)] <= position && position < m_starts[size_t(slot) + 1])
        return slot;
    // The last slot starting at or before the place: an emptied chunk in front of the one
    // holding the place starts there as well, and is passed over.
    slot = int(std::upper_bound(m_starts.begin(), m_starts.begin() + slots, position) - m_starts.begin()) - 1;
    m_lastSlot = slot;
    return slot;
}

// A position at a chunk's start goes to that chunk, an append to the last one. With no chunks the
// result is -1, so callers deal with an empty sequence first.
int RowOrder::slotForInsert(int position) const
{
    return position >= m_size ? int(m_sequence.size()) - 1 : slotOf(position);
}

int RowOrder::at(int position) const
{
    const int slot = slotOf(position);
    return m_chunks[size_t(m_sequence[size_t(slot)])].rows[size_t(position - m_starts[size_t(slot)])];
}

int RowOrder::positionOf(int row) const
{
    if (row < 0 || row >= int(m_chunkOf.size()) || m_chunkOf[size_t(row)] < 0)
        return -1;
    return m_starts[size_t(m_chunks[size_t(m_chunkOf[size_t(row)])].slot)] + m_offsetOf[size_t(row)];
}

// Both row tables are indexed by row number, so they must already reach the chunk's largest row:
// assign() sizes them, insert() calls ensureDomain().
void RowOrder::placeRange(int chunk, int fromOffset, int toOffset)
{
    const std::vector<int> &rows = m_chunks[size_t(chunk)].rows;
    const size_t end = toOffset < 0 ? rows.size() : size_t(toOffset);
    for (size_t i = size_t(fromOffset); i < end; ++i) {
        m_chunkOf[size_t(rows[i])] = chunk;
        m_offsetOf[size_t(rows[i])] = int(i);
    }
}

void RowOrder::renumberOffsets(int chunk, int fromOffset)
{
    const std::vector<int> &rows = m_chunks[size_t(chunk)].rows;
    for (size_t i = size_t(fromOffset); i < rows.size(); ++i)
        m_offsetOf[size_t(rows[i])] = int(i);
}

void RowOrder::ensureDomain(int row)
{
    if (row >= int(m_chunkOf.size())) {
        m_chunkOf.resize(size_t(row) + 1, -1);
        m_offsetOf.resize(size_t(row) + 1, 0);
    }
}

// Rows must be distinct and not negative, as they index the tables. 600 rows become chunks of 256,
// 256 and 88, with starts 0, 256, 512 and the closing 600.
void RowOrder::assign(const QVector<int> &rows)
{
    m_chunks.clear();
    m_sequence.clear();
    m_starts.clear();
    m_lastSlot = 0;
    m_size = rows.size();
    const int domain = rows.isEmpty() ? 0 : *std::max_element(rows.begin(), rows.end()) + 1;
    m_chunkOf.assign(size_t(domain), -1);
    m_offsetOf.assign(size_t(domain), 0);
    for (int first = 0; first < m_size; first += ChunkSize) {
        Chunk chunk;
        chunk.slot = int(m_sequence.size());
        chunk.rows.assign(rows.begin() + first, rows.begin() + std::min(first + ChunkSize, m_size));
        m_sequence.push_back(int(m_chunks.size()));
        m_starts.push_back(first);
        m_chunks.push_back(std::move(chunk));
        placeRange(int(m_chunks.size()) - 1, 0);
    }
    m_starts.push_back(m_size);
}

QVector<int> RowOrder::toVector() const
{
    QVector<int> rows;
    rows.reserve(m_size);
    for (int id : m_sequence) {
        for (int row : m_chunks[size_t(id)].rows)
            rows.append(row);
    }
    return rows;
}

void RowOrder::shiftStarts(int fromSlot, int by)
{
    for (size_t slot = size_t(fromSlot); slot < m_starts.size(); ++slot)
        m_starts[slot] += by;
}

void RowOrder::insert(int position, const QVector<int> &rows)
{
    if (rows.isEmpty())
        return;
    for (int row : rows)
        ensureDomain(row);
    if (rows.size() > ChunkSize || m_sequence.empty()) {
        insertChunks(position, rows);
        return;
    }
    const int slot = slotForInsert(position);
    const int id = m_sequence[size_t(slot)];
    std::vector<int> &chunk = m_chunks[size_t(id)].rows;
    const int offset = position - m_starts[size_t(slot)];
    chunk.insert(chunk.begin() + offset, rows.begin(), rows.end());
    placeRange(id, offset, offset + rows.size());
    // Rows behind the new ones stay in this chunk: only their offsets change.
    renumberOffsets(id, offset + rows.size());
    m_size += rows.size();
    shiftStarts(slot + 1, rows.size());
    // At most 512 + 256 rows can stand here, so one split brings both halves under the limit.
    if (int(chunk.size()) > 2 * ChunkSize)
        split(slot);
}

// A long run goes in as chunks of its own, after the part of the chunk in front of its place.
void RowOrder::insertChunks(int position, const QVector<int> &rows)
{
    int slot = m_sequence.empty() ? -1 : slotForInsert(position);
    // Only a position strictly inside a chunk needs a cut. splitAt() returns the slot of the tail,
    // so one less is the front part, which now ends at the position; the new chunks go in behind
    // it.
    if (slot >= 0 && position > m_starts[size_t(slot)] && position < m_starts[size_t(slot) + 1])
        slot = splitAt(slot, position - m_starts[size_t(slot)]) - 1;
    std::vector<int> fresh;
    for (int first = 0; first < rows.size(); first += ChunkSize) {
        const int id = int(m_chunks.size());
        m_chunks.emplace_back();
        m_chunks.back().rows.assign(rows.begin() + first,
                                    rows.begin() + std::min(first + ChunkSize, int(rows.size())));
        placeRange(id, 0);
        fresh.push_back(id);
    }
    // In front of the chunk at the place (or at the end).
    const int at = slot < 0 ? 0 : slot + (position >= m_starts[size_t(slot) + 1] ? 1 : 0);
    m_sequence.insert(m_sequence.begin() + at, fresh.begin(), fresh.end());
    m_size += rows.size();
    renumberSlotsFrom(at);
    compactIfFragmented();
}

int RowOrder::splitAt(int slot, int offset)
{
    const int id = m_sequence[size_t(slot)];
    const int freshId = int(m_chunks.size());
    m_chunks.emplace_back();
    // Taken after emplace_back(), which may move the chunks and leave an earlier reference
    // dangling.
    std::vector<int> &rows = m_chunks[size_t(id)].rows;
    m_chunks.back().rows.assign(rows.begin() + offset, rows.end());
    rows.resize(size_t(offset));
    m_sequence.insert(m_sequence.begin() + slot + 1, freshId);
    placeRange(freshId, 0);
    renumberSlotsFrom(slot + 1);
    return slot + 1;
}

void RowOrder::renumberSlotsFrom(int slot)
{
    m_starts.resize(m_sequence.size() + 1);
    // Counts on from the slot in front, whose start must be right; starts before this slot are
    // left alone.
    int start = slot > 0 ? m_starts[size_t(slot) - 1] +
                               int(m_chunks[size_t(m_sequence[size_t(slot) - 1])].rows.size())
                         : 0;
    for (size_t s = size_t(slot); s < m_sequence.size(); ++s) {
        Chunk &chunk = m_chunks[size_t(m_sequence[s])];
        chunk.slot = int(s);
        m_starts[s] = start;
        start += int(chunk.rows.size());
    }
    m_starts.back() = start;
}

void RowOrder::split(int slot)
{
    splitAt(slot, int(m_chunks[size_t(m_sequence[size_t(slot)])].rows.size()) / 2);
    compactIfFragmented();
}

void RowOrder::remove(int position, int count)
{
    if (count <= 0)
        return;
    // The position stays put, as the rows behind a removed part move up to it. With two chunks of
    // 256, remove(200, 100) takes 56 rows from the first, then 44 from the front of the second.
    // The range must lie within the order: the loop ends only when count rows are gone.
    while (count > 0) {
        const int slot = slotOf(position);
        const int id = m_sequence[size_t(slot)];
        std::vector<int> &chunk = m_chunks[size_t(id)].rows;
        const int offset = position - m_starts[size_t(slot)];
        const int taken = std::min(count, int(chunk.size()) - offset);
        for (int i = offset; i < offset + taken; ++i)
            m_chunkOf[size_t(chunk[size_t(i)])] = -1;
        chunk.erase(chunk.begin() + offset, chunk.begin() + offset + taken);
        renumberOffsets(id, offset);
        shiftStarts(slot + 1, -taken);
        m_size -= taken;
        count -= taken;
    }
    compactIfFragmented();
}

// 2560 rows allow 28 chunks, and a 29th brings a rebuild into 10; below 256 rows, 8 are allowed.
// Callers update the sequence, the chunks and m_size first, because the limit and the flat copy
// are taken from them.
void RowOrder::compactIfFragmented()
{
    // Chunks only split at twice their built size, so this many mean many rows came and
    // went since the last rebuild: its cost is spread over them.
    if (int(m_sequence.size()) > 2 * (m_size / ChunkSize) + 8)
        assign(toVector());
}

void RowOrder::sourceRowsInserted(int first, int count)
{
    if (count <= 0 || first >= int(m_chunkOf.size()))
        return; // no held row is renumbered
    for (Chunk &chunk : m_chunks) {
        for (int &row : chunk.rows) {
            if (row >= first)
                row += count;
        }
    }
    // The tables open a gap at the same place, so an entry moves with its row: with first 3 and
    // count 2, row 5 becomes 7 and so does its index. Places in the order do not change.
    m_chunkOf.insert(m_chunkOf.begin() + first, size_t(count), -1);
    m_offsetOf.insert(m_offsetOf.begin() + first, size_t(count), 0);
}

void RowOrder::sourceRowsRemoved(int first, int count)
{
    const int domain = int(m_chunkOf.size());
    if (count <= 0 || first >= domain)
        return;
    const int end = std::min(first + count, domain);
    const auto renumber = [first, count](int &row) {
        if (row >= first + count)
            row -= count;
    };
    bool held = false;
    for (int row = first; row < end && !held; ++row)
        held = m_chunkOf[size_t(row)] >= 0;
    if (held) {
        QVector<int> all = toVector();
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [first, end](int row) { return row >= first && row < end; }),
                  all.end());
        std::for_each(all.begin(), all.end(), renumber);
        assign(all);
        return;
    }
    // No held row went, so chunks, offsets and starts stand: numbers shrink and the tables lose
    // the same span. Removing rows 4 and 5 turns row 7 into 5.
    for (Chunk &chunk : m_chunks)
        std::for_each(chunk.rows.begin(), chunk.rows.end(), renumber);
    m_chunkOf.erase(m_chunkOf.begin() + first, m_chunkOf.begin() + end);
    m_offsetOf.erase(m_offsetOf.begin() + first, m_offsetOf.begin() + end);
}
