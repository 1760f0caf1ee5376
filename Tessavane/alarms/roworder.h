#pragma once

#include <QVector>

#include <algorithm>
#include <vector>

// The order of a sorted list's rows: distinct source row numbers, told by place and found
// by number. A row taken out or put in costs work in proportion to a chunk of the order,
// not to the rows between its old and new place: the order is kept in chunks of a few
// hundred rows, each knowing where it starts, and a row knows only its chunk and its place
// there. Changes of many rows at once rebuild the chunks from one flat copy.
class RowOrder
{
public:
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The row at this place (0 <= position < size()).
    int at(int position) const;
    // The place of this row; -1 when the order does not hold it.
    int positionOf(int row) const;
    bool contains(int row) const { return positionOf(row) >= 0; }
    // The first place whose row satisfies `behind`, or size() when none does; `behind` must
    // hold for every row after one it holds for. A binary search over the chunks' first rows,
    // then within one chunk: each step reads a row straight from its chunk.
    template <typename Predicate>
    int firstWhere(Predicate behind) const;

    void assign(const QVector<int> &rows);
    QVector<int> toVector() const;

    // Puts rows in before `position` (0 <= position <= size()), the first one at `position`.
    void insert(int position, const QVector<int> &rows);
    void remove(int position, int count = 1);

    // The source took rows: numbers at or above `first` grow by `count`.
    void sourceRowsInserted(int first, int count);
    // The source lost rows [first, first + count): the order drops those it holds, and
    // numbers behind them shrink by `count`.
    void sourceRowsRemoved(int first, int count);

private:
    struct Chunk
    {
        std::vector<int> rows;
        int slot = 0; // its place in m_sequence
    };
    int slotOf(int position) const;
    int slotForInsert(int position) const;
    // Rows [fromOffset, toOffset) of a chunk (to its end when -1) belong to it.
    void placeRange(int chunk, int fromOffset, int toOffset = -1);
    // The rows of a chunk from this offset on moved within it.
    void renumberOffsets(int chunk, int fromOffset);
    void split(int slot);
    // Splits the chunk at `slot` before `offset`; returns the slot of the part behind it.
    int splitAt(int slot, int offset);
    void insertChunks(int position, const QVector<int> &rows);
    // Slots, starts and the end from this slot on, after chunks came or went.
    void renumberSlotsFrom(int slot);
    void shiftStarts(int fromSlot, int by);
    // Many small chunks after much churn: one flat rebuild brings them back to the usual size.
    void compactIfFragmented();
    void ensureDomain(int row);

    std::vector<Chunk> m_chunks; // by id
    std::vector<int> m_sequence; // chunk ids in order
    std::vector<int> m_starts;   // where each slot's chunk starts; one more at the end: size()
    std::vector<int> m_chunkOf;  // per row number: its chunk's id, -1 when not held
    std::vector<int> m_offsetOf; // per row number: its place in its chunk
    int m_size = 0;
    mutable int m_lastSlot = 0; // views ask for neighbouring places in turn
};

template <typename Predicate>
int RowOrder::firstWhere(Predicate behind) const
{
    // The first slot whose chunk starts with a row behind; an emptied chunk stands for the
    // place it starts at.
    auto startsBehind = [&](int slot) {
        const int start = m_starts[size_t(slot)];
        if (start >= m_size)
            return true;
        const std::vector<int> &rows = m_chunks[size_t(m_sequence[size_t(slot)])].rows;
        return behind(rows.empty() ? at(start) : rows.front());
    };
    int low = 0;
    int high = int(m_sequence.size());
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (startsBehind(middle))
            high = middle;
        else
            low = middle + 1;
    }
    if (low == 0)
        return 0;
    const int slot = low - 1;
    const std::vector<int> &rows = m_chunks[size_t(m_sequence[size_t(slot)])].rows;
    const auto found = std::partition_point(rows.begin(), rows.end(), [&](int row) { return !behind(row); });
    return m_starts[size_t(slot)] + int(found - rows.begin());
}
