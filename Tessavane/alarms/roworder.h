#pragma once

#include <QVector>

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
    void placeRange(int chunk, int fromOffset);
    void split(int slot);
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
