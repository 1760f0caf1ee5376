#include "slicedmergesort.h"

#include <algorithm>

void SlicedMergeSort::start(QVector<int> rows)
{
    m_rows = std::move(rows);
    m_merged = QVector<int>(m_rows.size());
    m_width = 1;
    beginMerge(0);
}

void SlicedMergeSort::clear()
{
    m_rows.clear();
    m_merged.clear();
    m_width = 1;
    beginMerge(0);
}

void SlicedMergeSort::beginMerge(int low)
{
    m_low = low;
    m_left = low;
    m_right = std::min(low + m_width, m_rows.size());
    m_out = low;
}

bool SlicedMergeSort::step(int moves, const Before &before)
{
    // A row that left (-1) goes first, whatever the order says of the rows.
    const auto goesFirst = [&before](int a, int b) {
        return a < 0 || b < 0 ? a < 0 && b >= 0 : before(a, b);
    };
    const int size = m_rows.size();
    while (moves > 0 && !isDone()) {
        if (m_low >= size) {
            m_rows.swap(m_merged);
            m_width *= 2;
            beginMerge(0);
            continue;
        }
        const int middle = std::min(m_low + m_width, size);
        const int high = std::min(m_low + 2 * m_width, size);
        for (; moves > 0 && m_out < high; --moves) {
            // The left run's row stays first unless the right run's goes strictly before it.
            const bool takeLeft =
                m_left < middle && (m_right >= high || !goesFirst(m_rows[m_right], m_rows[m_left]));
            m_merged[m_out++] = takeLeft ? m_rows[m_left++] : m_rows[m_right++];
        }
        if (m_out >= high)
            beginMerge(high);
    }
    return !isDone();
}

void SlicedMergeSort::renumber(const std::function<int(int)> &map)
{
    for (int &row : m_rows)
        row = row < 0 ? -1 : map(row);
    // Only the part merged so far holds rows of its own; the rest is copied in later.
    for (int i = 0; i < m_out && i < m_merged.size(); ++i)
        m_merged[i] = m_merged[i] < 0 ? -1 : map(m_merged[i]);
}
