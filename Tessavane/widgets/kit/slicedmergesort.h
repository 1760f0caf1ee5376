#pragma once

#include <QVector>

#include <functional>

// Sorts a list of row numbers in steps of bounded work: a bottom-up merge sort that
// keeps its place between steps, so a list of any length is put in order a few
// thousand moves at a time. Stable: rows that compare equal keep their order. Rows
// may be renumbered between steps (the source's rows came or went); a row that left
// is -1 and sorts first. An order that changes meanwhile only makes the result less
// sorted: every row stays in the list once, and the sort always ends.
class SlicedMergeSort
{
public:
    // True when row `a` goes before row `b`.
    using Before = std::function<bool(int a, int b)>;

    // Starts sorting these rows.
    void start(QVector<int> rows);
    // Makes at most `moves` moves (each at most one comparison); false once the rows
    // are in order.
    bool step(int moves, const Before &before);
    bool isDone() const { return m_width >= m_rows.size(); }
    // The rows, in order once done.
    const QVector<int> &rows() const { return m_rows; }
    // Renumbers every row held: `map` gives a row's new number, or -1 when it left.
    void renumber(const std::function<int(int)> &map);
    void clear();

private:
    void beginMerge(int low);

    QVector<int> m_rows;   // runs of m_width rows are in order
    QVector<int> m_merged; // runs of 2 * m_width rows, being made
    int m_width = 1;
    int m_low = 0;   // the first row of the pair of runs being merged
    int m_left = 0;  // the next row of the left run
    int m_right = 0; // the next row of the right run
    int m_out = 0;   // the next place in m_merged
};
